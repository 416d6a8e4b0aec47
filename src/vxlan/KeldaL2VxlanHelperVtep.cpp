/*
 * Builds the VTEP helper and cross-checks the remote-VTEP bookkeeping of the helper, the SVP
 * config and status, and the VXLAN L2 state. verifyL2VxlanState goes from cheap counter
 * comparisons to a membership test per SVP, returns at the first input it needs and finds unset,
 * and hands mismatches to verifyFailed, which reports them. The L2 state is not a constructor
 * argument, so until it is set the check ends after the next-hop map comparison.
 */
#include "vxlan/KeldaL2VxlanHelperVtep.h"

#include <cstdlib>
#include <iostream>

#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

// Null inputs are accepted: newEntity passes three of them, and the check tests the pointers
// before use.
VxlanHelperVtep::VxlanHelperVtep(Qit::Name const& name, Qit::Ptr<SvpConfig> const& svpConfig,
                                 Qit::Ptr<SvpStatus> const& svpStatus,
                                 Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd)
    : OzoHelper::OzoHelperVtep(name) {
  useUniqGenIdIs(true);
  svpConfigIs(svpConfig);
  svpStatusIs(svpStatus);
  fcsdIs(fcsd);
}

void VxlanHelperVtep::updateLocalVtepSrcIp(Nexo::IntfId const&, Nexo::IpAddr) {}
void VxlanHelperVtep::updateAnygateVtepSrcIp(Nexo::IntfId const&, Nexo::IpAddr) {}

void VxlanHelperVtep::verifyUdpPort(Nexo::IntfId const&, Nexo::UdpPort) {
  QTRACE(vxlanSmTrace(), 8,
         "virtual void KeldaL2::VxlanHelperVtep::verifyUdpPort(Nexo::IntfId, Nexo::UdpPort)");
}
void VxlanHelperVtep::verifyLocalVtepSrcIp(Nexo::IntfId const&, Nexo::IpAddr) {
  QTRACE(vxlanSmTrace(), 8,
         "virtual void KeldaL2::VxlanHelperVtep::verifyLocalVtepSrcIp(Nexo::IntfId, Nexo::IpAddr)");
}
void VxlanHelperVtep::verifyAnygateVtepSrcIp(Nexo::IntfId const&, Nexo::IpAddr) {
  QTRACE(vxlanSmTrace(), 8,
         "virtual void KeldaL2::VxlanHelperVtep::verifyAnygateVtepSrcIp(Nexo::IntfId, Nexo::IpAddr)");
}
void VxlanHelperVtep::verifyVccMode(bool) {
  QTRACE(vxlanSmTrace(), 8, "virtual void KeldaL2::VxlanHelperVtep::verifyVccMode(bool)");
}

Qit::U32 VxlanHelperVtep::getMaxRemoteVteps() {
  QTRACE(vxlanSmTrace(), 8,
         "virtual U32 KeldaL2::VxlanHelperVtep::getMaxRemoteVteps()"
             << " max size " << kMaxRemoteVteps);
  return kMaxRemoteVteps;
}

// Formats the mismatch as one line: check "X" with 3 and 2 gives "X, ( 3 != 2 )". Outside
// simulation it returns normally, so the caller carries on with its next comparison.
void VxlanHelperVtep::verifyFailed(std::string const& check, Qit::U64 left, Qit::U64 right) const {
  std::string const line = check + ", ( " + std::to_string(left) + " != " + std::to_string(right) + " )";
  std::cerr << line << std::endl;
  // Only the presence of the variable counts, not its value. The line is already flushed to
  // standard error, so it is not lost when this throws.
  if (std::getenv("SIMULATION_VMID") != nullptr) Qit::throwInternalException("verifyL2VxlanState");
  // Both the common data and its verify record may be unset; standard error is then the only
  // output.
  if (fcsd() && fcsd()->verifyData())
    fcsd()->verifyData()->updateCliVerifyOutput("void KeldaL2::VxlanHelperVtep::verifyL2VxlanState() const",
                                                line);
}

void VxlanHelperVtep::verifyL2VxlanState() const {
  std::cerr << "Verifying Vtep Helper state" << std::endl;
  // Needs none of the four inputs, so it runs even on a helper made by name.
  if (hwInitConfig() != hwInitStatus())
    verifyFailed("Failed(hwInitConfig() != hwInitStatus() )", hwInitConfig(), hwInitStatus());
  if (!svpConfig()) return;
  Qit::U64 const vtepCount = svpConfig()->remoteVtepConfigSize();
  if (nextHopIdToTunnelIdMapSize() != vtepCount)
    verifyFailed("Failed(nextHopIdToTunnelIdMaps() != vtepCount )", nextHopIdToTunnelIdMapSize(), vtepCount);
  if (!vxlanL2State()) return;
  // Compares sizes only: three requests against two listed SVPs print "( 2 != 3 )".
  if (vxlanL2State()->remoteVtepSvpListSize() != vtepCount) {
    verifyFailed("Failed(vxlanL2State()->remoteVtepSvpLists() != vtepCount )",
                 vxlanL2State()->remoteVtepSvpListSize(), vtepCount);
  }
  if (!svpStatus()) return;
  // Used only for its membership test and never advanced, so one iterator serves the whole loop.
  auto const known = vxlanL2State()->remoteVtepSvpListIteratorConst();
  for (auto it = svpStatus()->remoteVtepStatusIteratorConst(); it; ++it) {
    Qit::U16 const svp = it.value().virtualPort().vpIndex();
    // The 0 and 1 stand for the membership result and the expected true. Each unknown SVP gives
    // its own failure, without its index in the line.
    if (!known.isMemberOf(svp))
      verifyFailed("Failed(remoteVtepSvpListIter.isMemberOf( svp ) != true )", 0, 1);
  }
}

}  // namespace KeldaL2

QIT_DEFINE_TYPE_OF(KeldaL2::VxlanHelperVtep, "KeldaL2::VxlanHelperVtep", "OzoHelper::OzoHelperVtep")

namespace KeldaL2 {
// Made only through its constructor: by name it has no inputs to take.
Qit::Ptr<Qit::Entity> VxlanHelperVtep::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  // With svpConfig null, verifyL2VxlanState on this object ends after the init counters.
  return new VxlanHelperVtep(name, nullptr, nullptr, nullptr);
}
}  // namespace KeldaL2
