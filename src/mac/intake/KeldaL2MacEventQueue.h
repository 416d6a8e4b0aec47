// KeldaL2::MacEventQueue: a named queue of decoded chip L2 events under 32-bit indexes.
//
// A self-contained public type: the live event road batches per module (L2ModEventSm) and never uses it.
// It holds `event`, an ordered collection of full MacEvent copies keyed by index (ascending), and
// `nextIndex`, a running counter that the writers may draw indexes from. The queue chooses no index: a
// write names its index, and a write to an index already present changes that entry. Storing an equal
// event changes and notifies nothing; a store or delete that changes something notifies `onEvent(index)`
// after the change; `eventDelAll` removes from the lowest index up, one notification each. `nextIndex`
// wraps at 2^32 and its changes notify nobody. Registered as "KeldaL2::MacEventQueue" with by-name access
// to both attributes; it is made with its constructor, never by type name.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/RbTreeMap.h"
#include "common/KeldaL2TypeRecord.h"
#include "types/KeldaL2MacEvent.h"

// A counter without notifications: x(), xIs(v), xInc(n) returning the new value; by name like a scalar.
#define QIT_STORE_KELDA_QUIET_COUNTER(name, Name, Type, ...) Type name##_{__VA_ARGS__};
#define QIT_CB_KELDA_QUIET_COUNTER(name, Name, Type, ...)
#define QIT_ACC_KELDA_QUIET_COUNTER(name, Name, Type, ...) \
  Type const& name() const noexcept { return name##_; }    \
  void name##Is(Type qitV) noexcept { name##_ = qitV; }    \
  Type name##Inc(Type qitN) noexcept {                     \
    name##_ = static_cast<Type>(name##_ + qitN);           \
    return name##_;                                        \
  }
#define QIT_ROP_KELDA_QUIET_COUNTER(...) QIT_ROP_SCALAR(__VA_ARGS__)

namespace KeldaL2 {

class MacEventQueue : public Qit::Entity {
 public:
#define KELDA_MAC_EVENT_QUEUE_ATTRS(A)                                     \
  A(COLL, event, Event, ::Qit::RbTreeMap, ::Qit::U32, ::KeldaL2::MacEvent) \
  A(KELDA_QUIET_COUNTER, nextIndex, NextIndex, ::Qit::U32, 0)
  QIT_DECLARE(MacEventQueue, Qit::Entity, "KeldaL2::MacEventQueue", KELDA_MAC_EVENT_QUEUE_ATTRS)
#undef KELDA_MAC_EVENT_QUEUE_ATTRS
  KELDA_L2_PLAIN_TYPE_RECORD()

  explicit MacEventQueue(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaL2
