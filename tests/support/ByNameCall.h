// callByName: calls an operation of an object through its by-name interface, as a test table of by-name
// calls compares them: each row an operation, one value per argument in order, and the result expected.
#pragma once

#include <gtest/gtest.h>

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

// What a by-name set of member `name` of `on` to `value` came to: "done", or the text of the framework
// error it raised.
inline std::string setByName(Qit::Ptr<Qit::GenericIf> const& on, char const* name,
                             Qit::Ptr<Qit::GenericIf> const& value) {
  using Op = Qit::GenericIf::AttributeOp;
  try {
    on->attributeOp(Op(on->attributeId(name), Op::set), nullptr, value);
    return "done";
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

// Checks that the by-name operation `op` names its parameters `params` (in order): no argument, and as
// many arguments as it takes all mistyped (doubles, which none of them takes), are the type error naming
// the first parameter; one argument more than `params` is the unexpected-argument error naming the
// operation.
inline void expectRefusalsByName(Qit::Ptr<Qit::GenericIf> const& on, char const* op,
                                 std::vector<char const*> const& params) {
  std::string const first = std::string("type mismatch: ") + params.at(0);
  EXPECT_EQ(callByName(on, op, {}), first) << op;
  std::vector<Qit::Ptr<Qit::GenericIf>> const mistyped(params.size(), Qit::genericIfValue(-1.5));
  EXPECT_EQ(callByName(on, op, mistyped), first) << op;
  std::vector<Qit::Ptr<Qit::GenericIf>> const tooMany(params.size() + 1, Qit::genericIfValue(-1.5));
  EXPECT_EQ(callByName(on, op, tooMany), std::string("unexpected argument for ") + op) << op;
}

}  // namespace TestSupport
