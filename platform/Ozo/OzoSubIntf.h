// The forwarding library's sub-interface machine and its chip-side helper base:
//
//   OzoHelper::OzoHelperSubIntf     the helper base: the chip side programs one mapping (parent, internal
//                                   VLAN, VLAN tag) in `addTagToVlanMap`, removes it in
//                                   `deleteTagToVlanMap` and checks it in `handleVerify`
//   Ozo::SubIntfIntVlanToTagMap     per parent interface the mappings that must be in hardware
//                                   (`internalVlanToTag`: internal VLAN -> tag)
//   Ozo::OzoSubIntfSm               the machine base, built from ten inputs in a fixed order
//
// Stand-in for the library: a sub-interface with a configuration (parent, tag) and a status carrying its
// internal VLAN (the host's) gets a mapping, filed under its parent in `hwIntVlanToTagConfig` and under its
// internal VLAN in the layer-3 table's `l3IdToIntfId`, and handed to `doAddVlanTagToVsiMap`, which asks
// the helper once for the port-channel (isLag) and once per member port (isLagMember), or once for a
// port, and records in the sub-interface's hardware status whether every answer was 0 (`programmed`). A
// mapping not programmed stays filed (delayed) until the chip side replays it through
// `doAddVlanTagToVsiMap`. A sub-interface that loses its configuration, its internal VLAN or changes
// either has its mapping removed (the helper's `deleteTagToVlanMap` for the same interfaces) first.
// `verify()` asks the helper to check every programmed mapping. Nothing runs before `initializedIs(true)`,
// which takes every configured sub-interface in.
#pragma once

#include <map>
#include <vector>

#include "Ozo/OzoCommonSmData.h"
#include "Ozo/OzoFeatureMachines.h"
#include "Ozo/OzoHelperDot1x.h"
#include "Ozo/OzoTypes.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "Records/SubIntf.h"

namespace OzoHelper {

class OzoHelperSubIntf : public Ozo::OzoBaseHelper {
 public:
#define OZO_HELPER_SUB_INTF_ATTRS(A) A(PROPERTY, updateHwStatus, UpdateHwStatus, bool)
  QIT_DECLARE(OzoHelperSubIntf, Ozo::OzoBaseHelper, "OzoHelper::OzoHelperSubIntf", OZO_HELPER_SUB_INTF_ATTRS)
#undef OZO_HELPER_SUB_INTF_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  explicit OzoHelperSubIntf(Qit::Name const& name) : Ozo::OzoBaseHelper(name) {}

  virtual OzoTypes::TableAddStatus addTagToVlanMap(Nexo::IntfId intfId, Bridging::VlanId internalVlanId,
                                                   Bridging::VlanId vlanTag, bool isLagMember,
                                                   bool isLag) = 0;
  virtual void deleteTagToVlanMap(Nexo::IntfId intfId, Bridging::VlanId internalVlanId,
                                  Bridging::VlanId vlanTag, bool isLag, bool isLagMember) = 0;
  virtual void handleVerify(Nexo::IntfId intfId, Bridging::VlanId internalVlanId, Bridging::VlanId vlanTag,
                            bool isLagMember, bool isLag) const = 0;
  virtual void preInitializeSm() {}
  // Whether the machine keeps the sub-interfaces' hardware status up to date (set by the owner once the
  // chips are there).
  bool updateHwStatus() const { return updateHwStatus_; }
  virtual void updateHwStatusIs(bool update) { updateHwStatus_ = update; }

 private:
  bool updateHwStatus_ = false;
};

}  // namespace OzoHelper

