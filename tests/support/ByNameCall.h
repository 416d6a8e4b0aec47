// callByName: calls an operation of an object through its by-name interface, as a test table of by-name
// calls compares them: each row an operation, one value per argument in order, and the result expected.
#pragma once

#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"

namespace TestSupport {

// What the call of `op` on `on` with `args` came to: "value" when it answered something, "done" when it
// answered nothing, or the text of the framework error it raised.
inline std::string callByName(Qit::Ptr<Qit::GenericIf> const& on, char const* op,
                              std::vector<Qit::Ptr<Qit::GenericIf>> const& args) {
  try {
    return on->attributeOp(Qit::GenericIf::AttributeOp(on->attributeId(op), 0), nullptr,
                           new Qit::GenericIf::List(args))
               ? "value"
               : "done";
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

}  // namespace TestSupport
