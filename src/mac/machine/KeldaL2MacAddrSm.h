// KeldaL2::MacAddrSm: the MAC address state machine, the chip-family half of the forwarding library's MAC
// state machine (the one "macHelper" of the agent).
//
// Role on the MAC road: it completes the MAC helper (KeldaL2MacAddrSmHelper, which holds the attributes,
// the children and the services) with the operations that decide: chip modules coming and going
// (`handleModule`: the shadow on the first module, one programmer per module, the table cleaned of what
// only a removed module learned), the hardware form of an interface (`getKeldaPort`, `intfExist`), MAC
// command building (`keldaMacAddrCmdIs`, `keldaMacAddrCleanupCmdIs`), host add and remove (`addHost`,
// `removeHost`, `doRemoveHost`) and the learn events of the FIFO batcher (`handleLearningEvent`), as well
// as the age and delete events, the flushes, the download, the reconciliation, the multicast MAC entries,
// the parity repair and the reports.
//
// Owns what the helper owns (shadow, queue manager, programmers, batcher, aging clock); borrows the
// construction records, among them the miscellaneous configuration and the bridging configuration that
// this half reads. Every command it builds goes to the queue manager (`handleAddrOp`); it never touches a
// chip itself.
//
// Invariants: a command is built only for an interface that resolves (a port-channel without members is
// refused before anything is queued); transaction ids come only from `createTransactionId`; the shadow
// exists once a non-fabric module was handed in; module ids are 0 to 63.
#pragma once

#include <cstdint>
#include <vector>

#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/SystemStatus.h"
#include "Ozo/OzoEvent.h"
#include "Ozo/OzoMacTable.h"
#include "Qit/NamedOperation.h"
#include "Records/BridgingConfig.h"
#include "Records/KeldaL2Mcast.h"
#include "Records/Mlag.h"
#include "SchanAccel/Coprocessor.h"
#include "mac/intake/KeldaL2MacBridgingType.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/machine/KeldaL2VxlanL3StatusIf.h"
#include "types/KeldaL2KeldaPort.h"
#include "types/KeldaL2MacEntry.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

// The bridging entry type a shadow entry stands for (the event form is in KeldaL2MacBridgingType.h).
Bridging::EntryType getMacBridgingType(MacEntry const& entry);

