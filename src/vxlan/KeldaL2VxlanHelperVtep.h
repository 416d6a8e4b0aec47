// KeldaL2::VxlanHelperVtep: this chip family's VTEP helper, the chip side of the forwarding library's VTEP
// helper (`OzoHelper::OzoHelperVtep`).
//
// Role on the VXLAN road: the library's VTEP machine writes the helper's requests (hardware init and
// cleanup, data-path learning, UDP port, controller client mode, next-hop to tunnel map); the VXLAN L2
// control machine answers them and the VNI bridging helper follows the controller client mode. On this
// family the VTEP addresses are programmed by the VTI status machine, so the address hooks do nothing and
// the verification hooks only trace. What the helper adds: the remote-VTEP limit (4096), unique generation
// ids on by default, its four inputs and a check of the remote-VTEP bookkeeping (`verifyL2VxlanState`).
//
// Made once by the unicast agent ("vtepHelper"), which then gives it the VXLAN L2 state; destroyed with the
// agent. Everything runs on the host's event loop.
#pragma once

#include <string>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Ozo/OzoHelperVtep.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "svp/KeldaL2SvpRecords.h"
#include "vxlan/KeldaL2VxlanL2State.h"

namespace KeldaL2 {

class VxlanHelperVtep : public OzoHelper::OzoHelperVtep {
 public:
  static constexpr Qit::U32 kMaxRemoteVteps = 4096;

#define KELDAL2_VXLAN_HELPER_VTEP_ATTRS(A)                                                                 \
  A(RO, svpConfig, SvpConfig, ::Qit::Ptr<::KeldaL2::SvpConfig>)                                            \
  A(RO, svpStatus, SvpStatus, ::Qit::Ptr<::KeldaL2::SvpStatus>)                                            \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>)                            \
  A(SCALAR, vxlanL2State, VxlanL2State, ::Qit::Ptr<::KeldaL2::VxlanL2State>)                               \
  A(OPERATION, verifyL2VxlanState, VerifyL2VxlanState)                                                     \
  A(OPERATION, getMaxRemoteVteps, GetMaxRemoteVteps)                                                       \
  A(NAMED_OP, verifyUdpPort, VerifyUdpPort, ("vtiIntfId", "udpPort"), ::Nexo::IntfId, ::Nexo::UdpPort)     \
  A(NAMED_OP, verifyLocalVtepSrcIp, VerifyLocalVtepSrcIp, ("vtiIntfId", "localVtepSrcIp"), ::Nexo::IntfId, \
    ::Nexo::IpAddr)                                                                                        \
  A(NAMED_OP, verifyAnygateVtepSrcIp, VerifyAnygateVtepSrcIp, ("vtiIntfId", "anygateVtepSrcIp"),           \
    ::Nexo::IntfId, ::Nexo::IpAddr)                                                                        \
  A(NAMED_OP, verifyVccMode, VerifyVccMode, ("enable"), bool)                                              \
  A(NAMED_OP, updateLocalVtepSrcIp, UpdateLocalVtepSrcIp, ("vtiIntfId", "localVtepSrcIp"), ::Nexo::IntfId, \
    ::Nexo::IpAddr)                                                                                        \
  A(NAMED_OP, updateAnygateVtepSrcIp, UpdateAnygateVtepSrcIp, ("vtiIntfId", "anygateVtepSrcIp"),           \
    ::Nexo::IntfId, ::Nexo::IpAddr)
  QIT_DECLARE(VxlanHelperVtep, OzoHelper::OzoHelperVtep, "KeldaL2::VxlanHelperVtep",
              KELDAL2_VXLAN_HELPER_VTEP_ATTRS)
#undef KELDAL2_VXLAN_HELPER_VTEP_ATTRS
  QIT_TYPE_RECORD()

  // Unique generation ids start on; the VXLAN L2 state is given later (`vxlanL2StateIs`).
  VxlanHelperVtep(Qit::Name const& name, Qit::Ptr<SvpConfig> const& svpConfig,
                  Qit::Ptr<SvpStatus> const& svpStatus,
                  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd);

  // The address hooks do nothing here: the VTI status machine programs the addresses.
  void updateLocalVtepSrcIp(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr localVtepSrcIp) override;
  void updateAnygateVtepSrcIp(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr anygateVtepSrcIp) override;
  // The verification hooks trace their signature and check nothing.
  void verifyUdpPort(Nexo::IntfId const& vtiIntfId, Nexo::UdpPort udpPort) override;
  void verifyLocalVtepSrcIp(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr localVtepSrcIp) override;
  void verifyAnygateVtepSrcIp(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr anygateVtepSrcIp) override;
  void verifyVccMode(bool enable) override;
  // 4096 on every chip of the family.
  Qit::U32 getMaxRemoteVteps() override;

  // The remote-VTEP bookkeeping of the helper, the SVP requests and results and the VXLAN L2 state agree:
  // equal init counters, one next-hop map entry and one L2 state SVP per remote-VTEP request, every result's
  // SVP known to the L2 state. A failure is a line on standard error; in simulation ("SIMULATION_VMID" set)
  // the first one throws, otherwise it goes to the common data's verify record and checking goes on. A
  // missing input skips the checks that need it.
  void verifyL2VxlanState() const;

 private:
  void verifyFailed(std::string const& check, Qit::U64 left, Qit::U64 right) const;
};

}  // namespace KeldaL2
