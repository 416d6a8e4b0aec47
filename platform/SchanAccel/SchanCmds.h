// A batch of S-channel commands: the unit a command ring executes and hands back.
//
// An ordered queue of commands (`cmdEnq` appends, `cmdDeq` takes the first off) that a ring runs front to
// back and returns, whole, to its status machine once every command has been answered. The queue is a
// chain of counted links through the commands themselves; releasing a batch unlinks the chain one command
// at a time, so a batch of any length is freed without recursion.
//
// Owns its commands (by counted reference). Subclasses tag a batch with what its completion needs.
#pragma once

#include <cstdint>
#include <utility>

#include "Qit/Assert.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "SchanAccel/SchanCmd.h"

namespace SchanAccel {

class SchanCmds : public Qit::PtrInterface {
 public:
  // Inline: a batch is released once per MAC command, and its commands with it.
  ~SchanCmds() override {
    // Unlink front to back so that releasing one command never releases the rest of the chain from
    // inside its own destructor.
    SchanCmd* cur = head_.release();
    while (cur != nullptr) {
      SchanCmd* const next = cur->next_.release();
      cur->queued_ = false;
      cur->deleteRef();  // the chain's reference
      cur = next;
    }
  }

  // Appends a command; a command already queued in a batch is a broken invariant.
  virtual void cmdEnq(Qit::Ptr<SchanCmd> const& cmd);
  // The same, the caller's reference becoming the chain's (inline: a MAC command's batch takes its one
  // command so, once per MAC command).
  void cmdEnq(Qit::Ptr<SchanCmd>&& cmd) {
    QIT_ASSERT(cmd);
    QIT_ASSERT(!cmd->queued_);
    cmd->queued_ = true;
    SchanCmd* const added = cmd.ptr();
    if (tail_ == nullptr) {
      head_ = std::move(cmd);
    } else {
      tail_->next_ = std::move(cmd);
    }
    tail_ = added;
    ++count_;
  }
  // Takes the first command off (null when empty).
  virtual Qit::Ptr<SchanCmd> cmdDeq();
  // The command at a position (null past the end).
  Qit::Ptr<SchanCmd> cmd(std::uint32_t index) const;
  SchanCmd* cmdHead() const { return head_.ptr(); }
  std::uint32_t cmdCount() const { return count_; }
  // Ring words the batch occupies: the requests and answers of its commands.
  virtual std::uint32_t sizeInCmdRing() const;
  // A batch of the central chip library (KeldaCentral::SchanCmds), which reports its own completion: the
  // status machine tells so for every finished batch without a type test.
  bool chipLibraryBatch() const { return chipLibraryBatch_; }

 protected:
  explicit SchanCmds(bool chipLibraryBatch = false) : chipLibraryBatch_(chipLibraryBatch) {}

 private:
  bool const chipLibraryBatch_;
  Qit::Ptr<SchanCmd> head_;
  SchanCmd* tail_ = nullptr;
  std::uint32_t count_ = 0;
};

// A plain batch, for callers that need no completion of their own.
Qit::Ptr<SchanCmds> schanCmdsFactory();

}  // namespace SchanAccel
