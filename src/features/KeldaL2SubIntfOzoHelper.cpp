/*
 * Programs the VLAN translations of sub-interfaces and records, per parent port, which internal
 * VLANs are in use. An add writes an ingress entry, then an egress entry, reads each result from
 * the matching status collection straight away, and records the VLAN only when both succeed. The
 * first VLAN recorded on a port puts that port in the VT port status list, and removing the last
 * takes it out. A delete removes translations first, then the record; verification asserts that
 * configuration, status and record agree. Add, delete and verify must split the LAG cases the same
 * way.
 */
#include "features/KeldaL2SubIntfOzoHelper.h"

#include <iostream>
#include <string>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "common/KeldaL2ChipMode.h"
#include "types/KeldaL2KeldaPort.h"
#include "types/KeldaL2PortType.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::IntfToIntVlanMap, "KeldaL2::IntfToIntVlanMap", "Qit::Entity")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SubIntfPortVTSm, "KeldaL2::SubIntfPortVTSm", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SubIntfOzoHelper, "KeldaL2::SubIntfOzoHelper", "OzoHelper::OzoHelperSubIntf")

namespace KeldaL2 {

Qit::TraceHandle& subIntfSmTrace() {
  // A function-local static is built on the first call, so tracing works even when another static
  // object calls this during start-up. All callers share the one handle.
  static Qit::TraceHandle h("KeldaL2SubIntfSm", false);
  return h;
}

#define KELDA_SUBINTF_TRACE(level, text) QTRACE(subIntfSmTrace(), level, text)

namespace {

bool isPortChannel(Nexo::IntfId const& intf) { return Nexo::PortChannelIntfId::isPortChannelIntfId(intf); }

// A bookkeeping check: on failure the condition and the interface (and what else applies) go to standard
// error before the agent stops.
void check(bool ok, char const* condition, Nexo::IntfId const& intf,
           std::string const& more = std::string()) {
  if (ok) return;
  // The assert receives only the condition text, so the interface and the extra detail have to be
  // printed before it. std::endl flushes the line, which gets it out before the process stops.
  std::cerr << "Failed(" << condition << ") " << intf << more << std::endl;
  QIT_ASSERT_TEXT(false, condition);
}

}  // namespace

// ---- IntfToIntVlanMap, SubIntfPortVTSm ----

IntfToIntVlanMap::IntfToIntVlanMap(Nexo::IntfId const& intf) : Qit::Entity(Qit::Name(intf.stringValue())) {
  intfIdIs(intf);
}

// Returns a new map with no VLANs in it. The caller adds the first VLAN before storing the map,
// because addTagToVlanMap asserts that a stored map is not empty.
Qit::Ptr<IntfToIntVlanMap> intfToIntVlanMapFactory(Nexo::IntfId const& intf) {
  return new IntfToIntVlanMap(intf);
}

// Stores the status first, then runs handleInitialized directly, so an object that has left this
// constructor already reads initialized as true. The helper reaches the port list through the
// status kept here.
SubIntfPortVTSm::SubIntfPortVTSm(Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status) {
  subIntfVTPortStatusIs(status);
  initializedIs(false);
  handleInitialized();
}

Qit::Ptr<SubIntfPortVTSm> SubIntfPortVTSm::SubIntfPortVTSmIs(
    Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status) {
  Qit::Ptr<SubIntfPortVTSm> const sm = new SubIntfPortVTSm(status);
  // Notifications are switched on only after the constructor has finished and a counted pointer
  // holds the object, so none can reach a half-built one.
  sm->hasNotificationActiveIs(true);
  return sm;
}

void SubIntfPortVTSm::handleInitialized() {
  KELDA_SUBINTF_TRACE(6, "handleInitialized");
  BLINKLOG(6, "handleInitialized");
  initializedIs(true);
}

// ---- SubIntfOzoHelper ----

SubIntfOzoHelper::SubIntfOzoHelper(
    Qit::Name const& name, Qit::Ptr<Fcsd const> const& fcsd, FeatureAgentConstPtr agent,
    Qit::Ptr<PortVlanXlateConfigDir> const& portVlanXlateConfigDir,
    Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
    Qit::Ptr<PortVlanXlateInverseConfigDir> const& portVlanXlateInverseConfigDir,
    Qit::Ptr<PortVlanXlateStatusDir const> const& portVlanXlateStatusDir,
    Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrPortVlanXlateStatusDir,
    Qit::Ptr<SubIntfPortVTSm> const& subIntfPortVTSm)
    : OzoHelper::OzoHelperSubIntf(name) {
  // Only stores the collaborators. The methods below test the pointers they use before following
  // them: a missing collection, agent or state machine gives a not-ready or failure result, or
  // skips the step.
  fcsdIs(fcsd);
  agentIs(agent);
  portVlanXlateConfigDirIs(portVlanXlateConfigDir);
  egrPortVlanXlateConfigDirIs(egrPortVlanXlateConfigDir);
  portVlanXlateInverseConfigDirIs(portVlanXlateInverseConfigDir);
  portVlanXlateStatusDirIs(portVlanXlateStatusDir);
  egrPortVlanXlateStatusDirIs(egrPortVlanXlateStatusDir);
  subIntfPortVTSmIs(subIntfPortVTSm);
}

// Null when there is no state machine or it holds no status. The port list is then simply not
// maintained, while translations and the per-port VLAN record work as usual, so callers must test
// the result.
Qit::Ptr<KeldaCentral::KeldaVTPortStatus> SubIntfOzoHelper::portStatus() const {
  return subIntfPortVTSm() ? subIntfPortVTSm()->subIntfVTPortStatus()
                           : Qit::Ptr<KeldaCentral::KeldaVTPortStatus>();
}

// Also false when there is no port status. A check that a port is not listed can therefore run
// unguarded, but a check that it is listed must first test that the status exists, as the callers
// do.
bool SubIntfOzoHelper::listed(Nexo::IntfId const& intf) const {
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const status = portStatus();
  return status && status->portListIteratorConst().isMemberOf(intf);
}

// With expansion, egress entries go on the member ports and not on the port-channel; without it,
// they go on the port-channel and not on the members. The mode is read at each call, so a delete
// finds the entry its add wrote only if the mode is still the same.
bool SubIntfOzoHelper::isLagEgressExpansionRequired() const { return !vfiForwardingNow(); }

bool SubIntfOzoHelper::isPortReady(Nexo::IntfId const& intf) const {
  PortType portType = PortType::fpPort;
  // Starting values only, to give getKeldaPort something to fill in. After a successful call just
  // sp.module is read, and only for an interface that is not a port-channel.
  KeldaCentral::KeldaPortId sp(64, 1023);
  KeldaCentral::KeldaLag lag(-1);
  if (!fcsd() || !getKeldaPort(intf, portType, sp, lag, *fcsd())) {
    KELDA_SUBINTF_TRACE(5, "isPortReady"
                               << " getKeldaPort failed ");
    return false;
  }
  if (isPortChannel(intf)) {
    // A port-channel has no single module to test. Without VFI forwarding it is ready as soon as
    // getKeldaPort resolves it; with VFI forwarding it must also have a virtual port assigned, and
    // until then the adds answer not ready.
    if (!vfiForwardingNow()) return true;
    if (fcsd()->keldaIntfToVirtualPortNativeIteratorConst().isMemberOf(intf)) return true;
    KELDA_SUBINTF_TRACE(5, "isPortReady"
                               << " getKeldaPort failed for: " << intf << " as vp is not assigned yet");
    return false;
  }
  // For any other interface, ready means that the module holding the port is present. Without an
  // agent this cannot be known and counts as not present.
  bool const present = agent() && agent()->isModulePresent(sp.module);
  KELDA_SUBINTF_TRACE(5, "isPortReady"
                             << " isModulePresent: " << present);
  return present;
}

OzoTypes::TableAddStatus SubIntfOzoHelper::doAddIngressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                                                   Bridging::VlanId origVlanId,
                                                                   Bridging::VlanId newVlanId,
                                                                   bool xlateUntagged) {
  KELDA_SUBINTF_TRACE(5, "doAddIngressVlanMapping"
                             << " " << intf << " : Adding mapping " << origVlanId.value() << " to "
                             << newVlanId.value() << " inLag " << inLag << " xlateUntagged "
                             << xlateUntagged);
  BLINKLOG(5, "doAddIngressVlanMapping %s vlan %u to %u inLag %d xlateUntagged %d", intf.stringValue(),
           unsigned(origVlanId.value()), unsigned(newVlanId.value()), int(inLag), int(xlateUntagged));
  // Readiness is tested before the LAG cases, so a member port on an absent module answers not
  // ready even though no entry would be written for it.
  if (!isPortReady(intf)) return OzoTypes::tableAddNotReady;
  // Ingress entries sit on the port-channel in both forwarding modes, so a member port has nothing
  // to write and reports success. A port-channel goes on to the write even when inLag is set.
  if (inLag && !isPortChannel(intf)) {
    KELDA_SUBINTF_TRACE(5, intf << " is lag member. Nothing to do");
    return OzoTypes::tableAddSuccess;
  }
  KELDA_SUBINTF_TRACE(5, "doAddIngressVlanMapping"
                             << " !inLag or PortChannel");
  if (!portVlanXlateConfigDir()) return OzoTypes::tableAddNotReady;
  // The key holds the VLAN the frame arrives with. For tag 100 and internal VLAN 1006 on
  // Ethernet1, addTagToVlanMap passes 100 as origVlanId and 1006 as newVlanId, giving (Ethernet1,
  // 100) to 1006.
  KeldaCentral::PortVlanKey const key(intf, origVlanId);
  portVlanXlateConfigDir()->portVlanXlateConfigIs(PortVlanXlateConfig(key, newVlanId, false));
  // The manager writes the status inside the write; one that is not there is a late answer, taken as an
  // entry not placed (the library tries the mapping again).
  if (!portVlanXlateStatusDir() ||
      !portVlanXlateStatusDir()->portVlanXlateStatusIteratorConst().isMemberOf(key)) {
    KELDA_SUBINTF_TRACE(5, "doAddIngressVlanMapping"
                               << " no status for " << intf << " vlan " << origVlanId.value());
    return OzoTypes::tableAddHwFailure;
  }
  return portVlanXlateStatusDir()->portVlanXlateStatus(key).hwProgramStatus() ? OzoTypes::tableAddSuccess
                                                                              : OzoTypes::tableAddHwFailure;
}

