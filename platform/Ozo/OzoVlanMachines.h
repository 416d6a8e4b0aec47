// The forwarding library's chip-independent VLAN machines, whose chip-specific work a chip family's
// subclass does in virtual hooks:
//
//   Ozo::OzoBaseSm      the base of the library's machines: its `initialized` flag; `initializedIs(true)`
//                       runs `handleInitialized` once
//   Ozo::VlanMappingSm  the switchport VLAN mappings: its owner (here a test or the host) asks for the
//                       ingress and egress mappings of interfaces; the machine calls the chip family's
//                       add and delete hooks for ready interfaces only, once initialized, and keeps every
//                       mapping whose add was not answered 0 (or whose interface was not ready) waiting
//                       until `retryUnprogrammed` programs it; `doInit` runs when it is initialized
//   Ozo::SwitchIntfSm   the switchport configuration: watches the bridging configuration's switch
//                       interfaces and, once initialized, gives each one's native VLAN and its active
//                       configuration (a port-channel member's is its port channel's, where that has one)
//                       to the hooks
//   Ozo::VlanHelper     the VLANs in hardware: `createVlan`, `updateVlan` (the chip family reports the
//                       update with `updateVlanDone`, also from inside `doUpdateVlan`), `updateVlanFid`
//   Ozo::VlanPhyIntfSm  the VLAN physical interfaces in hardware, through the chip family's VLAN helper;
//                       the stand-in keeps its inputs and its `initialized` flag
//
// An add hook answers an OzoTypes::TableAddStatus (Ozo/OzoTypes.h).
//
// Stand-ins: only the behaviour named here is built; the host library does much more around it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "Ozo/OzoCommonSmData.h"
#include "Ozo/OzoTypes.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingVlanXlate.h"
#include "Records/Nexo.h"

namespace Ozo {

class OzoBaseSm : public Qit::PtrInterface {
 public:
  bool initialized() const { return initialized_; }
  // Setting it true the first time runs handleInitialized.
  virtual void initializedIs(bool initialized);
  virtual void handleInitialized() {}
  virtual void handleVerify() {}

 private:
  bool initialized_ = false;
};

class VlanMappingSm : public OzoBaseSm {
 public:
  VlanMappingSm(Qit::Ptr<OzoCommonSmData> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
                Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                Qit::Ptr<Bridging::VlanXlateStatusDir> const& vlanXlateStatusDir);
  Qit::Ptr<OzoCommonSmData> const& acsd() const { return acsd_; }
  Qit::Ptr<Qit::Clock const> const& clock() const { return clock_; }
  Qit::Ptr<Bridging::Config const> const& bridgingConfig() const { return bridgingConfig_; }
  Qit::Ptr<Bridging::VlanXlateStatusDir> const& vlanXlateStatusDir() const { return vlanXlateStatusDir_; }

  // Initializing runs doInit, then programs what was asked for meanwhile.
  void handleInitialized() override;

  // The owner's requests. An add is programmed at once when the machine is initialized and the interface
  // ready, else it waits; the answer of the hook (tableAddNotReady when it was not called) is returned.
  OzoTypes::TableAddStatus ingressMappingIs(Nexo::IntfId const& intf, bool inLag,
                                            Bridging::VlanXlateKey const& key,
                                            Bridging::VlanXlateMapping const& mapping, bool xlateUntagged);
  void ingressMappingDel(Nexo::IntfId const& intf, bool inLag, Bridging::VlanXlateKey const& key);
  OzoTypes::TableAddStatus egressMappingIs(Nexo::IntfId const& intf, bool inLag,
                                           Bridging::VlanXlateKey const& key,
                                           Bridging::VlanXlateMapping const& mapping, bool xlateUntagged);
  void egressMappingDel(Nexo::IntfId const& intf, bool inLag, Bridging::VlanXlateKey const& key);
  // Adds again every waiting mapping whose interface is ready; the number still waiting.
  std::size_t retryUnprogrammed();
  std::size_t unprogrammedSize() const { return unprogrammed_.size(); }

