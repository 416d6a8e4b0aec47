// The MAC address state machine: learn events of the FIFO batcher judged, written into the shadow and
// programmed on every module.
#include <optional>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Ozo/OzoMacEvents.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "common/KeldaL2ChipMode.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

// A VLAN id from a number of the chip's key (1 to 4094), or none.
std::optional<Bridging::VlanId> vlanIdOf(std::uint32_t v) {
  if (v < 1 || v > 4094) return std::nullopt;
  return Bridging::VlanId(static_cast<std::uint16_t>(v));
}

}  // namespace

void MacAddrSm::newMacEventIs(KeldaCentral::ModId unit, MacEvent const& event) {
  (void)unit;  // the event carries its reporting unit
  if (l2ModEventSm()) l2ModEventSm()->newMacEventIs(event);
}

void MacAddrSm::handleLearningEvent(MacEvent const& event) {
  BLINKLOG_BLOCK_TIMER(5, "handleLearningEvent");
  Bridging::MacVlanPair const& host = event.host();
  // The address's text only for the trace lines that are written.
  auto const macText = [&host] { return host.macAddr().stringValue(); };
  std::uint32_t const vlanNumber = host.vlanId().value();
  if (!macTblShadow()) {
    QTRACE(macTrace(), 0, "handleLearningEvent no MAC table shadow: " << host << " dropped");
    return;
  }

  // 1. What the shadow says of it, before any check.
  std::int64_t mcId = -1;
  bool const needsReprogramming = macTblShadow()->reevaluateEntry(
      host, Bridging::learnedDynamicMac, event.tunnelId(), event.port(), mcId, 0, event.keyType());
  QTRACE(macTrace(), 5,
         "handleLearningEvent macAddr: " << macText() << " vlanId: " << vlanNumber
                                         << " keyType: " << unsigned(event.keyType())
                                         << " needsReprogramming: " << (needsReprogramming ? 1 : 0));
  BLINKLOG(5, "handleLearningEvent mac %llx vlan %u keyType %u needsReprogramming %d",
           static_cast<unsigned long long>(host.macAddr().toU64()), vlanNumber, unsigned(event.keyType()),
           needsReprogramming ? 1 : 0);

  // 2. The port (a relearn that an aging pass reports through a bulk replace passes on a port whose
  // learning is off).
  KeldaPortForm port;
  PortType const& portType = port.portType;
  KeldaCentral::KeldaPortId const& portId = port.portId;
  KeldaCentral::KeldaLag const& lag = port.lag;
  if (event.port().empty() ||
      (!keptKeldaPort(event.port(), port.portType, port.portId) &&
       !getKeldaPort(event.port(), port.portType, port.portId, port.lag)) ||
      (!learningAllowed(event.port()) && event.operation() != L2MOD_OP_BULK_REPLACE)) {
    QTRACE(macTrace(), 5,
           "handleLearningEvent macAddr: " << macText() << " vlanId: " << vlanNumber
                                           << " port: " << event.port()
                                           << " learned on out-of-date/learning-disabled port. Removed it");
    doRemoveHost(host, getMacBridgingType(event));
    return;
  }

  // 3. A VLAN-keyed learn on chips that forward through VFIs: the FIFO filter never lets one through.
  bool const vfi = vfiForwardingNow();
  if (event.keyType() != vfiKeyType && vfi) {
    QTRACE(macTrace(), 5,
           "handleLearningEvent macAddr: " << macText() << " vlanId: " << vlanNumber
                                           << " port: " << event.port()
                                           << " learned in vlan mode ( possible traffic loss ). Removed it");
    doRemoveHost(host, getMacBridgingType(event));
    QIT_ASSERT_TEXT(false, "learned in vlan mode");
  }

  // 4. The modules that hold it: the reporting one, and for a LAG every member's.
  std::uint64_t modBitmap = event.unit().value() < 64 ? std::uint64_t(1) << event.unit().value() : 0;
  if (portType == PortType::trunkPort) {
    Nexo::IntfId const lagIntf = fcsd()->keldaLagToIntf(lag);
    if (!lagIntf.empty())
      for (auto const& member : fcsd()->keldaLagToPortId(lagIntf).port)
        if (member.module < 64) modBitmap |= std::uint64_t(1) << member.module;
  }

  // 5. A known address under another key type goes first.
  std::optional<Ozo::MacEntryKey> keyTypeDelete;
  MacEntry const* const stored = macTblShadow()->macEntryFind(host);
  if (stored != nullptr && stored->keyType() != event.keyType()) {
    MacEntry const existing = *stored;
    QTRACE(macTrace(), 0,
           "handleLearningEvent KeyType mismatch, existing: " << unsigned(existing.keyType())
                                                              << " incoming: " << unsigned(event.keyType())
                                                              << " Del host with existing keyType ");
    Bridging::EntryType const existingType = getMacBridgingType(existing);
    removeHost(host, existingType);
    keyTypeDelete = Ozo::MacEntryKey(
        host, Bridging::isEntryTypeRemote(existingType) ? Ozo::macHwKeyVfi() : Ozo::macHwKeyBridge());
  }

  // 6 to 8. The accepted form, or a reject.
  Bridging::EntryType entryType = Bridging::learnedDynamicMac;
  std::uint32_t classId = 0;
  VxlanInfo vxlInfo;
  auto reject = [&](Bridging::EntryType type) { doRemoveHost(host, type); };
  auto vxlanTrace = [&] {
    QTRACE(macTrace(), 8, "handleLearningEvent Vxlan Mac Vfi: " << vxlInfo.vfi() << " vp: " << vxlInfo.vp());
  };
  std::optional<Bridging::VlanId> const keyVlan = vlanIdOf(vlanNumber);
  if (event.keyType() != vfiKeyType) {
    if (!keyVlan) {
      QTRACE(macTrace(), 0,
             "handleLearningEvent VLAN " << vlanNumber << " out of range: removed " << macText());
      return reject(Bridging::learnedDynamicMac);
    }
    if (vxlanL3Config() && vxlanL3Config()->vlanMapping(*keyVlan)) {
      QTRACE(macTrace(), 8,
             " Remove normal mac " << macText() << " in vlan " << vlanNumber << " since this is Vxlan vlan");
      return reject(Bridging::learnedDynamicMac);
    }
  } else if (vfi && !fcsd()->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(event.vpg())).empty()) {
    std::uint16_t const vfiId = static_cast<std::uint16_t>(event.vfi());
    std::uint16_t const vp = event.vpg();
    Nexo::IntfId const intf = fcsd()->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(vp));
    std::optional<Bridging::VlanId> const vfiVlan = vlanIdOf(event.vfi());
    if (!vfiVlan) {
      QTRACE(macTrace(), 0,
             "handleLearningEvent VFI " << event.vfi() << " out of range: removed " << macText());
      return reject(Bridging::learnedRemoteMac);
    }
    if (!vlanStatusDir() || !vlanStatusDir()->isMember(*vfiVlan, intf)) {
      QTRACE(macTrace(), 8, "handleLearningEvent intf " << intf << " is not member of vlan " << vfiId);
      return reject(Bridging::learnedRemoteMac);
    }
    Bridging::VlanId native = Bridging::VlanId::unchecked(0);
    // A port without a switch interface record has no native VLAN: its tagged virtual port is expected.
    bool const nativeVfi = switchIntfNativeVlan(event.port(), &native) && native == *vfiVlan;
    std::uint16_t const expected = nativeVfi
                                       ? std::uint16_t(fcsd()->keldaIntfToVirtualPortNative(event.port()))
                                       : std::uint16_t(fcsd()->keldaIntfToVirtualPortTagged(event.port()));
    if (expected != vp) return reject(Bridging::learnedRemoteMac);
    vxlInfo = VxlanInfo(vfiId, vp);
    vxlanTrace();
  } else {
    if (!keyVlan) {
      QTRACE(macTrace(), 0,
             "handleLearningEvent VLAN " << vlanNumber << " out of range: removed " << macText());
      return reject(Bridging::learnedRemoteMac);
    }
    if (!vxlanL3Config() || !vxlanL3Config()->vlanMapping(*keyVlan)) {
      QTRACE(macTrace(), 8,
             " Remove Vxlan mac " << macText() << " in vlan " << vlanNumber
                                  << " since VTI is down or Vlan to Vni mapping removed");
      return reject(Bridging::learnedRemoteMac);
    }
    std::uint16_t const mappingVfi = vxlanL3Config()->mappingVfi(*keyVlan);
    if (event.tunnelId() != 0) {
      if (!vxlanL2State() || !vxlanL2State()->isRemoteVtepSvp(event.tunnelId())) {
        QTRACE(macTrace(), 8, "Vtep has no vp, remove remote mac");
        return reject(Bridging::learnedRemoteMac);
      }
      entryType = Bridging::learnedRemoteMac;
      classId = 4;
      vxlInfo = VxlanInfo(mappingVfi, event.tunnelId());
    } else {
      std::uint16_t const edge =
          vxlanL2State() ? vxlanL2State()->edgeSvp(event.port(), *keyVlan) : std::uint16_t(0xffff);
      if (edge == 0xffff) {
        QTRACE(macTrace(), 8, "Intf " << event.port() << " has no vPort, remove Vxlan mac");
        return reject(Bridging::learnedRemoteMac);
      }
      vxlInfo = VxlanInfo(mappingVfi, edge);
    }
    vxlanTrace();
  }

  // 9. Accepted: into the shadow. On chips with double-wide entries the write below puts the entry in its
  // forwarding form, after which the host add can no longer see that the chips hold the double-wide drop
  // form: the view switch is asked first.
  bool const viewSwitch =
      needsReprogramming && macTblShadow()->isViewSwitchingNeeded(host, event.port(), &port);
  macTblShadow()->addEntry({.bitmap = modBitmap,
                            .hwTblIndex = event.tblIndex(),
                            .macAddr = host.macAddr(),
                            .vlanId = vlanNumber,
                            .entryType = entryType,
                            .portType = portType,
                            .sp = portId,
                            .lag = lag,
                            .vxlInfo = vxlInfo,
                            .mcId = -1,
                            .classId = classId,
                            .learned = event.localSA() == 1,
                            .pending = true,
                            .overwrite = needsReprogramming,
                            .intfId = event.port()});
  if (!needsReprogramming) return;

  // 10. To the forwarding library, and to every module.
  OzoHelper::newMacEventIs(static_cast<Ozo::OzoEvent const&>(event));
  // The old form's delete goes ahead of the add, unless the host add still sees the switch and queues it.
  if (viewSwitch && !macTblShadow()->isViewSwitchingNeeded(host, event.port(), &port)) {
    if (Qit::Ptr<Ozo::IndirectAccessMacCmd> const cleanup = keldaMacAddrCleanupCmdIs(host, event.port()))
      macQueueMgr()->handleAddrOp(cleanup);
  }
  // The queue keeps one operation per key: an add on the key of the delete just queued would supersede it
  // and the entry of the other key type would stay in hardware. The add waits for the delete.
  if (keyTypeDelete &&
      *keyTypeDelete == Ozo::MacEntryKey(host, hwTypeForMacEntry(vxlInfo, host.macAddr(), event.port()))) {
    if (Qit::Ptr<Ozo::IndirectAccessMacCmd> const del = macQueueMgr()->pendingAddrOp(*keyTypeDelete)) {
      deferAdd(del, host, event.port(), event.tunnelId(), entryType);
      return;
    }
  }
  addHost(host, event.port(), event.tunnelId(), false, entryType, &port);
}

