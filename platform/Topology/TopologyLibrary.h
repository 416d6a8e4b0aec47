// The host's topology library and its VLAN status libraries, as a feature agent builds them over its own
// records:
//
//   Topology::Library::LibState               the topology library's shared state ("topoLibState")
//   Topology::Library::LocalIntfFilter        the filter that tells the library which interfaces are local;
//                                             the agent hands its address to the library machine
//   Topology::Library::LibSm                  the topology library machine over the topology configuration,
//                                             a topology status, the instance status, the bridging
//                                             configuration and the shared state
//   Topology::Library::TopologyStatusLibSm    the topology status machine over the instance status, the
//                                             shared state, the topology configuration, the Ethernet
//                                             interface status and a status-machine factory
//   VlanStatusLib::LibSm                      the VLAN status machine: it writes the VLAN status directory
//                                             (`Bridging::VlanStatusDir`) from the shared topology state
//   VlanPhyIntfStatusLib::VlanPhyIntfStatusDir the physical interfaces' VLAN status
//   VlanPhyIntfStatusLib::LibHwLagSm          the machine that writes it from the VLAN status directory and
//                                             the port-channel hardware configuration
//                                             (`Hardware::Lag::Config`)
//
// Stand-ins: what the libraries compute lies outside this system and no part of it is here. Each machine
// keeps the inputs it was built with, in its builder's order, so that the agent builds them as the host's
// libraries are built; inputs whose types the libraries define elsewhere are held by their generic pointer.
#pragma once

#include <cstdint>

#include "Qit/ActivityManager.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Value.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingTopology.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/HardwareLag.h"

