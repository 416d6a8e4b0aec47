/*
 * Turns the on and off states of the followed features into the life of one child counter machine,
 * a published status and a counter baseline. The factory replays those features through
 * handleFeatureConfig before notifications go on; the method then splits by the machine's own
 * feature into an ingress and an egress path. Both paths settle the child first and publish the
 * status afterwards. The ingress path may then copy live counters into the snapshot table, which
 * needs the child. Two features share the ingress child, so that path deletes it only when both
 * states are 0.
 */
#include "vxlan/KeldaL2VniFlexCounterControlSm.h"

#include <string>

#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2FlexCounterTypes.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2VniFlexCounterControlSm, "KeldaL2::KeldaL2VniFlexCounterControlSm",
                      "Ozo::FlexCounter::VniFlexCounterControlSm")

namespace KeldaL2 {

using Ozo::FlexCounter::ConfigState;

Qit::Ptr<KeldaL2VniFlexCounterControlSm> KeldaL2VniFlexCounterControlSm::KeldaL2VniFlexCounterControlSmIs(
    Qit::Ptr<Ozo::FlexCounter::Config const> const& config,
    Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<Ozo::FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& featureConfigDir,
    Qit::Ptr<Ozo::FlexCounter::FeatureStatusDir> const& featureStatusDir,
    Qit::Ptr<Ozo::FlexCounter::FlexCounterFeatureHelper> const& helper,
    Qit::Ptr<Hivedb::EntityManager> const& entityManager,
    Qit::Ptr<Ozo::FlexCounter::VniFlexCounterStatus> const& vniFlexCounterStatus,
    Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const& vniInfo,
    Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter) {
  // The own feature number keeps the two machines' names apart: feature 21 gives
  // "vniFlexCounterControlSm21", and a null config gives the suffix 0.
  std::string const name = "vniFlexCounterControlSm" + std::to_string(config ? config->featureId() : 0);
  Qit::Ptr<KeldaL2VniFlexCounterControlSm> sm = new KeldaL2VniFlexCounterControlSm(
      Qit::Name(name), config, agentConfigDir, agentStatusDir, featureConfigDir, featureStatusDir, helper,
      entityManager, vniFlexCounterStatus, vniInfo, vxlanHwCounter);
  // What the constructor of the chip family's half runs once the base is built.
  sm->handleInitialized();
  // Comes last, so that the start-up replay has settled the child and the status before
  // notifications are switched on.
  sm->hasNotificationActiveIs(true);
  return sm;
}

// A virtual call in a destructor resolves to this class, so the override runs here while the base
// part still exists. It does nothing if the machine was already made a zombie.
KeldaL2VniFlexCounterControlSm::~KeldaL2VniFlexCounterControlSm() { qitDoZombieReactors(true); }

void KeldaL2VniFlexCounterControlSm::hasNotificationActiveIs(bool active) {
  if (hasNotificationActive() == active) return;
  Base::hasNotificationActiveIs(active);
}

void KeldaL2VniFlexCounterControlSm::qitDoZombieReactors(bool zombie) {
  // Makes repeated calls harmless: the base sees a change of state once, and the destructor may
  // follow an earlier explicit call.
  if (zombie_ == zombie) return;
  Base::qitDoZombieReactors(zombie);
  zombie_ = zombie;
}

void KeldaL2VniFlexCounterControlSm::handleFeatureConfig(FlexCounters::FeatureId featureId) {
  QTRACE(flexCounterTrace(), 6,
         "handleFeatureConfig"
             << " featureId: " << featureId);
  // The parameter hides the method of the same name. `this->featureId()` is the machine's own
  // feature, which picks the path; the parameter is the feature whose entry changed.
  if (this->featureId() == FlexCounters::VniIngress_) {
    handleIngress(featureId);
    return;
  }
  QIT_ASSERT_TEXT(this->featureId() == FlexCounters::VniEgress_, "featureId() == FlexCounters::VniEgress_");
  handleEgress(featureId);
}

void KeldaL2VniFlexCounterControlSm::makeChild() {
  vniFlexCounterSmIs(config(), agentConfigDir(), agentStatusDir(), helper(), entityManager(),
                     vniFlexCounterStatus(), vniInfo());
}

void KeldaL2VniFlexCounterControlSm::handleIngress(FlexCounters::FeatureId featureId) {
  // Changes of features other than these two leave the child, the statuses and the baseline
  // untouched.
  if (featureId != FlexCounters::VxlanEncap_ && featureId != FlexCounters::VxlanDecap_) return;
  ConfigState const s19 = featureState(FlexCounters::VxlanEncap_);
  ConfigState const s20 = featureState(FlexCounters::VxlanDecap_);
  // Any non-zero state of either feature keeps the child. With encapsulation at 0 and
  // decapsulation on, the child stays, and handling encapsulation just publishes false for it.
  if (s19 != 0 || s20 != 0) {
    if (!vniFlexCounterSm()) {
      QTRACE(flexCounterTrace(), 7, " Turning on vniIngress feature");
      makeChild();
    }
  } else {
    QTRACE(flexCounterTrace(), 7, " both encap and decap features are off");
    if (vniFlexCounterSm()) vniFlexCounterSmDel();
  }
  if (featureId == FlexCounters::VxlanEncap_) {
    featureStatusStateIs(featureId, s19 != 0);
    // The handled feature need only be non-zero, but the other must be exactly `enabled_`. The
    // test looks at states and not at a transition, so handling the same entry again while both
    // are on takes the baseline again.
    if (s19 != 0 && s20 == Ozo::FlexCounter::enabled_) clearVniIngressOffsets(true);
  } else {
    featureStatusStateIs(featureId, s20 != 0);
    if (s20 != 0 && s19 == Ozo::FlexCounter::enabled_) clearVniIngressOffsets(false);
  }
}

void KeldaL2VniFlexCounterControlSm::handleEgress(FlexCounters::FeatureId featureId) {
  if (featureId != FlexCounters::VxlanEncap_) return;
  ConfigState const s19 = featureState(FlexCounters::VxlanEncap_);
  QTRACE(flexCounterTrace(), 8, " featureState: " << s19);
  // This path has a single followed feature, so state 0 alone decides that the child goes. Unlike
  // the ingress path, it accepts `enabled_` as the one non-zero state and asserts on others.
  if (s19 == 0) {
    vniFlexCounterSmDel();
    featureStatusStateIs(featureId, false);
    return;
  }
  QIT_ASSERT_TEXT(s19 == Ozo::FlexCounter::ConfigState::enabled_,
                  "featureState == Ozo::FlexCounter::ConfigState::enabled_");
  makeChild();
  featureStatusStateIs(featureId, true);
}

void KeldaL2VniFlexCounterControlSm::featureStatusStateIs(FlexCounters::FeatureId featureId, bool state) {
  // Without a status directory the machine still manages its child, and the state is simply not
  // published.
  if (!featureStatusDir()) return;
  featureStatusDir()->newFeatureStatus(featureId)->stateIs(state);
}

void KeldaL2VniFlexCounterControlSm::handleInitialized() {
  QTRACE(flexCounterTrace(), 6,
         "handleInitialized"
             << " featureId: " << featureId());
  Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& dir = featureConfigDir();
  if (featureId() == FlexCounters::VniIngress_) {
    // With both features enabled and the tables present, the first call rebaselines the offsets
    // other than 3 and the second offset 3, so together they cover the whole block of each VNI.
    handleFeatureConfig(FlexCounters::VxlanDecap_);
    handleFeatureConfig(FlexCounters::VxlanEncap_);
    // Presence of an entry counts here, not its state: a followed feature that is configured but
    // off still protects the agent configuration from the removal below. A null directory counts
    // as no entry.
    if (dir && (dir->featureConfigHas(FlexCounters::VxlanEncap_) ||
                dir->featureConfigHas(FlexCounters::VxlanDecap_)))
      return;
  } else {
    QIT_ASSERT_TEXT(featureId() == FlexCounters::VniEgress_, "featureId() == FlexCounters::VniEgress_");
    handleFeatureConfig(FlexCounters::VxlanEncap_);
    if (dir && dir->featureConfigHas(FlexCounters::VxlanEncap_)) return;
  }
  // Nothing the machine follows is configured: a counter configuration of its own feature is a leftover.
  if (agentConfigDir() && agentConfigDir()->config(featureId())) agentConfigDir()->configDel(featureId());
}

void KeldaL2VniFlexCounterControlSm::clearVniIngressOffsets(bool encapBumOffsetOnly) {
  QTRACE(flexCounterTrace(), 2,
         "clearVniIngressOffsets"
             << " encapBumOffsetOnly: " << (encapBumOffsetOnly ? 1 : 0));
  Qit::Ptr<Ozo::FlexCounter::VniFlexCounterSm> const& child = vniFlexCounterSm();
  // The tables are reached through the child, the block size through the config and the base
  // indexes through the status, so without one of them there is nothing to copy.
  if (!child || !config() || !vniFlexCounterStatus()) return;
  Ozo::FlexCounter::CounterTableKey const key(FlexCounters::VniIngress_,
                                              Ozo::FlexCounter::CounterTableKey::kAggregated);
  Qit::Ptr<FlexCounters::CounterTable> const snapshot = child->snapshotTable(key);
  Qit::Ptr<FlexCounters::CounterTable> const live = child->counterTable(key);
  if (!snapshot || !live) return;
  Qit::U32 const n = config()->numCountersPerObject();
  for (auto it = vniFlexCounterStatus()->vniCounterInfoIteratorConst(); it; ++it) {
    if (!it.value()) continue;
    Qit::U32 const base = it.value()->baseCounterIndex();
    for (Qit::U32 offset = 0; offset < n; ++offset) {
      // Comparing the two flags selects one side of the split. With 8 counters per object and base
      // 80, true copies index 83 alone, and false copies 80 to 82 and 84 to 87.
      if (encapBumOffsetOnly != (offset == vniEncapBumOffset())) continue;
      FlexCounters::CounterIndex const index(base + offset, 0);
      FlexCounters::QuillFlexCounter value;
      try {
        value = live->counter(index);
      } catch (Kimbo::CorruptionDetectedException const& e) {
        // A corrupt counter is reported to the live table and replaced by the default entry, so
        // one bad value does not stop the copy for the remaining offsets and VNIs.
        live->corruptionDetected(e.msg());
        value = FlexCounters::CounterTable::defaultEntry();
      }
      // The value stored carries the index it was read under.
      value.counterIndexIs(index);
      // The store takes no separate index, which is why the value, a default entry included, must
      // have its index set first.
      snapshot->counterIs(value);
    }
  }
}

}  // namespace KeldaL2
