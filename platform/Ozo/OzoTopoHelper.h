// The forwarding library's spanning-tree pieces that a chip family completes:
//
//   Ozo::MappedVlan   the set of VLANs one topology instance covers (read only to the chip side)
//   Ozo::TopoHelper   the chip-specific half of the spanning-tree machine: hardware topologies, a port's
//                     state in a topology, the VLANs of a topology, and the flush of a port's MAC addresses
//                     on a topology's VLANs. The hooks are virtual and do nothing here; `hwInit` and the
//                     flag `flushTopoPortByVlan` decide whether the machine flushes a port by
//                     `flushTopoPortVlan` (per mapped VLAN set) or by `flushTopoPort` (by topology id).
//   Ozo::StpSm        the chip-independent spanning-tree machine, built on the common data, the topology
//                     records and a topology helper, which it keeps for its life.
//
// The machines run on the loop; the helper holds the common data (`acsd`) by counted pointer.
#pragma once

#include <cstdint>
#include <set>

#include "Ozo/OzoCommonSmData.h"
#include "Qit/Entity.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"
#include "Records/Bridging.h"
#include "Records/BridgingTopology.h"
#include "Records/Nexo.h"

namespace Ozo {

class MappedVlan : public Qit::PtrInterface {
 public:
  MappedVlan() = default;
  void vlanIdIs(Bridging::VlanId v) { vlans_.insert(v); }
  void vlanIdDel(Bridging::VlanId v) { vlans_.erase(v); }
  std::size_t vlanIdSize() const { return vlans_.size(); }
  // In ascending order.
  std::set<Bridging::VlanId> const& vlanIds() const { return vlans_; }

 private:
  std::set<Bridging::VlanId> vlans_;
};

class TopoHelper : public Qit::Entity {
 public:
  explicit TopoHelper(Qit::Name const& name) : Qit::Entity(name) {}

  Qit::Ptr<OzoCommonSmData> const& acsd() const { return acsd_; }
  virtual void acsdIs(Qit::Ptr<OzoCommonSmData> const& acsd) { acsd_ = acsd; }
  bool flushTopoPortByVlan() const { return flushTopoPortByVlan_; }
  virtual void flushTopoPortByVlanIs(bool v) { flushTopoPortByVlan_ = v; }

  // Hooks, in slot order.
  virtual std::int32_t maxTopo() { return 0; }
  virtual std::int32_t allocTopo(Qit::String8 const&) { return -1; }
  virtual void freeTopo(Qit::String8 const&) {}
  virtual void setStpState(std::int32_t, Qit::String8 const&, Nexo::IntfId const&,
                           Bridging::Topology::PortState) {}
  virtual void addVlanToTopo(Qit::String8 const&, std::uint16_t) {}
  virtual void delVlanFromTopo(Qit::String8 const&, std::uint16_t) {}
  virtual void flushTopoPort(std::int32_t, Nexo::IntfId const&) {}
  virtual void flushTopoPortVlan(Qit::Ptr<MappedVlan const> const&, Nexo::IntfId const&) {}
  virtual void verify() {}
  virtual void hwInit() {}

 private:
  Qit::Ptr<OzoCommonSmData> acsd_;
  bool flushTopoPortByVlan_ = false;
};

class StpSm : public Qit::PtrInterface {
 public:
  StpSm(Qit::Ptr<OzoCommonSmData> const& acsd, Qit::Ptr<Bridging::Topology::Config const> const& config,
        Qit::Ptr<Bridging::Topology::Status> const& status,
        Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus, Qit::Ptr<TopoHelper> const& topoHelper)
      : acsd_(acsd), config_(config), status_(status), instStatus_(instStatus), topoHelper_(topoHelper) {}

  Qit::Ptr<OzoCommonSmData> const& acsd() const { return acsd_; }
  Qit::Ptr<Bridging::Topology::Config const> const& config() const { return config_; }
  Qit::Ptr<Bridging::Topology::Status> const& status() const { return status_; }
  Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus() const { return instStatus_; }
  Qit::Ptr<TopoHelper> const& topoHelper() const { return topoHelper_; }
  // The machine follows its records once its owner has set it initialized.
  bool initialized() const { return initialized_; }
  void initializedIs(bool initialized) { initialized_ = initialized; }

  // Hooks, in slot order.
  virtual void verify() {}
  virtual void configureBpduTrapping(bool trapStp, bool trapPvst) {
    (void)trapStp;
    (void)trapPvst;
  }

 private:
  Qit::Ptr<OzoCommonSmData> acsd_;
  Qit::Ptr<Bridging::Topology::Config const> config_;
  Qit::Ptr<Bridging::Topology::Status> status_;
  Qit::Ptr<Bridging::Topology::Inst::Status> instStatus_;
  Qit::Ptr<TopoHelper> topoHelper_;
  bool initialized_ = false;
};

}  // namespace Ozo
