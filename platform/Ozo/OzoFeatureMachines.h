// The forwarding library's feature machines that the unicast agent builds when its chips have reported and
// when it starts its MAC state machines:
//
//   Ozo::SwTunnelGroupIdManager            the software tunnel group ids, over the common data
//   Ozo::MacAddrSm                         the chip-independent MAC address machine, over the agent's MAC
//                                          inputs, its MAC helper and its layer-2 RIB tables
//   OzoL3Intf::Table / OzoL3Intf::ConfigSm the layer-3 interface table (layer-3 id -> interface) and the
//                                          machine that fills it from the bridging configuration and the
//                                          VLAN interface status
//   Ozo::SubIntfIntVlanToTagMapStatusDir   the sub-interfaces' internal VLAN to tag map status
//   KeldaCommon::Qos::TrustStatusSm        the QoS trust status machine over the trust status per slice
//
// Stand-ins: what the library does with its inputs lies outside this system and no part of it is here.
// Each keeps the inputs it was built with, in the order the builder takes them, and the `initialized` flag
// its owner sets, so that the agent builds them as the host's library is built. Inputs whose types the
// library defines are held by their generic pointer.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "Ozo/OzoCommonSmData.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/Dir.h"
#include "Qit/Entity.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Ozo {

// An input of a forwarding-library machine, held by its generic pointer.
using MachineInput = Qit::Ptr<Qit::PtrInterface const>;

// The `initialized` flag every machine of the library has.
class InitializedMachine : public Qit::PtrInterface {
 public:
  bool initialized() const { return initialized_; }
  void initializedIs(bool initialized) { initialized_ = initialized; }

 private:
  bool initialized_ = false;
};

class SwTunnelGroupIdManager : public InitializedMachine {
 public:
  explicit SwTunnelGroupIdManager(Qit::Ptr<OzoCommonSmData> const& fcsd) : fcsd_(fcsd) {}
  static Qit::Ptr<SwTunnelGroupIdManager> SwTunnelGroupIdManagerIs(Qit::Ptr<OzoCommonSmData> const& fcsd) {
    return new SwTunnelGroupIdManager(fcsd);
  }
  Qit::Ptr<OzoCommonSmData> const& fcsd() const { return fcsd_; }

 private:
  Qit::Ptr<OzoCommonSmData> fcsd_;
};

class MacAddrSm : public InitializedMachine {
 public:
  // The builder's inputs, in its order.
  enum Input : std::size_t {
    fcsd,
    multicastData,
    macTable,
    routerMacTable,
    bridgingStatus,
    flushRequestDir,
    bridgingConfig,
    ethPhyIntfConfigDir,
    ethPhyIntfStatusDir,
    vlanHelper,
    mlagHostTable,
    mlagStatus,
    macAddrSmHelper,
    fsfStatus,
    vxlanConfigDir,
    remoteMacInfoDir,
    evpnMacTable,
    dot1xHostTable,
    dot1xStatus,
    localDynamicHostTable,
    l2RibOutput,
    swTunnelGroupIdManager,
    inputCount
  };
  using Inputs = std::array<MachineInput, inputCount>;

  explicit MacAddrSm(Inputs const& inputs) : inputs_(inputs) {}
  static Qit::Ptr<MacAddrSm> MacAddrSmIs(Inputs const& inputs) { return new MacAddrSm(inputs); }
  MachineInput const& input(Input which) const { return inputs_[which]; }

  // The further inputs its owner hands it after building it.
  MachineInput const& nonAgingMacStatus() const { return nonAgingMacStatus_; }
  void nonAgingMacStatusIs(MachineInput const& status) { nonAgingMacStatus_ = status; }
  MachineInput const& dot1xHelper() const { return dot1xHelper_; }
  void dot1xHelperIs(MachineInput const& helper) { dot1xHelper_ = helper; }

  // The update list: MAC updates the machine holds, not yet handed to its MAC helper (the "l2 status"
  // count). This stand-in hands nothing on by itself: it holds what is queued on it until it is emptied.
  std::size_t updateListSize() const { return updateList_.size(); }
  void updateListEnq(Bridging::MacVlanPair const& key) { updateList_.push_back(key); }
  void updateListDelAll() { updateList_.clear(); }

 private:
  Inputs inputs_;
  MachineInput nonAgingMacStatus_;
  MachineInput dot1xHelper_;
  std::vector<Bridging::MacVlanPair> updateList_;
};

