/*
 * Turns MAC commands into L2 table inserts and deletes for one chip family, and picks the
 * programmer for a chip model. An add or a delete becomes one S-channel command in a batch of its
 * own, which also carries the MAC command and its transaction id so that the answer can be matched
 * to it. Insert and delete each choose between the single-wide and the double-wide view and must
 * agree, or a delete would look in the wrong one. The factories return programmers with
 * notifications on, and macProgrammerFactory maps a chip model to one of them.
 */
#include "mac/program/KeldaL2Hx4MacAddrHelper.h"

#include <algorithm>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

Qit::Ptr<KeldaHx4SchanMacProgrammer> KeldaHx4SchanMacProgrammer::KeldaHx4SchanMacProgrammerIs(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  Qit::Ptr<KeldaHx4SchanMacProgrammer> p =
      new KeldaHx4SchanMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper);
  // Activation comes after construction, when virtual calls reach the final class. Code that uses
  // the constructor directly has to do this step itself.
  p->hasNotificationActiveIs(true);
  return p;
}

KeldaHx4SchanMacProgrammer::KeldaHx4SchanMacProgrammer(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper)
    : KeldaSchanMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) {
  l2xVersionIs(2);
}

Qit::Ptr<KeldaMacAddSchanCmd> KeldaHx4SchanMacProgrammer::getMacAddSchanCmd(
    Qit::Ptr<KeldaMacAddrCmd> const& cmd, SchanAccel::Fapmask const& fapmask) {
  QTRACE(hx4MacTrace(), 8,
         "getMacAddSchanCmd"
             << " macAddr: " << cmd->key().mac().stringValue() << " vlanId: " << cmd->key().vlanId().value()
             << " portType: " << cmd->portType() << " macHwType: " << unsigned(cmd->key().macHwType()));
  L2MemRegId memory = l2Entry;
  // An entry for a non-drop port with key type 0 goes to l2Entry, a drop entry with key type 2 to
  // l2EntryDwide, and a multicast host, a drop port with key type 0, to l2Entry. The multicast
  // test has to come first, because the plain drop branch would assert on key type 0.
  if (cmd->portType() == PortType::dropPort && cmd->key().mac().isMulticast() &&
      cmd->key().macHwType() == Ozo::macHwKeyBridge()) {
    // A multicast host: no interface, so a drop destination, with the bridge key. Its entry points to the
    // multicast group, which the single-wide layout holds; it carries no discard bits.
    memory = l2Entry;
  } else if (cmd->portType() == PortType::dropPort) {
    QIT_ASSERT_TEXT(cmd->key().macHwType() == Ozo::macHwKeyBridgeDwide(),
                    "cmd->key().macHwType() == Ozo::macHwKeyBridgeDwide()");
    memory = l2EntryDwide;
  } else {
    QIT_ASSERT_TEXT(cmd->key().macHwType() == Ozo::macHwKeyBridge(),
                    "cmd->key().macHwType() == Ozo::macHwKeyBridge()");
  }
  // The multicast host's insert is encoded as a plain multicast entry: with a drop port type the encoder
  // would write discard bits the single-wide layout does not have.
  L2EntryFields fields = cmd->entryFields();
  // Only the local copy of the fields changes. The command keeps its drop port type, so calling
  // this again for the same command takes the same branch.
  if (memory == l2Entry && fields.portType == PortType::dropPort) fields.portType = PortType::fpPort;
  return keldaMacAddSchanCmdFactory(hver(), fields, fapmask, memory);
}

