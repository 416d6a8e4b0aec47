// The MAC address state machine: interfaces resolved to their hardware form, MAC commands built, hosts
// added and removed.
#include <optional>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Ozo/OzoMacEvents.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2ChipMode.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

Nexo::IntfId const& emptyIntf() {
  static Nexo::IntfId const empty;
  return empty;
}

// The catalogue's kept record, no counted handle (asked only without a shadow: the shadow keeps the
// answer for its chip model).
bool hasDwideMemory(KeldaCentral::KeldaModel model) {
  return L2MemRegInfo::memRegRecord(model, l2EntryDwide) != nullptr;
}

void postMacEvent(Bridging::MacVlanPair const& host, Nexo::IntfId const& port, std::uint32_t eventType,
                  std::uint32_t portType, std::uint16_t tunnelId) {
  // Without a listener the event would be dropped: none is built.
  if (!OzoHelper::macEventListened()) return;
  Ozo::OzoEvent event;
  event.eventTypeIs(Ozo::OzoEvent::OzoEventType(eventType));
  event.portTypeIs(Ozo::OzoEvent::PortType(portType));
  event.portIs(port);
  event.tunnelIdIs(tunnelId);
  event.hostIs(host);
  OzoHelper::newMacEventIs(event);
}

}  // namespace

// ---- Interface resolution ----

bool MacAddrSm::resolveKeldaPort(Nexo::IntfId const& intf, PortType& portType, KeldaCentral::KeldaPortId& sp,
                                 KeldaCentral::KeldaLag& lag) const {
  KeldaCentral::FeatureAgentCommonSmData const& data = *fcsd();
  FrontPanelMemo& memo = frontPanelMemo_;
  bool const found = KeldaL2::getKeldaPort(intf, portType, sp, lag, data);
  // Kept: a front-panel port (a software LAG also resolves to a port, through the LAG's members).
  if (found && portType == PortType::fpPort && !Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
    memo.intf = intf;
    memo.portId = sp;
    memo.fcsdChanges = data.changeCount();
    memo.valid = true;
  }
  return found;
}

bool MacAddrSm::intfExist(Nexo::IntfId const& intf) const {
  if (intf.empty() || Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(intf) ||
      Nexo::PortChannelIntfId::isRecirc(intf) || Nexo::FabricIntfId::isFabricIntfId(intf))
    return true;
  if (Nexo::CpuIntfId::isCpuIntfId(intf)) {
    if (fcsd()->keldaIntfToCpuPortIdIteratorConst().isMemberOf(intf)) return true;
    QTRACE(macTrace(), 8, "CpuPort " << intf << " Not exist");
    return false;
  }
  if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
    if (!fcsd()->keldaIntfToLagIteratorConst().isMemberOf(intf)) {
      QTRACE(macTrace(), 8, "Lag Port " << intf << " Not exist");
      return false;
    }
    if (vfiForwardingNow() && !fcsd()->keldaIntfToVirtualPortNativeIteratorConst().isMemberOf(intf)) {
      QTRACE(macTrace(), 8, "Vp doesn't exist for intf: " << intf);
      return false;
    }
    return true;
  }
  if (fcsd()->keldaIntfToPortIdIteratorConst().isMemberOf(intf)) return true;
  QTRACE(macTrace(), 8, "Port " << intf << " Not exist");
  return false;
}

Bridging::EntryType getMacBridgingType(MacEntry const& entry) {
  bool const remote =
      entry.keyType() == vfiKeyType && (!vfiForwardingNow() || entry.intfId().stringValue() == "Vxlan1");
  if (remote) return entry.staticEntry() != 0 ? Bridging::configuredRemoteMac : Bridging::learnedRemoteMac;
  return entry.staticEntry() != 0 ? Bridging::configuredStaticMac : Bridging::learnedDynamicMac;
}

std::uint8_t MacAddrSm::hwTypeOfEntry(VxlanInfo const& vxlInfo, Nexo::EthAddr const& mac,
                                      Nexo::IntfId const& intf) const {
  if (!(vxlInfo == VxlanInfo())) {
    // A virtual port without an interface is a remote tunnel endpoint's.
    if (fcsd()->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(vxlInfo.vp())).empty())
      return Ozo::macHwKeyVfi();
  }
  // The shadow keeps the answer for its chip model: every learned address asks.
  bool const dwide = macTblShadow() ? macTblShadow()->hasDoubleWideEntries() : hasDwideMemory(0);
  if (!dwide) return Ozo::macHwKeyBridge();
  if (intf.empty() && !mac.isMulticast()) return Ozo::macHwKeyBridgeDwide();
  return Ozo::macHwKeyBridge();
}