class SubIntfIntVlanToTagMapStatusDir : public Qit::Entity {
 public:
  explicit SubIntfIntVlanToTagMapStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Ozo

namespace OzoL3Intf {

class Table : public Qit::Entity {
 public:
  Table(Qit::Name const& name, bool flag) : Qit::Entity(name), flag_(flag) {}
  bool flag() const { return flag_; }
  // The layer-3 interface of a layer-3 id (a sub-interface's internal VLAN); the empty interface when
  // none. The library's machines file them; filing the empty interface removes one.
  Nexo::IntfId l3IdToIntfId(Qit::U32 l3Id) const {
    auto const it = l3IdToIntfId_.find(l3Id);
    return it == l3IdToIntfId_.end() ? Nexo::IntfId() : it->second;
  }
  void l3IdToIntfIdIs(Qit::U32 l3Id, Nexo::IntfId const& intf) {
    if (intf.empty()) {
      l3IdToIntfId_.erase(l3Id);
    } else {
      l3IdToIntfId_[l3Id] = intf;
    }
  }

 private:
  bool flag_;
  std::map<Qit::U32, Nexo::IntfId> l3IdToIntfId_;
};

class ConfigSm : public Ozo::InitializedMachine {
 public:
  ConfigSm(Qit::Ptr<Qit::ActivityConfig> const& activity, Ozo::MachineInput const& bridgingConfig,
           Ozo::MachineInput const& vlanIntfStatusDir, Ozo::MachineInput const& l3IndexDir,
           Qit::Ptr<Table> const& table, bool internalVlanNeeded)
      : activity_(activity),
        bridgingConfig_(bridgingConfig),
        vlanIntfStatusDir_(vlanIntfStatusDir),
        l3IndexDir_(l3IndexDir),
        table_(table),
        internalVlanNeeded_(internalVlanNeeded) {}
  static Qit::Ptr<ConfigSm> ConfigSmIs(Qit::Ptr<Qit::ActivityConfig> const& activity,
                                       Ozo::MachineInput const& bridgingConfig,
                                       Ozo::MachineInput const& vlanIntfStatusDir,
                                       Ozo::MachineInput const& l3IndexDir, Qit::Ptr<Table> const& table,
                                       bool internalVlanNeeded) {
    return new ConfigSm(activity, bridgingConfig, vlanIntfStatusDir, l3IndexDir, table, internalVlanNeeded);
  }
  Qit::Ptr<Qit::ActivityConfig> const& qitFwkActivity() const { return activity_; }
  void qitFwkActivityIs(Qit::Ptr<Qit::ActivityConfig> const& activity) { activity_ = activity; }
  Ozo::MachineInput const& bridgingConfig() const { return bridgingConfig_; }
  Ozo::MachineInput const& vlanIntfStatusDir() const { return vlanIntfStatusDir_; }
  Ozo::MachineInput const& l3IndexDir() const { return l3IndexDir_; }
  Qit::Ptr<Table> const& table() const { return table_; }
  bool internalVlanNeeded() const { return internalVlanNeeded_; }

 private:
  Qit::Ptr<Qit::ActivityConfig> activity_;
  Ozo::MachineInput bridgingConfig_;
  Ozo::MachineInput vlanIntfStatusDir_;
  Ozo::MachineInput l3IndexDir_;
  Qit::Ptr<Table> table_;
  bool internalVlanNeeded_;
};

}  // namespace OzoL3Intf

namespace KeldaCommon::Qos {

class TrustStatusSm : public Ozo::InitializedMachine {
 public:
  TrustStatusSm(Qit::Ptr<Qit::Dir const> const& statusDir, Ozo::MachineInput const& trustStatus)
      : statusDir_(statusDir), trustStatus_(trustStatus) {}
  static Qit::Ptr<TrustStatusSm> TrustStatusSmIs(Qit::Ptr<Qit::Dir const> const& statusDir,
                                                 Ozo::MachineInput const& trustStatus) {
    return new TrustStatusSm(statusDir, trustStatus);
  }
  Qit::Ptr<Qit::Dir const> const& statusDir() const { return statusDir_; }
  Ozo::MachineInput const& trustStatus() const { return trustStatus_; }

 private:
  Qit::Ptr<Qit::Dir const> statusDir_;
  Ozo::MachineInput trustStatus_;
};

}  // namespace KeldaCommon::Qos
