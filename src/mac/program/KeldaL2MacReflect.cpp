// By-name access to the MAC table programmers and the MAC command queue manager, and their type records.
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Qit/NamedOperation.h"
#include "mac/program/KeldaL2Hx4MacAddrHelper.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::KeldaSchanMacProgrammer, "KeldaL2::KeldaSchanMacProgrammer")
KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::KeldaT2SchanMacProgrammer, "KeldaL2::KeldaT2SchanMacProgrammer")
KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::TorrentMacProgrammer, "KeldaL2::TorrentMacProgrammer")
KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::PseudoT2SchanMacProgrammer, "KeldaL2::PseudoT2SchanMacProgrammer")
KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::KeldaHx4SchanMacProgrammer, "KeldaL2::KeldaHx4SchanMacProgrammer")
KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::PseudoHx4SchanMacProgrammer, "KeldaL2::PseudoHx4SchanMacProgrammer")
KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2MacQueueMgr, "KeldaL2::KeldaL2MacQueueMgr")
KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::PseudoMacTableEntry, "KeldaL2::PseudoMacTableEntry")

namespace KeldaL2 {

namespace {

using Qit::GenericIf;
using namespace Reflect;

void mutable_(bool isConst) {
  if (isConst) GenericIf::throwConstException("attempting to modify a const instance");
}

// An operation without arguments or result.
template <class F>
Qit::Ptr<GenericIf> call0(char const* name, GenericIf::AttributeOp const& op, GenericIf const* i,
                          GenericIf const* v, bool c, F const& f) {
  callArgs(name, op, i, v, {});
  mutable_(c);
  f();
  return nullptr;
}

using CmdPtr = Qit::Ptr<Ozo::IndirectAccessMacCmd>;

CmdPtr cmdArg(GenericIf const* a) { return objectOf<Ozo::IndirectAccessMacCmd>(a, "cmd"); }
Qit::Ptr<KeldaMacAddrCmd> keldaCmdArg(GenericIf const* a) { return objectOf<KeldaMacAddrCmd>(a, "cmd"); }
// The same for a call that reads the command without keeping it; none is refused as a wrong argument.
Qit::Ptr<KeldaMacAddrCmd> keldaCmdRequired(GenericIf const* a) {
  Qit::Ptr<KeldaMacAddrCmd> cmd = keldaCmdArg(a);
  if (!cmd) GenericIf::throwTypeException("cmd");
  return cmd;
}

}  // namespace

Qit::Ptr<GenericIf> KeldaSchanMacProgrammer::qitReflectOp(GenericIf::AttributeOp const& op,
                                                          GenericIf const* i, GenericIf const* v, bool c) {
  switch (op.id - qitReflectFirst) {
    case 0:
      callArgs("chipName", op, i, v, {});
      return Qit::genericIfValue(Qit::String8(chipName()), c);
    case 1:
      callArgs("modId", op, i, v, {});
      return Qit::genericIfValue(modId(), c);
    case 2:
      callArgs("chipModel", op, i, v, {});
      return Qit::genericIfValue(chipModel(), c);
    case 3:
      return readWrite<HwState>(
          "hwState", op, i, v, c, [&] { return hwState_; }, [&](HwState s) { hwStateIs(s); });
    case 4:
      return readWrite<std::uint8_t>(
          "l2xVersion", op, i, v, c, [&] { return l2xVersion_; }, [&](std::uint8_t x) { l2xVersionIs(x); });
    case 5:
      return readWrite<double>(
          "cmdTimeout", op, i, v, c, [&] { return cmdTimeout_; }, [&](double t) { cmdTimeoutIs(t); });
    case 6:
      return readWrite<bool>(
          "suspendCmdQueue", op, i, v, c, [&] { return suspendCmdQueue_; },
          [&](bool b) { suspendCmdQueueIs(b); });
    case 7:
      return readWrite<bool>(
          "simulation", op, i, v, c, [&] { return simulation_; }, [&](bool b) { simulationIs(b); });
    case 8:
      return readWrite<bool>(
          "resyncScheduled", op, i, v, c, [&] { return resyncScheduled_; },
          [&](bool b) { resyncScheduledIs(b); });
    case 9:
      return readWrite<bool>(
          "keldaInitialized", op, i, v, c, [&] { return keldaInitialized_; },
          [&](bool b) { keldaInitializedIs(b); });
    case 10:
      callArgs("macTblResyncDelay", op, i, v, {});
      return Qit::genericIfValue(macTblResyncDelay(), c);
    case 11:
      callArgs("cmdQueueSize", op, i, v, {});
      return Qit::genericIfValue(static_cast<std::uint32_t>(cmdQueueSize()), c);
    case 12: {
      auto const a = callArgs("handleCmdResponse", op, i, v, {"transactionId", "tblIndex", "status"});
      mutable_(c);
      handleCmdResponse(a[0]->valueAs<std::uint64_t>(), a[1]->valueAs<std::uint32_t>(),
                        a[2]->valueAs<Ozo::MacProgramStatus>());
      return nullptr;
    }
    case 13: {
      auto const a = callArgs("writeToHw", op, i, v, {"cmd"});
      mutable_(c);
      return Qit::genericIfValue(writeToHw(cmdArg(a[0])), c);
    }
    case 14: {
      auto const a = callArgs("writeToHwShadow", op, i, v, {"cmd"});
      mutable_(c);
      writeToHwShadow(cmdArg(a[0]));
      return nullptr;
    }
    case 15: {
      auto const a = callArgs("readModFifoControlReg", op, i, v, {"sm"});
      mutable_(c);
      readModFifoControlReg(objectOf<KeldaL2BaseSm>(a[0], "sm"));
      return nullptr;
    }
    case 16:
      callArgs("isModFifoEnabled", op, i, v, {});
      return Qit::genericIfValue(isModFifoEnabled(), c);
    case 17: {
      auto const a = callArgs("addHost", op, i, v, {"cmd"});
      mutable_(c);
      return Qit::genericIfValue(addHost(cmdArg(a[0])), c);
    }
    case 18: {
      auto const a = callArgs("removeHost", op, i, v, {"cmd"});
      mutable_(c);
      return Qit::genericIfValue(removeHost(cmdArg(a[0])), c);
    }
    case 19: {
      auto const a = callArgs("flush", op, i, v, {"cmd"});
      mutable_(c);
      return Qit::genericIfValue(flush(cmdArg(a[0])), c);
    }
    case 20:
      return call0("disableHardwareAging", op, i, v, c, [&] { disableHardwareAging(); });
    case 21:
      return call0("enableFifoEvents", op, i, v, c, [&] { enableFifoEvents(); });
    case 22: {
      auto const a = callArgs("getMacAddSchanCmd", op, i, v, {"cmd", "fapmask"});
      mutable_(c);
      return targetIf(getMacAddSchanCmd(keldaCmdRequired(a[0]), a[1]->valueAs<SchanAccel::Fapmask>()), c);
    }
    case 23: {
      auto const a = callArgs("getMacDelSchanCmd", op, i, v, {"cmd", "fapmask"});
      mutable_(c);
      return targetIf(getMacDelSchanCmd(keldaCmdRequired(a[0]), a[1]->valueAs<SchanAccel::Fapmask>()), c);
    }
    case 24:
      return call0("hwInit", op, i, v, c, [&] { hwInit(); });
    case 25:
      return call0("cleanup", op, i, v, c, [&] { cleanup(); });
    case 26:
      return call0("markAndSweepMacEntries", op, i, v, c, [&] { markAndSweepMacEntries(); });
    case 27:
      return call0("clearHitSABits", op, i, v, c, [&] { clearHitSABits(); });
    case 28:
      return call0("readNewMacEntries", op, i, v, c, [&] { readNewMacEntries(); });
    case 29:
      return call0("abortBulkOperation", op, i, v, c, [&] { abortBulkOperation(); });
    case 30:
      callArgs("isBulkOperationComplete", op, i, v, {});
      mutable_(c);
      return Qit::genericIfValue(isBulkOperationComplete(), c);
    case 31: {
      auto const a = callArgs("readBulkControlReg", op, i, v, {"transactionId"});
      mutable_(c);
      readBulkControlReg(a[0]->valueAs<std::uint64_t>());
      return nullptr;
    }
    case 32: {
      auto const a = callArgs("handleBulkCmdResponse", op, i, v, {"transactionId", "status"});
      mutable_(c);
      handleBulkCmdResponse(a[0]->valueAs<std::uint64_t>(), a[1]->valueAs<Ozo::MacProgramStatus>());
      return nullptr;
    }
    case 33: {
      auto const a = callArgs("cmdEnqIs", op, i, v, {"cmd"});
      mutable_(c);
      cmdEnqIs(objectOf<KeldaL2SchanCmds>(a[0], "cmd"));
      return nullptr;
    }
    case 34:
      return call0("handleCmd", op, i, v, c, [&] { handleCmd(); });
    case 35: {
      auto const a = callArgs("correctL2EntryParityError", op, i, v, {"hashIndex", "memInfo"});
      mutable_(c);
      correctL2EntryParityError(a[0]->valueAs<std::uint32_t>(), a[1]->valueAs<std::uint32_t>());
      return nullptr;
    }
    case 36:
      return call0("forceMacTblResync", op, i, v, c, [&] { forceMacTblResync(); });
    case 37: {
      auto const a =
          callArgs("clearL2xEntries", op, i, v, {"memId", "hashIndex", "numEntries", "bypassCmdEnq"});
      mutable_(c);
      clearL2xEntries(a[0]->valueAs<std::uint32_t>(), a[1]->valueAs<std::uint32_t>(),
                      a[2]->valueAs<std::uint32_t>(), a[3]->valueAs<bool>());
      return nullptr;
    }
    case 38:
      return call0("pseudoHandleCmd", op, i, v, c, [&] { pseudoHandleCmd(); });
    case 39:
      return call0("scheduleMacTblResync", op, i, v, c, [&] { scheduleMacTblResync(); });
    case 40:
      // The software table read by its key: the entry, or none.
      if (op.op != GenericIf::AttributeOp::read)
        GenericIf::throwOpNotSupportedException("pseudoMacTable", op.op, false);
      if (i == nullptr) GenericIf::throwTypeException("pseudoMacTable");
      return targetIf(pseudoMacTable(i->valueAs<Ozo::MacEntryKey>()), c);
    case 41: {
      auto const a = callArgs("handleReplacedEntry", op, i, v, {"tblIndex", "replacedEntry"});
      std::int32_t const tblIndex = Qit::Reflect::namedArg<std::int32_t>(a[0], "tblIndex");
      MacEntry const replaced = Qit::Reflect::namedArg<MacEntry>(a[1], "replacedEntry");
      mutable_(c);
      handleReplacedEntry(tblIndex, replaced);
      return nullptr;
    }
    case 42:
      return byNameSetEntryCommonFields(op, i, v);
    case 43:
      return byNameDoBulkOperation(op, i, v, c);
    default:
      return parentOp<Ozo::OzoMacProgrammer>(this, op, i, v, c);
  }
}

namespace {

template <class Self>
Qit::Ptr<GenericIf> hitBitsMembers(Self* self, Qit::AttributeId first, GenericIf::AttributeOp const& op,
                                   GenericIf const* i, GenericIf const* v, bool c) {
  switch (op.id - first) {
    case 0:
      return readWrite<std::uint8_t>(
          "numHitBitsPerHitSa", op, i, v, c, [&] { return self->numHitBitsPerHitSa(); },
          [&](std::uint8_t n) { self->numHitBitsPerHitSaIs(n); });
    case 1:
      return call0("clearHitSABits", op, i, v, c, [&] { self->clearHitSABits(); });
    default:
      return self->KeldaSchanMacProgrammer::qitReflectOp(op, i, v, c);
  }
}

}  // namespace

Qit::Ptr<GenericIf> KeldaT2SchanMacProgrammer::qitReflectOp(GenericIf::AttributeOp const& op,
                                                            GenericIf const* i, GenericIf const* v, bool c) {
  return hitBitsMembers(this, qitReflectFirst, op, i, v, c);
}

Qit::Ptr<GenericIf> TorrentMacProgrammer::qitReflectOp(GenericIf::AttributeOp const& op, GenericIf const* i,
                                                       GenericIf const* v, bool c) {
  return hitBitsMembers(this, qitReflectFirst, op, i, v, c);
}

Qit::Ptr<GenericIf> PseudoT2SchanMacProgrammer::qitReflectOp(GenericIf::AttributeOp const& op,
                                                             GenericIf const* i, GenericIf const* v, bool c) {
  if (op.id - qitReflectFirst == 0) return call0("handleCmd", op, i, v, c, [&] { handleCmd(); });
  return KeldaT2SchanMacProgrammer::qitReflectOp(op, i, v, c);
}

Qit::Ptr<GenericIf> KeldaHx4SchanMacProgrammer::qitReflectOp(GenericIf::AttributeOp const& op,
                                                             GenericIf const* i, GenericIf const* v, bool c) {
  switch (op.id - qitReflectFirst) {
    case 0: {
      auto const a = callArgs("addHost", op, i, v, {"cmd"});
      mutable_(c);
      return Qit::genericIfValue(addHost(cmdArg(a[0])), c);
    }
    case 1: {
      auto const a = callArgs("removeHost", op, i, v, {"cmd"});
      mutable_(c);
      return Qit::genericIfValue(removeHost(cmdArg(a[0])), c);
    }
    case 2: {
      auto const a = callArgs("getMacAddSchanCmd", op, i, v, {"cmd", "fapmask"});
      mutable_(c);
      return targetIf(getMacAddSchanCmd(keldaCmdRequired(a[0]), a[1]->valueAs<SchanAccel::Fapmask>()), c);
    }
    case 3:
      return call0("clearHitSABits", op, i, v, c, [&] { clearHitSABits(); });
    default:
      return KeldaSchanMacProgrammer::qitReflectOp(op, i, v, c);
  }
}

Qit::Ptr<GenericIf> PseudoHx4SchanMacProgrammer::qitReflectOp(GenericIf::AttributeOp const& op,
                                                              GenericIf const* i, GenericIf const* v,
                                                              bool c) {
  if (op.id - qitReflectFirst == 0) return call0("handleCmd", op, i, v, c, [&] { handleCmd(); });
  return KeldaHx4SchanMacProgrammer::qitReflectOp(op, i, v, c);
}

Qit::Ptr<GenericIf> KeldaL2MacQueueMgr::qitReflectOp(GenericIf::AttributeOp const& op, GenericIf const* i,
                                                     GenericIf const* v, bool c) {
  switch (op.id - qitReflectFirst) {
    case 0: {
      auto const a = callArgs("handleAddrOp", op, i, v, {"cmd"});
      mutable_(c);
      handleAddrOp(cmdArg(a[0]));
      return nullptr;
    }
    case 1: {
      auto const a = callArgs("writeToHw", op, i, v, {"cmd"});
      mutable_(c);
      return Qit::genericIfValue(writeToHw(cmdArg(a[0])), c);
    }
    case 2: {
      auto const a = callArgs("writeToHwShadow", op, i, v, {"cmd"});
      mutable_(c);
      writeToHwShadow(cmdArg(a[0]));
      return nullptr;
    }
    case 3: {
      auto const a = callArgs("handleModule", op, i, v, {"modId", "inserted"});
      mutable_(c);
      handleModule(a[0]->valueAs<KeldaCentral::ModId>(), a[1]->valueAs<bool>());
      return nullptr;
    }
    case 4: {
      auto const a = callArgs("processKeldaMacAddrCmdCompletion", op, i, v, {"cmd"});
      mutable_(c);
      processKeldaMacAddrCmdCompletion(keldaCmdArg(a[0]));
      return nullptr;
    }
    case 5:
      return call0("handleFlushOpCompleted", op, i, v, c, [&] { handleFlushOpCompleted(); });
    case 6: {
      auto const a =
          callArgs("handleModCmdResponse", op, i, v, {"transactionId", "modId", "tblIndex", "status"});
      mutable_(c);
      handleModCmdResponse(a[0]->valueAs<std::uint64_t>(), a[1]->valueAs<KeldaCentral::ModId>(),
                           a[2]->valueAs<std::uint32_t>(), a[3]->valueAs<Ozo::MacProgramStatus>());
      return nullptr;
    }
    case 7:
      // The state machine that owns the manager, read only.
      noIndex("macHelper", i);
      if (op.op != GenericIf::AttributeOp::read)
        GenericIf::throwOpNotSupportedException("macHelper", op.op, false);
      return targetIf(Qit::Ptr<OzoHelper::OzoHelperMacAddrSm>(macHelper_ ? macHelper_->owner() : nullptr), c);
    default:
      return parentOp<Ozo::OzoMacProgrammer>(this, op, i, v, c);
  }
}

}  // namespace KeldaL2
