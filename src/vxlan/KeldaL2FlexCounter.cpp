#include "vxlan/KeldaL2FlexCounter.h"

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2FlexCounter, "KeldaL2::KeldaL2FlexCounter", "Qit::PtrInterface")
QIT_DEFINE_ENUM_TYPE(KeldaL2::VtepDecapCounter, "KeldaL2::VtepDecapCounter", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::VniIngressCounter, "KeldaL2::VniIngressCounter", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::VniEgressCounter, "KeldaL2::VniEgressCounter", "")

namespace KeldaL2 {

Qit::TraceHandle& flexCounterTrace() {
  static Qit::TraceHandle h("KeldaL2FlexCounter", false);
  return h;
}

namespace {

struct MountRow {
  char const* path;
  char const* type;
  char const* mode;
};

// The thirteen mounts, in their order.
constexpr MountRow kMounts[] = {
    {"flexCounter/agent/configDir", "Ozo::FlexCounterAgent::ConfigDir", "w"},
    {"flexCounter/agent/statusDir", "Ozo::FlexCounterAgent::StatusDir", "r"},
    {"flexCounter/agent/poolResponseCollectionDir",
     "KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir", "r"},
    {"flexCounter/featureConfigDir", "Ozo::FlexCounter::FeatureConfigDir", "r"},
    {"flexCounter/featureStatusDir", "Ozo::FlexCounter::FeatureStatusDir", "w"},
    {"bridging/hwcapabilities", "Bridging::HwCapabilities", "w"},
    {"vxlan/hardware/counter", "Vxlan::VxlanHwCounter", "r"},
    {"flexCounter/keldal2/vtepDecapCounterInfo", "KeldaCommon::FlexCounter::KeldaCounterInfoCollection", "w"},
    {"flexCounter/keldal2/vtepDecapFlexCounterStatus", "Ozo::FlexCounter::VtepFlexCounterStatus", "w"},
    {"flexCounter/keldal2/vniIngressCounterInfo", "KeldaCommon::FlexCounter::KeldaCounterInfoCollection",
     "w"},
    {"flexCounter/keldal2/vniIngressFlexCounterStatus", "Ozo::FlexCounter::VniFlexCounterStatus", "w"},
    {"flexCounter/keldal2/vniEgressCounterInfo", "KeldaCommon::FlexCounter::KeldaCounterInfoCollection", "w"},
    {"flexCounter/keldal2/vniEgressFlexCounterStatus", "Ozo::FlexCounter::VniFlexCounterStatus", "w"},
};
static_assert(std::size(kMounts) == 13);

template <class T>
Qit::Ptr<T> lookup(Hivedb::EntityManager const& em, std::size_t mount) {
  return em.getEntity<T>(kMounts[mount - 1].path);
}

// An owned attribute's result must name an object.
template <class T>
Qit::Ptr<T> const& valid(Qit::Ptr<T> const& p) {
  if (!p) Qit::throwRangeException("null ValidPtr");
  return p;
}

}  // namespace

Qit::Ptr<KeldaL2FlexCounter> flexCounterIs(FlexCounterAgentIf* unicastAgent) {
  return new KeldaL2FlexCounter(unicastAgent);
}

KeldaL2FlexCounter::~KeldaL2FlexCounter() {
  vtepDecapFlxCntConfigDel();
  vtepDecapFeatureHelperDel();
  vtepDecapFlxCntCtrlSmDel();
  vniIngressFlxCntConfigDel();
  vniIngressFeatureHelperDel();
  vniIngressFlxCntCtrlSmDel();
  vniEgressFlxCntConfigDel();
  vniEgressFeatureHelperDel();
  vniEgressFlxCntCtrlSmDel();
  // The mounted references, last declared first.
  vniEgressFlxCntInfoCollIs(nullptr);
  vniEgressFlxCntStatusIs(nullptr);
  vniIngressFlxCntInfoCollIs(nullptr);
  vniIngressFlxCntStatusIs(nullptr);
  vtepDecapFlxCntInfoCollIs(nullptr);
  vtepDecapFlxCntStatusIs(nullptr);
  keldaPoolResponseCollectionDirIs(nullptr);
  flxCntFeatureStatusDirIs(nullptr);
  flxCntFeatureConfigDirIs(nullptr);
  flxCntAgentStatusDirIs(nullptr);
  flxCntAgentConfigDirIs(nullptr);
  vxlanHwCounterIs(nullptr);
  bridgingHwCapabilitiesIs(nullptr);
}

void KeldaL2FlexCounter::doMounts(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) {
  QTRACE(flexCounterTrace(), 1, "doMounts");
  for (auto const& m : kMounts) mountGroup->doMount(Hivedb::Mount(m.path, m.type, m.mode));
  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  countersSupportedIs(aggr->flexCounterSupported());
  vxlanSupportedIs(aggr->vxlanSupported());
}

void KeldaL2FlexCounter::doMountsComplete(Qit::Ptr<Hivedb::EntityManager> const& entityManager) {
  QTRACE(flexCounterTrace(), 1, "doMountsComplete");
  Hivedb::EntityManager const& em = *entityManager;
  flxCntAgentConfigDirIs(lookup<Ozo::FlexCounterAgent::ConfigDir>(em, 1));
  flxCntAgentStatusDirIs(lookup<Ozo::FlexCounterAgent::StatusDir const>(em, 2));
  flxCntFeatureConfigDirIs(lookup<Ozo::FlexCounter::FeatureConfigDir const>(em, 4));
  flxCntFeatureStatusDirIs(lookup<Ozo::FlexCounter::FeatureStatusDir>(em, 5));
  keldaPoolResponseCollectionDirIs(lookup<PoolDir const>(em, 3));
  bridgingHwCapabilitiesIs(lookup<Bridging::HwCapabilities>(em, 6));

  vtepDecapFlxCntInfoCollIs(lookup<CounterInfoColl>(em, 8));
  if (vtepDecapFlxCntInfoColl()) vtepDecapFlxCntInfoColl()->keldaCounterInfoDelAll();
  vtepDecapFlxCntConfigIs(FlexCounters::VtepDecap_, true, kVtepDecapCounters);
  vtepDecapFlxCntStatusIs(lookup<VtepStatus>(em, 9));

  vniEgressFlxCntInfoCollIs(lookup<CounterInfoColl>(em, 12));
  if (vniEgressFlxCntInfoColl()) vniEgressFlxCntInfoColl()->keldaCounterInfoDelAll();
  vniEgressFlxCntConfigIs(FlexCounters::VniEgress_, true, kVniEgressCounters);
  vniEgressFlxCntStatusIs(lookup<VniStatus>(em, 13));

  vniIngressFlxCntInfoCollIs(lookup<CounterInfoColl>(em, 10));
  if (vniIngressFlxCntInfoColl()) vniIngressFlxCntInfoColl()->keldaCounterInfoDelAll();
  vniIngressFlxCntConfigIs(FlexCounters::VniIngress_, true, kVniIngressCounters);
  vniIngressFlxCntStatusIs(lookup<VniStatus>(em, 11));

  if (!countersSupported() || !vxlanSupported()) return;

  vtepDecapOffsetIs(kVtepDecapCounters);
  vniIngressOffsetIs(kVniIngressCounters);
  vniEgressOffsetIs(kVniEgressCounters);
  if (bridgingHwCapabilities()) {
    bridgingHwCapabilities()->vxlanVtepCtrSupportedIs(true);
    bridgingHwCapabilities()->vxlanVniCtrSupportedIs(true);
  }
  vxlanHwCounterIs(lookup<Vxlan::VxlanHwCounter const>(em, 7));

  FlexCounterAgentIf* const agent = unicastAgent();
  Qit::Ptr<Hivedb::EntityManager> const agentEm = agent ? agent->flexCounterEntityManager() : nullptr;
  Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> const remoteMacInfoDir =
      agent ? agent->flexCounterRemoteMacInfoDir() : nullptr;
  Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const vniInfo(remoteMacInfoDir ? remoteMacInfoDir->vniInfo().ptr()
                                                                        : nullptr);

  vtepDecapFeatureHelperIs(vtepDecapFlxCntInfoColl(), keldaPoolResponseCollectionDir());
  vtepDecapFlxCntCtrlSmIs(vtepDecapFlxCntConfig(), flxCntAgentConfigDir(), flxCntAgentStatusDir(),
                          flxCntFeatureConfigDir(), flxCntFeatureStatusDir(), vtepDecapFeatureHelper(),
                          agentEm, vtepDecapFlxCntStatus(),
                          agent ? agent->flexCounterVxlanHwStatusDir() : nullptr,
                          agent ? agent->flexCounterHerVtepStatusDir() : nullptr, vxlanHwCounter());
  vniIngressFeatureHelperIs(vniIngressFlxCntInfoColl(), keldaPoolResponseCollectionDir());
  vniIngressFlxCntCtrlSmIs(vniIngressFlxCntConfig(), flxCntAgentConfigDir(), flxCntAgentStatusDir(),
                           flxCntFeatureConfigDir(), flxCntFeatureStatusDir(), vniIngressFeatureHelper(),
                           agentEm, vniIngressFlxCntStatus(), vniInfo, vxlanHwCounter());
  vniEgressFeatureHelperIs(vniEgressFlxCntInfoColl(), keldaPoolResponseCollectionDir());
  vniEgressFlxCntCtrlSmIs(vniEgressFlxCntConfig(), flxCntAgentConfigDir(), flxCntAgentStatusDir(),
                          flxCntFeatureConfigDir(), flxCntFeatureStatusDir(), vniEgressFeatureHelper(),
                          agentEm, vniEgressFlxCntStatus(), vniInfo, vxlanHwCounter());
}

// ---- configurations ----

namespace {

bool sameConfig(Ozo::FlexCounter::Config const* c, FlexCounters::FeatureId featureId, bool aggregationNeeded,
                unsigned n) {
  return c && c->aggregationNeeded() == aggregationNeeded && c->featureId() == featureId &&
         c->numCountersPerObject() == n;
}

}  // namespace

#define KELDA_FLEX_COUNTER_CONFIG_SETTERS(attr, Attr)                          \
  Qit::Ptr<Ozo::FlexCounter::Config const> KeldaL2FlexCounter::attr##Is(       \
      FlexCounters::FeatureId featureId, bool aggregationNeeded, unsigned n) { \
    if (!sameConfig(attr().ptr(), featureId, aggregationNeeded, n))            \
      attr##Is(valid(new##Attr(featureId, aggregationNeeded, n)));             \
    return attr();                                                             \
  }                                                                            \
  Qit::Ptr<Ozo::FlexCounter::Config const> KeldaL2FlexCounter::attr##Del() {   \
    Qit::Ptr<Ozo::FlexCounter::Config const> old = attr();                     \
    attr##Is(Qit::Ptr<Ozo::FlexCounter::Config const>());                      \
    return old;                                                                \
  }                                                                            \
  Qit::Ptr<Ozo::FlexCounter::Config const> KeldaL2FlexCounter::new##Attr(      \
      FlexCounters::FeatureId featureId, bool aggregationNeeded, unsigned n) { \
    return new Ozo::FlexCounter::Config(featureId, aggregationNeeded, n);      \
  }
