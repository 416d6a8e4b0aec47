// What the debug commands reach of the subsystems that own the data they show.
//
// The dispatcher (agent/KeldaL2CliCallback.h) matches a command and calls one show operation of the
// subsystem that owns the data; each subsystem writes its answer to the requester's descriptor as text,
// at once or later. The sub-agents hand out these faces of their subsystems (common/KeldaL2SubAgents.h);
// a subsystem that is not there hands out none (null), and the dispatcher then gives the answer of a
// missing target. Every operation gets the connected descriptor of the requester; none of them owns it
// unless it says so: an owner that answers after the command has returned takes it with
// `Agent::takeCommandSocket` and closes it when its answer is complete or has failed.
#pragma once

#include <cstdint>

#include "Qit/Types.h"

namespace KeldaL2 {

class KeldaL2McastHelper;

// The multicast group manager of the multicast agent.
class McastGroupShowIf {
 public:
  virtual ~McastGroupShowIf() = default;
  // The manager itself, as the MAC table comparisons hand it to the table reader.
  virtual KeldaL2McastHelper* mcastHelper() = 0;
  virtual void showMcastGroupTable(Qit::U32 socket) = 0;
  // Counts all groups; the manager closes the descriptor after its answer.
  virtual void showMcastGroupTableCount(Qit::U32 socket) = 0;
  // Reads the groups from the chips (`allGroups`, or the one `group`) and answers when the read is
  // complete, comparing with the software table when `showDiff`; it closes the descriptor then, or at
  // once when it refuses.
  virtual void showHardwareMcastGroupTable(Qit::U32 socket, bool showDiff, bool allGroups,
                                           Qit::U32 group) = 0;
  virtual void clearShadowMcastGroupTable(Qit::U32 socket) = 0;
};

// The VXLAN flex counters of the unicast agent. `feature` of `showVniFlexCountersValues` is 21 (VNI
// ingress) or 22 (VNI egress).
class FlexCounterShowIf {
 public:
  static constexpr Qit::U32 vniIngressFeature = 21;
  static constexpr Qit::U32 vniEgressFeature = 22;
  virtual ~FlexCounterShowIf() = default;
  virtual void showVtepDecapFlexCountersSummary(Qit::U32 socket) = 0;
  virtual void showVtepDecapFlexCountersValues(Qit::U32 socket) = 0;
  virtual void showVniFlexCountersValues(Qit::U32 socket, Qit::U32 feature) = 0;
  virtual void showVniIngressFlexCountersSummary(Qit::U32 socket) = 0;
  virtual void showVniEgressFlexCountersSummary(Qit::U32 socket) = 0;
};

class VlanXlateShowIf {
 public:
  virtual ~VlanXlateShowIf() = default;
  virtual void showVlanXlate(Qit::U32 socket) = 0;
};

class EgrVlanXlateShowIf {
 public:
  virtual ~EgrVlanXlateShowIf() = default;
  virtual void showEgrVlanXlate(Qit::U32 socket) = 0;
};

// The MLAG egress-mask manager of the multicast agent.
class EgrMaskShowIf {
 public:
  virtual ~EgrMaskShowIf() = default;
  virtual void showEgrMaskStatus(Qit::U32 socket) = 0;
};

// The VXLAN VNI machine.
class VxlanVniShowIf {
 public:
  virtual ~VxlanVniShowIf() = default;
  virtual void showVxlanVlans(Qit::U32 socket, bool detail) = 0;
  virtual void showVxlanRoutingInfo(Qit::U32 socket) = 0;
};

// The source virtual-port manager.
class SvpShowIf {
 public:
  virtual ~SvpShowIf() = default;
  virtual void showVirtualPorts(Qit::U32 socket, bool detail) = 0;
};

// The VXLAN L2 machine.
class VxlanL2ShowIf {
 public:
  virtual ~VxlanL2ShowIf() = default;
  virtual void showSoftwareVxlanDebugInfo(Qit::U32 socket) = 0;
};

}  // namespace KeldaL2
