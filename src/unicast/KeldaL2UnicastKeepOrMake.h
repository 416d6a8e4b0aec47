// The unicast agent's create-or-keep rule for the helpers it makes from its accessors' arguments (the table
// managers and the feature machines of other subsystems), shared by the files that define those accessors.
#pragma once

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace KeldaL2::UnicastKeepOrMake {

// The held helper while it was made from these very inputs (`keep`, which counts the change), else a new one
// from `make`, made while the old one still exists and stored with `store`, which releases the old one (not
// switched off); a reactor helper is then switched on. A helper that cannot be made is "null ValidPtr".
template <class M, class Args, class Keep, class Make, class Store>
Qit::Ptr<M> keepOrMake(Qit::Ptr<M> const& held, Args const& args, Keep keep, Make make, Store store,
                       bool reactor) {
  if (keep(held.ptr(), args)) return held;
  Qit::Ptr<M> const made = make();
  if (!made) Qit::throwNullValidPtr();
  store(made);
  if (reactor) made->hasNotificationActiveIs(true);
  return made;
}

// A helper's remover: the attribute cleared, the helper it held (taken by value) returned, a reactor helper
// switched off.
template <class M, class Store>
Qit::Ptr<M> takeOut(Qit::Ptr<M> const held, Store store, bool reactor) {
  store(Qit::Ptr<M>());
  if (reactor && held) held->hasNotificationActiveIs(false);
  return held;
}

}  // namespace KeldaL2::UnicastKeepOrMake

// `keepOrMakeX(args)` and `xDel()` of the agent's helper `x` of type M, made by `makeX(args)` from ArgsT and
// remembered in `xMadeFrom_`.
#define KELDA_UNICAST_KEEP_OR_MAKE(M, x, X, ArgsT, reactor)              \
  Qit::Ptr<M> UnicastAgent::keepOrMake##X(ArgsT const& args) {           \
    return ::KeldaL2::UnicastKeepOrMake::keepOrMake(                     \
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
    x##MadeFrom_ = {};                                                   \
    return ::KeldaL2::UnicastKeepOrMake::takeOut(                        \
        x(), [this](Qit::Ptr<M> const& none) { x##Is(none); }, reactor); \
  }
