/*
 * Ties three VXLAN counter features, VTEP decapsulation, VNI ingress and VNI egress, to their
 * mounted records, and builds the object chain that runs each one. Control goes through two steps
 * in a fixed order: the first declares the mounts and reads the chip's support flags, the second
 * looks the mounted records up and builds from them. In each feature the chain is configuration,
 * then helper, then control machine, since the machine takes the other two as inputs. The macros
 * at the end generate the accessors, which compare the inputs of a held object with the new ones
 * to decide whether it stays.
 */
#include "vxlan/KeldaL2FlexCounter.h"

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "common/KeldaL2KeepOrMake.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2FlexCounter, "KeldaL2::KeldaL2FlexCounter", "Qit::PtrInterface")
QIT_DEFINE_ENUM_TYPE(KeldaL2::VtepDecapCounter, "KeldaL2::VtepDecapCounter", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::VniIngressCounter, "KeldaL2::VniIngressCounter", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::VniEgressCounter, "KeldaL2::VniEgressCounter", "")

namespace KeldaL2 {

// The handle is built on the first call, so code that traces during static initialization still
// finds it made.
Qit::TraceHandle& flexCounterTrace() {
  static Qit::TraceHandle h("KeldaL2FlexCounter", false);
  return h;
}

namespace {

// The type is given here as a string and again as the template argument of `lookup`, so the two
// change together. Rows with mode "r" are looked up as const types, rows with "w" as mutable ones.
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
// Mounts are looked up by their position in the table. This catches a row added or dropped, but
// not two rows swapped, which would bind a path to the wrong attribute.
static_assert(std::size(kMounts) == 13);

// `mount` counts from 1: mount 9 reads kMounts[8], the VTEP decapsulation status, and the valid
// range is 1 to 13. A 0 would index before the table.
template <class T>
Qit::Ptr<T> lookup(Hivedb::EntityManager const& em, std::size_t mount) {
  return em.getEntity<T>(kMounts[mount - 1].path);
}

}  // namespace

// The new object has neither mounts nor helpers; it does nothing until `doMounts` and then
// `doMountsComplete` are called on it.
Qit::Ptr<KeldaL2FlexCounter> flexCounterIs(FlexCounterAgentIf* unicastAgent) {
  return new KeldaL2FlexCounter(unicastAgent);
}

// Each feature is taken apart while the records its helper and machine were made from are still
// referenced here. Dropping the mounted references first could leave a live reactor on records
// this owner has already let go.
KeldaL2FlexCounter::~KeldaL2FlexCounter() {
  // `Del` returns the object it takes out. The result is discarded, so this owner's hold on it
  // ends with the statement.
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

// Must run before `doMountsComplete`, which finds records only at paths declared here and decides
// by the two flags set below. Both flags default to false, so without this call the second step
// would stop at its support check.
void KeldaL2FlexCounter::doMounts(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) {
  QTRACE(flexCounterTrace(), 1, "doMounts");
  // All thirteen are declared whatever the chip supports, because the flags are read only
  // afterwards and the second step binds most of them before it looks at the flags.
  for (auto const& m : kMounts) mountGroup->doMount(Hivedb::Mount(m.path, m.type, m.mode));
  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  countersSupportedIs(aggr->flexCounterSupported());
  vxlanSupportedIs(aggr->vxlanSupported());
}

// Works in two halves. The first binds records, empties the counter information and publishes
// configurations on any chip; the second runs only with both support flags and makes the helpers
// and machines, which need what the first half bound.
void KeldaL2FlexCounter::doMountsComplete(Qit::Ptr<Hivedb::EntityManager> const& entityManager) {
  QTRACE(flexCounterTrace(), 1, "doMountsComplete");
  Hivedb::EntityManager const& em = *entityManager;
  flxCntAgentConfigDirIs(lookup<Ozo::FlexCounterAgent::ConfigDir>(em, 1));
  flxCntAgentStatusDirIs(lookup<Ozo::FlexCounterAgent::StatusDir const>(em, 2));
  flxCntFeatureConfigDirIs(lookup<Ozo::FlexCounter::FeatureConfigDir const>(em, 4));
  flxCntFeatureStatusDirIs(lookup<Ozo::FlexCounter::FeatureStatusDir>(em, 5));
  keldaPoolResponseCollectionDirIs(lookup<PoolDir const>(em, 3));
  bridgingHwCapabilitiesIs(lookup<Bridging::HwCapabilities>(em, 6));

  // The collection is emptied before the helper is made on it further down, so the helper doesn't
  // start from stale entries. The null check covers a lookup that finds nothing.
  vtepDecapFlxCntInfoCollIs(lookup<CounterInfoColl>(em, 8));
  if (vtepDecapFlxCntInfoColl()) vtepDecapFlxCntInfoColl()->keldaCounterInfoDelAll();
  // Three counters per VTEP here, against four per VNI at ingress and two at egress. The count is
  // one of the compared inputs, so a second call with the same values keeps the held
  // configuration.
  vtepDecapFlxCntConfigIs(FlexCounters::VtepDecap_, true, kVtepDecapCounters);
  vtepDecapFlxCntStatusIs(lookup<VtepStatus>(em, 9));

  // Egress comes before ingress here and after it when the machines are made. Neither order
  // matters to the other feature, as each block touches its own records only.
  vniEgressFlxCntInfoCollIs(lookup<CounterInfoColl>(em, 12));
  if (vniEgressFlxCntInfoColl()) vniEgressFlxCntInfoColl()->keldaCounterInfoDelAll();
  vniEgressFlxCntConfigIs(FlexCounters::VniEgress_, true, kVniEgressCounters);
  vniEgressFlxCntStatusIs(lookup<VniStatus>(em, 13));

  vniIngressFlxCntInfoCollIs(lookup<CounterInfoColl>(em, 10));
  if (vniIngressFlxCntInfoColl()) vniIngressFlxCntInfoColl()->keldaCounterInfoDelAll();
  vniIngressFlxCntConfigIs(FlexCounters::VniIngress_, true, kVniIngressCounters);
  vniIngressFlxCntStatusIs(lookup<VniStatus>(em, 11));

  // On a chip lacking either feature the configurations and status records stay bound, but the
  // offsets remain 0, the capability flags are left untouched, and no helper or machine exists.
  if (!countersSupported() || !vxlanSupported()) return;

  vtepDecapOffsetIs(kVtepDecapCounters);
  vniIngressOffsetIs(kVniIngressCounters);
  vniEgressOffsetIs(kVniEgressCounters);
  // These tell the rest of the system that the counters exist, so they are set only past the
  // support check.
  if (bridgingHwCapabilities()) {
    bridgingHwCapabilities()->vxlanVtepCtrSupportedIs(true);
    bridgingHwCapabilities()->vxlanVniCtrSupportedIs(true);
  }
  // Bound only here, since its users in this function are the three machines; on other chips the
  // attribute stays null.
  vxlanHwCounterIs(lookup<Vxlan::VxlanHwCounter const>(em, 7));

  // A null agent is tolerated: the entity manager, the VTEP records and the VNI information are
  // then passed on as null.
  FlexCounterAgentIf* const agent = unicastAgent();
  Qit::Ptr<Hivedb::EntityManager> const agentEm = agent ? agent->flexCounterEntityManager() : nullptr;
  Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> const remoteMacInfoDir =
      agent ? agent->flexCounterRemoteMacInfoDir() : nullptr;
  // Goes through the raw pointer to make a const reference to the same record, which both VNI
  // machines share.
  Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const vniInfo(remoteMacInfoDir ? remoteMacInfoDir->vniInfo().ptr()
                                                                        : nullptr);

  // The helper has to exist before the machine below, which takes it as an input.
  vtepDecapFeatureHelperIs(vtepDecapFlxCntInfoColl(), keldaPoolResponseCollectionDir());
  // The arguments follow the order of KELDA_FLEX_COUNTER_VTEP_SM_INPUTS. The two VTEP status
  // directories are both taken as plain entities, so swapping them would still compile.
  vtepDecapFlxCntCtrlSmIs(vtepDecapFlxCntConfig(), flxCntAgentConfigDir(), flxCntAgentStatusDir(),
                          flxCntFeatureConfigDir(), flxCntFeatureStatusDir(), vtepDecapFeatureHelper(),
                          agentEm, vtepDecapFlxCntStatus(),
                          agent ? agent->flexCounterVxlanHwStatusDir() : nullptr,
                          agent ? agent->flexCounterHerVtepStatusDir() : nullptr, vxlanHwCounter());
  // Ingress and egress machines are of one class. What sets them apart is the configuration,
  // helper and status record passed in.
  vniIngressFeatureHelperIs(vniIngressFlxCntInfoColl(), keldaPoolResponseCollectionDir());
  vniIngressFlxCntCtrlSmIs(vniIngressFlxCntConfig(), flxCntAgentConfigDir(), flxCntAgentStatusDir(),
                           flxCntFeatureConfigDir(), flxCntFeatureStatusDir(), vniIngressFeatureHelper(),
                           agentEm, vniIngressFlxCntStatus(), vniInfo, vxlanHwCounter());
  vniEgressFeatureHelperIs(vniEgressFlxCntInfoColl(), keldaPoolResponseCollectionDir());
  vniEgressFlxCntCtrlSmIs(vniEgressFlxCntConfig(), flxCntAgentConfigDir(), flxCntAgentStatusDir(),
                          flxCntFeatureConfigDir(), flxCntFeatureStatusDir(), vniEgressFeatureHelper(),
                          agentEm, vniEgressFlxCntStatus(), vniInfo, vxlanHwCounter());
}

// ---- configurations, helpers and control machines ----

namespace {

// The held object was made from these inputs: each of its accessors gives the input of that name.
#define KELDA_FLEX_COUNTER_SAME_(T, n, ...) &&held.n() == in.n
// Expands to `true && held.featureId() == in.featureId && ...` over the whole input list. A
// configuration held for 3 counters matches a request for 3 and stays; a request for 4 fails the
// last comparison and replaces it.
bool madeFrom(Ozo::FlexCounter::Config const& held, KeldaL2FlexCounter::ConfigInputs const& in) {
  return true KELDA_FLEX_COUNTER_CONFIG_INPUTS(KELDA_FLEX_COUNTER_SAME_, KELDA_FLEX_COUNTER_SAME_);
}
// Compares the collection and the pool directory, so a helper is replaced when either one is a
// different object.
bool madeFrom(KeldaL2FlexCounter::Helper const& held, KeldaL2FlexCounter::HelperInputs const& in) {
  return true KELDA_FLEX_COUNTER_HELPER_INPUTS(KELDA_FLEX_COUNTER_SAME_, KELDA_FLEX_COUNTER_SAME_);
}
// Compares eleven inputs, the seven common to both kinds of machine and four of its own. An input
// added to the list needs an accessor of the same name on the machine, or this stops compiling.
bool madeFrom(KeldaL2FlexCounter::VtepSm const& held, KeldaL2FlexCounter::VtepSmInputs const& in) {
  return true KELDA_FLEX_COUNTER_VTEP_SM_INPUTS(KELDA_FLEX_COUNTER_SAME_, KELDA_FLEX_COUNTER_SAME_);
}
bool madeFrom(KeldaL2FlexCounter::VniSm const& held, KeldaL2FlexCounter::VniSmInputs const& in) {
  return true KELDA_FLEX_COUNTER_VNI_SM_INPUTS(KELDA_FLEX_COUNTER_SAME_, KELDA_FLEX_COUNTER_SAME_);
}
#undef KELDA_FLEX_COUNTER_SAME_

}  // namespace

// An owned attribute's accessor and remover on the create-or-keep rule, a reactor switched as it is stored
// and taken out, a replaced one treated as `old` says.
#define KELDA_FLEX_COUNTER_OWNED(T, attr, Attr, Inputs, LIST, reactor, old)                                  \
  Qit::Ptr<T> KeldaL2FlexCounter::attr##Is(KELDAL2_INPUT_PARAMS(LIST)) {                                     \
    return KeepOrMake::keepOrMake(                                                                           \
        attr(), Inputs{KELDAL2_INPUT_NAMES(LIST)},                                                           \
        [](auto const* held, Inputs const& in) { return held && madeFrom(*held, in); },                      \
        [&] { return new##Attr(KELDAL2_INPUT_NAMES(LIST)); }, [this](Qit::Ptr<T> const& p) { attr##Is(p); }, \
        reactor, KeepOrMake::Old::old);                                                                      \
  }                                                                                                          \
  Qit::Ptr<T> KeldaL2FlexCounter::attr##Del() {                                                              \
    return KeepOrMake::takeOut(                                                                              \
        attr(), [this](Qit::Ptr<T> const& p) { attr##Is(p); }, reactor);                                     \
  }

// The `false` marks a configuration as no reactor: it is plain data, with nothing to switch on or
// off when stored or replaced.
#define KELDA_FLEX_COUNTER_CONFIG(attr, Attr)                                                   \
  KELDA_FLEX_COUNTER_OWNED(Ozo::FlexCounter::Config const, attr, Attr, ConfigInputs,            \
                           KELDA_FLEX_COUNTER_CONFIG_INPUTS, false, released)                   \
  Qit::Ptr<Ozo::FlexCounter::Config const> KeldaL2FlexCounter::new##Attr(                       \
      KELDAL2_INPUT_PARAMS(KELDA_FLEX_COUNTER_CONFIG_INPUTS)) {                                 \
    return new Ozo::FlexCounter::Config(KELDAL2_INPUT_NAMES(KELDA_FLEX_COUNTER_CONFIG_INPUTS)); \
  }
KELDA_FLEX_COUNTER_CONFIG(vtepDecapFlxCntConfig, VtepDecapFlxCntConfig)
KELDA_FLEX_COUNTER_CONFIG(vniIngressFlxCntConfig, VniIngressFlxCntConfig)
KELDA_FLEX_COUNTER_CONFIG(vniEgressFlxCntConfig, VniEgressFlxCntConfig)
#undef KELDA_FLEX_COUNTER_CONFIG

#define KELDA_FLEX_COUNTER_HELPER(attr, Attr)                                                       \
  KELDA_FLEX_COUNTER_OWNED(KeldaL2FlexCounter::Helper, attr, Attr, HelperInputs,                    \
                           KELDA_FLEX_COUNTER_HELPER_INPUTS, true, switchedOff)                     \
  Qit::Ptr<KeldaL2FlexCounter::Helper> KeldaL2FlexCounter::new##Attr(                               \
      KELDAL2_INPUT_PARAMS(KELDA_FLEX_COUNTER_HELPER_INPUTS)) {                                     \
    return Helper::KeldaFlexCounterHelperIs(KELDAL2_INPUT_NAMES(KELDA_FLEX_COUNTER_HELPER_INPUTS)); \
  }
KELDA_FLEX_COUNTER_HELPER(vtepDecapFeatureHelper, VtepDecapFeatureHelper)
KELDA_FLEX_COUNTER_HELPER(vniIngressFeatureHelper, VniIngressFeatureHelper)
KELDA_FLEX_COUNTER_HELPER(vniEgressFeatureHelper, VniEgressFeatureHelper)
#undef KELDA_FLEX_COUNTER_HELPER

// The machines' builders go through the machines' class factories.
KELDA_FLEX_COUNTER_OWNED(KeldaL2FlexCounter::VtepSm, vtepDecapFlxCntCtrlSm, VtepDecapFlxCntCtrlSm,
                         VtepSmInputs, KELDA_FLEX_COUNTER_VTEP_SM_INPUTS, true, removedFirst)
Qit::Ptr<KeldaL2FlexCounter::VtepSm> KeldaL2FlexCounter::newVtepDecapFlxCntCtrlSm(
    KELDAL2_INPUT_PARAMS(KELDA_FLEX_COUNTER_VTEP_SM_INPUTS)) {
  // The builder only constructs; storing the machine and switching it on is left to the
  // create-or-keep accessor that calls it.
  return VtepSm::KeldaL2VtepDecapFlexCounterControlSmIs(
      KELDAL2_INPUT_NAMES(KELDA_FLEX_COUNTER_VTEP_SM_INPUTS));
}

// `removedFirst` keeps an old and a new machine from following the same feature and writing its
// status record side by side. Helpers use `switchedOff` instead, where the successor is made
// first.
#define KELDA_FLEX_COUNTER_VNI_SM(attr, Attr)                                                              \
  KELDA_FLEX_COUNTER_OWNED(KeldaL2FlexCounter::VniSm, attr, Attr, VniSmInputs,                             \
                           KELDA_FLEX_COUNTER_VNI_SM_INPUTS, true, removedFirst)                           \
  Qit::Ptr<KeldaL2FlexCounter::VniSm> KeldaL2FlexCounter::new##Attr(                                       \
      KELDAL2_INPUT_PARAMS(KELDA_FLEX_COUNTER_VNI_SM_INPUTS)) {                                            \
    return VniSm::KeldaL2VniFlexCounterControlSmIs(KELDAL2_INPUT_NAMES(KELDA_FLEX_COUNTER_VNI_SM_INPUTS)); \
  }
// Both expansions build the same class the same way; nothing here ties a machine to ingress or
// egress, so the caller must pass the inputs of the matching feature.
KELDA_FLEX_COUNTER_VNI_SM(vniIngressFlxCntCtrlSm, VniIngressFlxCntCtrlSm)
KELDA_FLEX_COUNTER_VNI_SM(vniEgressFlxCntCtrlSm, VniEgressFlxCntCtrlSm)
#undef KELDA_FLEX_COUNTER_VNI_SM
#undef KELDA_FLEX_COUNTER_OWNED

}  // namespace KeldaL2