KELDA_FLEX_COUNTER_CONFIG_SETTERS(vtepDecapFlxCntConfig, VtepDecapFlxCntConfig)
KELDA_FLEX_COUNTER_CONFIG_SETTERS(vniIngressFlxCntConfig, VniIngressFlxCntConfig)
KELDA_FLEX_COUNTER_CONFIG_SETTERS(vniEgressFlxCntConfig, VniEgressFlxCntConfig)
#undef KELDA_FLEX_COUNTER_CONFIG_SETTERS

// ---- helpers ----

#define KELDA_FLEX_COUNTER_HELPER_SETTERS(attr, Attr)                                                        \
  Qit::Ptr<KeldaL2FlexCounter::Helper> KeldaL2FlexCounter::attr##Is(Qit::Ptr<CounterInfoColl> const& coll,   \
                                                                    Qit::Ptr<PoolDir const> const& pools) {  \
    Qit::Ptr<Helper> const& held = attr();                                                                   \
    if (held && held->keldaCounterInfoCollection() == coll &&                                                \
        held->keldaPoolResponseCollectionDir() == pools)                                                     \
      return held;                                                                                           \
    Qit::Ptr<Helper> fresh = valid(new##Attr(coll, pools));                                                  \
    if (held) held->hasNotificationActiveIs(false);                                                          \
    attr##Is(fresh);                                                                                         \
    fresh->hasNotificationActiveIs(true);                                                                    \
    return fresh;                                                                                            \
  }                                                                                                          \
  Qit::Ptr<KeldaL2FlexCounter::Helper> KeldaL2FlexCounter::attr##Del() {                                     \
    Qit::Ptr<Helper> old = attr();                                                                           \
    attr##Is(Qit::Ptr<Helper>());                                                                            \
    if (old) old->hasNotificationActiveIs(false);                                                            \
    return old;                                                                                              \
  }                                                                                                          \
  Qit::Ptr<KeldaL2FlexCounter::Helper> KeldaL2FlexCounter::new##Attr(Qit::Ptr<CounterInfoColl> const& coll,  \
                                                                     Qit::Ptr<PoolDir const> const& pools) { \
    return Helper::KeldaFlexCounterHelperIs(coll, pools);                                                    \
  }