namespace Topology::Library {

// A machine input whose type a library defines, held by its generic pointer.
using LibInput = Qit::Ptr<Qit::PtrInterface const>;

class LibState : public Qit::Entity {
 public:
  QIT_DECLARE(LibState, Qit::Entity, "Topology::Library::LibState", QIT_NO_ATTRS)
  explicit LibState(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

// The library reads it through the address it is given; it has no data of its own.
class LocalIntfFilter {
 public:
  virtual ~LocalIntfFilter() = default;
};

enum class LibSmMode : std::uint32_t { libSmModeDefault = 0 };

class LibSm : public Qit::PtrInterface {
 public:
  LibSm(Qit::Name const& name, Qit::Ptr<Bridging::Topology::Config const> const& config,
        Qit::Ptr<Bridging::Topology::Status> const& status,
        Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus,
        Qit::Ptr<Bridging::Config const> const& bridgingConfig, Qit::Ptr<LibState> const& libState,
        LibSmMode mode, bool ignoreInternalVlan, bool deferProcessing, std::uint64_t validIntfPtr)
      : name_(name),
        config_(config),
        status_(status),
        instStatus_(instStatus),
        bridgingConfig_(bridgingConfig),
        libState_(libState),
        mode_(mode),
        ignoreInternalVlan_(ignoreInternalVlan),
        deferProcessing_(deferProcessing),
        validIntfPtr_(validIntfPtr) {}
  static Qit::Ptr<LibSm> LibSmIs(Qit::Name const& name,
                                 Qit::Ptr<Bridging::Topology::Config const> const& config,
                                 Qit::Ptr<Bridging::Topology::Status> const& status,
                                 Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus,
                                 Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                                 Qit::Ptr<LibState> const& libState, LibSmMode mode, bool ignoreInternalVlan,
                                 bool deferProcessing, std::uint64_t const& validIntfPtr) {
    return new LibSm(name, config, status, instStatus, bridgingConfig, libState, mode, ignoreInternalVlan,
                     deferProcessing, validIntfPtr);
  }
  QIT_PLAIN_TYPE_RECORD()

  Qit::Name const& name() const { return name_; }
  Qit::Ptr<Bridging::Topology::Config const> const& config() const { return config_; }
  Qit::Ptr<Bridging::Topology::Status> const& status() const { return status_; }
  Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus() const { return instStatus_; }
  Qit::Ptr<Bridging::Config const> const& bridgingConfig() const { return bridgingConfig_; }
  Qit::Ptr<LibState> const& libState() const { return libState_; }
  LibSmMode mode() const { return mode_; }
  bool ignoreInternalVlan() const { return ignoreInternalVlan_; }
  bool deferProcessing() const { return deferProcessing_; }
  std::uint64_t validIntfPtr() const { return validIntfPtr_; }
  void validIntfPtrIs(std::uint64_t const& validIntfPtr) { validIntfPtr_ = validIntfPtr; }

 private:
  Qit::Name name_;
  Qit::Ptr<Bridging::Topology::Config const> config_;
  Qit::Ptr<Bridging::Topology::Status> status_;
  Qit::Ptr<Bridging::Topology::Inst::Status> instStatus_;
  Qit::Ptr<Bridging::Config const> bridgingConfig_;
  Qit::Ptr<LibState> libState_;
  LibSmMode mode_;
  bool ignoreInternalVlan_;
  bool deferProcessing_;
  std::uint64_t validIntfPtr_;
};

class TopologyStatusLibSm : public Qit::PtrInterface {
 public:
  TopologyStatusLibSm(Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus,
                      Qit::Ptr<LibState> const& libState,
                      Qit::Ptr<Bridging::Topology::Config const> const& config,
                      LibInput const& ethIntfStatusDir, LibInput const& smFactory)
      : instStatus_(instStatus),
        libState_(libState),
        config_(config),
        ethIntfStatusDir_(ethIntfStatusDir),
        smFactory_(smFactory) {}
  static Qit::Ptr<TopologyStatusLibSm> TopologyStatusLibSmIs(
      Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus, Qit::Ptr<LibState> const& libState,
      Qit::Ptr<Bridging::Topology::Config const> const& config, LibInput const& ethIntfStatusDir,
      LibInput const& smFactory) {
    return new TopologyStatusLibSm(instStatus, libState, config, ethIntfStatusDir, smFactory);
  }
  QIT_PLAIN_TYPE_RECORD()

  Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus() const { return instStatus_; }
  Qit::Ptr<LibState> const& libState() const { return libState_; }
  Qit::Ptr<Bridging::Topology::Config const> const& config() const { return config_; }
  LibInput const& ethIntfStatusDir() const { return ethIntfStatusDir_; }
  LibInput const& smFactory() const { return smFactory_; }

 private:
  Qit::Ptr<Bridging::Topology::Inst::Status> instStatus_;
  Qit::Ptr<LibState> libState_;
  Qit::Ptr<Bridging::Topology::Config const> config_;
  LibInput ethIntfStatusDir_;
  LibInput smFactory_;
};

}  // namespace Topology::Library

namespace VlanStatusLib {

class LibSm : public Qit::PtrInterface {
 public:
  LibSm(Qit::Name const& name, Qit::Ptr<Topology::Library::LibState> const& libState,
        Qit::Ptr<Bridging::VlanStatusDir> const& vlanStatusDir, bool excludeBlockedPorts)
      : name_(name),
        libState_(libState),
        vlanStatusDir_(vlanStatusDir),
        excludeBlockedPorts_(excludeBlockedPorts) {}
  static Qit::Ptr<LibSm> LibSmIs(Qit::Name const& name, Qit::Ptr<Topology::Library::LibState> const& libState,
                                 Qit::Ptr<Bridging::VlanStatusDir> const& vlanStatusDir,
                                 bool excludeBlockedPorts) {
    return new LibSm(name, libState, vlanStatusDir, excludeBlockedPorts);
  }
  QIT_PLAIN_TYPE_RECORD()

  Qit::Name const& name() const { return name_; }
  Qit::Ptr<Topology::Library::LibState> const& libState() const { return libState_; }
  Qit::Ptr<Bridging::VlanStatusDir> const& vlanStatusDir() const { return vlanStatusDir_; }
  bool excludeBlockedPorts() const { return excludeBlockedPorts_; }

