// KeldaL2::CompletionAnchor: how a command or batch reaches the object that waits for its answer without
// keeping it alive, and without ever calling it after it is gone.
//
// S-channel commands and batches name their receiver (a module's MAC table programmer, a table reader)
// without owning it: the receiver may go (its module is removed) while a batch is still queued, held by a
// ring or by anyone else. The receiver owns one anchor, a small counted object with a plain pointer back to
// it; each command or batch holds a counted reference to the anchor. When the receiver goes, its
// CompletionTarget base clears the pointer, so a command or batch answered later finds no receiver and
// drops the answer instead of using a dangling pointer.
//
// Owns nothing but the back pointer; one anchor per receiver for the receiver's whole life.
#pragma once

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace KeldaL2 {

template <class T>
class CompletionAnchor : public Qit::PtrInterface {
 public:
  explicit CompletionAnchor(T* target) : target_(target) {}
  T* target() const { return target_; }
  void targetDel() { target_ = nullptr; }

 private:
  T* target_;
};

// The base of a receiver: makes its anchor and clears it when the receiver goes.
template <class T>
class CompletionTarget {
 public:
  using Anchor = CompletionAnchor<T>;

  // Made on first use, when the receiver is fully built.
  Qit::Ptr<Anchor> const& completionAnchor() const {
    if (!anchor_) anchor_ = new Anchor(static_cast<T*>(const_cast<CompletionTarget*>(this)));
    return anchor_;
  }

  CompletionTarget(CompletionTarget const&) = delete;
  CompletionTarget& operator=(CompletionTarget const&) = delete;

 protected:
  CompletionTarget() = default;
  ~CompletionTarget() {
    if (anchor_) anchor_->targetDel();
  }

 private:
  mutable Qit::Ptr<Anchor> anchor_;
};

}  // namespace KeldaL2
