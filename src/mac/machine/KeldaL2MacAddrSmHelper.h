// KeldaL2::KeldaL2MacAddrSmHelper: the MAC address state machine's chip-family half, the MAC front of the
// unicast agent.
//
// Role on the MAC road: the forwarding library's MAC state machine drives it through the virtual
// operations of OzoHelper::OzoHelperMacAddrSm (add, remove and flush hosts, remote hosts, aging time,
// learning, verification, parity); the unicast agent hands it its inputs when its mounts complete and its
// chip modules as they come and go; the debug commands reach the MAC table through it. It is the one place
// where the MAC programmers, the queue manager and the MAC table shadow meet.
//
// Owns (one counted reference each): the MAC command queue manager (made at construction), the MAC table
// shadow (made with the first chip module, from its chip model and the mounted shadow record), the
// per-module MAC programmers (collection `macProgrammer`, ascending module id), the L2 table reader
// (`l2TableReadSm`) and the L2 staging status machine (`l2StagingStatusSm`). Borrows
// (counted, never changed here except the learn status): the constructor's records and the inputs
// (VXLAN state and layer-3 configuration, routing status, learn status, ...). The children hold the helper
// as a plain pointer, through the interfaces KeldaL2MacAddrSmHelperIf and MacShadowHelperIf that the
// helper's adapter `ifs()` implements.
//
// Invariants: every mutator compares first and announces only a real change; the handler of a change
// (`handleMacTblShadowInit` for an installed or removed shadow, `handleAgingConfig` for a new aging time)
// runs after the value is stored and before the change is announced; transaction ids are 1, 2, 3, ... for
// the helper's life and 0 names no command; `initialized` is true once construction has ended.
//
// The host add and remove, the flushes, the learning and aging events, module handling, the download and
// the reconciliation are the state machine's other half; they are the pure operations left here for it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/ModId.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Ozo/OzoNonAgingStatus.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/Attributes.h"
#include "Qit/LogHandle.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/RbTreeMap.h"
#include "Records/Bridging.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingStatus.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/KeldaL2Mcast.h"
#include "Records/KeldaL3RoutingStatus.h"
#include "Records/KeldaPortLearnStatus.h"
#include "Records/Mlag.h"
#include "Records/Nexo.h"
#include "SchanAccel/Coprocessor.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "mac/intake/KeldaL2L2ModEventSm.h"
#include "mac/intake/KeldaL2L2ModFifoIntake.h"
#include "mac/intake/KeldaL2MacEventSinkIf.h"
#include "mac/machine/KeldaL2AgingSm.h"
#include "mac/machine/KeldaL2AgingSmOwnerIf.h"
#include "mac/machine/KeldaL2VxlanL3ConfigIf.h"
#include "mac/machine/KeldaL2VxlanL3StatusIf.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/read/KeldaL2L2StagingStatusSm.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "mac/shadow/KeldaL2MacShadowHelperIf.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "types/KeldaL2L2ModCounters.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "types/KeldaL2MacTrace.h"
#include "types/KeldaL2VxlanL2StateIf.h"
#include "types/KeldaL2VxlanSvpList.h"

namespace KeldaL2 {

class KeldaL2MacAddrSmHelper;

// The programmers' collection: ordered by module (the walks go by module id), with each member's programmer
// also in a table by module number, so that finding a command's module's programmer is one load. Every
// change of the collection (set, replace, removal, clear) passes through here, so the table follows it.
template <class K, class V>
class ModuleTableMap : public Qit::RbTreeMap<K, V> {
  using Base = Qit::RbTreeMap<K, V>;

 public:
  using typename Base::Entry;
  using Pointee = typename Qit::IsPtr<V>::Pointee;

  Entry* insertNew(K const& k, V const& v) {
    Entry* const e = Base::insertNew(k, v);
    table_[k.value()] = v.ptr();
    return e;
  }
  bool set(K const& k, V const& v) {
    if (!Base::set(k, v)) return false;
    table_[k.value()] = v.ptr();
    return true;
  }
  bool take(Qit::Arg<K> k, V& out) {
    if (!Base::take(k, out)) return false;
    table_[k.value()] = nullptr;
    return true;
  }
  void remove(Entry* e) {
    table_[e->key().value()] = nullptr;
    Base::remove(e);
  }
  void clear() noexcept {
    Base::clear();
    table_ = {};
  }
  // The member's value in place, null when there is none.
  Pointee* ptrAt(K k) const { return table_[k.value()]; }