// ---- MAC commands ----

Qit::Ptr<KeldaMacAddrCmd> MacAddrSm::keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType type,
                                                       Ozo::MacEntryKey const& key, Nexo::IntfId const& intf,
                                                       Bridging::EntryType entryType, std::int64_t groupIndex,
                                                       std::uint32_t classId, std::uint64_t bitmap,
                                                       VxlanInfo vxlInfo) {
  return keldaMacAddrCmdIs(CmdRequest{.type = type,
                                      .key = key,
                                      .intf = intf,
                                      .entryType = entryType,
                                      .groupIndex = groupIndex,
                                      .classId = classId,
                                      .bitmap = bitmap,
                                      .vxlInfo = vxlInfo,
                                      .form = nullptr});
}

void MacAddrSm::tracePortlessCmd(Nexo::IntfId const& intf) const {
  QTRACE(macTrace(), 8, "keldaMacAddrCmdIs failed on intf: " << intf);
  BLINKLOG(8, "keldaMacAddrCmdIs failed on intf: %s", intf.stringValue());
}

Qit::Ptr<KeldaMacAddrCmd> MacAddrSm::keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const& key,
                                                              Nexo::IntfId const& intf) {
  std::uint8_t const hwType = intf.empty() ? Ozo::macHwKeyBridge() : Ozo::macHwKeyBridgeDwide();
  std::uint64_t const reqBitmap = macTblShadow()->modInserted() & ~macTblShadow()->getModBitmap(key);
  return keldaMacAddrCmdIs(Ozo::macCmdDelete, Ozo::MacEntryKey(key, hwType), emptyIntf(),
                           Bridging::learnedDynamicMac, 0, 0, reqBitmap, VxlanInfo());
}

// ---- VXLAN and bridging questions ----

std::uint16_t MacAddrSm::vlanSvp(Bridging::VlanId vlan) const {
  std::optional<std::uint16_t> const svp = vxlanL3Status() ? vxlanL3Status()->vlanSvp(vlan) : std::nullopt;
  return svp ? *svp : std::uint16_t(0xffff);
}

bool MacAddrSm::switchIntfNativeVlan(Nexo::IntfId const& intf, Bridging::VlanId* nativeVlan) const {
  if (!bridgingConfig()) return false;
  if (!bridgingConfig()->switchIntfConfigIteratorConst().isMemberOf(intf)) return false;
  if (nativeVlan != nullptr) *nativeVlan = bridgingConfig()->switchIntfConfig(intf).nativeVlan;
  return true;
}

// ---- Host add and remove ----

OzoTypes::TableAddStatus MacAddrSm::addHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                                            std::uint16_t tunnelId, bool movedToLocal,
                                            Bridging::EntryType entryType) {
  return addHost(key, intf, tunnelId, movedToLocal, entryType, nullptr);
}

