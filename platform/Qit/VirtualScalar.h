// The virtual-getter scalar kind of the attribute device (Qit/Attributes.h).
//
// A(VGSCALAR, x, X, Type, default...): a VSCALAR whose getter x() is a virtual operation too, so that a
// derived type can keep the value apart (its own storage and initial value) behind the same attribute:
// the attribute's id, its name, its reactor callback onX() and its by-name access stay the base's, and
// every reader through the base, by name included, reaches the derived type's value. The derived setter
// notifies onX() through the base's reactor type.
#pragma once

#include "Qit/Attributes.h"

#define QIT_STORE_VGSCALAR(...) QIT_STORE_SCALAR(__VA_ARGS__)
#define QIT_CB_VGSCALAR(...) QIT_CB_SCALAR(__VA_ARGS__)
#define QIT_ROP_VGSCALAR(...) QIT_ROP_SCALAR(__VA_ARGS__)
#define QIT_ACC_VGSCALAR(name, Name, Type, ...)                 \
  virtual Type const& name() const noexcept { return name##_; } \
  virtual void name##Is(::Qit::Arg<Type> qitV) {                \
    if (name##_ == qitV) return;                                \
    name##_ = qitV;                                             \
    this->qitChanged();                                         \
    QIT_NOTIFY_(name, on##Name());                              \
  }