namespace Ozo {

class SubIntfIntVlanToTagMap : public Qit::PtrInterface {
 public:
#define OZO_SUB_INTF_INT_VLAN_TO_TAG_MAP_ATTRS(A) \
  A(RO, intfId, IntfId, ::Nexo::IntfId)           \
  A(COLL, internalVlanToTag, InternalVlanToTag, ::Qit::HashMap, ::Bridging::VlanId, ::Bridging::VlanId)
  QIT_DECLARE(SubIntfIntVlanToTagMap, Qit::PtrInterface, "Ozo::SubIntfIntVlanToTagMap",
              OZO_SUB_INTF_INT_VLAN_TO_TAG_MAP_ATTRS)
#undef OZO_SUB_INTF_INT_VLAN_TO_TAG_MAP_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  explicit SubIntfIntVlanToTagMap(Nexo::IntfId const& intf) { intfIdIs(intf); }
};

class OzoSubIntfSm : public Qit::Entity {
 public:
  class QitConfig;
  class QitStatus;

#define OZO_SUB_INTF_SM_ATTRS(A)                                                           \
  A(PROPERTY, initialized, Initialized, bool)                                              \
  A(COLL, hwIntVlanToTagConfig, HwIntVlanToTagConfig, ::Qit::HashMap, ::Nexo::IntfId,      \
    ::Qit::Ptr<::Ozo::SubIntfIntVlanToTagMap>)                                             \
  A(OPERATION, doAddVlanTagToVsiMap, DoAddVlanTagToVsiMap, ::Nexo::IntfId, ::Nexo::IntfId, \
    ::Bridging::VlanId, ::Bridging::VlanId)                                                \
  A(OPERATION, verify, Verify)
  QIT_DECLARE(OzoSubIntfSm, Qit::Entity, "Ozo::OzoSubIntfSm", OZO_SUB_INTF_SM_ATTRS)
#undef OZO_SUB_INTF_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  OzoSubIntfSm(Qit::Ptr<OzoCommonSmData> const& commonData,
               Qit::Ptr<Interface::SubIntfStatusDir const> const& subIntfStatusDir,
               Qit::Ptr<Interface::SubIntfConfigDir const> const& subIntfConfigDir,
               Qit::Ptr<Pseudowire::Status const> const& pwStatus,
               Qit::Ptr<OzoPw::PwHwStatus> const& pwHwStatus,
               Qit::Ptr<Interface::Hardware::SubIntfStatusDir> const& subIntfHwStatusDir,
               Qit::Ptr<SubIntfIntVlanToTagMapStatusDir> const& intVlanToTagMapStatusDir,
               Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable,
               Qit::Ptr<OzoHelper::OzoHelperSubIntf> const& helper, Qit::Ptr<Qit::Clock const> const& clock);
  ~OzoSubIntfSm() override;

  Qit::Ptr<OzoCommonSmData> const& commonData() const { return commonData_; }
  Qit::Ptr<Interface::SubIntfStatusDir const> const& subIntfStatusDir() const { return statusDir_; }
  Qit::Ptr<Interface::SubIntfConfigDir const> const& subIntfConfigDir() const { return configDir_; }
  Qit::Ptr<Pseudowire::Status const> const& pwStatus() const { return pwStatus_; }
  Qit::Ptr<OzoPw::PwHwStatus> const& pwHwStatus() const { return pwHwStatus_; }
  Qit::Ptr<Interface::Hardware::SubIntfStatusDir> const& subIntfHwStatusDir() const { return hwStatusDir_; }
  Qit::Ptr<SubIntfIntVlanToTagMapStatusDir> const& intVlanToTagMapStatusDir() const { return mapStatusDir_; }
  Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable() const { return l3Table_; }
  Qit::Ptr<OzoHelper::OzoHelperSubIntf> const& helper() const { return helper_; }
  Qit::Ptr<Qit::Clock const> const& clock() const { return clock_; }

  bool initialized() const { return initialized_; }
  // true takes every configured sub-interface in.
  void initializedIs(bool initialized);
  // Passed on to the machine's own reactors.
  void hasNotificationActiveIs(bool active) override;

  // Programs one mapping: the answer of the first helper call that did not answer 0, else 0.
  virtual OzoTypes::TableAddStatus doAddVlanTagToVsiMap(Nexo::IntfId intfId, Nexo::IntfId subIntf,
                                                        Bridging::VlanId internalVlan, Bridging::VlanId tag);
  // Asks the helper to check every programmed mapping.
  void verify() const;
  // A sub-interface's configuration or status changed.
  void handleSubIntf(Nexo::IntfId const& subIntf);

 private:
  struct Mapping {
    Nexo::IntfId parent;
    Bridging::VlanId internalVlan;
    Bridging::VlanId tag;
    friend bool operator==(Mapping const&, Mapping const&) = default;
  };
  // The interfaces a mapping on `intf` is programmed on, each with (isLagMember, isLag).
  struct Target {
    Nexo::IntfId intf;
    bool isLagMember;
    bool isLag;
  };
  std::vector<Target> targets(Nexo::IntfId const& intf) const;
  void removeMapping(Nexo::IntfId const& subIntf, Mapping const& m);

  Qit::Ptr<OzoCommonSmData> commonData_;
  Qit::Ptr<Interface::SubIntfStatusDir const> statusDir_;
  Qit::Ptr<Interface::SubIntfConfigDir const> configDir_;
  Qit::Ptr<Pseudowire::Status const> pwStatus_;
  Qit::Ptr<OzoPw::PwHwStatus> pwHwStatus_;
  Qit::Ptr<Interface::Hardware::SubIntfStatusDir> hwStatusDir_;
  Qit::Ptr<SubIntfIntVlanToTagMapStatusDir> mapStatusDir_;
  Qit::Ptr<OzoL3Intf::Table> l3Table_;
  Qit::Ptr<OzoHelper::OzoHelperSubIntf> helper_;
  Qit::Ptr<Qit::Clock const> clock_;
  Qit::Ptr<QitConfig> configReactor_;
  Qit::Ptr<QitStatus> statusReactor_;
  bool initialized_ = false;
  std::map<Nexo::IntfId, Mapping> mappings_;
};

}  // namespace Ozo