KELDA_FLEX_COUNTER_HELPER_SETTERS(vtepDecapFeatureHelper, VtepDecapFeatureHelper)
KELDA_FLEX_COUNTER_HELPER_SETTERS(vniIngressFeatureHelper, VniIngressFeatureHelper)
KELDA_FLEX_COUNTER_HELPER_SETTERS(vniEgressFeatureHelper, VniEgressFeatureHelper)
#undef KELDA_FLEX_COUNTER_HELPER_SETTERS

// ---- control machines ----

Qit::Ptr<KeldaL2FlexCounter::VtepSm> KeldaL2FlexCounter::vtepDecapFlxCntCtrlSmIs(
    Qit::Ptr<Config const> const& config, Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<Ozo::FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& featureConfigDir,
    Qit::Ptr<Ozo::FlexCounter::FeatureStatusDir> const& featureStatusDir,
    Qit::Ptr<Ozo::FlexCounter::FlexCounterFeatureHelper> const& helper,
    Qit::Ptr<Hivedb::EntityManager> const& entityManager, Qit::Ptr<VtepStatus> const& vtepFlexCounterStatus,
    Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir, Qit::Ptr<Qit::Entity const> const& herVtepStatusDir,
    Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter) {
  Qit::Ptr<VtepSm> const& held = vtepDecapFlxCntCtrlSm();
  if (held && held->config() == config && held->agentConfigDir() == agentConfigDir &&
      held->agentStatusDir() == agentStatusDir && held->featureConfigDir() == featureConfigDir &&
      held->featureStatusDir() == featureStatusDir && held->helper() == helper &&
      held->entityManager() == entityManager && held->vtepFlexCounterStatus() == vtepFlexCounterStatus &&
      held->vxlanHwStatusDir() == vxlanHwStatusDir &&
      held->ozoVxlanHwHerVtepStatusDir() == herVtepStatusDir && held->vxlanHwCounter() == vxlanHwCounter)
    return held;
  if (held) vtepDecapFlxCntCtrlSmDel();
  Qit::Ptr<VtepSm> fresh = valid(newVtepDecapFlxCntCtrlSm(
      config, agentConfigDir, agentStatusDir, featureConfigDir, featureStatusDir, helper, entityManager,
      vtepFlexCounterStatus, vxlanHwStatusDir, herVtepStatusDir, vxlanHwCounter));
  vtepDecapFlxCntCtrlSmIs(fresh);
  fresh->hasNotificationActiveIs(true);
  return fresh;
}

