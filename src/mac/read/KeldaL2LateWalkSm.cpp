/*
 * Counts down the completions of a walk's passes and gives the reader a single verdict when the
 * last one is heard. `sentIs` sets the count, `handleCmdsResult` lowers it, and one pass not taken
 * makes the verdict false.
 */
#include "mac/read/KeldaL2LateWalkSm.h"

#include "Qit/Trace.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::LateWalkSm, "KeldaL2::LateWalkSm", "KeldaL2::KeldaL2BaseSm")

LateWalkSm::LateWalkSm(L2TableReadSm* reader, KeldaCentral::ModId modId, bool trunks)
    : reader_(reader), modId_(modId), trunks_(trunks) {}

LateWalkSm::~LateWalkSm() = default;

// Must run before the first completion arrives, since a completion that finds no pass due is
// dropped. Setting `taken_` again keeps an earlier refusal out of the new verdict.
void LateWalkSm::sentIs(std::uint32_t passes) {
  passesDue_ = passes;
  taken_ = true;
  sentAt_ = Qit::now();
}

void LateWalkSm::handleCmdsResult(KeldaCentral::ModId modId, bool taken) {
  QTRACE(macTrace(), 5,
         "LateWalkSm::handleCmdsResult modId " << modId << " pass taken " << (taken ? 1 : 0) << ", "
                                               << (passesDue_ > 0 ? passesDue_ - 1 : 0)
                                               << " pass(es) to come");
  // Also keeps the unsigned count from wrapping below zero.
  if (passesDue_ == 0) return;
  // A refusal sticks: with two passes, the first refused and the second taken, the reader hears
  // false.
  if (!taken) taken_ = false;
  if (--passesDue_ != 0 || reader_ == nullptr) return;
  // The reader may let the walk go as it hears it.
  Qit::Ptr<LateWalkSm> const self = this;
  reader_->handleLateWalkResult(*this, taken_);
}

Qit::Ptr<Qit::GenericIf> LateWalkSm::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                  Qit::GenericIf const* i, Qit::GenericIf const* v, bool c) {
  using namespace Reflect;
  // The case numbers follow the order of the names in the class's reflection list, so the two must
  // change together.
  switch (op.id - qitReflectFirst) {
    case 0:
      return constructorMember("modId", op, i, c, [&] { return std::uint32_t(modId_.value()); });
    case 1:
      return constructorMember("trunks", op, i, c, [&] { return trunks_; });
    case 2:
      return constructorMember("passesDue", op, i, c, [&] { return passesDue_; });
    case 3:
      return constructorMember("sentAt", op, i, c, [&] { return sentAt_; });
    default:
      return parentOp<KeldaL2BaseSm>(this, op, i, v, c);
  }
}

}  // namespace KeldaL2