OzoTypes::TableAddStatus SubIntfOzoHelper::doAddEgressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                                                  Bridging::VlanId origVlanId,
                                                                  Bridging::VlanId newVlanId,
                                                                  bool xlateUntagged) {
  KELDA_SUBINTF_TRACE(5, "doAddEgressVlanMapping"
                             << " " << intf << " : Adding mapping " << origVlanId.value() << " to "
                             << newVlanId.value() << " inLag " << inLag << " xlateUntagged "
                             << xlateUntagged);
  BLINKLOG(5, "doAddEgressVlanMapping %s vlan %u to %u inLag %d xlateUntagged %d", intf.stringValue(),
           unsigned(origVlanId.value()), unsigned(newVlanId.value()), int(inLag), int(xlateUntagged));
  if (!isPortReady(intf)) return OzoTypes::tableAddNotReady;
  // Takes the port-channel Po1 with member Et1. With expansion, the call for Po1 returns success
  // without writing and the call for Et1 writes an entry, whatever inLag says. Without expansion,
  // Po1 with inLag false is written and Et1 with inLag true is skipped. Unlike ingress, a
  // port-channel passed with inLag set is skipped here too.
  if (isLagEgressExpansionRequired()) {
    if (isPortChannel(intf)) return OzoTypes::tableAddSuccess;
  } else if (inLag) {
    KELDA_SUBINTF_TRACE(5, intf << " is lag member. Nothing to do");
    return OzoTypes::tableAddSuccess;
  }
  if (!egrPortVlanXlateConfigDir()) return OzoTypes::tableAddNotReady;
  // The key is the reverse of the ingress one, because the frame still has its internal VLAN at
  // this point. With tag 100 and internal VLAN 1006 on Ethernet1, the entry is (Ethernet1, 1006)
  // to 100.
  KeldaCentral::PortVlanKey const key(intf, origVlanId);
  egrPortVlanXlateConfigDir()->egrPortVlanXlateConfigIs(EgrPortVlanXlateConfig(key, newVlanId, false));
  if (!egrPortVlanXlateStatusDir() ||
      !egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusIteratorConst().isMemberOf(key)) {
    KELDA_SUBINTF_TRACE(5, "doAddEgressVlanMapping"
                               << " no status for " << intf << " vlan " << origVlanId.value());
    // A missing egress status answers not ready, whereas the ingress add answers a hardware
    // failure in the same situation. Callers that tell the two codes apart see a different result
    // for each direction.
    return OzoTypes::tableAddNotReady;
  }
  // The egress status is an enumeration, not the yes or no of ingress, so a full port group table
  // can be reported apart from other failures. A value outside the three named ones counts as not
  // ready, not as a failure.
  switch (egrPortVlanXlateStatusDir()->egrPortVlanXlateStatus(key).hwProgramStatus()) {
    case vlanXlateSuccess_:
      return OzoTypes::tableAddSuccess;
    case vlanXlateFailure_:
      return OzoTypes::tableAddHwFailure;
    case vlanXlateEgrPortToPgIdfull_:
      return OzoTypes::tableAddPortGroupFull;
    default:
      return OzoTypes::tableAddNotReady;
  }
}