OzoTypes::TableAddStatus MacAddrSm::addHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                                            std::uint16_t tunnelId, bool, Bridging::EntryType entryType,
                                            KeldaPortForm const* form) {
  // Every call is timed in the ring-buffer trace, whatever its outcome.
  BLINKLOG_BLOCK_TIMER(8, "addHost");
  OzoTypes::TableAddStatus const done = OzoTypes::TableAddStatus::tableAddSuccess;
  OzoTypes::TableAddStatus const notReady = OzoTypes::TableAddStatus(tableAddNotReady);
  bool const vfi = vfiForwardingNow();
  BLINKLOG(8, "addHost mac %llx vlan %u intf %s entryType %u",
           static_cast<unsigned long long>(key.macAddr().toU64()), unsigned(key.vlanId().value()),
           intf.stringValue(), unsigned(entryType));
  if (!initialized()) {
    QTRACE(
        macTrace(), 8,
        "KeldaL2MacAddrSmHelper::addHost vfiForwarding " << vfi << " helper is not initialized " << name());
    return done;
  }
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::addHost macAddr: "
             << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value() << " intf: " << intf
             << " entryType: " << entryType << " vfiForwarding " << vfi);
  numAddHostsInc(1);
  // A resolved form implies the interface exists.
  if ((form == nullptr && !intfExist(intf)) || simulateMissingIntf()) {
    QTRACE(macTrace(), 8, "Intf " << intf << " does not exist ");
    return notReady;
  }
  if (!macTblShadow()) {
    QTRACE(macTrace(), 8, "KeldaL2MacAddrSmHelper::addHost macTblShadow not initialzied yet");
    return done;
  }
  // The port form, resolved before anything is queued: a port-channel without members exists but has no
  // chip port, and a command for it would program module 64, port 1023 (again on every retry).
  KeldaPortForm resolved;
  PortType const& portType = resolved.portType;
  KeldaCentral::KeldaPortId const& portId = resolved.portId;
  KeldaCentral::KeldaLag const& lag = resolved.lag;
  if (!portFormOf(*this, intf, form, resolved)) {
    QTRACE(macTrace(), 5, "KeldaL2MacAddrSmHelper::addHost kelda port is not availabe for intf " << intf);
    BLINKLOG(5, "addHost kelda port is not availabe for intf %s", intf.stringValue());
    return notReady;
  }

  // The VXLAN forwarding info of the entry.
  Bridging::VlanId const vlan = key.vlanId();
  std::uint16_t vfiId = 0;
  std::uint16_t vp = 0;
  std::uint32_t classId = 0;
  auto tunnelNotValid = [&] {
    QTRACE(macTrace(), 8, "addHost Tunnel " << tunnelId << " is not valid  retrying ... ");
    return notReady;
  };
  // Asked only on the roads that use it (a VXLAN interface or a mapped VLAN with a tunnel): a plain VLAN's
  // learn never does.
  auto const remoteVtep = [&] { return vxlanL2State() && vxlanL2State()->isRemoteVtepSvp(tunnelId); };
  if (vfi) {
    vfiId = vlan.value();
    Bridging::VlanId native = Bridging::VlanId::unchecked(0);
    if (intf.stringValue() == "Vxlan1") {
      if (!remoteVtep()) return tunnelNotValid();
      vp = tunnelId;
      classId = 4;
    } else if (Nexo::CpuIntfId::isCpuIntfId(intf)) {
      vp = 2;
    } else if (!switchIntfNativeVlan(intf, &native)) {
      vp = 0;
    } else if (native == vlan) {
      vp = std::uint16_t(fcsd()->keldaIntfToVirtualPortNative(intf));
    } else {
      vp = std::uint16_t(fcsd()->keldaIntfToVirtualPortTagged(intf));
    }
  } else if (vxlanL3Config() && vxlanL3Config()->vlanMapping(vlan)) {
    std::uint16_t const mappingVfi = vxlanL3Config()->mappingVfi(vlan);
    if (tunnelId != 0) {
      if (!remoteVtep()) return tunnelNotValid();
      vfiId = mappingVfi;
      vp = tunnelId;
      classId = 4;
    } else if (Nexo::PortChannelIntfId::isRecirc(intf) || Nexo::FabricIntfId::isFabricIntfId(intf)) {
      std::optional<std::uint16_t> const svp =
          vxlanL3Status() ? vxlanL3Status()->vlanSvp(vlan) : std::nullopt;
      if (!svp) {
        QTRACE(macTrace(), 8, "addHost vlan svp not found, vlan " << vlan.value());
        return notReady;
      }
      vfiId = mappingVfi;
      vp = *svp;
      classId = routingStatus() && routingStatus()->routerMac() == key.macAddr() ? 5 : 0;
    } else if (intf.empty()) {
      if (!Bridging::isEntryTypeConfigured(entryType)) {
        QTRACE(macTrace(), 8, "addHost Invalid intf for non static mac ");
        return done;
      }
      vfiId = mappingVfi;
    } else {
      std::uint16_t const edge = vxlanL2State() ? vxlanL2State()->edgeSvp(intf, vlan) : std::uint16_t(0xffff);
      if (edge == 0xffff) {
        QTRACE(macTrace(), 8, "Intf " << intf << " vlan " << vlan.value() << " has no vPort  retrying ... ");
        return notReady;
      }
      vfiId = mappingVfi;
      vp = edge;
    }
  }
  VxlanInfo vxlInfo;
  vxlInfo = VxlanInfo(vfiId, vp);
  QTRACE(macTrace(), 8,
         "addHost VxlInfo Vfi: " << vfiId << " vp: " << vp << " intf: '" << intf << "'"
                                 << " classId: " << classId);

  std::int64_t mcId = -1;
  std::uint8_t const keyType = vxlInfo == VxlanInfo() ? 0 : vfiKeyType;
  bool needsReprogramming = true;
  std::uint64_t modBitmap = 0;
  // A learned entry is programmed on every module whatever the shadow answers (below), so its
  // re-evaluation matters only for what it stores and traces: with a form in hand (no port resolution),
  // nothing to reset and the traces off, it is skipped, and so is the bitmap read.
  bool const answerOnly = entryType == Bridging::learnedDynamicMac && form != nullptr &&
                          Qit::TraceHandle::quietAt(5, macTrace) && macTblShadow()->reevaluationIsSilent(key);
  if (!answerOnly) {
    needsReprogramming =
        macTblShadow()->reevaluateEntry(key, entryType, tunnelId, intf, mcId, classId, keyType, &resolved);
    modBitmap = macTblShadow()->getModBitmap(key);
  }
  QTRACE(macTrace(), 5,
         "addHost modBitmap: " << modBitmap << " needsReprogramming: " << (needsReprogramming ? 1 : 0));
  if (entryType == Bridging::learnedDynamicMac) {
    QTRACE(macTrace(), 5, "addHost dynamic entry, clear the stale bit");
    modBitmap = 0;
    needsReprogramming = true;
  }
  std::uint64_t const reqBitmap = macTblShadow()->modInserted() & ~modBitmap;
  bool const program = needsReprogramming || reqBitmap != 0;
  if (program) {
    if (macTblShadow()->isViewSwitchingNeeded(key, intf, &resolved)) {
      if (Qit::Ptr<Ozo::IndirectAccessMacCmd> const cleanup = keldaMacAddrCleanupCmdIs(key, intf))
        macQueueMgr()->handleAddrOp(cleanup);
    }
    std::uint8_t const hwType = hwTypeForMacEntry(vxlInfo, key.macAddr(), intf);
    // Held as the queue takes it: the command's reference moves in, and no converted copy is counted.
    Ozo::MacEntryKey const cmdKey(key, hwType);
    if (Qit::Ptr<Ozo::IndirectAccessMacCmd> const add =
            keldaMacAddrCmdIs(CmdRequest{.type = Ozo::macCmdAddUnicast,
                                         .key = cmdKey,
                                         .intf = intf,
                                         .entryType = entryType,
                                         .groupIndex = 0,
                                         .classId = classId,
                                         .bitmap = reqBitmap,
                                         .vxlInfo = vxlInfo,
                                         .form = &resolved}))
      macQueueMgr()->handleAddrOp(add);
  }

  if (!Bridging::isEntryTypeRemote(entryType) && !Bridging::isEntryTypeConfigured(entryType) &&
      entryType != Bridging::learnedDynamicMac && entryType != Bridging::peerDynamicMac)
    return done;

  // An entry the shadow already holds as it is only widens to new modules: their completions add their
  // bits. Rewriting it (pending, overwritten) would drop the bits of the modules that hold it.
  if (program && needsReprogramming) {
    bool const learned = entryType == Bridging::learnedDynamicMac;
    std::uint64_t learningBitmap = 0;
    if (learned) {
      if (portType == PortType::trunkPort) {
        for (auto const& member : fcsd()->keldaLagToPortId(intf).port)
          if (member.module < 64) learningBitmap |= std::uint64_t(1) << member.module;
      } else if (portType == PortType::fpPort && portId.module < 64) {
        learningBitmap = std::uint64_t(1) << portId.module;
      }
    }
    macTblShadow()->addEntry({.bitmap = learningBitmap,
                              .hwTblIndex = -1,
                              .macAddr = key.macAddr(),
                              .vlanId = vlan.value(),
                              .entryType = entryType,
                              .portType = portType,
                              .sp = portId,
                              .lag = lag,
                              .vxlInfo = vxlInfo,
                              .mcId = -1,
                              .classId = classId,
                              .learned = learned,
                              .pending = true,
                              .overwrite = true,
                              .intfId = intf});
  }

  // The forwarding library's event, only when someone listens (its kind is worked out for it alone).
  if (!OzoHelper::macEventListened()) return done;
  if (Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(intf)) {
    std::uint32_t const eventType =
        Bridging::isEntryTypeDynamic(entryType) || Bridging::isEntryTypeController(entryType) ? 1 : 6;
    postMacEvent(key, intf, eventType, 2, tunnelId);
  } else {
    std::uint32_t const portKind = Nexo::PortChannelIntfId::isPortChannelIntfId(intf) ? 1 : 0;
    std::uint32_t eventType = 1;
    if (intf.empty()) {
      eventType = 9;
    } else if (entryType == Bridging::configuredStaticMac) {
      eventType = 6;
    } else if (entryType == Bridging::configuredSecureMac) {
      eventType = 8;
    }
    postMacEvent(key, intf, eventType, portKind, 0);
  }
  return done;
}