class MacAddrSm : public KeldaL2MacAddrSmHelper {
 public:
  // The answer of `addHost` when an input is not ready yet (the forwarding library tries again).
  static constexpr std::uint32_t tableAddNotReady = 4;

// The forwarding library's hooks, reachable by name as well; those whose arguments have no names stay
// positional.
#define KELDAL2_MAC_ADDR_SM_HOOKS(A)                                                                         \
  A(OPERATION, hwInit, HwInit)                                                                               \
  A(NAMED_OP, addHost, AddHost, ("key", "intf", "tunnelId", "movedToLocal", "entryType"),                    \
    ::Bridging::MacVlanPair, ::Nexo::IntfId, ::Qit::U16, bool, ::Bridging::EntryType)                        \
  A(OPERATION, addLearntLocalAndRemoveRemoteHost, AddLearntLocalAndRemoveRemoteHost,                         \
    ::Bridging::MacVlanPair, ::Nexo::IntfId, ::Bridging::EntryType)                                          \
  A(NAMED_OP, removeHost, RemoveHost, ("key", "entryType"), ::Bridging::MacVlanPair, ::Bridging::EntryType)  \
  A(NAMED_OP, addRemoteHost, AddRemoteHost,                                                                  \
    ("key", "intf", "nextHopId", "tunnelId", "movedToRemote", "entrytype", "isUpdate"),                      \
    ::Bridging::MacVlanPair, ::Nexo::IntfId, ::Qit::U32, ::Qit::U16, bool, ::Bridging::EntryType, bool)      \
  A(OPERATION, handleLinkStateAtInit, HandleLinkStateAtInit)                                                 \
  A(NAMED_OP, flushVlanPort, FlushVlanPort, ("vlan", "intf"), ::Qit::I32, ::Nexo::IntfId)                    \
  A(NAMED_OP, flushVlan, FlushVlan, ("vlan"), ::Qit::U16)                                                    \
  A(NAMED_OP, flushVlanLag, FlushVlanLag, ("vlan", "lagIntf"), ::Qit::I32, ::Nexo::IntfId)                   \
  A(OPERATION, flushAll, FlushAll)                                                                           \
  A(NAMED_OP, removeLag, RemoveLag, ("lag"), ::Nexo::IntfId)                                                 \
  A(NAMED_OP, configureAgingTime, ConfigureAgingTime, ("agingTime"), int)                                    \
  A(NAMED_OP, enableLearning, EnableLearning, ("intf", "enable"), ::Nexo::IntfId, bool)                      \
  A(OPERATION, enableLearningOnVlan, EnableLearningOnVlan, ::Bridging::VlanId, bool)                         \
  A(OPERATION, handleVlanDelete, HandleVlanDelete, ::Bridging::VlanId)                                       \
  A(OPERATION, showL2TableAll, ShowL2TableAll, ::Qit::U32)                                                   \
  A(OPERATION, handleVerify, HandleVerify)                                                                   \
  A(OPERATION, verifyLearning, VerifyLearning, ::Nexo::IntfId, bool)                                         \
  A(OPERATION, verifyLearningOnVlan, VerifyLearningOnVlan, ::Bridging::VlanId, bool)                         \
  A(NAMED_OP, verifyRemoteHost, VerifyRemoteHost, ("key", "nextHopId"), ::Bridging::MacVlanPair, ::Qit::U32) \
  A(NAMED_OP, verifyNumRemoteHost, VerifyNumRemoteHost, ("numRemoteHost"), ::Qit::U16)                       \
  A(NAMED_OP, handleParityEvent, HandleParityEvent, ("key"), ::Ozo::ParityEvent::Key)                        \
  A(OPERATION, getMaxRemoteMacs, GetMaxRemoteMacs)                                                           \
  A(OPERATION, returnAssertIs, ReturnAssertIs, ::OzoTypes::TableAddStatus)
#define KELDAL2_MAC_ADDR_SM_ATTRS(A)                                                                        \
  A(INPUT, miscConfig, MiscConfig)                                                                          \
  A(INPUT, bridgingConfig, BridgingConfig)                                                                  \
  A(NAMED_OP, addMcastHost, AddMcastHost, ("key", "mcId", "classId"), ::Bridging::MacVlanPair, ::Qit::I64,  \
    ::Qit::U32)                                                                                             \
  A(NAMED_OP, doRemoveHost, DoRemoveHost, ("key", "entryType"), ::Bridging::MacVlanPair,                    \
    ::Bridging::EntryType)                                                                                  \
  A(NAMED_OP, handleModule, HandleModule, ("modInfo", "cop", "inserted"), ::KeldaCentral::ModuleInfo,       \
    ::SchanAccel::Coprocessor, bool)                                                                        \
  A(NAMED_OP, handleModuleDeletion, HandleModuleDeletion, ("modId"), ::Qit::U64)                            \
  A(OPERATION, processModuleComplete, ProcessModuleComplete)                                                \
  A(NAMED_OP, handleLagTransition, HandleLagTransition,                                                     \
    ("intf", "oldLag", "oldPortList", "lag", "portList"), ::Nexo::IntfId, ::KeldaCentral::KeldaLag,         \
    ::KeldaCentral::KeldaPortList, ::KeldaCentral::KeldaLag, ::KeldaCentral::KeldaPortList)                 \
  A(NAMED_OP, newMacEventIs, NewMacEventIs, ("unit", "event"), ::KeldaCentral::ModId, ::KeldaL2::MacEvent)  \
  A(NAMED_OP, handleLearningEvent, HandleLearningEvent, ("event"), ::KeldaL2::MacEvent)                     \
  A(NAMED_OP, handleAgingEvent, HandleAgingEvent, ("event"), ::KeldaL2::MacEvent)                           \
  A(NAMED_OP, reconcileMacTable, ReconcileMacTable,                                                         \
    ("bridgingConfig", "mlagHostTable", "vxlanConfigDir", "macTable", "mcastMacAddrStatus",                 \
     "vfiMcastMacAddrStatus"),                                                                              \
    ::Qit::Ptr<::Bridging::Config const>, ::Qit::Ptr<::Qit::Entity const>, ::Qit::Ptr<::Qit::Entity const>, \
    ::Qit::Ptr<::Qit::Entity>, ::Qit::Ptr<::KeldaL2::McastMacAddrStatus const>,                             \
    ::Qit::Ptr<::KeldaL2::McastMacAddrStatus const>)                                                        \
  A(NAMED_OP, intfExist, IntfExist, ("intf"), ::Nexo::IntfId)                                               \
  A(NAMED_OP, keldaMacAddrCleanupCmdIs, KeldaMacAddrCleanupCmdIs, ("key", "intf"), ::Bridging::MacVlanPair, \
    ::Nexo::IntfId)                                                                                         \
  A(NAMED_OP, keldaMacAddrCmdIs, KeldaMacAddrCmdIs,                                                         \
    ("type", "key", "intf", "entryType", "groupIndex", "classId", "reqBitmap", "vxlInfo"),                  \
    ::Ozo::IndirectAccessMacCmdType, ::Ozo::MacEntryKey, ::Nexo::IntfId, ::Bridging::EntryType, ::Qit::I64, \
    ::Qit::U32, ::Qit::U64, ::KeldaL2::VxlanInfo)                                                           \
  A(NAMED_OP, showMacTableMissingOrDifferent, ShowMacTableMissingOrDifferent,                               \
    ("fd", "text", "mcastHelper", "reqType"), ::Qit::U32, ::Qit::String8,                                   \
    ::Qit::Ptr<::KeldaL2::KeldaL2McastHelper>, ::KeldaL2::L2TableReadReq::L2TableReadReqType)               \
  A(NAMED_OP, showL2Status, ShowL2Status, ("fd", "detail"), ::Qit::U32, bool)                               \
  A(NAMED_OP, syncMacTbl, SyncMacTbl, ("reqBitmap", "forceResync"), ::Qit::U64, bool)                       \
  KELDAL2_MAC_ADDR_SM_HOOKS(A)
  QIT_DECLARE(MacAddrSm, KeldaL2MacAddrSmHelper, "KeldaL2::MacAddrSm", KELDAL2_MAC_ADDR_SM_ATTRS)
#undef KELDAL2_MAC_ADDR_SM_ATTRS
#undef KELDAL2_MAC_ADDR_SM_HOOKS
  QIT_PLAIN_TYPE_RECORD()