void SubIntfOzoHelper::doDelIngressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                               Bridging::VlanId vlanId) {
  KELDA_SUBINTF_TRACE(5, "doDelIngressVlanMapping"
                             << " " << intf << " : Deleting mapping vlanId: " << vlanId.value() << " inLag "
                             << inLag);
  BLINKLOG(5, "doDelIngressVlanMapping %s vlan %u inLag %d", intf.stringValue(), unsigned(vlanId.value()),
           int(inLag));
  KeldaCentral::PortVlanKey const key(intf, vlanId);
  // Port readiness is not asked for here, so the entry can still be removed after its module has
  // gone. A missing entry is accepted, which lets a delete follow an add that stopped before
  // writing.
  if (!portVlanXlateConfigDir() ||
      !portVlanXlateConfigDir()->portVlanXlateConfigIteratorConst().isMemberOf(key)) {
    KELDA_SUBINTF_TRACE(5, "doDelIngressVlanMapping"
                               << " pvxConfig not found ");
    return;
  }
  // Read before the delete because the trace below names the output VLAN, which can no longer be
  // looked up once the entry is gone.
  PortVlanXlateConfig const cfg = portVlanXlateConfigDir()->portVlanXlateConfig(key);
  KELDA_SUBINTF_TRACE(5, "doDelIngressVlanMapping"
                             << " " << intf << " : Deleting mapping " << vlanId.value() << " to "
                             << cfg.outVlanId().value() << " inLag " << inLag);
  if (inLag && !isPortChannel(intf)) {
    KELDA_SUBINTF_TRACE(5, intf << " is part of a lag. Nothing to do.");
    return;
  }
  portVlanXlateConfigDir()->portVlanXlateConfigDel(key);
  // A status that outlives its configuration is only traced. The method returns nothing, so the
  // caller goes on as if the entry were gone.
  if (portVlanXlateStatusDir() &&
      portVlanXlateStatusDir()->portVlanXlateStatusIteratorConst().isMemberOf(key)) {
    KELDA_SUBINTF_TRACE(5, "doDelIngressVlanMapping"
                               << " status left after the delete for " << intf << " vlan " << vlanId.value());
  }
}