 private:
  std::array<Pointee*, K::null() + 1> table_{};
};

// Appends to `pieces` the parts of `text` between occurrences of `delimiter`: consecutive and leading
// delimiters give empty parts, a trailing one none, an empty text none.
void split(std::string const& text, std::string const& delimiter, std::vector<std::string>& pieces);

// The eleven FIFO event counters of one module, six lines, each counter right-aligned in ten columns.
void printL2modCounters(std::uint32_t fd, L2ModCounters counters);

// A member whose mutators are hand-written (a handler runs between the store and the announcement, or the
// setter takes construction values): it has an id, a reactor callback onX() and a by-name read; the
// storage and the accessors are the class's own.
#define QIT_STORE_HSCALAR(name, Name)
#define QIT_CB_HSCALAR(name, Name) \
  virtual void on##Name() {}
#define QIT_ACC_HSCALAR(name, Name)
#define QIT_ROP_HSCALAR(name, Name)                                        \
  case AttrId::name:                                                       \
    return ::Qit::Reflect::operation<>(#name, qitOp, qitI, qitW, qitConst, \
                                       [this](auto const&... qitA) { return name(qitA...); });

// A member of the FIFO state, which the FIFO intake (`l2ModFifoIntake()`) keeps: reached under the helper's
// name (the accessors forward to the intake; by name it is read and set), and every change of it, by the
// intake or through the helper, is announced to the helper's reactors too (`onX()`, `onX(key)`), relayed
// from the intake by the helper's own reactor on it.
#define QIT_STORE_FSCALAR(name, Name, Type)
#define QIT_CB_FSCALAR(name, Name, Type) \
  virtual void on##Name() {}
#define QIT_ACC_FSCALAR(name, Name, Type)                                \
  Type name() const { return l2ModFifoIntake()->name(); }                \
  void name##Is(Type const& qitV) { l2ModFifoIntake()->name##Is(qitV); } \
  void name##Relay() {                                                   \
    this->qitChanged();                                                  \
    QIT_NOTIFY_(name, on##Name());                                       \
  }
#define QIT_ROP_FSCALAR(name, Name, Type)                                        \
  case AttrId::name:                                                             \
    return ::Qit::Reflect::scalar<Type>(                                         \
        #name, qitOp, qitI, qitW, qitConst, [this]() -> Type { return name(); }, \
        [this](Type const& qitV) { name##Is(qitV); });
#define QIT_STORE_FCOUNTER(name, Name, Type) QIT_STORE_FSCALAR(name, Name, Type)
#define QIT_CB_FCOUNTER(name, Name, Type) QIT_CB_FSCALAR(name, Name, Type)
#define QIT_ACC_FCOUNTER(name, Name, Type) \
  QIT_ACC_FSCALAR(name, Name, Type)        \
  void name##Inc(Type qitN = 1) { name##Is(static_cast<Type>(name() + qitN)); }
#define QIT_ROP_FCOUNTER(name, Name, Type) QIT_ROP_FSCALAR(name, Name, Type)
// A keyed member of the FIFO state (`l2modCounters` by module, `modToModelMap` by slot); its `xDel(k)` is
// the class's own.
#define QIT_STORE_FCOLL(name, Name, Key, Value)
#define QIT_CB_FCOLL(name, Name, Key, Value) \
  virtual void on##Name(::Qit::Arg<Key>) {}
#define QIT_ACC_FCOLL(name, Name, Key, Value)                                                         \
  Value name(::Qit::Arg<Key> qitK) const { return l2ModFifoIntake()->name(qitK); }                    \
  void name##Is(::Qit::Arg<Key> qitK, Value const& qitV) { l2ModFifoIntake()->name##Is(qitK, qitV); } \
  void name##Relay(::Qit::Arg<Key> qitK) {                                                            \
    this->qitChanged();                                                                               \
    QIT_NOTIFY_(name, on##Name(qitK));                                                                \
  }
#define QIT_ROP_FCOLL(name, Name, Key, Value)                                               \
  case AttrId::name:                                                                        \
    return ::Qit::Reflect::keyed<Key, Value>(                                               \
        #name, qitOp, qitI, qitW, qitConst, [this](Key const& qitK) { return name(qitK); }, \
        [this](Key const& qitK, Value const& qitV) { name##Is(qitK, qitV); },               \
        [this](Key const& qitK) { return name##Del(qitK); });

class KeldaL2MacAddrSmHelper : public OzoHelper::OzoHelperMacAddrSm, public L2ModFifoIntakeOwnerIf {
 public:
  static constexpr std::uint32_t maxRemoteMacs = 294912;
  static constexpr std::int32_t maxLagId = 1023;  // the L2 entries' trunk id field

#define KELDAL2_MAC_ADDR_SM_HELPER_ATTRS(A)                                                             \
  A(INPUT, timerWheel, TimerWheel)                                                                      \
  A(INPUT, fcsd, Fcsd)                                                                                  \
  A(INPUT, uftMode, UftMode)                                                                            \
  A(INPUT, l2xStagingConfig, L2xStagingConfig)                                                          \
  A(INPUT, l2StagingStatus, L2StagingStatus)                                                            \
  A(VSCALAR, bridgingStatus, BridgingStatus, ::Qit::Ptr<::Bridging::Status>)                            \
  A(VSCALAR, restarting, Restarting, bool, true)                                                        \
  A(VSCALAR, vlanStatusDir, VlanStatusDir, ::Qit::Ptr<::Bridging::VlanStatusDir const>)                 \
  A(VSCALAR, macAddrTblShadow, MacAddrTblShadow, ::Qit::Ptr<::KeldaL2::MacAddrTblShadow>)               \
  A(HSCALAR, macTblShadow, MacTblShadow)                                                                \
  A(OPERATION, handleMacTblShadowInit, HandleMacTblShadowInit)                                          \
  A(VSCALAR, modMcIdToPortBitmapDir, ModMcIdToPortBitmapDir,                                            \
    ::Qit::Ptr<::KeldaL2::ModMcIdToPortBitmapDir const>)                                                \
  A(HSCALAR, macQueueMgr, MacQueueMgr)                                                                  \
  A(VSCALAR, vxlanL3Config, VxlanL3Config, ::Qit::Ptr<::KeldaL2::VxlanL3ConfigIf const>)                \
  A(VSCALAR, vxlanL3Status, VxlanL3Status, ::Qit::Ptr<::KeldaL2::VxlanL3StatusIf const>)                \
  A(VSCALAR, vxlanL2State, VxlanL2State, ::Qit::Ptr<::KeldaL2::VxlanL2StateIf const>)                   \
  A(VSCALAR, remoteMacInfoDir, RemoteMacInfoDir, ::Qit::Ptr<::Ozo::VXLAN::RemoteMacInfoDir const>)      \
  A(VSCALAR, routingStatus, RoutingStatus, ::Qit::Ptr<::KeldaL3::RoutingStatus const>)                  \
  A(VSCALAR, l2StagingStatusSm, L2StagingStatusSm, ::Qit::Ptr<::KeldaL2::L2StagingStatusSm>)            \
  A(VSCALAR, l2TableReadSm, L2TableReadSm, ::Qit::Ptr<::KeldaL2::L2TableReadSm>)                        \
  A(HSCALAR, l2ModEventSm, L2ModEventSm)                                                                \
  A(HSCALAR, agingSm, AgingSm)                                                                          \
  A(HSCALAR, agingTime, AgingTime)                                                                      \
  A(OPERATION, handleAgingConfig, HandleAgingConfig)                                                    \
  A(VSCALAR, portLearnStatus, PortLearnStatus, ::Qit::Ptr<::Kelda::KeldaPortLearnStatus>)               \
  A(VSCALAR, mlagStatus, MlagStatus, ::Qit::Ptr<::Mlag::Status const>)                                  \
  A(VSCALAR, mlagHostTable, MlagHostTable, ::Qit::Ptr<::Mlag::HostTable const>)                         \
  A(VSCALAR, nonAgingMacStatus, NonAgingMacStatus, ::Qit::Ptr<::Ozo::NonAgingStatus const>)             \
  A(VSCALAR, hitbitDmaAddr, HitbitDmaAddr, ::Qit::U32, 0)                                               \
  A(VCOLL, macProgrammer, MacProgrammer, ::KeldaL2::ModuleTableMap, ::KeldaCentral::ModId,              \
    ::Qit::Ptr<::KeldaL2::KeldaSchanMacProgrammer>)                                                     \
  A(FSCALAR, disableL2ModRead, DisableL2ModRead, bool)                                                  \
  A(FCOUNTER, l2modNumReads, L2modNumReads, ::Qit::U32)                                                 \
  A(FCOUNTER, l2modSpuriousReads, L2modSpuriousReads, ::Qit::U32)                                       \
  A(FCOUNTER, l2modTotalEvents, L2modTotalEvents, ::Qit::U32)                                           \
  A(FCOUNTER, l2modInvalidTblIndexEvents, L2modInvalidTblIndexEvents, ::Qit::U32)                       \
  A(FCOUNTER, l2modTotalVxlanEvents, L2modTotalVxlanEvents, ::Qit::U32)                                 \
  A(VCOUNTER, numAddHosts, NumAddHosts, ::Qit::U32, 0)                                                  \
  A(VCOUNTER, numRemoveHosts, NumRemoveHosts, ::Qit::U32, 0)                                            \
  A(VCOUNTER, numAddMcastHosts, NumAddMcastHosts, ::Qit::U32, 0)                                        \
  A(VCOUNTER, numSyncMacEntries, NumSyncMacEntries, ::Qit::U32, 0)                                      \
  A(VCOUNTER, numClearMacEntries, NumClearMacEntries, ::Qit::U32, 0)                                    \
  A(VCOUNTER, numMacProgramParityError, NumMacProgramParityError, ::Qit::U32, 0)                        \
  A(VCOUNTER, numMacProgramFailed, NumMacProgramFailed, ::Qit::U32, 0)                                  \
  A(VCOUNTER, numMacProgramFull, NumMacProgramFull, ::Qit::U32, 0)                                      \
  A(VCOUNTER, numMacProgramBusy, NumMacProgramBusy, ::Qit::U32, 0)                                      \
  A(VCOUNTER, numAgingTimeReconfig, NumAgingTimeReconfig, ::Qit::U32, 0)                                \
  A(VCOUNTER, numAgingTimerFiring, NumAgingTimerFiring, ::Qit::U32, 0)                                  \
  A(FCOLL, l2modCounters, L2modCounters, ::KeldaCentral::ModId, ::KeldaL2::L2ModCounters)               \
  A(NAMED_OP, showMacTableHw, ShowMacTableHw, ("fd", "modId", "mcastHelper"), ::Qit::U32, ::Qit::U32,   \
    ::Qit::Ptr<::KeldaL2::KeldaL2McastHelper>)                                                          \
  A(NAMED_OP, learningEnabled, LearningEnabled, ("intf"), ::Nexo::IntfId)                               \
  A(OPERATION, createTransactionId, CreateTransactionId)                                                \
  A(VCOUNTER, nextTransactionId, NextTransactionId, ::Qit::U64, 0)                                      \
  A(NAMED_OP, showMacTableAll, ShowMacTableAll, ("fd"), ::Qit::U32)                                     \
  A(NAMED_OP, showMacTableCount, ShowMacTableCount, ("fd"), ::Qit::U32)                                 \
  A(VSCALAR, simulation, Simulation, bool, false)                                                       \
  A(VSCALAR, simulateMissingIntf, SimulateMissingIntf, bool, false)                                     \
  A(FSCALAR, l2modSimulation, L2modSimulation, bool)                                                    \
  A(FSCALAR, l2fd, L2fd, int)                                                                           \
  A(FCOLL, modToModelMap, ModToModelMap, ::Qit::U32, ::std::int32_t)                                    \
  A(NAMED_OP, getFlushSvpList, GetFlushSvpList, ("vlanId", "intf"), ::Qit::I32, ::Nexo::IntfId)         \
  A(NAMED_OP, isVxlanStaticRouterMac, IsVxlanStaticRouterMac, ("mac", "vlan", "intf"), ::Nexo::EthAddr, \
    ::Qit::U32, ::Nexo::IntfId)                                                                         \
  A(OPERATION, handleInitialized, HandleInitialized)                                                    \
  A(VSCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(KeldaL2MacAddrSmHelper, OzoHelper::OzoHelperMacAddrSm, "KeldaL2::KeldaL2MacAddrSmHelper",
              KELDAL2_MAC_ADDR_SM_HELPER_ATTRS)
#undef KELDAL2_MAC_ADDR_SM_HELPER_ATTRS
  KELDA_L2_PLAIN_TYPE_RECORD()

  // The constructor ends with `handleInitialized`: the reader children, the queue manager and the
  // simulation switch are in place when it returns.
  KeldaL2MacAddrSmHelper(Qit::Name const& name, Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                         Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd, std::uint32_t uftMode,
                         Qit::Ptr<L2xStagingConfig> const& l2xStagingConfig,
                         Qit::Ptr<L2StagingStatus const> const& l2StagingStatus);
  ~KeldaL2MacAddrSmHelper() override;

  // Constructor arguments, kept for the helper's life.
  Qit::Ptr<Kest::TimerWheel> const& timerWheel() const { return timerWheel_; }
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd() const { return fcsd_; }
  std::uint32_t uftMode() const { return uftMode_; }
  Qit::Ptr<L2xStagingConfig> const& l2xStagingConfig() const { return l2xStagingConfig_; }
  Qit::Ptr<L2StagingStatus const> const& l2StagingStatus() const { return l2StagingStatus_; }

  // The adapter through which the children reach the helper (they hold it as a plain pointer).
  class Ifs;
  Ifs& ifs() { return *ifs_; }

  // The MAC table shadow: `macTblShadowIs` builds one from the chip model and the record unless the
  // present one was built from the same two (then it is returned as it is); a new shadow and a deletion
  // run `handleMacTblShadowInit` before the change is announced (`onMacTblShadow` of the reactors).
  Qit::Ptr<MacTblShadow> const& macTblShadow() const { return macTblShadow_; }
  virtual Qit::Ptr<MacTblShadow> macTblShadowIs(KeldaCentral::KeldaModel model,
                                                Qit::Ptr<MacAddrTblShadow> const& record);
  virtual Qit::Ptr<MacTblShadow> macTblShadowDel();
  void handleMacTblShadowInit();

  // The queue manager: made once by `handleInitialized`; kept when asked for again with the same wheel.
  Qit::Ptr<KeldaL2MacQueueMgr> const& macQueueMgr() const { return macQueueMgr_; }
  virtual Qit::Ptr<KeldaL2MacQueueMgr> macQueueMgrIs(Qit::Ptr<Kest::TimerWheel> const& timerWheel);

  // The two reader children: the L2 table reader and the staging status machine (kept when present).
  Qit::Ptr<L2TableReadSm> l2TableReadSmIs();
  Qit::Ptr<L2StagingStatusSm> l2StagingStatusSmIs();

  // The FIFO event batcher (made at construction, after the reader children) and the FIFO intake, which
  // keeps the FIFO descriptor, the model map and the FIFO counters of the chip units.
  Qit::Ptr<L2ModEventSm> const& l2ModEventSm() const { return l2ModEventSm_; }
  Qit::Ptr<L2ModEventSm> l2ModEventSmIs();
  Qit::Ptr<L2ModEventSm> l2ModEventSmDel();
  Qit::Ptr<L2ModFifoIntake> const& l2ModFifoIntake() const { return l2ModFifoIntake_; }
  L2ModFifoIntakeIf* fifoIntake() const override;
  // Removals of the keyed FIFO state: a module's counters go (returned); a model map slot is set to 0 (its
  // old value returned; announced only when it was not 0).
  L2ModCounters l2modCountersDel(KeldaCentral::ModId modId);
  std::int32_t modToModelMapDel(Qit::U32 slot);

  // The aging clock: exists while an aging time is set and the shadow exists.
  Qit::Ptr<AgingSm> const& agingSm() const { return agingSm_; }
  Qit::Ptr<AgingSm> agingSmIs();
  Qit::Ptr<AgingSm> agingSmDel();

  // Aging configuration: `agingTimeIs` stores, runs `handleAgingConfig`, then announces.
  int agingTime() const { return agingTime_; }
  virtual void agingTimeIs(int agingTime);
  void handleAgingConfig();

  // Programmers: the key is the programmer's module; a null programmer is a range error.
  virtual void macProgrammerIs(Qit::Ptr<KeldaSchanMacProgrammer> const& programmer);
  // A module's programmer in place (no counted copy); null when the module has none.
  KeldaSchanMacProgrammer* macProgrammerPtr(KeldaCentral::ModId modId) const {
    return macProgrammer_.ptrAt(modId);
  }

  // Transaction ids of MAC commands: 1, 2, 3, ... Inline: a table download takes one per entry.
  std::uint64_t createTransactionId() {
    nextTransactionIdInc(1);
    return nextTransactionId();
  }

  // The base operations this helper supplies.
  OzoTypes::TableAddStatus addRemoteHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                                         std::uint32_t nextHopId, std::uint16_t tunnelId, bool movedToRemote,
                                         Bridging::EntryType entryType, bool isUpdate) override;
  bool handleLinkStateAtInit() const override { return true; }
  void removeLag(Nexo::IntfId const& lag) override;
  void configureAgingTime(int agingTime) override;
  void showL2TableAll(std::uint32_t) override {}
  void handleVerify() override {}
  void verifyLearning(Nexo::IntfId const&, bool) override {}
  void verifyRemoteHost(Bridging::MacVlanPair const& key, std::uint32_t nextHopId) override;
  void verifyNumRemoteHost(std::uint16_t numRemoteHost) override;
  std::uint32_t getMaxRemoteMacs() override;

  // Learning: `enableLearning` writes the interface's learn status (0 on, 1 off); `learningEnabled` says
  // whether a learn on the interface is allowed (a tunnel always; a port-channel by its first member; a
  // port-channel without members never).
  void enableLearning(Nexo::IntfId const& intf, bool enable) override;
  bool learningEnabled(Nexo::IntfId const& intf) const;
  // learningEnabled(intf) without its call while the answer kept for `intf` holds and its trace line is not
  // written: a burst of learns on one port.
  [[gnu::always_inline]] bool learningAllowed(Nexo::IntfId const& intf) const {
    if (learningMemoHolds(intf) && Qit::TraceHandle::quietAt(5, macTrace)) return learningMemo_.allowed;
    return learningEnabled(intf);
  }

  // Port-channel id or member change from the unicast agent: handed to the shadow when it matters.
  void handleLagTransition(Nexo::IntfId const& intf, KeldaCentral::KeldaLag oldLag,
                           KeldaCentral::KeldaPortList const& oldPortList, KeldaCentral::KeldaLag lag,
                           KeldaCentral::KeldaPortList const& portList);

  // The source virtual ports a flush of (`vlanId`, `intf`) also covers (`vlanId` -1: every VLAN).
  Qit::Ptr<VxlanSvpList> getFlushSvpList(std::int32_t vlanId, Nexo::IntfId const& intf) const;
  // Whether (mac, vlan, intf) is a router MAC entry of VXLAN routing.
  bool isVxlanStaticRouterMac(Nexo::EthAddr const& mac, std::uint32_t vlan, Nexo::IntfId const& intf) const;

  // Debug forwarders to the MAC table shadow; nothing is written before the first module.
  void showMacTableCount(std::uint32_t fd) const;
  void showMacTableAll(std::uint32_t fd) const;
  // One module's listing, when the table reader has served that module's "MACT_HW_ALL" request.
  void showMacTableHw(std::uint32_t fd, std::uint32_t modId,
                      Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const;

  void handleInitialized();

  // The state machine's other half: command building and queueing, the hardware form of an interface,
  // the download, the VXLAN VLAN virtual port and the switch interface native VLAN.
  virtual Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType type,
                                                      Ozo::MacEntryKey const& key, Nexo::IntfId const& intf,
                                                      Bridging::EntryType entryType, std::int64_t groupIndex,
                                                      std::uint32_t classId, std::uint64_t bitmap,
                                                      VxlanInfo vxlInfo) = 0;
  virtual Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const& key,
                                                             Nexo::IntfId const& intf) = 0;
  virtual bool getKeldaPort(Nexo::IntfId const& intf, PortType& portType, KeldaCentral::KeldaPortId& sp,
                            KeldaCentral::KeldaLag& lag) const = 0;
  virtual void syncMacTbl(std::uint64_t reqBitmap, bool forceResync) = 0;
  virtual std::uint16_t vlanSvp(Bridging::VlanId vlan) const = 0;
  virtual bool switchIntfNativeVlan(Nexo::IntfId const& intf, Bridging::VlanId* nativeVlan) const = 0;
  virtual void newMacEventIs(KeldaCentral::ModId unit, MacEvent const& event) = 0;
  // The batcher newMacEventIs queues on, for the intake's direct queueing (MacEventSinkIf::macEventBatcher);
  // null unless the implementation's newMacEventIs only forwards to it.
  virtual L2ModEventSm* macEventBatcher() const { return nullptr; }
  virtual void handleLearningEvent(MacEvent const& event) = 0;
  virtual void handleAgingEvent(MacEvent const& event) = 0;
  // The batcher's look-ahead (MacEventSinkIf::macEventsAhead): starts the load that the handling of the
  // event after next will begin its command's queueing with (the command queue's key-map slot for its
  // key), and those of the shadow's look-up and filing of the next two events' keys. A hint only: nothing
  // changes.
  void macEventsAhead(Ozo::MacEntryKey const* next, Ozo::MacEntryKey const* afterNext) const;
  // The batcher's word before a drain (MacEventSinkIf::macEventsComing): the shadow makes room for as many
  // entries more (at most a chip table's worth). Nothing else changes.
  void macEventsComing(std::uint64_t events);

  // ---- debug answers ----
  // The state machine's block of "l2 status": queue sizes, counters, the FIFO counters and queue counts of
  // the modules (summed, or one block per module with `detail`); with `detail` the queued operations go
  // to the trace.
  void showL2Status(std::uint32_t fd, bool detail) const;
  // "MACT_DIFF", "MACT_MISSING", "MACT_HW_ALL": one table read per listed module that has a programmer,
  // then the closing request, queued on the table reader, which answers and closes `fd`. A list naming a
  // module id outside 0 to 64, or naming no module with a programmer, is answered and closed here at once.
  void showMacTableMissingOrDifferent(std::uint32_t fd, std::string const& text,
                                      KeldaL2McastHelper* mcastHelper,
                                      L2TableReadReq::L2TableReadReqType reqType);

  // What the unicast agent asks of the state machine's other half besides the chip modules (`handleModule`
  // of the forwarding library's base; the MAC table shadow comes with the first module in): all modules
  // reported (new entries read, the table
  // synchronised, `restarting` cleared), the reconciliation of the MAC database loaded from the shadow
  // with the configuration and the published multicast MAC entries. The MLAG host table input is the
  // attribute `mlagHostTable`.
  virtual void processModuleComplete() = 0;
  virtual void reconcileMacTable(Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                                 Qit::Ptr<Qit::Entity const> const& mlagHostTable,
                                 Qit::Ptr<Qit::Entity const> const& vxlanConfigDir,
                                 Qit::Ptr<Qit::Entity> const& macTable,
                                 Qit::Ptr<McastMacAddrStatus const> const& mcastMacAddrStatus,
                                 Qit::Ptr<McastMacAddrStatus const> const& vfiMcastMacAddrStatus) = 0;

 private:
  Qit::Ptr<Kest::TimerWheel> timerWheel_;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd_;
  std::uint32_t uftMode_;
  Qit::Ptr<L2xStagingConfig> l2xStagingConfig_;
  Qit::Ptr<L2StagingStatus const> l2StagingStatus_;
  Ifs* ifs_;
  Qit::Ptr<MacTblShadow> macTblShadow_;
  KeldaCentral::KeldaModel macTblShadowModel_ = 0;
  Qit::Ptr<MacAddrTblShadow> macTblShadowRecord_;
  Qit::Ptr<KeldaL2MacQueueMgr> macQueueMgr_;
  Qit::Ptr<Kest::TimerWheel> macQueueMgrWheel_;
  int agingTime_ = 0;
  Qit::Ptr<L2ModFifoIntake> l2ModFifoIntake_;
  // Relays the intake's changes of the FIFO state to the helper's reactors.
  class FifoStateRelay;
  Qit::Ptr<FifoStateRelay> fifoStateRelay_;
  Qit::Ptr<L2ModEventSm> l2ModEventSm_;
  Qit::Ptr<AgingSm> agingSm_;

 private:
  // The answer of `learningEnabled` for the interface asked last, kept while the common data and the
  // learn status record (the same record) stay unchanged: a burst of learns on one port asks once.
  struct LearningMemo {
    Nexo::IntfId intf;
    Qit::Ptr<Kelda::KeldaPortLearnStatus const> status;
    std::uint64_t statusChanges = 0;
    std::uint64_t fcsdChanges = 0;
    bool allowed = false;
    bool valid = false;
  };
  mutable LearningMemo learningMemo_;
  [[gnu::always_inline]] bool learningMemoHolds(Nexo::IntfId const& intf) const {
    LearningMemo const& memo = learningMemo_;
    Kelda::KeldaPortLearnStatus const* const status = portLearnStatus().ptr();
    return memo.valid && memo.status.ptr() == status &&
           memo.statusChanges == (status ? status->changeCount() : 0) &&
           memo.fcsdChanges == (fcsd_ ? fcsd_->changeCount() : 0) && memo.intf == intf;
  }
};

// The helper as its children see it.
class KeldaL2MacAddrSmHelper::Ifs final : public KeldaL2MacAddrSmHelperIf,
                                          public MacShadowHelperIf,
                                          public MacEventSinkIf,
                                          public AgingSmOwnerIf {
 public:
  explicit Ifs(KeldaL2MacAddrSmHelper* h) : h_(h) {}

  // KeldaL2MacAddrSmHelperIf
  bool restarting() const override { return h_->restarting(); }
  void syncMacTbl(std::uint64_t reqBitmap, bool forceResync) override {
    h_->syncMacTbl(reqBitmap, forceResync);
  }
  KeldaL2MacQueueMgr* macQueueMgr() const override { return h_->macQueueMgr().ptr(); }
  Qit::Ptr<MacTblShadowIf> macTblShadow() const override { return h_->macTblShadow().ptr(); }
  MacTblShadowIf* macTblShadowPtr() const override { return h_->macTblShadow().ptr(); }
  Qit::Ptr<KeldaSchanMacProgrammer> macProgrammer(KeldaCentral::ModId modId) const override {
    return h_->macProgrammer(modId);
  }
  KeldaSchanMacProgrammer* macProgrammerPtr(KeldaCentral::ModId modId) const override {
    return h_->macProgrammerPtr(modId);
  }
  std::uint32_t hitbitDmaAddr() const override { return h_->hitbitDmaAddr(); }
  VxlanL2StateIf const* vxlanL2State() const override { return h_->vxlanL2State().ptr(); }
  void numMacProgramParityErrorInc(std::uint32_t n) override { h_->numMacProgramParityErrorInc(n); }
  void numMacProgramBusyInc(std::uint32_t n) override { h_->numMacProgramBusyInc(n); }
  void numMacProgramFullInc(std::uint32_t n) override { h_->numMacProgramFullInc(n); }
  void numMacProgramFailedInc(std::uint32_t n) override { h_->numMacProgramFailedInc(n); }
  void numClearMacEntriesInc(std::uint32_t n) override { h_->numClearMacEntriesInc(n); }
  bool isVxlanStaticRouterMac(Nexo::EthAddr const& mac, std::uint32_t vlanId,
                              Nexo::IntfId const& intf) const override {
    // Every completion asks: without a VXLAN routing configuration the answer is no, known here.
    if (!h_->vxlanL3Config()) return false;
    return h_->isVxlanStaticRouterMac(mac, vlanId, intf);
  }
  OzoHelper::OzoHelperMacAddrSm* owner() const override { return h_; }
  MacTblShadow* macTblShadowWhole() const override { return h_->macTblShadow().ptr(); }
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd() const override { return h_->fcsd(); }
  L2xStagingConfig* l2xStagingConfig() const override { return h_->l2xStagingConfig().ptr(); }
  L2TableReadSm* l2TableReadSmIs() override { return h_->l2TableReadSmIs().ptr(); }
  void showMacTableHw(std::uint32_t fd, std::uint32_t modId,
                      Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const override {
    h_->showMacTableHw(fd, modId, mcastHelper);
  }

  // MacShadowHelperIf
  void hitbitDmaAddrIs(std::uint32_t addr) override { h_->hitbitDmaAddrIs(addr); }
  void removeHost(Bridging::MacVlanPair const& key, Bridging::EntryType entryType) override {
    h_->removeHost(key, entryType);
  }
  MacQueueMgrIf* macQueueMgr() override { return h_->macQueueMgr().ptr(); }
  Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType type, Ozo::MacEntryKey const& key,
                                              Nexo::IntfId const& intf, Bridging::EntryType entryType,
                                              std::int64_t groupIndex, std::uint32_t classId,
                                              std::uint64_t bitmap, VxlanInfo vxlInfo) override {
    return h_->keldaMacAddrCmdIs(type, key, intf, entryType, groupIndex, classId, bitmap, vxlInfo);
  }
  Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const& key,
                                                     Nexo::IntfId const& intf) override {
    return h_->keldaMacAddrCleanupCmdIs(key, intf);
  }
  bool getKeldaPort(Nexo::IntfId const& intf, PortType& portType, KeldaCentral::KeldaPortId& sp,
                    KeldaCentral::KeldaLag& lag) const override {
    return h_->getKeldaPort(intf, portType, sp, lag);
  }
  std::uint16_t edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const override;
  bool isRemoteVtepSvp(std::uint16_t vp) const override;
  Nexo::IntfId edgeSvpPort(std::uint16_t vp) const override;
  bool vlanHasVxlanMapping(Bridging::VlanId vlan) const override;
  std::uint16_t vlanSvp(Bridging::VlanId vlan) const override { return h_->vlanSvp(vlan); }
  bool switchIntfNativeVlan(Nexo::IntfId const& intf, Bridging::VlanId* nativeVlan) const override {
    return h_->switchIntfNativeVlan(intf, nativeVlan);
  }
  void flushVlanPort(std::int32_t vlan, Nexo::IntfId const& intf) override { h_->flushVlanPort(vlan, intf); }
  void flushVlanLag(std::int32_t vlan, Nexo::IntfId const& intf) override { h_->flushVlanLag(vlan, intf); }
  void addHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf, std::uint16_t tunnelId,
               bool movedToLocal, Bridging::EntryType entryType) override {
    h_->addHost(key, intf, tunnelId, movedToLocal, entryType);
  }
  Qit::Ptr<Bridging::Status const> bridgingStatus() const override { return h_->bridgingStatus(); }
  Qit::Ptr<ModMcIdToPortBitmapDir const> modMcIdToPortBitmaps() const override {
    return h_->modMcIdToPortBitmapDir();
  }

  // MacEventSinkIf (macTblShadow, vxlanL2State and removeHost as above)
  void newMacEventIs(KeldaCentral::ModId unit, MacEvent const& event) override {
    h_->newMacEventIs(unit, event);
  }
  L2ModEventSm* macEventBatcher() const override { return h_->macEventBatcher(); }
  KeldaSchanMacProgrammerIf* macProgrammerIf(KeldaCentral::ModId modId) const override {
    return h_->macProgrammerPtr(modId);
  }
  void handleLearningEvent(MacEvent const& event) override { h_->handleLearningEvent(event); }
  void handleAgingEvent(MacEvent const& event) override { h_->handleAgingEvent(event); }
  void macEventsAhead(Ozo::MacEntryKey const* next, Ozo::MacEntryKey const* afterNext) const override {
    h_->macEventsAhead(next, afterNext);
  }
  void macEventsComing(std::uint64_t events) override { h_->macEventsComing(events); }
  Qit::Ptr<Qit::GenericIf> ownerIf(bool isConst) const override {
    return Qit::Reflect::wrap(Qit::Ptr<KeldaL2MacAddrSmHelper>(h_), isConst);
  }

  // AgingSmOwnerIf (restarting as above); the last aging run lives in the shadow's persistent header.
  std::uint32_t lastAgingRuntime() const override;
  void lastAgingRuntimeIs(std::uint32_t seconds) override;
  void numAgingTimeReconfigInc(std::uint32_t n) override { h_->numAgingTimeReconfigInc(n); }
  void numAgingTimerFiringInc(std::uint32_t n) override { h_->numAgingTimerFiringInc(n); }
  std::uint64_t macProgrammerModules() const override;
  void markAndSweepMacEntries(KeldaCentral::ModId modId) override;

 private:
  KeldaL2MacAddrSmHelper* h_;
};

}  // namespace KeldaL2
