/*
 * Reports a comparison of software and chips as one result: not checked when a reason is given,
 * held when the list of differences is empty, failed otherwise.
 */
#include "expectations/ExpectationCheck.h"

#include <map>

namespace KeldaHost {

void agree(ExpectationCheck const& check, std::string const& what, std::vector<std::string> const& diffs,
           std::string const& why) {
  if (!why.empty()) {
    check.notRun(what, why);
    return;
  }
  // When the list is cut, the count per module comes first: a full chip differs in thousands of entries.
  std::string counts;
  if (diffs.size() > 10) {
    std::map<std::string, std::size_t> perModule;
    for (std::string const& d : diffs) {
      std::size_t const colon = d.find(": ");
      // "module 3: ..." counts under "module 3". A difference of another form is left out of these
      // counts, though still in the total.
      if (d.rfind("module ", 0) == 0 && colon != std::string::npos) ++perModule[d.substr(0, colon)];
    }
    for (auto const& [module, n] : perModule)
      counts += (counts.empty() ? " (" : ", ") + module + ": " + std::to_string(n);
    if (!counts.empty()) counts += ")";
  }
  std::string found;
  for (std::size_t i = 0; i < diffs.size() && i < 10; ++i) found += (i ? "; " : "") + diffs[i];
  // With 12 differences, ten are written out and "and 2 more" follows.
  if (diffs.size() > 10) found += "; and " + std::to_string(diffs.size() - 10) + " more";
  check(diffs.empty(), what, std::to_string(diffs.size()) + " difference(s)" + counts + ": " + found);
}

}  // namespace KeldaHost