void MacAddrSm::removeHost(Bridging::MacVlanPair const& key, Bridging::EntryType entryType) {
  if (!initialized() || !macTblShadow()) {
    QTRACE(macTrace(), 8,
           "KeldaL2MacAddrSmHelper::removeHost helper or shadow is not initialized " << name());
    return;
  }
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::removeHost macAddr: " << key.macAddr().stringValue()
                                                        << " vlanId: " << key.vlanId().value()
                                                        << " entryType: " << entryType);
  BLINKLOG(8, "removeHost mac %llx vlan %u entryType %u",
           static_cast<unsigned long long>(key.macAddr().toU64()), unsigned(key.vlanId().value()),
           unsigned(entryType));
  bool const inShadow = macTblShadow()->tbl()->macEntryIteratorConst().isMemberOf(key);
  if (!inShadow) {
    QTRACE(macTrace(), 8, "removeHost key " << key << " does not exist in shadow");
  } else if (macTblShadow()->macEntry(key).valid() == 0) {
    QTRACE(macTrace(), 3, "removeHost shadow entry invalid for key " << key);
    return;
  }
  macTblShadow()->markForDeletion(key);
  numRemoveHostsInc(1);
  Bridging::EntryType removeType = entryType;
  if (inShadow) {
    MacEntry const before = macTblShadow()->macEntry(key);
    QTRACE(macTrace(), 8,
           "removeHost In shadow " << getMacBridgingType(before) << " markedForDeletion "
                                   << unsigned(before.markedForDeletion()));
    // An entry software holds keyed by VFI (a host behind a VXLAN edge or a remote VTEP) is deleted in the
    // key form the chips hold it in, whatever type the caller names: the aging and flush passes name 0,
    // whose bridge key would leave the chips' entry in place and the shadow's entry waiting for its delete.
    if (before.keyType() == vfiKeyType) removeType = getMacBridgingType(before);
  }
  doRemoveHost(key, removeType);
  postMacEvent(key, emptyIntf(), 2, 0, 0);
}