 private:
  Qit::Name name_;
  Qit::Ptr<Topology::Library::LibState> libState_;
  Qit::Ptr<Bridging::VlanStatusDir> vlanStatusDir_;
  bool excludeBlockedPorts_;
};

}  // namespace VlanStatusLib

namespace VlanPhyIntfStatusLib {

// One physical port's membership of a VLAN: the interface it is a member through (`bridgingIntf`: its
// port-channel for a LAG member, the port itself otherwise) and how it carries the VLAN (`tagging`: 2 is
// tagged, anything else untagged). The default entry {empty interface, 0} stands for a port that is not a
// member.
class VlanPhyIntf : public Qit::Value {
 public:
  static constexpr Qit::U32 taggedTagging = 2;
#define VLAN_PHY_INTF_ATTRS(A)                                            \
  A(SCALAR, bridgingIntf, BridgingIntf, ::Nexo::IntfId, ::Nexo::IntfId()) \
  A(SCALAR, tagging, Tagging, ::Qit::U32, 0)
  QIT_VALUE(VlanPhyIntf, Qit::Value, "VlanPhyIntfStatusLib::VlanPhyIntf", VLAN_PHY_INTF_ATTRS)
#undef VLAN_PHY_INTF_ATTRS
  bool tagged() const { return tagging() == taggedTagging; }
};
inline Qit::String8 valueToStrep(VlanPhyIntf const& v) { return v.qitStrep(); }

// One VLAN's physical-interface status: the VLAN's physical member ports the library knows (`intf`, port
// -> its membership).
class VlanPhyIntfStatus : public Qit::PtrInterface {
 public:
#define VLAN_PHY_INTF_STATUS_ATTRS(A)       \
  A(RO, vlanId, VlanId, ::Bridging::VlanId) \
  A(COLL, intf, Intf, ::Qit::HashMap, ::Nexo::IntfId, ::VlanPhyIntfStatusLib::VlanPhyIntf)
  QIT_DECLARE(VlanPhyIntfStatus, Qit::PtrInterface, "VlanPhyIntfStatusLib::VlanPhyIntfStatus",
              VLAN_PHY_INTF_STATUS_ATTRS)
#undef VLAN_PHY_INTF_STATUS_ATTRS
  explicit VlanPhyIntfStatus(Bridging::VlanId vlan) { vlanIdIs(vlan); }
  QIT_PLAIN_TYPE_RECORD()
};

// One status per VLAN that has one (`status`; an absent VLAN reads as null).
class VlanPhyIntfStatusDir : public Qit::Entity {
 public:
#define VLAN_PHY_INTF_STATUS_DIR_ATTRS(A)                       \
  A(COLL, status, Status, ::Qit::RbTreeMap, ::Bridging::VlanId, \
    ::Qit::Ptr<::VlanPhyIntfStatusLib::VlanPhyIntfStatus>)
  QIT_DECLARE(VlanPhyIntfStatusDir, Qit::Entity, "VlanPhyIntfStatusLib::VlanPhyIntfStatusDir",
              VLAN_PHY_INTF_STATUS_DIR_ATTRS)
#undef VLAN_PHY_INTF_STATUS_DIR_ATTRS
  explicit VlanPhyIntfStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class LibHwLagSm : public Qit::PtrInterface {
 public:
  LibHwLagSm(Qit::Ptr<Qit::ActivityConfig> const& activity, Qit::Name const& name,
             Qit::Ptr<Bridging::VlanStatusDir const> const& vlanStatusDir,
             Qit::Ptr<VlanPhyIntfStatusDir> const& vlanPhyIntfStatusDir,
             Qit::Ptr<Hardware::Lag::Config const> const& hwLagConfig)
      : activity_(activity),
        name_(name),
        vlanStatusDir_(vlanStatusDir),
        vlanPhyIntfStatusDir_(vlanPhyIntfStatusDir),
        hwLagConfig_(hwLagConfig) {}
  static Qit::Ptr<LibHwLagSm> LibHwLagSmIs(Qit::Ptr<Qit::ActivityConfig> const& activity,
                                           Qit::Name const& name,
                                           Qit::Ptr<Bridging::VlanStatusDir const> const& vlanStatusDir,
                                           Qit::Ptr<VlanPhyIntfStatusDir> const& vlanPhyIntfStatusDir,
                                           Qit::Ptr<Hardware::Lag::Config const> const& hwLagConfig) {
    return new LibHwLagSm(activity, name, vlanStatusDir, vlanPhyIntfStatusDir, hwLagConfig);
  }
  QIT_PLAIN_TYPE_RECORD()

  // The machine and its nested VLAN status reactor run under this activity configuration (null: the
  // loop's own).
  Qit::Ptr<Qit::ActivityConfig> const& qitFwkActivity() const { return activity_; }
  void qitFwkActivityIs(Qit::Ptr<Qit::ActivityConfig> const& activity) { activity_ = activity; }
  Qit::Name const& name() const { return name_; }
  Qit::Ptr<Bridging::VlanStatusDir const> const& vlanStatusDir() const { return vlanStatusDir_; }
  Qit::Ptr<VlanPhyIntfStatusDir> const& vlanPhyIntfStatusDir() const { return vlanPhyIntfStatusDir_; }
  Qit::Ptr<Hardware::Lag::Config const> const& hwLagConfig() const { return hwLagConfig_; }

 private:
  Qit::Ptr<Qit::ActivityConfig> activity_;
  Qit::Name name_;
  Qit::Ptr<Bridging::VlanStatusDir const> vlanStatusDir_;
  Qit::Ptr<VlanPhyIntfStatusDir> vlanPhyIntfStatusDir_;
  Qit::Ptr<Hardware::Lag::Config const> hwLagConfig_;
};

}  // namespace VlanPhyIntfStatusLib
