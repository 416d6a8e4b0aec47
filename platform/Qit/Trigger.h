// The trigger attribute kind of the attribute device (Qit/Attributes.h).
//
// A(TRIGGER, x, X, Type, default...): a SCALAR whose setter, on a real change, stores the value, runs the
// type's own handleX() to its end and only then notifies onX(); by name it is set like a SCALAR (and runs
// the handler the same way); setting the value already held does nothing. The type declares handleX()
// itself (an OPERATION line makes it callable by name). Simulated types use such a pair so that a test
// makes them act at a moment of its choosing.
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