void SubIntfOzoHelper::doDelEgressVlanMapping(Nexo::IntfId const& intf, bool inLag, Bridging::VlanId vlanId) {
  KELDA_SUBINTF_TRACE(5, "doDelEgressVlanMapping"
                             << " " << intf << " : Deleting mapping for " << vlanId.value() << " inLag "
                             << inLag);
  BLINKLOG(5, "doDelEgressVlanMapping %s vlan %u inLag %d", intf.stringValue(), unsigned(vlanId.value()),
           int(inLag));
  bool const expansion = isLagEgressExpansionRequired();
  // Joins the two cases in which doAddEgressVlanMapping succeeds without writing: a port-channel
  // under expansion, and anything with inLag set without it. A change to the cases there must be
  // made here and in verifyEgressVlanMapping as well.
  if ((expansion && isPortChannel(intf)) || (!expansion && inLag)) {
    KELDA_SUBINTF_TRACE(5, intf << " is part of a lag. Nothing to do.");
    return;
  }
  if (!egrPortVlanXlateConfigDir()) return;
  KeldaCentral::PortVlanKey const key(intf, vlanId);
  egrPortVlanXlateConfigDir()->egrPortVlanXlateConfigDel(key);
  if (egrPortVlanXlateStatusDir() &&
      egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusIteratorConst().isMemberOf(key)) {
    KELDA_SUBINTF_TRACE(5, "doDelEgressVlanMapping"
                               << " status left after the delete for " << intf << " vlan " << vlanId.value());
  }
}