// The batch and the insert both carry the command's transaction id, and the insert also needs the
// programmer and the module id before cmdEnqIs hands the batch over. The returned status only says
// that the write is queued; KeldaL2MacQueueMgr::handleModCmdResponse records a module's answer
// later, by transaction id.
Ozo::MacProgramStatus KeldaHx4SchanMacProgrammer::addHost(MacCmdPtr const& macCmd) {
  Qit::Ptr<KeldaMacAddrCmd> const cmd = static_cast<KeldaMacAddrCmd*>(macCmd.ptr());
  QTRACE(hx4MacTrace(), 8,
         "KeldaHx4SchanMacProgrammer::"
             << "addHost"
             << " modId: " << modId() << " macAddr: " << cmd->key().mac().stringValue() << " vlanId: "
             << cmd->key().vlanId().value() << " intf: " << cmd->intf() << " entryType: " << cmd->entryType()
             << " groupIndex: " << cmd->groupIndex() << " classId: " << cmd->classId());
  Qit::Ptr<KeldaL2SchanCmds> const batch = keldaL2SchanCmdsFactory(cmd->transactionId());
  Qit::Ptr<KeldaMacAddSchanCmd> const add = getMacAddSchanCmd(cmd, cop().fapmask());
  add->transactionIdIs(cmd->transactionId());
  add->programmerIs(this);
  add->modIdIs(modId().value());
  batch->cmdEnq(add);
  batch->macCmdIs(macCmd);
  cmdEnqIs(batch);
  return Ozo::macProgramInProgress;
}

Ozo::MacProgramStatus KeldaHx4SchanMacProgrammer::removeHost(MacCmdPtr const& macCmd) {
  Qit::Ptr<KeldaMacAddrCmd> const cmd = static_cast<KeldaMacAddrCmd*>(macCmd.ptr());
  QTRACE(hx4MacTrace(), 8,
         "KeldaHx4SchanMacProgrammer::"
             << "removeHost"
             << " modId: " << modId() << " macAddr: " << cmd->key().mac().stringValue()
             << " vlanId: " << cmd->key().vlanId().value());
  // Only the key type decides here, not the port type. A multicast host has key type 0 and so is
  // looked for in l2Entry, where getMacAddSchanCmd put it; a drop entry with key type 2 is looked
  // for in l2EntryDwide.
  L2MemRegId const memory = cmd->key().macHwType() != 0 ? l2EntryDwide : l2Entry;
  Qit::Ptr<KeldaMacDelSchanCmd> const del =
      keldaMacDelSchanCmdFactory(hver(), cmd->key().mac(), cmd->key().vlanId().value(), cmd->entryType(),
                                 cop().fapmask(), memory, cmd->vxlInfo());
  del->transactionIdIs(cmd->transactionId());
  del->programmerIs(this);
  del->modIdIs(modId().value());
  Qit::Ptr<KeldaL2SchanCmds> const batch = keldaL2SchanCmdsFactory(cmd->transactionId());
  batch->cmdEnq(del);
  batch->macCmdIs(macCmd);
  cmdEnqIs(batch);
  return Ozo::macProgramInProgress;
}

void KeldaHx4SchanMacProgrammer::clearHitSABits() {
  QTRACE(hx4MacTrace(), 8, "clearHitSABits");
  std::uint32_t words = macTblShadow() ? macTblShadow()->macTblSize() : 0;
  // One hit word per L2 table entry. The shadow's table size is the system's; a module of a smaller chip
  // clears only the words of its own table.
  if (L2MemRegParam::PtrConst const l2 = L2MemRegInfo::memRegParam(chipModel(), l2Entry))
    words = std::min(words, l2->maxEntries());
  // With 2048 words a chunk, a table of 32768 entries takes 16 writes: k = 0 starts at 0x18000000
  // and k = 15 at 0x18000000 + 30720 = 0x18007800. The address counts words, not bytes, which is
  // why it steps by the chunk's word count.
  std::uint32_t const chunks = words / hitBitChunkWords;
  // Transaction id 0 and no MAC command: this batch answers to no queued command.
  Qit::Ptr<KeldaL2SchanCmds> const batch = keldaL2SchanCmdsFactory(0);
  for (std::uint32_t k = 0; k < chunks; ++k) {
    std::uint32_t const address = hx4HitSaAddress + hitBitChunkWords * k;
    QTRACE(hx4MacTrace(), 8,
           "clearHitSABits"
               << " i " << k << " address " << address);
    // All chunks name the same source address, so one zeroed area of a chunk's size, 2048 words of
    // 4 bytes or 8192 bytes, serves the whole table.
    batch->cmdEnq(
        KeldaCentral::writeMemBulkSchanCmdFactory(hver(), hx4HitSaAccType, hx4HitSaDstBlk, address,
                                                  macHelper() != nullptr ? macHelper()->hitbitDmaAddr() : 0,
                                                  hx4HitSaEntryBytes, hitBitChunkWords, cop().fapmask()));
  }
  cmdEnqIs(batch);
}