  MacAddrSm(Qit::Name const& name, Qit::Ptr<Kest::TimerWheel> const& timerWheel,
            Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd, std::uint32_t uftMode,
            Qit::Ptr<L2xStagingConfig> const& l2xStagingConfig,
            Qit::Ptr<L2StagingStatus const> const& l2StagingStatus,
            Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig,
            Qit::Ptr<Bridging::Config const> const& bridgingConfig);
  ~MacAddrSm() override;
  // By name the multicast group manager comes as a counted pointer (or an interface bound to it).
  void byNameShowMacTableMissingOrDifferent(std::uint32_t fd, Qit::String8 const& text,
                                            Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
                                            L2TableReadReq::L2TableReadReqType reqType) {
    showMacTableMissingOrDifferent(fd, text, mcastHelper.ptr(), reqType);
  }
  // By-name construction: the eight constructor arguments in order.
  static Qit::Ptr<MacAddrSm> qitConstruct(Qit::GenericIf::List const& args);

  Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig() const { return miscConfig_; }
  Qit::Ptr<Bridging::Config const> const& bridgingConfig() const { return bridgingConfig_; }

  // ---- Chip modules (KeldaL2MacAddrSm.cpp) ----
  // Insertion or removal of a chip module; fabric modules are ignored.
  void handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                    bool inserted) override;
  // Removes from the software table what was learned only through module `modId`.
  void handleModuleDeletion(std::uint64_t modId);

  // ---- Interface resolution and MAC commands (KeldaL2MacAddrSm.cpp) ----
  bool intfExist(Nexo::IntfId const& intf) const;
  bool getKeldaPort(Nexo::IntfId const& intf, PortType& portType, KeldaCentral::KeldaPortId& sp,
                    KeldaCentral::KeldaLag& lag) const final {
    return keptKeldaPort(intf, portType, sp) || resolveKeldaPort(intf, portType, sp, lag);
  }
  // getKeldaPort's kept answer, inline (the learn road asks it first): true, with the port's form, while
  // the front-panel port resolved last is `intf`, the common data is unchanged and the resolution's level 8
  // lines are not written.
  [[gnu::always_inline]] bool keptKeldaPort(Nexo::IntfId const& intf, PortType& portType,
                                            KeldaCentral::KeldaPortId& sp) const {
    FrontPanelMemo const& memo = frontPanelMemo_;
    if (!memo.valid || memo.fcsdChanges != fcsd()->changeCount() || !(memo.intf == intf) ||
        !Qit::TraceHandle::quietAt(8, macTrace))
      return false;
    portType = PortType::fpPort;
    sp = memo.portId;
    return true;
  }
  Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType type, Ozo::MacEntryKey const& key,
                                              Nexo::IntfId const& intf, Bridging::EntryType entryType,
                                              std::int64_t groupIndex, std::uint32_t classId,
                                              std::uint64_t bitmap, VxlanInfo vxlInfo) override;
  // What keldaMacAddrCmdIs builds a command of, by name, with `intf`'s hardware form as the caller resolved
  // it
  // (`form`; null: resolved here). `key` and `intf` are read in place: a request lives no longer than the
  // call it is made for.
  struct CmdRequest {
    Ozo::IndirectAccessMacCmdType type;
    Ozo::MacEntryKey const& key;
    Nexo::IntfId const& intf;
    Bridging::EntryType entryType;
    std::int64_t groupIndex;
    std::uint32_t classId;
    std::uint64_t bitmap;
    VxlanInfo vxlInfo;
    KeldaPortForm const* form;
  };
  // The command of `request`. Inline (below): a table download builds one per entry.
  Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCmdIs(CmdRequest const& request);
  Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const& key,
                                                     Nexo::IntfId const& intf) override;
  // The hardware form under which an entry is keyed in the command queue (0 ordinary, 1 behind a remote
  // tunnel endpoint, 2 double-wide drop entry).
  std::uint8_t hwTypeForMacEntry(VxlanInfo const& vxlInfo, Nexo::EthAddr const& mac,
                                 Nexo::IntfId const& intf) const {
    return hwTypeForMacEntry(vxlInfo, mac, intf, [this] { return plainBridgeKeys(); });
  }
  // The same with `plain()` answering plainBridgeKeys(), asked only for an entry without a VXLAN form: a
  // walk of the whole table (the shadow's chip model stays during it) asks once and hands the answer in.
  template <class Plain>
  std::uint8_t hwTypeForMacEntry(VxlanInfo const& vxlInfo, Nexo::EthAddr const& mac, Nexo::IntfId const& intf,
                                 Plain const& plain) const {
    // Inline for the common answer (no VXLAN form, a shadow without double-wide entries): every learned
    // address asks.
    if (vxlInfo == VxlanInfo() && plain()) return Ozo::macHwKeyBridge();
    return hwTypeOfEntry(vxlInfo, mac, intf);
  }
  // Whether an entry without a VXLAN form is keyed as an ordinary one: there is a shadow and its chip model
  // keeps no entry double-wide.
  bool plainBridgeKeys() const { return macTblShadow() && !macTblShadow()->hasDoubleWideEntries(); }

  // ---- Host add and remove (KeldaL2MacAddrSm.cpp) ----
  OzoTypes::TableAddStatus addHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                                   std::uint16_t tunnelId, bool movedToLocal,
                                   Bridging::EntryType entryType) override;
  // The same with `intf`'s hardware form as the caller resolved it (nullptr: resolved here, after the
  // interface's existence is checked; a resolved form exists).
  OzoTypes::TableAddStatus addHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                                   std::uint16_t tunnelId, bool movedToLocal, Bridging::EntryType entryType,
                                   KeldaPortForm const* form);
  void removeHost(Bridging::MacVlanPair const& key, Bridging::EntryType entryType) override;
  // The hardware delete of a MAC and VLAN on every inserted module; the configuration is not touched.
  void doRemoveHost(Bridging::MacVlanPair const& key, Bridging::EntryType entryType);

  // ---- Learn events (KeldaL2MacAddrSmLearn.cpp) ----
  void handleLearningEvent(MacEvent const& event) override;
  // An event the FIFO filter accepted: queued on the batcher.
  void newMacEventIs(KeldaCentral::ModId unit, MacEvent const& event) override;
  // That batcher (null while there is none): newMacEventIs only forwards to it.
  L2ModEventSm* macEventBatcher() const override { return l2ModEventSm().ptr(); }
  // Learned adds waiting for the delete of the address's other key type on the same queue key.
  std::size_t deferredAdds() const { return deferredAdds_.size(); }
  void handleDeferredAdds();

  // ---- VXLAN and bridging questions ----
  std::uint16_t vlanSvp(Bridging::VlanId vlan) const override;
  bool switchIntfNativeVlan(Nexo::IntfId const& intf, Bridging::VlanId* nativeVlan) const override;

  // ---- Age and delete events, flushes, download, reconciliation, multicast MAC entries, parity repair,
  // reports ----
  void handleAgingEvent(MacEvent const& event) override;
  // Whether an aged entry that the MLAG peer learned behind a remote endpoint stays: the peer's tunnel
  // interface is active, its VLAN maps to a VNI there, and the endpoint is the one the entry's virtual
  // port stands for.
  bool keptForThePeersRemoteMac(MacEvent const& event, Mlag::HostEntry const& peer) const;
  void flushVlanPort(std::int32_t vlan, Nexo::IntfId const& intf) override;
  void flushVlan(std::uint16_t vlan) override;
  void flushVlanLag(std::int32_t vlan, Nexo::IntfId const& intf) override;
  void flushAll() override;
  void syncMacTbl(std::uint64_t reqBitmap, bool forceResync) override;
  void handleParityEvent(Ozo::ParityEvent::Key key) override;
  OzoTypes::TableAddStatus addMcastHost(Bridging::MacVlanPair const& key, std::int64_t mcastId,
                                        std::uint32_t classId) override;
  // The end of start-up: every module reports its entries and gets the software table; `restarting` ends.
  void processModuleComplete() override;
  // After an agent restart, before the forwarding library's MAC machine is made: the shadow kept from
  // before is reconciled with the bridging status and what is wanted; `macTable` (a `OzoTypes::MacTable`)
  // receives the unicast hosts that stay (found in the shadow, or programmed again). `vxlanConfigDir` is
  // not read; `mlagHostTable` is a `Mlag::HostTable`.
  void reconcileMacTable(Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                         Qit::Ptr<Qit::Entity const> const& mlagHostTable,
                         Qit::Ptr<Qit::Entity const> const& vxlanConfigDir,
                         Qit::Ptr<Qit::Entity> const& macTable,
                         Qit::Ptr<McastMacAddrStatus const> const& mcastMacAddrStatus,
                         Qit::Ptr<McastMacAddrStatus const> const& vfiMcastMacAddrStatus) override;

 private:
  // How often a deferred add looks whether its delete has left the queue.
  static constexpr double deferredAddPoll = 0.01;
  struct DeferredAdd {
    Qit::Ptr<Ozo::IndirectAccessMacCmd> del;
    Bridging::MacVlanPair host;
    Nexo::IntfId intf;
    std::uint16_t tunnelId;
    Bridging::EntryType entryType;
  };
  class QitDeferredAddTimer;
  void deferAdd(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& del, Bridging::MacVlanPair const& host,
                Nexo::IntfId const& intf, std::uint16_t tunnelId, Bridging::EntryType entryType);

  // getKeldaPort without the kept answer: resolved through the common data (and kept when a front-panel
  // port).
  bool resolveKeldaPort(Nexo::IntfId const& intf, PortType& portType, KeldaCentral::KeldaPortId& sp,
                        KeldaCentral::KeldaLag& lag) const;
  // The traces of a command that names an interface without a hardware form (none is built).
  [[gnu::cold]] void tracePortlessCmd(Nexo::IntfId const& intf) const;
  // hwTypeForMacEntry in full.
  std::uint8_t hwTypeOfEntry(VxlanInfo const& vxlInfo, Nexo::EthAddr const& mac,
                             Nexo::IntfId const& intf) const;

  Qit::Ptr<KeldaCentral::KeldaMiscConfig> miscConfig_;
  Qit::Ptr<Bridging::Config const> bridgingConfig_;
  // The chip port of the front-panel interface resolved last, kept while the common data stays unchanged
  // (its change count): a burst of learns on one port looks its interface up once.
  struct FrontPanelMemo {
    Nexo::IntfId intf;
    KeldaCentral::KeldaPortId portId;
    std::uint64_t fcsdChanges = 0;
    bool valid = false;
  };
  mutable FrontPanelMemo frontPanelMemo_;
  std::vector<DeferredAdd> deferredAdds_;
  Qit::Ptr<QitDeferredAddTimer> deferredAddTimer_;
};