OzoTypes::TableAddStatus SubIntfOzoHelper::addTagToVlanMap(Nexo::IntfId intfId,
                                                           Bridging::VlanId internalVlanId,
                                                           Bridging::VlanId vlanTag, bool isLagMember, bool) {
  KELDA_SUBINTF_TRACE(8, "addTagToVlanMap"
                             << " Adding subintf on parentIntf:" << intfId
                             << " vsi:" << internalVlanId.value() << " vlanTag:" << vlanTag.value());
  // Ingress goes first, and a failure in either direction returns before anything is recorded.
  // Entries already written stay in place: a repeated add writes them again, and
  // deleteTagToVlanMap removes them without needing a record.
  OzoTypes::TableAddStatus r = doAddIngressVlanMapping(intfId, isLagMember, vlanTag, internalVlanId, false);
  if (r != OzoTypes::tableAddSuccess) return r;
  r = doAddEgressVlanMapping(intfId, isLagMember, internalVlanId, vlanTag, false);
  if (r != OzoTypes::tableAddSuccess) return r;
  // The per-port record and the port list cover only interfaces that are not port-channels. LAG
  // members do pass this point and are recorded, even when both translation calls had nothing to
  // write for them.
  if (isPortChannel(intfId)) return OzoTypes::tableAddSuccess;
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const status = portStatus();
  Qit::Ptr<IntfToIntVlanMap> map = intf2IntVlanMap(intfId);
  if (map) {
    check(map->intVlanSize() > 0, "intfIntVlanMap->intVlanSize() > 0", intfId);
    // A repeated add of the same VLAN ends here with success. Its translations were written again
    // above, but the VLAN is held once, so a single delete is enough to release it.
    if (map->intVlan(internalVlanId)) {
      KELDA_SUBINTF_TRACE(5, "addTagToVlanMap"
                                 << " mapping already present for this vlan. " << internalVlanId.value()
                                 << " intfId: " << intfId);
      return OzoTypes::tableAddSuccess;
    }
    if (status) check(listed(intfId), "vtPortStatus->portList( intfId )", intfId);
  } else {
    KELDA_SUBINTF_TRACE(5, "addTagToVlanMap"
                               << " signal parent intf to slice " << intfId);
    map = intfToIntVlanMapFactory(intfId);
    // No map means no VLAN is recorded on this port, so the port must not be in the list yet. The
    // port is listed once, for its first VLAN; later VLANs take the branch above and only check
    // that it is there.
    check(!listed(intfId), "!vtPortStatus->portList( intfId )", intfId);
    if (status) status->portListIs(intfId, true);
  }
  // The set of VLANs serves as the reference count. Adding internal VLANs 1006 and 1007 on
  // Ethernet1 gives size 1, then 2, with the port listed at the first. A new map is stored only
  // after this line, so it is not empty when stored.
  map->intVlanIs(internalVlanId, true);
  KELDA_SUBINTF_TRACE(5, "addTagToVlanMap"
                             << " parent intf refCountInc " << intfId << " count: " << map->intVlanSize());
  intf2IntVlanMapIs(intfId, map);
  return OzoTypes::tableAddSuccess;
}

