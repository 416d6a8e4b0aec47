// The MAC address state machine's flush requests by port, VLAN, port-channel and all: one flush command
// each, for the modules inserted at the request, handed to the queue manager.
#include <string>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2HwLogMessages.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

// The key of every flush command: no MAC address, the flush's VLAN (-1 sets every bit of the field),
// the ordinary hardware form.
Ozo::MacEntryKey flushKey(std::int32_t vlan) {
  // The cast turns -1 into 65535, which is no VLAN id from 1 to 4094, so the id is built through
  // the unchecked form. A real VLAN such as 100 passes through unchanged.
  return Ozo::MacEntryKey(Nexo::EthAddr(), Bridging::VlanId::unchecked(static_cast<std::uint16_t>(vlan)),
                          Ozo::macHwKeyBridge());
}

}  // namespace

// ---- flush requests ----

void MacAddrSm::flushVlanPort(std::int32_t vlan, Nexo::IntfId const& intf) {
  // Flushes one interface, either in a single VLAN or, with vlan -1, in all of them. Each guard
  // below ends the request for good: it is traced, and nothing is kept for a later try.
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::"
             << "flushVlanPort"
             << " vlan " << vlan << " intf " << intf.stringValue());
  BLINKLOG(8, "flushVlanPort vlan %d intf %s", vlan, intf.stringValue());
  if (!intfExist(intf)) {
    QTRACE(macTrace(), 8, "Intf " << intf.stringValue() << " Does not exist");
    return;
  }
  // The shadow supplies the set of inserted modules the command is addressed to, so no command can
  // be built before it exists.
  if (!macTblShadow()) {
    QTRACE(macTrace(), 8,
           "KeldaL2MacAddrSmHelper::"
               << "flushVlanPort"
               << " macTblShadow not initialzied yet");
    return;
  }
  Qit::Ptr<VxlanSvpList> const svpList = getFlushSvpList(vlan, intf);
  // The wildcard needs its own command type as well as its own key: vlan -1 gives macCmdFlushPort,
  // while vlan 100 gives macCmdFlushVlanPort with 100 in the key.
  auto const type = vlan == -1 ? Ozo::macCmdFlushPort : Ozo::macCmdFlushVlanPort;
  Qit::Ptr<KeldaMacAddrCmd> const cmd = keldaMacAddrCmdIs(type, flushKey(vlan), intf, Bridging::EntryType(0),
                                                          0, 0, macTblShadow()->modInserted(), VxlanInfo());
  // The virtual ports must be on the command before the queue manager receives it on the next
  // line.
  cmd->flushSvpListIs(svpList);
  macQueueMgr()->handleFlushOp(Ozo::OzoMacProgrammer::CmdPtr(cmd));
}

void MacAddrSm::flushVlanLag(std::int32_t vlan, Nexo::IntfId const& lagIntf) {
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::"
             << "flushVlanLag"
             << " vlan " << vlan << " lag " << lagIntf.stringValue());
  BLINKLOG(8, "flushVlanLag vlan %d lag %s", vlan, lagIntf.stringValue());
  if (!intfExist(lagIntf)) {
    QTRACE(macTrace(), 8, "Lag intf " << lagIntf.stringValue() << " Does not exist");
    return;
  }
  // A software port-channel without members exists but has no chip port: a command for it would name
  // no module and port.
  PortType portType = PortType::fpPort;
  // Both are outputs of getKeldaPort. The call serves here as a test that the port-channel
  // resolves, and the command itself carries lagIntf.
  KeldaCentral::KeldaPortId sp;
  KeldaCentral::KeldaLag lag;
  if (!getKeldaPort(lagIntf, portType, sp, lag)) {
    QTRACE(macTrace(), 8, "Lag intf " << lagIntf.stringValue() << " has no chip port: nothing to flush");
    BLINKLOG(8, "flushVlanLag lag %s has no chip port", lagIntf.stringValue());
    return;
  }
  if (!macTblShadow()) {
    QTRACE(macTrace(), 8,
           "KeldaL2MacAddrSmHelper::"
               << "flushVlanLag"
               << "macTblShadow not initialzied yet");
    return;
  }
  Qit::Ptr<VxlanSvpList> const svpList = getFlushSvpList(vlan, lagIntf);
  // Same choice as for a port: -1 covers the whole port-channel, which is how removeLag calls
  // this, and another value limits the flush to that VLAN.
  auto const type = vlan == -1 ? Ozo::macCmdFlushLag : Ozo::macCmdFlushVlanLag;
  Qit::Ptr<KeldaMacAddrCmd> const cmd =
      keldaMacAddrCmdIs(type, flushKey(vlan), lagIntf, Bridging::EntryType(0), 0, 0,
                        macTblShadow()->modInserted(), VxlanInfo());
  cmd->flushSvpListIs(svpList);
  macQueueMgr()->handleFlushOp(Ozo::OzoMacProgrammer::CmdPtr(cmd));
}

// The unsigned parameter leaves no room for -1. A caller passing 65535 would get the same key as
// flushAll but still the macCmdFlushVlan type.
void MacAddrSm::flushVlan(std::uint16_t vlan) {
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::"
             << "flushVlan"
             << " vlan " << vlan);
  BLINKLOG(8, "flushVlan vlan %u", vlan);
  if (!macTblShadow()) {
    QTRACE(macTrace(), 8,
           "KeldaL2MacAddrSmHelper::"
               << "flushVlan"
               << "macTblShadow not initialzied yet");
    return;
  }
  // The flush spans interfaces, so the command gets an empty interface id, and no virtual-port
  // list is attached.
  Qit::Ptr<KeldaMacAddrCmd> const cmd =
      keldaMacAddrCmdIs(Ozo::macCmdFlushVlan, flushKey(vlan), Nexo::IntfId(), Bridging::EntryType(0), 0, 0,
                        macTblShadow()->modInserted(), VxlanInfo());
  macQueueMgr()->handleFlushOp(Ozo::OzoMacProgrammer::CmdPtr(cmd));
}

void MacAddrSm::flushAll() {
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::"
             << "flushAll");
  BLINKLOG(8, "flushAll");
  if (!macTblShadow()) {
    QTRACE(macTrace(), 8,
           "KeldaL2MacAddrSmHelper::"
               << "flushAll"
               << "macTblShadow not initialzied yet");
    return;
  }
  // With neither VLAN nor interface to narrow it, the key takes the -1 wildcard and the command
  // type alone sets the scope.
  Qit::Ptr<KeldaMacAddrCmd> const cmd =
      keldaMacAddrCmdIs(Ozo::macCmdFlushAll, flushKey(-1), Nexo::IntfId(), Bridging::EntryType(0), 0, 0,
                        macTblShadow()->modInserted(), VxlanInfo());
  macQueueMgr()->handleFlushOp(Ozo::OzoMacProgrammer::CmdPtr(cmd));
}

}  // namespace KeldaL2