void MacAddrSm::doRemoveHost(Bridging::MacVlanPair const& key, Bridging::EntryType entryType) {
  if (!initialized()) {
    QTRACE(macTrace(), 8, "KeldaL2MacAddrSmHelper::doRemoveHost helper not initialized " << name());
    return;
  }
  if (!macTblShadow()) {
    QTRACE(macTrace(), 0, "doRemoveHost no MAC table shadow: " << key << " not removed");
    return;
  }
  std::uint8_t const hwType =
      Bridging::isEntryTypeRemote(entryType) ? Ozo::macHwKeyVfi() : Ozo::macHwKeyBridge();
  QTRACE(macTrace(), 8,
         "doRemoveHost macAddr: " << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value()
                                  << " entryType: " << entryType << " macHwType: " << unsigned(hwType));
  std::uint64_t const modInserted = macTblShadow()->modInserted();
  auto del = [&](std::uint8_t hw) {
    return keldaMacAddrCmdIs(Ozo::macCmdDelete, Ozo::MacEntryKey(key, hw), emptyIntf(), entryType, 0, 0,
                             modInserted, VxlanInfo());
  };
  Qit::Ptr<KeldaMacAddrCmd> const cmd = del(hwType);
  if (modInserted == 0) {
    macTblShadow()->entryDel(cmd);
    return;
  }
  macQueueMgr()->handleAddrOp(cmd);
  if (macTblShadow()->hasDoubleWideEntries()) macQueueMgr()->handleAddrOp(del(Ozo::macHwKeyBridgeDwide()));
}

}  // namespace KeldaL2