  // The chip family's hooks.
  virtual OzoTypes::TableAddStatus doAddIngressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                                           Bridging::VlanXlateKey const& key,
                                                           Bridging::VlanXlateMapping const& mapping,
                                                           bool xlateUntagged) = 0;
  virtual void doDelIngressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                       Bridging::VlanXlateKey const& key) = 0;
  virtual OzoTypes::TableAddStatus doAddEgressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                                          Bridging::VlanXlateKey const& key,
                                                          Bridging::VlanXlateMapping const& mapping,
                                                          bool xlateUntagged) = 0;
  virtual void doDelEgressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                      Bridging::VlanXlateKey const& key) = 0;
  virtual bool gracefulRestartSupported() const { return false; }
  virtual void doInit() {}
  // Whether the interface can be programmed now; the chip family answers.
  virtual bool portReady(Nexo::IntfId const& intf) { return intf != Nexo::IntfId(); }

 private:
  struct Request {
    bool inLag = false;
    Bridging::VlanXlateMapping mapping;
    bool xlateUntagged = false;
  };
  using RequestKey = std::tuple<bool, Nexo::IntfId, Qit::U16, Qit::U16>;  // egress, interface, key
  OzoTypes::TableAddStatus add(bool egress, Nexo::IntfId const& intf, Bridging::VlanXlateKey const& key,
                               Request const& r);

  Qit::Ptr<OzoCommonSmData> acsd_;
  Qit::Ptr<Qit::Clock const> clock_;
  Qit::Ptr<Bridging::Config const> bridgingConfig_;
  Qit::Ptr<Bridging::VlanXlateStatusDir> vlanXlateStatusDir_;
  std::map<RequestKey, Request> unprogrammed_;
};

// The switch-interface machine base. For every interface with a switchport configuration it keeps a
// per-interface record (`config`) and hands the configuration to the chip side's hooks once initialized: the
// default (native) VLAN, the port mapping with the active configuration (a port-channel member's is its
// port-channel's), and `doCleanup` when the configuration goes. A port-channel member's own native VLAN does
// not apply: it is handed over as 0 and its record says `lagMember`.
class SwitchIntfSm : public OzoBaseSm {
 public:
  // One configured interface. `handleInitialized` hands its configuration to the hooks again.
  class QitConfig : public Qit::PtrInterface {
   public:
    QitConfig(Nexo::IntfId const& intf, SwitchIntfSm* sm) : intf_(intf), sm_(sm) {}
    Nexo::IntfId const& intf() const { return intf_; }
    // The interface's own configuration (a default one when it has none any more).
    Bridging::SwitchIntfConfig config() const;
    // A port-channel member: its settings come from its port-channel.
    bool lagMember() const { return lagMember_; }
    void lagMemberIs(bool member) { lagMember_ = member; }
    void handleInitialized() {
      if (sm_) sm_->applySwitchIntf(intf_);
    }
    void smIs(SwitchIntfSm* sm) { sm_ = sm; }

   private:
    Nexo::IntfId intf_;
    SwitchIntfSm* sm_;
    bool lagMember_ = false;
  };
  using ConfigMap = std::map<Nexo::IntfId, Qit::Ptr<QitConfig>>;

  SwitchIntfSm(Qit::Ptr<OzoCommonSmData> const& acsd, Qit::Ptr<Qit::Clock const> const& clock);
  ~SwitchIntfSm() override;
  Qit::Ptr<OzoCommonSmData> const& acsd() const { return acsd_; }
  Qit::Ptr<Qit::Clock const> const& clock() const { return clock_; }
  Qit::Ptr<Bridging::Config const> bridgingConfig() const;
  // Watches the configuration's switch interfaces from now on (null: none).
  void bridgingConfigIs(Qit::Ptr<Bridging::Config const> const& config);

  // Initializing applies every configured interface.
  void handleInitialized() override;
  // Gives one interface's configuration to the hooks (nothing before initialization or without one).
  void applySwitchIntf(Nexo::IntfId const& intf);

  // The per-interface records, by interface; `config(intf)` is null for an unconfigured interface.
  ConfigMap const& configs() const { return configs_; }
  Qit::Ptr<QitConfig> config(Nexo::IntfId const& intf) const;
  // The configuration that applies to the interface: its port-channel's for a member, else its own (a
  // default access configuration when there is none).
  Bridging::SwitchIntfConfig activeConfig(Nexo::IntfId const& intf) const;

  virtual void hwInit(Nexo::IntfId const&) {}
  // The interface's switchport configuration went.
  virtual void doCleanup(Nexo::IntfId const&) {}
  virtual void doSetDefaultVlan(Nexo::IntfId const& port, std::uint16_t nativeVlan) = 0;
  virtual void doSetPortMapping(Nexo::IntfId const& port, std::uint16_t nativeVlan,
                                Bridging::SwitchIntfConfig const* activeCfg) = 0;
  virtual void doSetPortTagging(Nexo::IntfId const& port, bool dot1qtunnel) = 0;
  virtual void doSetPortTpid(Nexo::IntfId const& port, std::uint16_t vlanTpid) = 0;

