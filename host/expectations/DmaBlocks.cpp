/*
 * Makes one expectation per listed name, so that each missing block is reported at its own place
 * in the scenario. The names are asked of DmaMem at check time, so blocks created after the
 * scenario was read count, and blocks not listed are ignored.
 */
#include "expectations/DmaBlocks.h"

#include <algorithm>

#include "DmaMem/DmaMem.h"
#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void DmaBlockExpectation::read(Checker const& c, json const& v, std::string const& path,
                               std::vector<Expectation>& out) {
  c.array(v, path, "DMA block names");
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string ip = Checker::at(path, i);
    out.push_back({c.place(v[i], ip), DmaBlockExpectation{c.nonEmptyText(v[i], ip)}});
  }
}

void check(ExpectationCheck const& check, DmaBlockExpectation const& e) {
  auto names = DmaMem::blockNames();
  check(std::find(names.begin(), names.end(), e.block) != names.end(), "DMA block " + e.block,
        "no such block");
}

}  // namespace KeldaHost
