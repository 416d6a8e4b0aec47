// The forwarding library's IGMP snooping and multicast machinery, as far as this chip family plugs into it.
//
//   Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status   the IGMP snooping status after private-VLAN
//                          reflection: one VLAN status per VLAN, as the forwarding status has them
//   Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm    reflects the forwarding status into that status
//   OzoHelper::OzoHelperIgmpSnoopingSm   the base of a chip family's IGMP snooping hardware helper: the
//                          router ports the library counts in all VLANs and the operations it calls
//   Ozo::MulticastSm       the library's multicast machine over the common data, the IGMP snooping status
//                          and the chip family's IGMP snooping helper; `initialized` starts it
//   Ozo::MlagStatusSm      the library's MLAG status machine (Ozo/OzoMlagStatusSm.h)
//
// Stand-in: this host has no private VLAN, so the reflector gives every VLAN status of the forwarding
// status unchanged (the same record); the machines keep their inputs, readable by name, so that an agent
// builds them as the host's library is built. Of the library's snooping and membership logic the multicast
// machine keeps the part that reaches the chip family: once started, every Ethernet group of a VLAN status
// becomes a multicast MAC entry in that VLAN forwarding to the hardware group of its port bitmap (the
// group's member interfaces and the VLAN's multicast-router interfaces, placed by the family's mapper; a
// port-channel by its member ports, as the common data's `lagToPort` has them, and the groups naming it
// placed again whenever its members change); a
// hardware group is shared by the entries of one bitmap, made through the family's data factory (id taken,
// then written) for its first entry and let die after its last. A VLAN that gains a status gets snooping
// enabled through the family's helper, one that loses it disabled. The machine watches each VLAN's status
// record as well: a group changed in the record is brought in line alone (a join costs the same with one
// group in the VLAN or thousands), a change of the VLAN's router interfaces brings the whole VLAN in line.
// Queriers, timers, flooding and the overflow review are not here.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KeldaCommon/PrivateVlanLib.h"
#include "Ozo/OzoFeatureMachines.h"
#include "Ozo/OzoMlagStatusSm.h"
#include "Ozo/OzoMulticast.h"
#include "Ozo/OzoVerify.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Types.h"
#include "Records/BridgingConfig.h"
#include "Records/IgmpSnooping.h"
#include "Records/Mlag.h"
#include "Records/Nexo.h"

namespace Ozo {

namespace IgmpSnoopingPrivateVlanReflectorLib {

class Status : public Qit::Entity {
 public:
#define OZO_IGMP_REFLECTED_STATUS_ATTRS(A)                              \
  A(COLL, vlanStatus, VlanStatus, ::Qit::RbTreeMap, ::Bridging::VlanId, \
    ::Qit::Ptr<::Bridging::IgmpSnooping::VlanStatus>)
  QIT_DECLARE(Status, Qit::Entity, "Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status",
              OZO_IGMP_REFLECTED_STATUS_ATTRS)
#undef OZO_IGMP_REFLECTED_STATUS_ATTRS
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class LibSm : public Qit::PtrInterface {
 public:
#define OZO_IGMP_REFLECTOR_SM_ATTRS(A)                                                        \
  A(SCALAR, privateVlanLibState, PrivateVlanLibState, ::Qit::Ptr<::PrivateVlanLib::LibState>) \
  A(SCALAR, statusIn, StatusIn, ::Qit::Ptr<::Bridging::IgmpSnooping::Status const>)           \
  A(SCALAR, status, Status, ::Qit::Ptr<::Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status>)
  QIT_DECLARE(LibSm, Qit::PtrInterface, "Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm",
              OZO_IGMP_REFLECTOR_SM_ATTRS)
#undef OZO_IGMP_REFLECTOR_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Reflects every VLAN status of `statusIn` into `status` now and on every change of it.
  LibSm(Qit::Ptr<PrivateVlanLib::LibState> const& state,
        Qit::Ptr<Bridging::IgmpSnooping::Status const> const& in, Qit::Ptr<Status> const& out);
  ~LibSm() override;
  static Qit::Ptr<LibSm> LibSmIs(Qit::Ptr<PrivateVlanLib::LibState> const& state,
                                 Qit::Ptr<Bridging::IgmpSnooping::Status const> const& in,
                                 Qit::Ptr<Status> const& out) {
    return new LibSm(state, in, out);
  }
  void reflect(Bridging::VlanId vlanId);

 private:
  class Reactor;
  Qit::Ptr<Reactor> reactor_;
};

}  // namespace IgmpSnoopingPrivateVlanReflectorLib
}  // namespace Ozo

namespace OzoHelper {

class OzoHelperIgmpSnoopingSm : public Qit::Entity {
 public:
#define OZO_HELPER_IGMP_SNOOPING_SM_ATTRS(A)                                              \
  A(COLL, routerIntfAllVlans, RouterIntfAllVlans, ::Qit::RbTreeMap, ::Nexo::IntfId, bool) \
  A(COLL, routerIntfAllVlansVerify, RouterIntfAllVlansVerify, ::Qit::RbTreeMap, ::Nexo::IntfId, bool)
  QIT_DECLARE(OzoHelperIgmpSnoopingSm, Qit::Entity, "OzoHelper::OzoHelperIgmpSnoopingSm",
              OZO_HELPER_IGMP_SNOOPING_SM_ATTRS)
#undef OZO_HELPER_IGMP_SNOOPING_SM_ATTRS