 private:
  class ConfigReactor;
  bool configOf(Nexo::IntfId const& intf, Bridging::SwitchIntfConfig& out) const;
  Qit::Ptr<OzoCommonSmData> acsd_;
  Qit::Ptr<Qit::Clock const> clock_;
  Qit::Ptr<ConfigReactor> reactor_;
  ConfigMap configs_;
};

class VlanHelperBase : public Qit::Entity {
 public:
  explicit VlanHelperBase(Qit::Name const& name) : Qit::Entity(name) {}
};

class VlanHelper : public VlanHelperBase {
 public:
#define OZO_VLAN_HELPER_ATTRS(A)                                                                \
  A(COLL, createdVlan, CreatedVlan, ::Qit::HashMap, ::Bridging::VlanId, bool)                   \
  A(COLL, vlanUpdate, VlanUpdate, ::Qit::HashMap, ::Bridging::VlanId, ::Qit::U32)               \
  A(COLL, vlanUpdateStatus, VlanUpdateStatus, ::Qit::HashMap, ::Bridging::VlanId, ::Qit::U32)   \
  A(COLL, vlanUpdateReports, VlanUpdateReports, ::Qit::HashMap, ::Bridging::VlanId, ::Qit::U32) \
  A(SCALAR, vlansProgrammed, VlansProgrammed, ::Qit::U32, 0)                                    \
  A(SCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(VlanHelper, VlanHelperBase, "Ozo::VlanHelper", OZO_VLAN_HELPER_ATTRS)
#undef OZO_VLAN_HELPER_ATTRS
  explicit VlanHelper(Qit::Name const& name) : VlanHelperBase(name) {}

  // The library's entry points.
  void createVlan(Bridging::VlanId vlanId);
  // Asks for an update: `vlanUpdate(v)` counts the updates asked and not reported yet.
  void updateVlan(Bridging::VlanId vlanId);
  void updateVlanFid(Bridging::VlanId vlanId, Qit::U16 fid);
  // The chip family's report of an update: one pending update of the VLAN is done with `status` (0: done),
  // kept in `vlanUpdateStatus` and counted in `vlanUpdateReports`; a report for a VLAN with no update
  // pending is recorded likewise.
  void updateVlanDone(Bridging::VlanId vlanId, Qit::U32 status);

  virtual void doMaybeCreateVlan(Bridging::VlanId vlanId);
  virtual std::string verify() const { return std::string(); }
  virtual void hwInit() {}
  virtual void doCreateHwVlan(Bridging::VlanId vlanId) = 0;
  virtual void doUpdateVlan(Bridging::VlanId vlanId) = 0;
  virtual void doUpdateVlanFid(Bridging::VlanId vlanId, Qit::U16 fid) = 0;
};

class VlanPhyIntfSm : public OzoBaseSm {
 public:
  VlanPhyIntfSm(Qit::Ptr<OzoCommonSmData> const& fcsd, Qit::Ptr<VlanHelper> const& vlanHelper,
                Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                Qit::Ptr<Qit::PtrInterface> const& vlanPhyIntfStatusDir)
      : fcsd_(fcsd),
        vlanHelper_(vlanHelper),
        bridgingConfig_(bridgingConfig),
        vlanPhyIntfStatusDir_(vlanPhyIntfStatusDir) {}
  static Qit::Ptr<VlanPhyIntfSm> VlanPhyIntfSmIs(Qit::Ptr<OzoCommonSmData> const& fcsd,
                                                 Qit::Ptr<VlanHelper> const& vlanHelper,
                                                 Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                                                 Qit::Ptr<Qit::PtrInterface> const& vlanPhyIntfStatusDir) {
    return new VlanPhyIntfSm(fcsd, vlanHelper, bridgingConfig, vlanPhyIntfStatusDir);
  }
  Qit::Ptr<OzoCommonSmData> const& fcsd() const { return fcsd_; }
  Qit::Ptr<VlanHelper> const& vlanHelper() const { return vlanHelper_; }
  Qit::Ptr<Bridging::Config const> const& bridgingConfig() const { return bridgingConfig_; }
  Qit::Ptr<Qit::PtrInterface> const& vlanPhyIntfStatusDir() const { return vlanPhyIntfStatusDir_; }

 private:
  Qit::Ptr<OzoCommonSmData> fcsd_;
  Qit::Ptr<VlanHelper> vlanHelper_;
  Qit::Ptr<Bridging::Config const> bridgingConfig_;
  Qit::Ptr<Qit::PtrInterface> vlanPhyIntfStatusDir_;
};

}  // namespace Ozo