Qit::Ptr<KeldaL2FlexCounter::VtepSm> KeldaL2FlexCounter::newVtepDecapFlxCntCtrlSm(
    Qit::Ptr<Config const> const& config, Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<Ozo::FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& featureConfigDir,
    Qit::Ptr<Ozo::FlexCounter::FeatureStatusDir> const& featureStatusDir,
    Qit::Ptr<Ozo::FlexCounter::FlexCounterFeatureHelper> const& helper,
    Qit::Ptr<Hivedb::EntityManager> const& entityManager, Qit::Ptr<VtepStatus> const& vtepFlexCounterStatus,
    Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir, Qit::Ptr<Qit::Entity const> const& herVtepStatusDir,
    Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter) {
  return VtepSm::KeldaL2VtepDecapFlexCounterControlSmIs(
      config, agentConfigDir, agentStatusDir, featureConfigDir, featureStatusDir, helper, entityManager,
      vtepFlexCounterStatus, vxlanHwStatusDir, herVtepStatusDir, vxlanHwCounter);
}

Qit::Ptr<KeldaL2FlexCounter::VtepSm> KeldaL2FlexCounter::vtepDecapFlxCntCtrlSmDel() {
  Qit::Ptr<VtepSm> old = vtepDecapFlxCntCtrlSm();
  vtepDecapFlxCntCtrlSmIs(Qit::Ptr<VtepSm>());
  if (old) old->hasNotificationActiveIs(false);
  return old;
}

