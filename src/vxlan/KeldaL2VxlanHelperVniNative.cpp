// Untagged (native-VLAN) membership of edge ports: a trunk port listed for the VLAN takes its native
// virtual port in the slice's native-VLAN map; any other port takes it in its source trunk map entry,
// posted as port-table write requests (the index before the valid flag on an add, the flag before the
// index on a removal).
#include "Blinklog/Blinklog.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

// The source trunk map's fields: 0 the valid flag, 1 the virtual port index.
constexpr Qit::U32 kValidField = 0;
constexpr Qit::U32 kIndexField = 1;

KeldaCentral::PortTabWriteRequestKey trunkMapKey(KeldaCentral::KeldaPortId const& port, Qit::U32 field) {
  return KeldaCentral::PortTabWriteRequestKey(port.module, port.module, port.port, field);
}

}  // namespace

KeldaCentral::KeldaPortId VxlanHelperVniSm::portIdOf(Nexo::IntfId const& intf) const {
  return fcsd() ? fcsd()->keldaIntfToPortId(intf) : KeldaCentral::KeldaPortId();
}

void VxlanHelperVniSm::configUntaggedMembership(KeldaCentral::PortVlanKey const& pvKey, Qit::U32 vpIndex,
                                                bool add) {
  Nexo::IntfId const& intf = pvKey.intfId();
  QTRACE(vxlanSmTrace(), 3,
         "configUntaggedMembership"
             << " program untagged membership table add: " << add << " pvKey: " << pvKey.intfId() << " "
             << pvKey.vlanId() << " vpIndex : " << vpIndex);
  if (!add) {
    if (vxlanSliceConfig() && vxlanSliceConfig()->portNativeVlanVp(pvKey) != 0) {
      QTRACE(vxlanSmTrace(), 3,
             "configUntaggedMembership"
                 << ": Del native vlan membership: " << intf << ", vp:  " << vpIndex);
      BLINKLOG(3, "configUntaggedMembership: Del native vlan membership: %s, vp: %u",
               intf.stringValue().c_str(), unsigned(vpIndex));
      vxlanSliceConfig()->portNativeVlanVpDel(pvKey);
      return;
    }
  } else if (nativeVlanList() && nativeVlanList()->trunkPortListIteratorConst().isMemberOf(pvKey) &&
             vxlanSliceConfig()) {
    QTRACE(vxlanSmTrace(), 3,
           "configUntaggedMembership"
               << ": Add native vlan membership: " << intf << ", vp:  " << vpIndex);
    vxlanSliceConfig()->portNativeVlanVpIs(pvKey, vpIndex);
    return;
  }
  if (!trunkMapTblMgr()) {
    QTRACE(vxlanSmTrace(), 2,
           "configUntaggedMembership"
               << " TrunkMapTblMgr NULL");
    return;
  }
  KeldaCentral::KeldaPortId const port = portIdOf(intf);
  if (add) {
    trunkMapTblMgr()->postRequest(trunkMapKey(port, kIndexField), vpIndex);
    trunkMapTblMgr()->postRequest(trunkMapKey(port, kValidField), 1);
    return;
  }
  Qit::U32 const current = readTrunkTableMap(intf);
  if (current != vpIndex) {
    QTRACE(vxlanSmTrace(), 2,
           "configUntaggedMembership"
               << " Invalid request to delete : vpIndexCurr" << current << "vpIndex" << vpIndex);
    return;
  }
  trunkMapTblMgr()->postRequest(trunkMapKey(port, kValidField), 0);
  trunkMapTblMgr()->postRequest(trunkMapKey(port, kIndexField), 0);
}

Qit::U32 VxlanHelperVniSm::readTrunkTableMap(Nexo::IntfId const& intf) const {
  if (!trunkMapTblMgr()) {
    QTRACE(vxlanSmTrace(), 2,
           "readTrunkTableMap"
               << " TrunkMapTblMgr NULL");
    return 0;
  }
  KeldaCentral::KeldaPortId const port = portIdOf(intf);
  if (trunkMapTblMgr()->request(trunkMapKey(port, kValidField)) == 0) {
    QTRACE(vxlanSmTrace(), 2,
           "readTrunkTableMap"
               << " vpIndex not valid");
    return 0;
  }
  return trunkMapTblMgr()->request(trunkMapKey(port, kIndexField));
}

void VxlanHelperVniSm::handleNativeTrunkPort() {
  if (!initialized()) return;
  QTRACE(vxlanSmTrace(), 8, "handleNativeTrunkPort");
  if (vxlanSliceConfig()) vxlanSliceConfig()->portNativeVlanVpDelAll();
}

}  // namespace KeldaL2
