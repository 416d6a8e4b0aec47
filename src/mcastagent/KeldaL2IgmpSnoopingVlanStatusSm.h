// KeldaL2::IgmpSnoopingVlanStatusSm: holds the switch-wide IGMP snooping flag of the layer-2 global
// configuration on while at least one VLAN has an IGMP snooping status entry, on chips that forward through
// VFIs.
//
// Role on the IGMP snooping road: the multicast agent builds it when its mounts complete, on the IGMP
// snooping status that the private-VLAN reflector fills and on the layer-2 global configuration. It looks
// only at which VLANs have an entry in the status's `vlanStatus` collection: one per-VLAN reactor each,
// counted in `vlansEnabledCount`. The first VLAN counted writes `enableSnoopingOnSwitch` true (every
// counted VLAN writes it again), the last one uncounted writes it false. The IGMP snooping hardware helper
// writes the same flag; neither reads the other, the later write stands.
//
// Owns the status reactor and the per-VLAN reactors (they hold plain back pointers, cleared when the machine
// lets go of them); shares the configuration record with its owner. Invariant while it lives:
// `vlansEnabledCount` is the number of per-VLAN reactors, each counted once, and the last flag value this
// machine wrote is `vlansEnabledCount != 0`. Dropping the machine uncounts every VLAN.
#pragma once

#include <map>

#include "KeldaCentral/KeldaL2Config.h"
#include "Ozo/OzoIgmpSnooping.h"
#include "Qit/Attributes.h"
#include "Qit/HandOn.h"
#include "Qit/NamedOperation.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class IgmpSnoopingVlanStatusSm : public Qit::PtrInterface {
 public:
  using Status = Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status;
  using VlanStatus = Bridging::IgmpSnooping::VlanStatus;
  class QitIgmpSnoopingStatus;
  class QitVlanStatus;

#define KELDAL2_IGMP_VLAN_STATUS_SM_ATTRS(A)                                     \
  A(OPERATION, igmpSnoopingStatus, IgmpSnoopingStatus)                           \
  A(RO, keldaL2Config, KeldaL2Config, ::Qit::Ptr<::KeldaCentral::KeldaL2Config>) \
  A(SCALAR, vlansEnabledCount, VlansEnabledCount, ::Qit::U16, 0)                 \
  A(INDEXED, vlanStatus, VlanStatus, ::Bridging::VlanId,                         \
    ::Qit::Ptr<::Bridging::IgmpSnooping::VlanStatus const>)                      \
  A(SCALAR, initialized, Initialized, bool, false)                               \
  A(OPERATION, handleInitialized, HandleInitialized)                             \
  A(NAMED_OP, qitVlanStatus, QitVlanStatus, ("vlanId"), ::Bridging::VlanId)
  QIT_DECLARE(IgmpSnoopingVlanStatusSm, Qit::PtrInterface, "KeldaL2::IgmpSnoopingVlanStatusSm",
              KELDAL2_IGMP_VLAN_STATUS_SM_ATTRS)
#undef KELDAL2_IGMP_VLAN_STATUS_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Builds the machine (a reactor per VLAN of `status`, none without one), initialises it (which writes the
  // flag from the count) and switches its notifications on. `config` must not be null.
  static Qit::Ptr<IgmpSnoopingVlanStatusSm> IgmpSnoopingVlanStatusSmIs(
      Qit::Ptr<Status const> const& status, Qit::Ptr<KeldaCentral::KeldaL2Config> const& config);
  ~IgmpSnoopingVlanStatusSm() override;

  // The status record watched; null when built without one.
  Qit::Ptr<Status const> igmpSnoopingStatus() const;
  QitIgmpSnoopingStatus* igmpSnoopingStatusReactor() const { return statusReactor_.ptr(); }

  // Counts every VLAN that has a reactor and writes the flag from the count.
  void handleInitialized();

  // The record the VLAN's reactor watches (null: none).
  Qit::Ptr<VlanStatus const> vlanStatus(Bridging::VlanId vlanId) const;
  // Gives the record's VLAN a reactor (made and counted when there is none, re-pointed when it watches
  // another record object). A null record is the framework's range error.
  void vlanStatusIs(Qit::Ptr<VlanStatus const> const& record);
  void vlanStatusIs(Bridging::VlanId vlanId, Qit::Ptr<VlanStatus const> const& record);
  // Removes and retires the VLAN's reactor (which uncounts the VLAN); the record it watched, or null.
  Qit::Ptr<VlanStatus const> vlanStatusDel(Bridging::VlanId vlanId);
  std::size_t vlanStatusSize() const { return vlanStatus_.size(); }
  QitVlanStatus* qitVlanStatus(Bridging::VlanId vlanId) const;
  // By name: the VLAN's reactor (none when the VLAN has no status entry).
  Qit::Ptr<Qit::GenericIf> byNameQitVlanStatus(Bridging::VlanId vlanId) const;

  void vlansEnabledCountDec(Qit::U16 n) {
    vlansEnabledCountIs(static_cast<Qit::U16>(vlansEnabledCount() - n));
  }
  // Uncounts a retired reactor's VLAN.
  void qit_handleVlanStatus(Qit::Ptr<QitVlanStatus> const& reactor);

  // Retired: the status reactor stops and every per-VLAN reactor is retired (uncounted).
  void qitDoZombieReactors(bool zombie) override;
  void hasNotificationActiveIs(bool active) override;

  // Handling of the status record (the status reactor's work).
  void handleVlanStatus(Bridging::VlanId vlanId);
  void handleAllVlanStatus();

 private:
  IgmpSnoopingVlanStatusSm(Qit::Ptr<Status const> const& status,
                           Qit::Ptr<KeldaCentral::KeldaL2Config> const& config);
  void writeFlag(bool on);

  Qit::Ptr<QitIgmpSnoopingStatus> statusReactor_;
  std::map<std::uint16_t, Qit::Ptr<QitVlanStatus>> vlanStatus_;
};

