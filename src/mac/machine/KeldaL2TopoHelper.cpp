#include "mac/machine/KeldaL2TopoHelper.h"

#include "Ozo/OzoHelperMacAddrSm.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2Topo");
  return handle;
}

}  // namespace

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::TopoHelper, "KeldaL2::TopoHelper")
KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::StpSm, "KeldaL2::StpSm")

TopoHelper::TopoHelper(MacShadowHelperIf* macHelper) : Ozo::TopoHelper("topoHelper"), macHelper_(macHelper) {}

KeldaCentral::FeatureAgentCommonSmData* TopoHelper::fcsd() const {
  return dynamic_cast<KeldaCentral::FeatureAgentCommonSmData*>(acsd().ptr());
}

Qit::Ptr<Qit::GenericIf> TopoHelper::byNameMacHelper() const {
  return Qit::Reflect::objectIf(
      Qit::Ptr<OzoHelper::OzoHelperMacAddrSm>(macHelper_ ? macHelper_->owner() : nullptr));
}

void TopoHelper::hwInit() {
  QTRACE(_defaultTraceHandle(), 5, "hwInit");
  flushTopoPortByVlanIs(true);
}

void TopoHelper::flushTopoPort(std::int32_t topoId, Nexo::IntfId const& port) {
  QTRACE(_defaultTraceHandle(), 5,
         "flushTopoPort"
             << " topoId: " << topoId << " port: " << port.stringValue());
  QIT_ASSERT_TEXT(false, "0 && \"flushTopoPort not supported\"");
}

void TopoHelper::flushOne(std::int32_t vlan, Nexo::IntfId const& port) {
  KeldaCentral::FeatureAgentCommonSmData const* data = fcsd();
  if (!macHelper_ || !data) return;
  // The maps are read as they are at each call.
  if (data->keldaIntfToLagIteratorConst().isMemberOf(port)) {
    macHelper_->flushVlanLag(vlan, port);
  } else if (!data->keldaIntfToPortId(port).isNull()) {
    macHelper_->flushVlanPort(vlan, port);
  }
}

void TopoHelper::flushTopoPortVlan(Qit::Ptr<Ozo::MappedVlan const> const& mappedVlan,
                                   Nexo::IntfId const& port) {
  QTRACE(_defaultTraceHandle(), 5, "flushTopoPortVlan");
  if (!mappedVlan) return;
  if (thresholdForFlushAll_ <= mappedVlan->vlanIdSize()) {
    QTRACE(_defaultTraceHandle(), 5,
           "flushTopoPortVlan"
               << " flushing all vlans for port: " << port.stringValue());
    flushOne(-1, port);
    return;
  }
  for (Bridging::VlanId v : mappedVlan->vlanIds()) {
    QTRACE(_defaultTraceHandle(), 5,
           "flushTopoPortVlan"
               << " flushing vlan: " << v.value() << " for port: " << port.stringValue());
    flushOne(std::int32_t(v.value()), port);
  }
}

Qit::Ptr<StpSm> StpSm::StpSmIs(Qit::Ptr<Ozo::OzoCommonSmData> const& acsd,
                               Qit::Ptr<Bridging::Topology::Config const> const& config,
                               Qit::Ptr<Bridging::Topology::Status> const& status,
                               Qit::Ptr<Bridging::Topology::Inst::Status> const& instStatus,
                               Qit::Ptr<Ozo::TopoHelper> const& topoHelper) {
  return new StpSm(acsd, config, status, instStatus, topoHelper);
}

}  // namespace KeldaL2
