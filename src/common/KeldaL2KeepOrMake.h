// The create-or-keep rule of an owner's helpers and machines made from its accessors' arguments: the held
// one is kept while it was made from these very inputs, else a new one is made and stored. The unicast agent
// (its table managers and feature machines) and the flex counter owner (its helpers and control machines)
// follow it; they differ only in what becomes of the object they replace (`Old`).
#pragma once

#include <type_traits>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace KeldaL2::KeepOrMake {

// A reactor's notifications on or off; an object held as const is never switched.
template <class M>
void switchOn(Qit::Ptr<M> const& p, bool on) {
  if constexpr (!std::is_const_v<M>) p->hasNotificationActiveIs(on);
}

// What becomes of a held object that is replaced.
enum class Old {
  // Released by the store, not switched off; the new one is made while the old one still exists.
  released,
  // Made anew first, then the old one switched off and released by the store.
  switchedOff,
  // Taken out first (the attribute cleared, the old one switched off), then the new one made and stored.
  removedFirst,
};

// A helper's remover: the attribute cleared, the helper it held (taken by value) returned, a reactor helper
// switched off.
template <class M, class Store>
Qit::Ptr<M> takeOut(Qit::Ptr<M> const held, Store store, bool reactor) {
  store(Qit::Ptr<M>());
  if (reactor && held) switchOn(held, false);
  return held;
}

// The held object while `keep` finds it made from these inputs (`keep` may count the keep), else a new one
// from `make`, stored with `store`, the old one treated as `old` says; a reactor is then switched on. An
// object that cannot be made is "null ValidPtr", and the attribute then holds what it held before (or,
// taken out first, nothing).
template <class M, class Args, class Keep, class Make, class Store>
Qit::Ptr<M> keepOrMake(Qit::Ptr<M> const& held, Args const& args, Keep keep, Make make, Store store,
                       bool reactor, Old old = Old::released) {
  if (keep(held.ptr(), args)) return held;
  Qit::Ptr<M> const prior = held;
  if (old == Old::removedFirst && prior) takeOut(prior, store, reactor);
  Qit::Ptr<M> const made = make();
  if (!made) Qit::throwNullValidPtr();
  if (old == Old::switchedOff && prior && reactor) switchOn(prior, false);
  store(made);
  if (reactor) switchOn(made, true);
  return made;
}

}  // namespace KeldaL2::KeepOrMake