// ---- Adds that wait for a delete on their key ----

void MacAddrSm::deferAdd(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& del, Bridging::MacVlanPair const& host,
                         Nexo::IntfId const& intf, std::uint16_t tunnelId, Bridging::EntryType entryType) {
  QTRACE(macTrace(), 5,
         "handleLearningEvent add of " << host << " waits for the delete of its other key type");
  deferredAdds_.push_back(DeferredAdd{del, host, intf, tunnelId, entryType});
  if (!deferredAddTimer_) deferredAddTimer_ = new QitDeferredAddTimer(timerWheel(), this);
  deferredAddTimer_->timeMinIs(Qit::now() + deferredAddPoll);
}

void MacAddrSm::handleDeferredAdds() {
  std::vector<DeferredAdd> due;
  std::vector<DeferredAdd> waiting;
  for (DeferredAdd& d : deferredAdds_) {
    Ozo::MacEntryKey const key = d.del->key();
    bool const queued = macQueueMgr() && (macQueueMgr()->pendingAddrOp(key) == d.del ||
                                          macQueueMgr()->inProgAddrOp(key) == d.del);
    (queued ? waiting : due).push_back(std::move(d));
  }
  deferredAdds_ = std::move(waiting);
  if (!deferredAdds_.empty()) deferredAddTimer_->timeMinIs(Qit::now() + deferredAddPoll);
  for (DeferredAdd const& d : due) {
    // Only what the shadow still wants goes out: a later removal of the address drops the add.
    bool wanted = false;
    if (macTblShadow()) {
      MacEntry const entry = macTblShadow()->macEntry(d.host);
      wanted = entry.key() == d.host && entry.valid() != 0 && entry.markedForDeletion() == 0;
    }
    if (!wanted) {
      QTRACE(macTrace(), 5, "handleDeferredAdds " << d.host << " no longer wanted");
      continue;
    }
    QTRACE(macTrace(), 5, "handleDeferredAdds " << d.host << " added after its delete");
    addHost(d.host, d.intf, d.tunnelId, false, d.entryType);
  }
}

}  // namespace KeldaL2