void SubIntfOzoHelper::deleteTagToVlanMap(Nexo::IntfId intfId, Bridging::VlanId internalVlanId,
                                          Bridging::VlanId vlanTag, bool, bool isLagMember) {
  KELDA_SUBINTF_TRACE(8, "deleteTagToVlanMap"
                             << " Deleting subintf on parentIntf:" << intfId
                             << " vsi:" << internalVlanId.value());
  BLINKLOG(8, "deleteTagToVlanMap %s vsi %u vlanTag %u isLagMember %d", intfId.stringValue(),
           unsigned(internalVlanId.value()), unsigned(vlanTag.value()), int(isLagMember));
  // The translations are removed before the record is looked at, so entries left by an add that
  // failed halfway go too. The VLANs are swapped between the calls as in the add: the tag keys
  // ingress and the internal VLAN keys egress. The LAG flag is the last parameter here but the
  // last but one in addTagToVlanMap, so take care when passing both bools.
  doDelIngressVlanMapping(intfId, isLagMember, vlanTag);
  doDelEgressVlanMapping(intfId, isLagMember, internalVlanId);
  if (isPortChannel(intfId)) return;
  Qit::Ptr<IntfToIntVlanMap> const map = intf2IntVlanMap(intfId);
  // A mapping whose add never completed has no bookkeeping: its translations are gone, nothing else to do.
  if (!map || !map->intVlan(internalVlanId)) {
    KELDA_SUBINTF_TRACE(5, "deleteTagToVlanMap"
                               << " no mapping recorded for vsi:" << internalVlanId.value()
                               << " intfId: " << intfId);
    return;
  }
  map->intVlanDel(internalVlanId);
  // The port leaves the list only with its last VLAN. With 1006 and 1007 recorded, deleting 1006
  // leaves size 1 and the port listed; deleting 1007 gives 0, and both the map and the list entry
  // go. Leaving an empty map behind would trip the size check in the next add.
  if (map->intVlanSize() == 0) {
    KELDA_SUBINTF_TRACE(5, "deleteTagToVlanMap"
                               << " signal parent intf del to slice " << intfId);
    intf2IntVlanMapDel(intfId);
    Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const status = portStatus();
    if (status) {
      check(listed(intfId), "vtPortStatus->portList( intfId )", intfId);
      status->portListDel(intfId);
    }
    return;
  }
  KELDA_SUBINTF_TRACE(5, "deleteTagToVlanMap"
                             << " parent intf refCountDec " << intfId << " count: " << map->intVlanSize());
  intf2IntVlanMapIs(intfId, map);
}

// ---- verification ----

void SubIntfOzoHelper::verifyIngressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                                Bridging::VlanId origVlanId, Bridging::VlanId newVlanId,
                                                bool xlateUntagged) const {
  KELDA_SUBINTF_TRACE(9, "verifyIngressVlanMapping"
                             << " " << intf << " : Verify mapping " << origVlanId.value() << " to "
                             << newVlanId.value() << " inLag " << inLag << " xlateUntagged "
                             << xlateUntagged);
  BLINKLOG(9, "verifyIngressVlanMapping %s vlan %u to %u inLag %d", intf.stringValue(),
           unsigned(origVlanId.value()), unsigned(newVlanId.value()), int(inLag));
  // An add on a port that is not ready writes nothing, so a missing entry proves nothing and the
  // check is skipped.
  if (!isPortReady(intf)) {
    KELDA_SUBINTF_TRACE(9, "verifyIngressVlanMapping"
                               << " Port not ready skipping verification: " << intf);
    return;
  }
  KeldaCentral::PortVlanKey const key(intf, origVlanId);
  bool const config = portVlanXlateConfigDir() &&
                      portVlanXlateConfigDir()->portVlanXlateConfigIteratorConst().isMemberOf(key);
  bool const status = portVlanXlateStatusDir() &&
                      portVlanXlateStatusDir()->portVlanXlateStatusIteratorConst().isMemberOf(key);
  if (inLag && !isPortChannel(intf)) {
    KELDA_SUBINTF_TRACE(9, intf << " is lag member. pv config shouldn't be present for this.");
    // The add skips a LAG member, so an entry under its key means something else wrote it or it
    // was left from a time when the port was outside the LAG.
    QIT_ASSERT_TEXT(!config, "!pvxConfigDir->portVlanXlateConfigIteratorConst().isMemberOf( pvKey )");
    QIT_ASSERT_TEXT(!status, "!pvxStatusDir->portVlanXlateStatusIteratorConst().isMemberOf( pvKey )");
    return;
  }
  KELDA_SUBINTF_TRACE(9, "verifyIngressVlanMapping"
                             << " !inLag or PortChannel");
  QIT_ASSERT_TEXT(config, "pvxConfigDir->portVlanXlateConfigIteratorConst().isMemberOf( pvKey )");
  QIT_ASSERT_TEXT(status, "pvxStatusDir->portVlanXlateStatusIteratorConst().isMemberOf( pvKey )");
  // The status collection can be followed without a null test because the assert on status above
  // has already established that it exists and holds the key.
  QIT_ASSERT_TEXT(portVlanXlateStatusDir()->portVlanXlateStatus(key).hwProgramStatus(),
                  "pvxStatus.hwProgramStatus()");
}

