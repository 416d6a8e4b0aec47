// Counted pointers.
//
// Ptr<T> holds one counted reference to an object derived from Qit::PtrInterface (the count lives in
// the object: intrusive). Copying a Ptr adds a reference, destroying or resetting it drops one; the
// object is destroyed when the last reference is dropped. A raw pointer converts to a Ptr, which then
// shares the object's count with every other Ptr to it. ValidPtr<T> is a Ptr that never holds null:
// making one from null raises Qit::RangeException "null ValidPtr".
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <type_traits>
#include <utility>

#include "Qit/Exception.h"

namespace Qit {

template <class T>
class Ptr {
 public:
  using element_type = T;

  Ptr() noexcept = default;
  Ptr(std::nullptr_t) noexcept {}
  Ptr(T* p) noexcept : p_(p) { ref(); }
  Ptr(Ptr const& o) noexcept : p_(o.p_) { ref(); }
  Ptr(Ptr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ptr(Ptr<U> const& o)
  noexcept : p_(o.ptr()) { ref(); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ptr(Ptr<U>&& o)
  noexcept : p_(o.release()) {}
  ~Ptr() { unref(); }

  Ptr& operator=(Ptr const& o) noexcept {
    Ptr(o).swap(*this);
    return *this;
  }
  Ptr& operator=(Ptr&& o) noexcept {
    Ptr(std::move(o)).swap(*this);
    return *this;
  }
  Ptr& operator=(T* p) noexcept {
    Ptr(p).swap(*this);
    return *this;
  }
  Ptr& operator=(std::nullptr_t) noexcept {
    Ptr().swap(*this);
    return *this;
  }

  T* ptr() const noexcept { return p_; }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool operator!() const noexcept { return p_ == nullptr; }

  // A Ptr that takes over a reference the caller owns (one given up by release()), without adding one.
  static Ptr adopt(T* p) noexcept {
    Ptr r;
    r.p_ = p;
    return r;
  }
  // Gives up the reference without dropping it; the caller owns it.
  T* release() noexcept {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void swap(Ptr& o) noexcept { std::swap(p_, o.p_); }

  template <class U>
  bool operator==(Ptr<U> const& o) const noexcept {
    return p_ == o.ptr();
  }
  bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }
  template <class U>
  bool operator==(U const* o) const noexcept {
    return p_ == o;
  }

 private:
  void ref() const noexcept {
    if (p_) p_->newRef();
  }
  void unref() noexcept {
    if (p_) p_->deleteRef();
  }
  T* p_ = nullptr;
};

template <class T, class U>
Ptr<T> ptr_cast(Ptr<U> const& p) {
  return Ptr<T>(dynamic_cast<T*>(p.ptr()));
}
template <class T, class U>
Ptr<T> static_ptr_cast(Ptr<U> const& p) {
  return Ptr<T>(static_cast<T*>(p.ptr()));
}
template <class T, class U>
Ptr<T> const_ptr_cast(Ptr<U> const& p) {
  return Ptr<T>(const_cast<T*>(p.ptr()));
}

template <class T>
std::ostream& operator<<(std::ostream& os, Ptr<T> const& p) {
  return os << static_cast<void const*>(p.ptr());
}

template <class T>
struct IsPtr : std::false_type {};
template <class T>
struct IsPtr<Ptr<T>> : std::true_type {
  using Pointee = T;
};

[[noreturn]] void throwNullValidPtr();

template <class T>
class ValidPtr : public Ptr<T> {
 public:
  ValidPtr(T* p) : Ptr<T>(p) { check(); }
  ValidPtr(Ptr<T> const& p) : Ptr<T>(p) { check(); }
  template <class U>
  requires std::is_convertible_v<U*, T*> ValidPtr(Ptr<U> const& p) : Ptr<T>(p) { check(); }
  ValidPtr& operator=(Ptr<T> const& p) {
    ValidPtr(p).swap(*this);
    return *this;
  }

 private:
  void check() const {
    if (!this->ptr()) throwNullValidPtr();
  }
};

}  // namespace Qit

template <class T>
struct std::hash<Qit::Ptr<T>> {
  std::size_t operator()(Qit::Ptr<T> const& p) const noexcept { return std::hash<T*>()(p.ptr()); }
};
