// KeldaL2::TopoHelper and KeldaL2::StpSm: the chip family's half of the forwarding library's spanning-tree
// machine.
//
// Role: the unicast agent makes one topology helper for its MAC address state machine, hands it the
// forwarding library's common data (`acsdIs`), and one spanning-tree machine on it. The machine calls the
// helper's hooks; the only one that works here is `flushTopoPortVlan`: a port's flush on the VLANs of a
// topology instance becomes the state machine's flush requests (`flushVlanLag` for a port-channel,
// `flushVlanPort` for a port with a chip port id): one for all VLANs (-1) when the instance maps at least
// `thresholdForFlushAll` (8) VLANs, else one per VLAN. The background flush worker carries them out.
// Topologies are not allocated in hardware (`maxTopo` 511, `allocTopo` -1); port states and VLAN membership
// are not programmed; `hwInit` switches the machine to flushing by mapped VLANs, and `flushTopoPort`, which
// it then never calls, is a broken invariant.
//
// Borrows the MAC address state machine (plain pointer: it outlives the helper); holds the common data
// through the base. Keeps no state of its own besides the threshold.
#pragma once

#include <cstdint>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Ozo/OzoTopoHelper.h"
#include "Qit/Attributes.h"
#include "Qit/GenericIf.h"
#include "Qit/HandOn.h"
#include "Qit/Ptr.h"
#include "common/KeldaL2TypeRecord.h"
#include "mac/shadow/KeldaL2MacShadowHelperIf.h"

namespace KeldaL2 {

class TopoHelper : public Ozo::TopoHelper {
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
#define KELDAL2_TOPO_HELPER_ATTRS(A)                                  \
  A(PROPERTY, thresholdForFlushAll, ThresholdForFlushAll, ::Qit::U16) \
  A(OPERATION, macHelper, MacHelper)                                  \
  A(OPERATION, fcsd, Fcsd)
  QIT_DECLARE(TopoHelper, Ozo::TopoHelper, "KeldaL2::TopoHelper", KELDAL2_TOPO_HELPER_ATTRS)
#undef KELDAL2_TOPO_HELPER_ATTRS

  static constexpr std::uint16_t defaultThresholdForFlushAll = 8;

  explicit TopoHelper(MacShadowHelperIf* macHelper);

  std::uint16_t thresholdForFlushAll() const { return thresholdForFlushAll_; }
  void thresholdForFlushAllIs(std::uint16_t v) { thresholdForFlushAll_ = v; }
  MacShadowHelperIf* macHelper() const { return macHelper_; }
  // The base's common data, as the chip library's feature-agent data (null when it is of another kind).
  KeldaCentral::FeatureAgentCommonSmData* fcsd() const;
  // By name: the state machine itself (none for an owner that is not one), and the common data.
  Qit::Ptr<Qit::GenericIf> byNameMacHelper() const;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> byNameFcsd() const { return fcsd(); }

  std::int32_t maxTopo() override { return 511; }
  std::int32_t allocTopo(Qit::String8 const&) override { return -1; }
  void freeTopo(Qit::String8 const&) override {}
  void setStpState(std::int32_t, Qit::String8 const&, Nexo::IntfId const&,
                   Bridging::Topology::PortState) override {}
  void addVlanToTopo(Qit::String8 const&, std::uint16_t) override {}
  void delVlanFromTopo(Qit::String8 const&, std::uint16_t) override {}
  void flushTopoPort(std::int32_t topoId, Nexo::IntfId const& port) override;
  void flushTopoPortVlan(Qit::Ptr<Ozo::MappedVlan const> const& mappedVlan,
                         Nexo::IntfId const& port) override;
  void hwInit() override;

 private:
  // Flushes `port` on `vlan` (-1: all VLANs) as a port-channel or a port; a port without chip port id is
  // not flushed.
  void flushOne(std::int32_t vlan, Nexo::IntfId const& port);

  std::uint16_t thresholdForFlushAll_ = defaultThresholdForFlushAll;
  MacShadowHelperIf* macHelper_;
};

class StpSm : public Ozo::StpSm {
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
  using Ozo::StpSm::StpSm;
  static Qit::Ptr<StpSm> StpSmIs(Qit::Ptr<Ozo::OzoCommonSmData> const& acsd,
                                 Qit::Ptr<Bridging::Topology::Config const> const& config,
                                 Qit::Ptr<Bridging::Topology::Status> const& status,
                                 Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus,
                                 Qit::Ptr<Ozo::TopoHelper> const& topoHelper);
  void verify() override {}
  void configureBpduTrapping(bool, bool) override {}
};

}  // namespace KeldaL2
