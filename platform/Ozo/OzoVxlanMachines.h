// The forwarding library's VXLAN machines that a chip feature agent builds when it starts VXLAN:
//
//   Ozo::VXLAN::VxlanMacAddrSm            remote MAC addresses learned over VXLAN
//   Ozo::VXLAN::VxlanControllerMacAddrSm  MAC addresses from the VXLAN controller
//   Ozo::VXLAN::VxlanBumStatusSm          the flood (broadcast, unknown, multicast) status
//   Ozo::VXLAN::VxlanCentralSm            the VXLAN status, and whether VTEP groups are handled
//   Ozo::VXLAN::VniSm                     the VNIs
//   Ozo::VXLAN::VtepSm                    the tunnel endpoints
//   Ozo::VXLAN::VtepGroupSm               the tunnel endpoint groups
//
// Stand-ins: what the library does lies outside this system and no part of it is here. Each machine keeps
// the inputs it was built with, in the order its builder takes them, and the `initialized` flag its owner
// sets, so that the agent builds them as the host's library is built.
#pragma once

#include <vector>

#include "Ozo/OzoFeatureMachines.h"

namespace Ozo::VXLAN {

class VxlanMachine : public InitializedMachine {
 public:
  using Inputs = std::vector<MachineInput>;
  explicit VxlanMachine(Inputs inputs) : inputs_(std::move(inputs)) {}
  Inputs const& inputs() const { return inputs_; }

 private:
  Inputs inputs_;
};

class VxlanMacAddrSm : public VxlanMachine {
 public:
  using VxlanMachine::VxlanMachine;
  static Qit::Ptr<VxlanMacAddrSm> VxlanMacAddrSmIs(Inputs inputs) {
    return new VxlanMacAddrSm(std::move(inputs));
  }
};

class VxlanControllerMacAddrSm : public VxlanMachine {
 public:
  using VxlanMachine::VxlanMachine;
  static Qit::Ptr<VxlanControllerMacAddrSm> VxlanControllerMacAddrSmIs(Inputs inputs) {
    return new VxlanControllerMacAddrSm(std::move(inputs));
  }
};

class VxlanBumStatusSm : public VxlanMachine {
 public:
  using VxlanMachine::VxlanMachine;
  static Qit::Ptr<VxlanBumStatusSm> VxlanBumStatusSmIs(Inputs inputs) {
    return new VxlanBumStatusSm(std::move(inputs));
  }
};

class VxlanCentralSm : public VxlanMachine {
 public:
  using VxlanMachine::VxlanMachine;
  static Qit::Ptr<VxlanCentralSm> VxlanCentralSmIs(Inputs inputs) {
    return new VxlanCentralSm(std::move(inputs));
  }
  // VTEP groups are handled (false until the owner says so).
  bool vtepGroupSupported() const { return vtepGroupSupported_; }
  void vtepGroupSupportedIs(bool supported) { vtepGroupSupported_ = supported; }

 private:
  bool vtepGroupSupported_ = false;
};

class VniSm : public VxlanMachine {
 public:
  using VxlanMachine::VxlanMachine;
  static Qit::Ptr<VniSm> VniSmIs(Inputs inputs) { return new VniSm(std::move(inputs)); }
};

class VtepSm : public VxlanMachine {
 public:
  using VxlanMachine::VxlanMachine;
  static Qit::Ptr<VtepSm> VtepSmIs(Inputs inputs) { return new VtepSm(std::move(inputs)); }
};

class VtepGroupSm : public VxlanMachine {
 public:
  using VxlanMachine::VxlanMachine;
  static Qit::Ptr<VtepGroupSm> VtepGroupSmIs(Inputs inputs) { return new VtepGroupSm(std::move(inputs)); }
};

}  // namespace Ozo::VXLAN