// The watch on the IGMP snooping status: a change of one VLAN's entry, or of the whole collection.
class IgmpSnoopingVlanStatusSm::QitIgmpSnoopingStatus : public Status::NotifieeConst {
 public:
  QitIgmpSnoopingStatus(Qit::Ptr<Status const> const& status, IgmpSnoopingVlanStatusSm* sm);
  IgmpSnoopingVlanStatusSm* igmpSnoopingVlanStatusSm() const { return sm_; }
  void igmpSnoopingVlanStatusSmIs(IgmpSnoopingVlanStatusSm* sm) { sm_ = sm; }
  Qit::Ptr<Status const> status() const { return status_; }

  using Status::NotifieeConst::notifierIs;
  // Moved to another status record: a pass over its whole collection (not for a null record).
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& status) override;
  void onVlanStatus(Bridging::VlanId vlanId) override;
  void onVlanStatusqitImmediate() override;

 private:
  Qit::Ptr<Status const> status_;
  IgmpSnoopingVlanStatusSm* sm_;
};

// One VLAN that has an IGMP snooping status entry; counted once, uncounted when retired. `initialized` says
// whether it is counted now: a cleanup (the retirement's, or one by name) clears it.
class IgmpSnoopingVlanStatusSm::QitVlanStatus : public VlanStatus::NotifieeConst {
 public:
  // By name: the owning machine, the counted flag and the record (read), and the VLAN's counting and
  // uncounting.
#define KELDAL2_IGMP_QIT_VLAN_STATUS_ATTRS(A)                      \
  A(OPERATION, igmpSnoopingVlanStatusSm, IgmpSnoopingVlanStatusSm) \
  A(OPERATION, initialized, Initialized)                           \
  A(OPERATION, vlanStatus, VlanStatus)                             \
  A(OPERATION, handleInitialized, HandleInitialized)               \
  A(OPERATION, doVlanStatusCleanup, DoVlanStatusCleanup)
  QIT_DECLARE(QitVlanStatus, VlanStatus::NotifieeConst, "KeldaL2::IgmpSnoopingVlanStatusSm::QitVlanStatus",
              KELDAL2_IGMP_QIT_VLAN_STATUS_ATTRS)
#undef KELDAL2_IGMP_QIT_VLAN_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  QitVlanStatus(Qit::Ptr<VlanStatus const> const& record, IgmpSnoopingVlanStatusSm* sm);
  IgmpSnoopingVlanStatusSm* igmpSnoopingVlanStatusSm() const { return sm_; }
  void igmpSnoopingVlanStatusSmIs(IgmpSnoopingVlanStatusSm* sm) { sm_ = sm; }
  // By name the machine is answered as itself (none once the reactor has left it).
  Qit::Ptr<Qit::GenericIf> byNameIgmpSnoopingVlanStatusSm() const;
  Qit::Ptr<VlanStatus const> const& vlanStatus() const { return record_; }
  void vlanStatusIs(Qit::Ptr<VlanStatus const> const& record);
  // The record's VLAN; VLAN 1 while the reactor has no record.
  Bridging::VlanId vlanId() const;
  bool initialized() const { return initialized_; }

  void handleInitialized();
  void doVlanStatusCleanup();
  void qitDoZombieReactors(bool zombie) override;

 private:
  Qit::Ptr<VlanStatus const> record_;
  IgmpSnoopingVlanStatusSm* sm_;
  bool initialized_ = false;
  bool retired_ = false;
};

}  // namespace KeldaL2