class MacAddrSm::QitDeferredAddTimer : public Kest::TimerWheel::NotifieeConst {
 public:
  QitDeferredAddTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel, MacAddrSm* owner)
      : NotifieeConst(wheel, owner), owner_(owner) {}
  void onTime() override {
    if (owner_ != nullptr) owner_->handleDeferredAdds();
  }
  void ownerIs(MacAddrSm* o) { owner_ = o; }

 private:
  MacAddrSm* owner_;
};

// Makes the state machine (the top agent's "macHelper").
Qit::Ptr<MacAddrSm> keldaL2MacAddrSmHelperFactory(
    Qit::Name const& name, Qit::Ptr<Kest::TimerWheel> const& timerWheel,
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd, std::uint32_t uftMode,
    Qit::Ptr<L2xStagingConfig> const& l2xStagingConfig,
    Qit::Ptr<L2StagingStatus const> const& l2StagingStatus,
    Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig);

[[gnu::always_inline]] inline Qit::Ptr<KeldaMacAddrCmd> MacAddrSm::keldaMacAddrCmdIs(
    CmdRequest const& request) {
  auto const& [type, key, intf, entryType, groupIndex, classId, bitmap, vxlInfo, form] = request;
  KeldaPortForm resolved;
  switch (type) {
    case Ozo::macCmdAddUnicast:
    case Ozo::macCmdDelete:
    case Ozo::macCmdFlushVlanPort:
    case Ozo::macCmdFlushPort:
    case Ozo::macCmdFlushVlanLag:
    case Ozo::macCmdFlushLag:
      if (!portFormOf(*this, intf, form, resolved)) [[unlikely]] {
        // Callers resolve the interface first; a command for a port that has no hardware form would be
        // programmed as module 64 port 1023, so none is built.
        tracePortlessCmd(intf);
        return nullptr;
      }
      break;
    default:
      break;
  }
  std::uint64_t const transactionId = createTransactionId();
  // Not const: returned without a copy (no count traffic).
  Qit::Ptr<KeldaMacAddrCmd> cmd = keldaMacAddrCmdFactory({.op = type,
                                                          .key = key,
                                                          .intf = intf,
                                                          .entryType = entryType,
                                                          .groupIndex = groupIndex,
                                                          .transactionId = transactionId,
                                                          .classId = classId,
                                                          .portType = resolved.portType,
                                                          .sp = resolved.portId,
                                                          .lag = resolved.lag,
                                                          .vxlInfo = vxlInfo});
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::keldaMacAddrCmdIs classId " << classId << " bitmap 0x" << std::hex << bitmap
                                                              << std::dec);
  cmd->reqBitmapIs(bitmap);
  return cmd;
}

}  // namespace KeldaL2
