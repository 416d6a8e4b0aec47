#include "SchanAccel/SchanCmds.h"

#include "Qit/Assert.h"

namespace SchanAccel {

// [[gnu::hot]]: the MAC command road's per-command functions (docs/architecture.md, Conventions).
// The chain takes a reference of its own.
[[gnu::hot]] void SchanCmds::cmdEnq(Qit::Ptr<SchanCmd> const& cmd) { cmdEnq(Qit::Ptr<SchanCmd>(cmd)); }

Qit::Ptr<SchanCmd> SchanCmds::cmdDeq() {
  if (!head_) return nullptr;
  Qit::Ptr<SchanCmd> first = std::move(head_);
  head_ = std::move(first->next_);
  if (!head_) tail_ = nullptr;
  first->queued_ = false;
  --count_;
  return first;
}

Qit::Ptr<SchanCmd> SchanCmds::cmd(std::uint32_t index) const {
  SchanCmd* c = head_.ptr();
  for (std::uint32_t i = 0; c != nullptr && i < index; ++i) c = c->nextCmd();
  return c;
}

std::uint32_t SchanCmds::sizeInCmdRing() const {
  std::uint32_t words = 0;
  for (SchanCmd* c = head_.ptr(); c != nullptr; c = c->nextCmd()) words += c->dwc_write() + c->dwc_read();
  return words;
}

namespace {
class PlainSchanCmds : public SchanCmds {};
}  // namespace

Qit::Ptr<SchanCmds> schanCmdsFactory() { return new PlainSchanCmds; }

}  // namespace SchanAccel
