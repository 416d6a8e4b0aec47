// The unicast agent's face of the create-or-keep rule (common/KeldaL2KeepOrMake.h) for the helpers it makes
// from its accessors' arguments (the table managers and the feature machines of other subsystems), shared by
// the files that define those accessors: a replaced helper is released, not switched off.
#pragma once

#include "common/KeldaL2KeepOrMake.h"

// `keepOrMakeX(args)` and `xDel()` of the agent's helper `x` of type M, made by `makeX(args)` from ArgsT and
// remembered in `xMadeFrom_`, which is forgotten only once the attribute is cleared (a setter that refuses
// leaves both as they were).
#define KELDA_UNICAST_KEEP_OR_MAKE(M, x, X, ArgsT, reactor)              \
  Qit::Ptr<M> UnicastAgent::keepOrMake##X(ArgsT const& args) {           \
    return ::KeldaL2::KeepOrMake::keepOrMake(                            \
        x(), args,                                                       \
        [this](Qit::PtrInterface const* held, ArgsT const& a) {          \
          if (!x##MadeFrom_.keeps(held, a)) return false;                \
          keptCounted();                                                 \
          return true;                                                   \
        },                                                               \
        [this, &args] { return make##X(args); },                         \
        [this, &args](Qit::Ptr<M> const& made) {                         \
          x##Is(made);                                                   \
          x##MadeFrom_ = {made.ptr(), args};                             \
        },                                                               \
        reactor);                                                        \
  }                                                                      \
  Qit::Ptr<M> UnicastAgent::x##Del() {                                   \
    Qit::Ptr<M> const qitHeld = ::KeldaL2::KeepOrMake::takeOut(          \
        x(), [this](Qit::Ptr<M> const& none) { x##Is(none); }, reactor); \
    x##MadeFrom_ = {};                                                   \
    return qitHeld;                                                      \
  }