Qit::Ptr<PseudoHx4SchanMacProgrammer> PseudoHx4SchanMacProgrammer::PseudoHx4SchanMacProgrammerIs(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  Qit::Ptr<PseudoHx4SchanMacProgrammer> p =
      new PseudoHx4SchanMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper);
  p->hasNotificationActiveIs(true);
  return p;
}

Qit::Ptr<KeldaHx4SchanMacProgrammer> keldaHx4SchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  return KeldaHx4SchanMacProgrammer::KeldaHx4SchanMacProgrammerIs(timerWheel, modInfo, cop, fcsd,
                                                                  macTblShadow, macHelper);
}
Qit::Ptr<PseudoHx4SchanMacProgrammer> pseudoHx4SchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  return PseudoHx4SchanMacProgrammer::PseudoHx4SchanMacProgrammerIs(timerWheel, modInfo, cop, fcsd,
                                                                    macTblShadow, macHelper);
}

namespace {
// Gives factories of different return types one signature, so that they can all be returned as a
// ProgrammerFactory. The factory is a template argument, so each instance is an ordinary function
// that carries no state.
template <class T, Qit::Ptr<T> (*F)(Qit::Ptr<Kest::TimerWheel> const&, KeldaCentral::ModuleInfo const&,
                                    SchanAccel::Coprocessor const&,
                                    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const&,
                                    Qit::Ptr<MacTblShadowIf> const&, KeldaL2MacAddrSmHelperIf*)>
Qit::Ptr<KeldaSchanMacProgrammer> asBase(Qit::Ptr<Kest::TimerWheel> const& w,
                                         KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const& c,
                                         Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& f,
                                         Qit::Ptr<MacTblShadowIf> const& s, KeldaL2MacAddrSmHelperIf* h) {
  // The temporary returned by F keeps its reference until the base-typed pointer has taken one, so
  // the new object is not freed in between.
  return F(w, m, c, f, s, h).ptr();
}
}  // namespace

// A chip model without a row is treated like a row of family none: both give null, which callers
// must test before calling the result.
ProgrammerFactory macProgrammerFactory(std::uint32_t chipModel, bool simulation) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  switch (row != nullptr ? row->macProgrammer : KeldaCentral::MacProgrammerFamily::none) {
    case KeldaCentral::MacProgrammerFamily::t2:
      return simulation ? &asBase<PseudoT2SchanMacProgrammer, pseudoT2SchanMacProgrammerFactory>
                        : &asBase<KeldaT2SchanMacProgrammer, keldaT2SchanMacProgrammerFactory>;
    case KeldaCentral::MacProgrammerFamily::torrent:
      return simulation ? &asBase<PseudoT2SchanMacProgrammer, pseudoT2SchanMacProgrammerFactory>
                        : &asBase<TorrentMacProgrammer, torrentMacProgrammerFactory>;
    case KeldaCentral::MacProgrammerFamily::hx4:
      return simulation ? &asBase<PseudoHx4SchanMacProgrammer, pseudoHx4SchanMacProgrammerFactory>
                        : &asBase<KeldaHx4SchanMacProgrammer, keldaHx4SchanMacProgrammerFactory>;
    case KeldaCentral::MacProgrammerFamily::none:
      break;
  }
  return nullptr;
}

}  // namespace KeldaL2