#define KELDA_FLEX_COUNTER_VNI_SM_SETTERS(attr, Attr)                                                        \
  Qit::Ptr<KeldaL2FlexCounter::VniSm> KeldaL2FlexCounter::attr##Is(                                          \
      Qit::Ptr<Config const> const& config,                                                                  \
      Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const& agentConfigDir,                                      \
      Qit::Ptr<Ozo::FlexCounterAgent::StatusDir const> const& agentStatusDir,                                \
      Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& featureConfigDir,                            \
      Qit::Ptr<Ozo::FlexCounter::FeatureStatusDir> const& featureStatusDir,                                  \
      Qit::Ptr<Ozo::FlexCounter::FlexCounterFeatureHelper> const& helper,                                    \
      Qit::Ptr<Hivedb::EntityManager> const& entityManager, Qit::Ptr<VniStatus> const& vniFlexCounterStatus, \
      Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const& vniInfo,                                                 \
      Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter) {                                         \
    Qit::Ptr<VniSm> const& held = attr();                                                                    \
    if (held && held->config() == config && held->agentConfigDir() == agentConfigDir &&                      \
        held->agentStatusDir() == agentStatusDir && held->featureConfigDir() == featureConfigDir &&          \
        held->featureStatusDir() == featureStatusDir && held->helper() == helper &&                          \
        held->entityManager() == entityManager && held->vniFlexCounterStatus() == vniFlexCounterStatus &&    \
        held->vniInfo() == vniInfo && held->vxlanHwCounter() == vxlanHwCounter)                              \
      return held;                                                                                           \
    if (held) attr##Del();                                                                                   \
    Qit::Ptr<VniSm> fresh =                                                                                  \
        valid(new##Attr(config, agentConfigDir, agentStatusDir, featureConfigDir, featureStatusDir, helper,  \
                        entityManager, vniFlexCounterStatus, vniInfo, vxlanHwCounter));                      \
    attr##Is(fresh);                                                                                         \
    fresh->hasNotificationActiveIs(true);                                                                    \
    return fresh;                                                                                            \
  }                                                                                                          \
  Qit::Ptr<KeldaL2FlexCounter::VniSm> KeldaL2FlexCounter::attr##Del() {                                      \
    Qit::Ptr<VniSm> old = attr();                                                                            \
    attr##Is(Qit::Ptr<VniSm>());                                                                             \
    if (old) old->hasNotificationActiveIs(false);                                                            \
    return old;                                                                                              \
  }                                                                                                          \
  Qit::Ptr<KeldaL2FlexCounter::VniSm> KeldaL2FlexCounter::new##Attr(                                         \
      Qit::Ptr<Config const> const& config,                                                                  \
      Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const& agentConfigDir,                                      \
      Qit::Ptr<Ozo::FlexCounterAgent::StatusDir const> const& agentStatusDir,                                \
      Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& featureConfigDir,                            \
      Qit::Ptr<Ozo::FlexCounter::FeatureStatusDir> const& featureStatusDir,                                  \
      Qit::Ptr<Ozo::FlexCounter::FlexCounterFeatureHelper> const& helper,                                    \
      Qit::Ptr<Hivedb::EntityManager> const& entityManager, Qit::Ptr<VniStatus> const& vniFlexCounterStatus, \
      Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const& vniInfo,                                                 \
      Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter) {                                         \
    return VniSm::KeldaL2VniFlexCounterControlSmIs(config, agentConfigDir, agentStatusDir, featureConfigDir, \
                                                   featureStatusDir, helper, entityManager,                  \
                                                   vniFlexCounterStatus, vniInfo, vxlanHwCounter);           \
  }
KELDA_FLEX_COUNTER_VNI_SM_SETTERS(vniIngressFlxCntCtrlSm, VniIngressFlxCntCtrlSm)
KELDA_FLEX_COUNTER_VNI_SM_SETTERS(vniEgressFlxCntCtrlSm, VniEgressFlxCntCtrlSm)
#undef KELDA_FLEX_COUNTER_VNI_SM_SETTERS

}  // namespace KeldaL2