void SubIntfOzoHelper::verifyEgressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                               Bridging::VlanId origVlanId, Bridging::VlanId newVlanId,
                                               bool xlateUntagged) const {
  KELDA_SUBINTF_TRACE(9, "verifyEgressVlanMapping"
                             << " " << intf << " : Verify mapping " << origVlanId.value() << " to "
                             << newVlanId.value() << " inLag " << inLag << " xlateUntagged "
                             << xlateUntagged);
  BLINKLOG(9, "verifyEgressVlanMapping %s vlan %u to %u inLag %d", intf.stringValue(),
           unsigned(origVlanId.value()), unsigned(newVlanId.value()), int(inLag));
  if (!isPortReady(intf)) {
    KELDA_SUBINTF_TRACE(9, "verifyEgressVlanMapping"
                               << " Port not ready skipping verification: " << intf);
    return;
  }
  KeldaCentral::PortVlanKey const key(intf, origVlanId);
  bool const config = egrPortVlanXlateConfigDir() &&
                      egrPortVlanXlateConfigDir()->egrPortVlanXlateConfigIteratorConst().isMemberOf(key);
  bool const status = egrPortVlanXlateStatusDir() &&
                      egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusIteratorConst().isMemberOf(key);
  bool expected = true;
  if (isLagEgressExpansionRequired()) {
    // Under expansion the entries belong to the member ports, so a port-channel is left unchecked
    // here: neither the presence nor the absence of an entry is asserted.
    if (isPortChannel(intf)) return;
  } else if (inLag) {
    // The add writes no egress entry for a LAG member, nor for a port-channel passed as one.
    expected = false;
  }
  if (!expected) {
    QIT_ASSERT_TEXT(!config, "!egrPvxConfigDir->egrPortVlanXlateConfigIteratorConst().isMemberOf( pvKey )");
    QIT_ASSERT_TEXT(!status, "!egrPvxStatusDir->egrPortVlanXlateStatusIteratorConst().isMemberOf( pvKey )");
    return;
  }
  QIT_ASSERT_TEXT(config, "egrPvxConfigDir->egrPortVlanXlateConfigIteratorConst().isMemberOf( pvKey )");
  QIT_ASSERT_TEXT(status, "egrPvxStatusDir->egrPortVlanXlateStatusIteratorConst().isMemberOf( pvKey )");
  // Stricter than mere presence: a status that reads a failure, a full port group or any other
  // value stops the agent here, just as the add would not have reported success for it.
  QIT_ASSERT_TEXT(
      egrPortVlanXlateStatusDir()->egrPortVlanXlateStatus(key).hwProgramStatus() == vlanXlateSuccess_,
      "egrPvxStatus.hwProgramStatus() == vlanXlateSuccess");
}

void SubIntfOzoHelper::handleVerify(Nexo::IntfId intfId, Bridging::VlanId internalVlanId,
                                    Bridging::VlanId vlanTag, bool isLagMember, bool) const {
  KELDA_SUBINTF_TRACE(9, "handleVerify"
                             << " Subintf on parentIntf:" << intfId << " vsi:" << internalVlanId.value()
                             << " vlanTag:" << vlanTag.value() << " inLag: " << isLagMember);
  BLINKLOG(9, "handleVerify %s vsi %u vlanTag %u inLag %d", intfId.stringValue(),
           unsigned(internalVlanId.value()), unsigned(vlanTag.value()), int(isLagMember));
  // Expects a mapping whose add returned success, since only then is the VLAN recorded. The VLANs
  // are passed in the same order as in the add, so the same keys are looked up.
  verifyIngressVlanMapping(intfId, isLagMember, vlanTag, internalVlanId, false);
  verifyEgressVlanMapping(intfId, isLagMember, internalVlanId, vlanTag, false);
  if (isPortChannel(intfId)) return;
  Qit::Ptr<IntfToIntVlanMap> const map = intf2IntVlanMap(intfId);
  // Must come before the next check, which follows the map pointer; a null map stops the agent
  // here with the interface named.
  check(bool(map), "intf2IntVlanMap( intfId )", intfId);
  check(map->intVlan(internalVlanId), "intfIntVlanMap->intVlan( internalVlanId )", intfId,
        " intVlan " + std::to_string(internalVlanId.value()));
  if (portStatus()) check(listed(intfId), "vtPortStatus->portList( intfId )", intfId);
}

}  // namespace KeldaL2