  explicit OzoHelperIgmpSnoopingSm(Qit::Name const& name) : Qit::Entity(name) {}

  // The operations the library calls, in its slot order.
  virtual void hwInit() {}
  virtual void doConfigureTapAggMode(bool) {}
  virtual void enableSnoopingOnSwitch() {}
  virtual void disableSnoopingOnSwitch() {}
  virtual void enableSnoopingOnVlan(Bridging::VlanId vlanId) { hwEnableSnoopingOnVlan(vlanId); }
  virtual void disableSnoopingOnVlan(Bridging::VlanId vlanId) { hwDisableSnoopingOnVlan(vlanId); }
  virtual void hwEnableSnoopingOnVlan(Bridging::VlanId) {}
  virtual void hwDisableSnoopingOnVlan(Bridging::VlanId) {}
  virtual void updateUnknownIpMulticastInVlan(Bridging::VlanId) {}
  virtual void enableMcastOnVlan(Bridging::VlanId) {}
  virtual void disableMcastOnVlan(Bridging::VlanId) {}
  // The self-check of one VLAN: the VLAN, whether snooping forwards in it, and its status record.
  virtual void handleVerify(Bridging::VlanId, bool,
                            Qit::Ptr<Bridging::IgmpSnooping::VlanStatus const> const&) {}
};

}  // namespace OzoHelper

namespace Ozo {

class MulticastSm : public Qit::PtrInterface {
 public:
#define OZO_MULTICAST_SM_ATTRS(A)                                                                     \
  A(SCALAR, fcsd, Fcsd, ::Qit::Ptr<::Qit::Entity>)                                                    \
  A(SCALAR, scmd, Scmd, ::Qit::Ptr<::Qit::Entity>)                                                    \
  A(SCALAR, bridgingConfig, BridgingConfig, ::Qit::Ptr<::Bridging::Config const>)                     \
  A(SCALAR, igmpSnoopingStatus, IgmpSnoopingStatus,                                                   \
    ::Qit::Ptr<::Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status const>)                             \
  A(SCALAR, igmpSnoopingHelper, IgmpSnoopingHelper, ::Qit::Ptr<::OzoHelper::OzoHelperIgmpSnoopingSm>) \
  A(SCALAR, ip6Status, Ip6Status, ::Qit::Ptr<::Ip6::Status const>)                                    \
  A(SCALAR, l3IntfTable, L3IntfTable, ::Qit::Ptr<::OzoL3Intf::Table>)                                 \
  A(PROPERTY, initialized, Initialized, bool)
  QIT_DECLARE(MulticastSm, Qit::PtrInterface, "Ozo::MulticastSm", OZO_MULTICAST_SM_ATTRS)
#undef OZO_MULTICAST_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Built on its inputs; when the process has no overflow group yet (`Ozo::MulticastOverflow`) and the
  // common data has a group manager, the machine makes it, the first group it asks for (id taken, written).
  static Qit::Ptr<MulticastSm> MulticastSmIs(
      Qit::Ptr<Qit::Entity> const& fcsd, Qit::Ptr<Qit::Entity> const& scmd,
      Qit::Ptr<Bridging::Config const> const& bridgingConfig,
      Qit::Ptr<IgmpSnoopingPrivateVlanReflectorLib::Status const> const& igmpSnoopingStatus,
      Qit::Ptr<OzoHelper::OzoHelperIgmpSnoopingSm> const& helper,
      Qit::Ptr<Ip6::Status const> const& ip6Status, Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable);
  // Lets go of the overflow group it made (the process's record then has none).
  ~MulticastSm() override;

