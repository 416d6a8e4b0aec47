// The reader's references by name: the objects it works with, read as themselves.
#include <cstdint>

#include "Ozo/OzoHelperMacAddrSm.h"
#include "Qit/GenericIf.h"
#include "Qit/NamedOperation.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "mcast/KeldaL2McastHelper.h"
#include "schan/KeldaL2SchanReflect.h"

namespace KeldaL2 {

namespace {

// Refuses a write by throwing with the attribute's name. Four of the five setters below are
// nothing but this call, so they throw whatever value they are given, null included; only the
// multicast helper can be replaced by name.
[[noreturn]] void readOnly(char const* name) {
  Qit::GenericIf::throwOpNotSupportedException(name, Qit::GenericIf::AttributeOp::set, false);
}

}  // namespace

Qit::Ptr<Qit::GenericIf> L2TableReadSm::byNameMacHelper() const {
  return Reflect::targetIf(Qit::Ptr<OzoHelper::OzoHelperMacAddrSm>(macHelper()), false);
}

void L2TableReadSm::byNameMacHelperIs(Qit::GenericIf const*) { readOnly("macHelper"); }

Qit::Ptr<Qit::GenericIf> L2TableReadSm::byNameTimerWheel() const {
  return Reflect::targetIf(timerWheel_, false);
}

void L2TableReadSm::byNameTimerWheelIs(Qit::GenericIf const*) { readOnly("timerWheel"); }

Qit::Ptr<Qit::GenericIf> L2TableReadSm::byNameMcastHelper() const {
  return Reflect::targetIf(Qit::Ptr<KeldaL2McastHelper>(mcastHelper_), false);
}

void L2TableReadSm::byNameMcastHelperIs(Qit::GenericIf const* value) {
  // Null is handled before the conversion, so clearing the helper does not depend on what
  // `namedArg` makes of a null value.
  if (value == nullptr) {
    mcastHelperIs(nullptr);
    return;
  }
  // The converted reference is a temporary that lives until the end of this statement, so the
  // plain pointer taken from it is valid throughout the `mcastHelperIs` call.
  mcastHelperIs(Qit::Reflect::namedArg<Qit::Ptr<KeldaL2McastHelper>>(value, "mcastHelper").ptr());
}

Qit::Ptr<Qit::GenericIf> L2TableReadSm::byNameL2TableReadTimer() const {
  return Reflect::targetIf(l2TableReadTimer_, false);
}

void L2TableReadSm::byNameL2TableReadTimerIs(Qit::GenericIf const*) { readOnly("l2TableReadTimer"); }

Qit::Ptr<Qit::GenericIf> L2TableReadSm::byNameBuf() const {
  // Gives the buffer's address as a 64-bit number, not its bytes.
  return Qit::genericIfValue(Qit::U64(reinterpret_cast<std::uintptr_t>(buf_)), true);
}

void L2TableReadSm::byNameBufIs(Qit::GenericIf const*) { readOnly("buf"); }

}  // namespace KeldaL2
