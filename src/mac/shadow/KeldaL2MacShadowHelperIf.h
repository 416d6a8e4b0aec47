// KeldaL2::MacShadowHelperIf and KeldaL2::MacQueueMgrIf: what the MAC table shadow, its flush worker, the
// topology helper and the VFI-mode rewrite call on the MAC address state machine and on its MAC command
// queue manager.
//
// The MAC address state machine (KeldaL2::KeldaL2MacAddrSmHelper) owns the shadow and the queue manager; it
// implements MacShadowHelperIf, and its queue manager MacQueueMgrIf. The shadow holds the state machine as
// a plain pointer (not owned) and reaches the queue manager through it. The VXLAN and bridging questions are
// answered from the state machine's VXLAN state (port-VLAN edge virtual ports, remote tunnel endpoint
// virtual ports, VLAN mappings) and its bridging configuration (switch interface native VLANs).
//
// Every call runs on the loop; none of them keeps the arguments.
#pragma once

#include <cstdint>

#include "KeldaCentral/KeldaPortTypes.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/Ptr.h"
#include "Records/Bridging.h"
#include "Records/BridgingStatus.h"
#include "Records/KeldaL2Mcast.h"
#include "Records/Nexo.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"

namespace OzoHelper {
class OzoHelperMacAddrSm;
}  // namespace OzoHelper

namespace KeldaL2 {

// The hardware form of an interface that a caller has already resolved (getKeldaPort succeeded), handed on
// to the calls that would resolve the same interface again.
struct KeldaPortForm {
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId portId;
  KeldaCentral::KeldaLag lag;
};

// `form` when the caller resolved it, else `intf` resolved through `helper`'s getKeldaPort; false when the
// interface has no hardware form.
template <class Helper>
bool portFormOf(Helper const& helper, Nexo::IntfId const& intf, KeldaPortForm const* form,
                KeldaPortForm& out) {
  if (form != nullptr) {
    out = *form;
    return true;
  }
  return helper.getKeldaPort(intf, out.portType, out.portId, out.lag);
}

class MacQueueMgrIf {
 public:
  // Accepts an address command into the queue (merging with an older one of the same key).
  virtual void handleAddrOp(Qit::Ptr<KeldaMacAddrCmd> const& cmd) = 0;
  // The flush worker finished its walk: the queue offers the flush command again on a later turn.
  virtual void handleFlushOpCompleted() = 0;

 protected:
  ~MacQueueMgrIf() = default;
};

class MacShadowHelperIf {
 public:
  // The state machine itself, as by-name readers reach it (none for an owner that is not one).
  virtual OzoHelper::OzoHelperMacAddrSm* owner() const { return nullptr; }
  // The physical address of the shadow's hit-bit area, for the chip-family programmers.
  virtual void hitbitDmaAddrIs(std::uint32_t addr) = 0;
  // Marks the shadow entry for deletion and queues the MAC delete command (entry type 0 by default).
  virtual void removeHost(Bridging::MacVlanPair const& key,
                          Bridging::EntryType entryType = Bridging::EntryType(0)) = 0;
  virtual MacQueueMgrIf* macQueueMgr() = 0;

  // Build, without queueing, an address command and the clean-up delete of an entry's old hardware view.
  virtual Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType type,
                                                      Ozo::MacEntryKey const& key, Nexo::IntfId const& intf,
                                                      Bridging::EntryType entryType, std::int64_t groupIndex,
                                                      std::uint32_t classId, std::uint64_t bitmap,
                                                      VxlanInfo vxlInfo) = 0;
  virtual Qit::Ptr<KeldaMacAddrCmd> keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const& key,
                                                             Nexo::IntfId const& intf) = 0;

  // The hardware form of an interface (the state machine's getKeldaPort over its common chip data): out
  // arguments left as preset where they do not apply; false when the interface has none.
  virtual bool getKeldaPort(Nexo::IntfId const& intf, PortType& portType, KeldaCentral::KeldaPortId& sp,
                            KeldaCentral::KeldaLag& lag) const = 0;

  // VXLAN state: the edge source virtual port of a port-VLAN pair (65535 when none), whether a virtual
  // port belongs to a remote tunnel endpoint, the port of an edge virtual port (empty when none), whether a
  // VLAN has a VXLAN VLAN mapping, and the source virtual port of a VLAN.
  virtual std::uint16_t edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const = 0;
  virtual bool isRemoteVtepSvp(std::uint16_t vp) const = 0;
  virtual Nexo::IntfId edgeSvpPort(std::uint16_t vp) const = 0;
  virtual bool vlanHasVxlanMapping(Bridging::VlanId vlan) const = 0;
  virtual std::uint16_t vlanSvp(Bridging::VlanId vlan) const = 0;
  // Bridging configuration: whether the interface has a switch interface configuration, and its native
  // VLAN.
  virtual bool switchIntfNativeVlan(Nexo::IntfId const& intf, Bridging::VlanId* nativeVlan) const = 0;

  // Flush requests (vlan -1: all VLANs) and host adds, as the topology helper and the VFI-mode rewrite
  // make them.
  virtual void flushVlanPort(std::int32_t vlan, Nexo::IntfId const& intf) = 0;
  virtual void flushVlanLag(std::int32_t vlan, Nexo::IntfId const& intf) = 0;
  // Adds or updates a host and issues its MAC add command (the VFI-mode rewrite passes tunnel id 0 and
  // movedToLocal false); its table-add status is not used here.
  virtual void addHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf, std::uint16_t tunnelId,
                       bool movedToLocal, Bridging::EntryType entryType) = 0;
  // The host's bridging status (learned and configured hosts per FDB); null before it is mounted.
  virtual Qit::Ptr<Bridging::Status const> bridgingStatus() const = 0;
  // The port bitmaps of the multicast groups per module that chips forwarding through VFIs publish
  // ("vfi/modMcIdToPortBitmapDir"); null before it is mounted.
  virtual Qit::Ptr<ModMcIdToPortBitmapDir const> modMcIdToPortBitmaps() const = 0;

 protected:
  ~MacShadowHelperIf() = default;
};

}  // namespace KeldaL2
