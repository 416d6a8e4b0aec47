// The trigger attribute kind of the attribute device (Qit/Attributes.h).
//
// A(TRIGGER, x, X, Type, default...): a SCALAR whose setter, on a real change, stores the value, runs the
// type's own handleX() to its end and only then notifies onX(); by name it is set like a SCALAR (and runs
// the handler the same way); setting the value already held does nothing. The type declares handleX()
// itself (an OPERATION line makes it callable by name). Simulated types use such a pair so that a test
// makes them act at a moment of its choosing.
//
// A(VCOLL_TRIGGER, x, X, Container, K, V): a VCOLL whose insert-or-replace xIs(k, v) and removal xDel(k),
// on a real change, store, run the type's own handleX(k) to its end and only then notify onX(k); by name
// a set or delete runs it the same way. newX and xNotify run no handler. For a collection whose members
// keep something outside the object in step (a DMA bit per member, say).
#pragma once

#include "Qit/Attributes.h"

#define QIT_STORE_TRIGGER(...) QIT_STORE_SCALAR(__VA_ARGS__)
#define QIT_CB_TRIGGER(...) QIT_CB_SCALAR(__VA_ARGS__)
#define QIT_ROP_TRIGGER(...) QIT_ROP_SCALAR(__VA_ARGS__)
#define QIT_ACC_TRIGGER(name, Name, Type, ...)          \
  Type const& name() const noexcept { return name##_; } \
  void name##Is(::Qit::Arg<Type> qitV) {                \
    if (name##_ == qitV) return;                        \
    name##_ = qitV;                                     \
    this->qitChanged();                                 \
    this->handle##Name();                               \
    QIT_NOTIFY_(name, on##Name());                      \
  }

#define QIT_STORE_VCOLL_TRIGGER(...) QIT_STORE_COLL(__VA_ARGS__)
#define QIT_CB_VCOLL_TRIGGER(...) QIT_CB_COLL(__VA_ARGS__)
#define QIT_ROP_VCOLL_TRIGGER(...) QIT_ROP_COLL(__VA_ARGS__)
#define QIT_TRIGGER_HOOK_(Name) this->handle##Name(qitK)
#define QIT_ACC_VCOLL_TRIGGER(name, Name, Cont, Key, Value) \
  QIT_ACC_COLL_HOOKED_(virtual, name, Name, Cont, Key, Value, QIT_TRIGGER_HOOK_)
