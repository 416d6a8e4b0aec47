// The sequence-number kind of the attribute device (Qit/Attributes.h), for records that travel over the
// attribute log (Qit::AttrLogEntity).
//
// A(SEQNUM, x, X, Type, default...): a number its owner's callers step (a request id). As a SCALAR, with
// the same reader, setter (store, change count, onX() on a real change), reactor callback and by-name
// access, but xInc(n) returns the new value (modulo the type), tells onX() only when the value changed
// (a step of 0 tells nobody), and advances the record's increment count on every call in place of its
// change count.
#pragma once

#include "Qit/AttrLogEntity.h"
#include "Qit/Attributes.h"

#define QIT_STORE_SEQNUM(...) QIT_STORE_SCALAR(__VA_ARGS__)
#define QIT_CB_SEQNUM(...) QIT_CB_SCALAR(__VA_ARGS__)
#define QIT_ROP_SEQNUM(...) QIT_ROP_SCALAR(__VA_ARGS__)
#define QIT_ACC_SEQNUM(name, Name, Type, ...)            \
  Type const& name() const noexcept { return name##_; }  \
  void name##Is(::Qit::Arg<Type> qitV) {                 \
    if (name##_ == qitV) return;                         \
    name##_ = qitV;                                      \
    this->qitChanged();                                  \
    QIT_NOTIFY_(name, on##Name());                       \
  }                                                      \
  Type name##Inc(Type const& qitN) {                     \
    this->qitIncremented();                              \
    Type const qitV = static_cast<Type>(name##_ + qitN); \
    if (qitV == name##_) return qitV;                    \
    name##_ = qitV;                                      \
    QIT_NOTIFY_(name, on##Name());                       \
    return qitV;                                         \
  }
