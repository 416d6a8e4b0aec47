// namedOpRefusals: what a by-name operation answers to each bad call, as a by-name table compares them: for
// each parameter in order, the call that stops before it (missing) and the call that gives a value of no
// parameter's type in its place (wrong-typed), then the call with one argument too many. `good` holds one
// acceptable value per parameter; no call reaches the operation itself.
#pragma once

#include <string>
#include <vector>

#include "support/ByNameCall.h"

namespace TestSupport {

inline std::vector<std::string> namedOpRefusals(Qit::Ptr<Qit::GenericIf> const& on, char const* op,
                                                std::vector<Qit::Ptr<Qit::GenericIf>> const& good) {
  Qit::Ptr<Qit::GenericIf> const wrong = new Qit::GenericIf::List;  // no parameter is an argument list
  std::vector<std::string> out;
  for (std::size_t k = 0; k < good.size(); ++k) {
    std::vector<Qit::Ptr<Qit::GenericIf>> head(good.begin(), good.begin() + static_cast<long>(k));
    out.push_back(callByName(on, op, head));
    head.push_back(wrong);
    out.push_back(callByName(on, op, head));
  }
  std::vector<Qit::Ptr<Qit::GenericIf>> more = good;
  more.push_back(good.empty() ? wrong : good.front());
  out.push_back(callByName(on, op, more));
  return out;
}

// What namedOpRefusals finds for an operation whose parameters carry these names.
inline std::vector<std::string> namedOpRefusalsOf(char const* op, std::vector<std::string> const& params) {
  std::vector<std::string> out;
  for (auto const& p : params) {
    out.push_back("type mismatch: " + p);
    out.push_back("type mismatch: " + p);
  }
  out.push_back(std::string("unexpected argument for ") + op);
  return out;
}

}  // namespace TestSupport