  bool initialized() const { return initialized_; }
  // Starting the machine (false to true) makes the groups and entries of every VLAN of the IGMP snooping
  // status and follows the status from then on; the entries made by the start are updated (handed their
  // group) on a later pass of the loop, after the caller's start-up work. Clearing it stops the following
  // and keeps what was made.
  void initializedIs(bool initialized);

  // What the machine holds: its hardware groups (one per distinct port bitmap) and its multicast MAC
  // entries (one per group MAC and VLAN).
  std::size_t hardwareGroupCount() const { return groups_.size(); }
  std::size_t entryCount() const { return entries_.size(); }
  // The entry of a group MAC in a VLAN; null when the machine holds none.
  Qit::Ptr<HardwareL2MulticastEntry> entry(Bridging::MacVlanPair const& key) const;

  // Brings one VLAN's snooping state, groups and entries in line with the VLAN's status.
  void syncVlan(Bridging::VlanId vlanId);
  // Brings the entry of one group MAC of a VLAN in line with the group's status in the VLAN's record.
  void syncGroup(Bridging::VlanId vlanId, Nexo::EthAddr const& mac);

 private:
  class StatusReactor;
  class VlanReactor;
  class StartTimer;
  class LagReactor;
  struct Group {
    Qit::Ptr<HardwareL2MulticastBitmap> group;
    std::size_t entries = 0;  // entries forwarding to it
  };
  struct Entry {
    Qit::Ptr<HardwareL2MulticastEntry> entry;
    std::string group;  // the key of its group in `groups_`
  };
  // VLAN first, so that one VLAN's entries are one range.
  struct EntryOrder {
    bool operator()(Bridging::MacVlanPair const& a, Bridging::MacVlanPair const& b) const {
      if (a.vlanId() != b.vlanId()) return a.vlanId() < b.vlanId();
      return a.macAddr() < b.macAddr();
    }
  };
  using Entries = std::map<Bridging::MacVlanPair, Entry, EntryOrder>;

  // The chip family's group manager, reached through the common multicast data; null without one.
  MulticastHelper* mcastHelper() const;
  OzoTypes::Bitmap bitmapOf(Bridging::IgmpSnooping::VlanStatus const& vlanStatus,
                            Bridging::IgmpSnooping::EthGroupStatus const* group) const;
  // The group of `bitmap`, made (given an id and written) when no entry forwards to one yet.
  std::string groupUsed(OzoTypes::Bitmap const& bitmap, Bridging::VlanId vlanId);
  // One entry less on the group; the last one lets the group die.
  void groupReleased(std::string const& key);
  // The entry of `mac` in `vlanId` made, or moved to the group of `bitmap`.
  void entryPlaced(Bridging::VlanId vlanId, Nexo::EthAddr const& mac, OzoTypes::Bitmap const& bitmap);
  // The entry withdrawn from the chips and its group released; returns the entry after it.
  Entries::iterator entryWithdrawn(Entries::iterator it);
  // The VLAN's record watched (a null record: not watched any more).
  void vlanWatched(Bridging::VlanId vlanId, Qit::Ptr<Bridging::IgmpSnooping::VlanStatus const> const& record);
  void vlansUnwatched();
  // Whether the family's group manager is there to program through; a VLAN synced without it is marked
  // for a whole sync.
  bool familyReady(Bridging::VlanId vlanId);
  // The ports a group member stands for: a front-panel port itself, a port-channel its member ports.
  std::vector<Nexo::IntfId> portsOf(Nexo::IntfId const& intf) const;
  // A port-channel's members changed: every VLAN with a group or router interface naming it is synced.
  void lagChanged(Nexo::IntfId const& lag);

  bool initialized_ = false;
  Qit::Ptr<StatusReactor> reactor_;
  Qit::Ptr<LagReactor> lagReactor_;
  Qit::Ptr<HardwareL2MulticastBitmap> overflow_;
  std::unique_ptr<StartTimer> startTimer_;
  bool starting_ = false;
  std::set<Bridging::MacVlanPair> startEntries_;  // made by the start, not updated yet
  void updateStartEntries();
  std::map<std::string, Group> groups_;
  Entries entries_;
  std::set<Bridging::VlanId> snoopingVlans_;
  std::map<Bridging::VlanId, Qit::Ptr<VlanReactor>> vlanReactors_;
  std::set<Bridging::VlanId> unsyncedVlans_;  // a sync found no group manager to program through
  std::int64_t nextVirtualGroup_ = 1;
};

}  // namespace Ozo
