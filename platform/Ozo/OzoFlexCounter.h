// The flex counter libraries as far as this system drives them: the counter feature's configuration and
// status records, the flex-counter agent's directories, the chip family's counter helper and pool
// responses, the shared-memory counter tables, and the forwarding library's control machines with their
// child counter machines.
//
//   FlexCounters::CounterTable            a shared-memory table of QuillFlexCounter (packets, octets) keyed
//                                         by CounterIndex {index, 0}; `counter(index)` is the direct lookup
//                                         (the default entry for an index it lacks; it may raise
//                                         Kimbo::CorruptionDetectedException), `counterIs(value)` stores
//   Ozo::FlexCounter::Config              one feature's counter configuration (feature id, aggregation,
//                                         counters per object), fixed when made
//   Ozo::FlexCounter::FeatureConfigDir    per feature id its configuration state (0 off, 1 `enabled_`)
//   Ozo::FlexCounter::FeatureStatusDir    per feature id a FeatureStatus with the published `state`
//   Ozo::FlexCounterAgent::ConfigDir      the flex-counter agent's counter configurations by feature id:
//                                         a child counter machine files its feature's there
//   Ozo::FlexCounterAgent::StatusDir      the flex-counter agent's status (passed on only)
//   KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir
//                                         per feature id the counter pool the flex-counter agent gave it
//                                         (pool id, offset mode, first counter, number of counters); the
//                                         host harness plays the flex-counter agent and writes it
//   KeldaCommon::FlexCounter::KeldaCounterInfoCollection
//                                         the counter blocks a helper handed out, by object key
//   KeldaCommon::FlexCounter::KeldaFlexCounterHelper
//                                         hands an object (a VNI, a VTEP address) the next free block of its
//                                         feature's pool, as a KeldaCounterInfo
//   Ozo::FlexCounter::VniFlexCounterSm / VtepFlexCounterSm
//                                         the child counter machines: while one exists its feature counts;
//                                         it files the feature's configuration with the flex-counter agent,
//                                         keeps the live and snapshot counter tables of its feature (keyed
//                                         {feature id, 0xFFFFFFFF}, the aggregated tables, placed in the
//                                         state database so that the counter producer and readers find
//                                         them), and publishes each counted object's block in its status.
//                                         Which objects count is the child's to decide: the VNI child
//                                         counts every VNI that a tunnel interface's VLAN<->VNI map
//                                         (`vniInfo`) maps a VLAN to, the VTEP child every endpoint that the
//                                         VXLAN hardware status or the head-end replication status lists,
//                                         and what it is asked for by address (the default endpoint); each
//                                         follows its records as they change and withdraws what leaves them
//   Ozo::FlexCounter::VniFlexCounterControlSm / VtepFlexCounterControlSm
//                                         the control machine bases: they hold their inputs, watch the
//                                         feature configuration (once their notifications are on) and call
//                                         `handleFeatureConfig(featureId)` for every feature whose entry
//                                         changes; they make and drop the child (`vniFlexCounterSmIs/Del`;
//                                         the VTEP base's own `handleFeatureConfig` makes the child while
//                                         its own feature is enabled and drops it otherwise)
//
// Stand-ins: only the behaviour named here is built; the host libraries do much more around it.
#pragma once

#include <string>
#include <vector>

#include "Hivedb/EntityManager.h"
#include "Ozo/OzoFlexCounterStatus.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Quill/QuillMap.h"
#include "Quill/QuillTable.h"
#include "Records/Nexo.h"
#include "Records/Vxlan.h"
#include "Records/VxlanCounters.h"

namespace FlexCounters {

inline constexpr FeatureId VxlanEncap_ = 19;
inline constexpr FeatureId VxlanDecap_ = 20;
inline constexpr FeatureId VtepDecap_ = 24;

class CounterIndex : public Qit::Value {
 public:
#define FLEX_COUNTERS_COUNTER_INDEX_ATTRS(A) \
  A(SCALAR, index, Index, ::Qit::U32, 0)     \
  A(SCALAR, reserved, Reserved, ::Qit::U32, 0)
  QIT_VALUE(CounterIndex, Qit::Value, "FlexCounters::CounterIndex", FLEX_COUNTERS_COUNTER_INDEX_ATTRS)
#undef FLEX_COUNTERS_COUNTER_INDEX_ATTRS
};

class QuillFlexCounter : public Qit::Value {
 public:
#define FLEX_COUNTERS_QUILL_FLEX_COUNTER_ATTRS(A)                                                     \
  A(SCALAR, counterIndex, CounterIndex, ::FlexCounters::CounterIndex, ::FlexCounters::CounterIndex()) \
  A(SCALAR, pkts, Pkts, ::Qit::U64, 0)                                                                \
  A(SCALAR, octets, Octets, ::Qit::U64, 0)
  QIT_VALUE(QuillFlexCounter, Qit::Value, "FlexCounters::QuillFlexCounter",
            FLEX_COUNTERS_QUILL_FLEX_COUNTER_ATTRS)
#undef FLEX_COUNTERS_QUILL_FLEX_COUNTER_ATTRS
};

class CounterTable : public Quill::Table {
 public:
#define FLEX_COUNTERS_COUNTER_TABLE_ATTRS(A) \
  A(COLL, counter, Counter, ::Quill::QuillMap, ::FlexCounters::CounterIndex, ::FlexCounters::QuillFlexCounter)
  QIT_DECLARE(CounterTable, Quill::Table, "FlexCounters::CounterTable", FLEX_COUNTERS_COUNTER_TABLE_ATTRS)
#undef FLEX_COUNTERS_COUNTER_TABLE_ATTRS
  QIT_TYPE_RECORD()
  explicit CounterTable(Qit::Name const& name) : Quill::Table(name) {}

  // Stores a value under the counter index it carries.
  void counterIs(QuillFlexCounter const& value) { counterIs(value.counterIndex(), value); }
  // What a lookup yields for an index the table lacks.
  static QuillFlexCounter defaultEntry() { return QuillFlexCounter(); }
};

}  // namespace FlexCounters

namespace Ozo::FlexCounter {

#define OZO_FLEX_COUNTER_CONFIG_STATES(E) E(disabled_, 0) E(enabled_, 1)
QIT_ENUM(ConfigState, Qit::U32, "ConfigState", OZO_FLEX_COUNTER_CONFIG_STATES)
#undef OZO_FLEX_COUNTER_CONFIG_STATES

class Config : public Qit::PtrInterface {
 public:
#define OZO_FLEX_COUNTER_CONFIG_ATTRS(A)                    \
  A(RO, featureId, FeatureId, ::FlexCounters::FeatureId, 0) \
  A(RO, aggregationNeeded, AggregationNeeded, bool, false)  \
  A(RO, numCountersPerObject, NumCountersPerObject, ::Qit::U32, 0)
  QIT_DECLARE(Config, Qit::PtrInterface, "Ozo::FlexCounter::Config", OZO_FLEX_COUNTER_CONFIG_ATTRS)
#undef OZO_FLEX_COUNTER_CONFIG_ATTRS
  QIT_PLAIN_TYPE_RECORD()
 public:
  Config(FlexCounters::FeatureId featureId, bool aggregationNeeded, Qit::U32 numCountersPerObject) {
    featureIdIs(featureId);
    aggregationNeededIs(aggregationNeeded);
    numCountersPerObjectIs(numCountersPerObject);
  }
};

// The key of a counter table: the feature and a second component (0xFFFFFFFF: the aggregated table).
class CounterTableKey : public Qit::Value {
 public:
  static constexpr Qit::U32 kAggregated = 0xFFFFFFFF;
#define OZO_COUNTER_TABLE_KEY_ATTRS(A)                          \
  A(SCALAR, featureId, FeatureId, ::FlexCounters::FeatureId, 0) \
  A(SCALAR, key, Key, ::Qit::U32, 0)
  QIT_VALUE(CounterTableKey, Qit::Value, "Ozo::FlexCounter::CounterTableKey", OZO_COUNTER_TABLE_KEY_ATTRS)
#undef OZO_COUNTER_TABLE_KEY_ATTRS
};

class FeatureConfigDir : public Qit::Entity {
 public:
#define OZO_FEATURE_CONFIG_DIR_ATTRS(A)                                            \
  A(COLL, featureConfig, FeatureConfig, ::Qit::HashMap, ::FlexCounters::FeatureId, \
    ::Ozo::FlexCounter::ConfigState)
  QIT_DECLARE(FeatureConfigDir, Qit::Entity, "Ozo::FlexCounter::FeatureConfigDir",
              OZO_FEATURE_CONFIG_DIR_ATTRS)
#undef OZO_FEATURE_CONFIG_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit FeatureConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
  // Whether the feature has an entry (in any state).
  bool featureConfigHas(FlexCounters::FeatureId id) const { return featureConfig_.findValue(id) != nullptr; }
};

class FeatureStatus : public Qit::PtrInterface {
 public:
#define OZO_FEATURE_STATUS_ATTRS(A)                         \
  A(RO, featureId, FeatureId, ::FlexCounters::FeatureId, 0) \
  A(SCALAR, state, State, bool, false)
  QIT_DECLARE(FeatureStatus, Qit::PtrInterface, "Ozo::FlexCounter::FeatureStatus", OZO_FEATURE_STATUS_ATTRS)
#undef OZO_FEATURE_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
 public:
  explicit FeatureStatus(FlexCounters::FeatureId id) { featureIdIs(id); }
};

class FeatureStatusDir : public Qit::Entity {
 public:
#define OZO_FEATURE_STATUS_DIR_ATTRS(A)                                            \
  A(COLL, featureStatus, FeatureStatus, ::Qit::HashMap, ::FlexCounters::FeatureId, \
    ::Qit::Ptr<::Ozo::FlexCounter::FeatureStatus>)
  QIT_DECLARE(FeatureStatusDir, Qit::Entity, "Ozo::FlexCounter::FeatureStatusDir",
              OZO_FEATURE_STATUS_DIR_ATTRS)
#undef OZO_FEATURE_STATUS_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit FeatureStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Ozo::FlexCounter

namespace Ozo::FlexCounterAgent {

class ConfigDir : public Qit::Entity {
 public:
#define OZO_FLEX_COUNTER_AGENT_CONFIG_DIR_ATTRS(A)                   \
  A(COLL, config, Config, ::Qit::HashMap, ::FlexCounters::FeatureId, \
    ::Qit::Ptr<::Ozo::FlexCounter::Config const>)
  QIT_DECLARE(ConfigDir, Qit::Entity, "Ozo::FlexCounterAgent::ConfigDir",
              OZO_FLEX_COUNTER_AGENT_CONFIG_DIR_ATTRS)
#undef OZO_FLEX_COUNTER_AGENT_CONFIG_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit ConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
};

class StatusDir : public Qit::Entity {
 public:
  QIT_DECLARE(StatusDir, Qit::Entity, "Ozo::FlexCounterAgent::StatusDir", QIT_NO_ATTRS)
  QIT_TYPE_RECORD()
  explicit StatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Ozo::FlexCounterAgent

namespace KeldaCommon::FlexCounterAgent {

// The pool the flex-counter agent gave a feature: counters `baseCounterIdx` to `baseCounterIdx + size - 1`
// of pool `poolId`, counted in `offsetMode`.
class KeldaPoolResponse : public Qit::Value {
 public:
#define KELDA_POOL_RESPONSE_ATTRS(A)                       \
  A(SCALAR, poolId, PoolId, ::Qit::U8, 0)                  \
  A(SCALAR, offsetMode, OffsetMode, ::Qit::U8, 0)          \
  A(SCALAR, baseCounterIdx, BaseCounterIdx, ::Qit::U16, 0) \
  A(SCALAR, size, Size, ::Qit::U32, 0)
  QIT_VALUE(KeldaPoolResponse, Qit::Value, "KeldaCommon::FlexCounterAgent::KeldaPoolResponse",
            KELDA_POOL_RESPONSE_ATTRS)
#undef KELDA_POOL_RESPONSE_ATTRS
};

class KeldaPoolResponseCollectionDir : public Qit::Entity {
 public:
#define KELDA_POOL_RESPONSE_COLLECTION_DIR_ATTRS(A)                              \
  A(COLL, poolResponse, PoolResponse, ::Qit::HashMap, ::FlexCounters::FeatureId, \
    ::KeldaCommon::FlexCounterAgent::KeldaPoolResponse)
  QIT_DECLARE(KeldaPoolResponseCollectionDir, Qit::Entity,
              "KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir",
              KELDA_POOL_RESPONSE_COLLECTION_DIR_ATTRS)
#undef KELDA_POOL_RESPONSE_COLLECTION_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit KeldaPoolResponseCollectionDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaCommon::FlexCounterAgent

namespace Ozo::FlexCounter {

// A feature's chip counter helper: hands counted objects their counter blocks.
class FlexCounterFeatureHelper : public Qit::PtrInterface {
 public:
  // The block of the object (a VNI, a VTEP address in network order): the one it holds, else a new one;
  // null while the feature has no pool or its pool has no free block.
  virtual Qit::Ptr<CounterInfo const> counterInfoIs(Config const& config, Qit::U32 objectKey) = 0;
  virtual void counterInfoDel(Qit::U32 objectKey) = 0;
};

}  // namespace Ozo::FlexCounter

namespace KeldaCommon::FlexCounter {

class KeldaCounterInfoCollection : public Qit::Entity {
 public:
#define KELDA_COUNTER_INFO_COLLECTION_ATTRS(A)                            \
  A(COLL, keldaCounterInfo, KeldaCounterInfo, ::Qit::HashMap, ::Qit::U32, \
    ::Qit::Ptr<::KeldaCommon::FlexCounter::KeldaCounterInfo const>)
  QIT_DECLARE(KeldaCounterInfoCollection, Qit::Entity, "KeldaCommon::FlexCounter::KeldaCounterInfoCollection",
              KELDA_COUNTER_INFO_COLLECTION_ATTRS)
#undef KELDA_COUNTER_INFO_COLLECTION_ATTRS
  QIT_TYPE_RECORD()
  explicit KeldaCounterInfoCollection(Qit::Name const& name) : Qit::Entity(name) {}
};

class KeldaFlexCounterHelper : public Ozo::FlexCounter::FlexCounterFeatureHelper {
 public:
  using PoolDir = KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir;
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<KeldaFlexCounterHelper> KeldaFlexCounterHelperIs(
      Qit::Ptr<KeldaCounterInfoCollection> const& keldaCounterInfoCollection,
      Qit::Ptr<PoolDir const> const& keldaPoolResponseCollectionDir);

  Qit::Ptr<KeldaCounterInfoCollection> const& keldaCounterInfoCollection() const { return coll_; }
  Qit::Ptr<PoolDir const> const& keldaPoolResponseCollectionDir() const { return pools_; }

  // The next free block of `numCountersPerObject` counters of the feature's pool (the lowest first).
  Qit::Ptr<Ozo::FlexCounter::CounterInfo const> counterInfoIs(Ozo::FlexCounter::Config const& config,
                                                              Qit::U32 objectKey) override;
  void counterInfoDel(Qit::U32 objectKey) override;

 private:
  KeldaFlexCounterHelper(Qit::Ptr<KeldaCounterInfoCollection> const& coll,
                         Qit::Ptr<PoolDir const> const& pools)
      : coll_(coll), pools_(pools) {}
  Qit::Ptr<KeldaCounterInfoCollection> coll_;
  Qit::Ptr<PoolDir const> pools_;
};

}  // namespace KeldaCommon::FlexCounter

// The VTEP statuses the VTEP child follows (their headers are the .cpp's).
namespace Vxlan {
class VxlanHwStatusDir;
}  // namespace Vxlan
namespace Ozo::VXLAN {
class OzoVxlanHwHerVtepStatusDir;
}  // namespace Ozo::VXLAN

namespace Ozo::FlexCounter {

// What both child counter machines share: the feature's configuration filed with the flex-counter agent
// while the child lives, and the feature's live and snapshot counter tables.
class FlexCounterSmBase : public Qit::PtrInterface {
 public:
#define OZO_FLEX_COUNTER_SM_BASE_ATTRS(A)                                                    \
  A(COLL, counterTable, CounterTable, ::Qit::HashMap, ::Ozo::FlexCounter::CounterTableKey,   \
    ::Qit::Ptr<::FlexCounters::CounterTable>)                                                \
  A(COLL, snapshotTable, SnapshotTable, ::Qit::HashMap, ::Ozo::FlexCounter::CounterTableKey, \
    ::Qit::Ptr<::FlexCounters::CounterTable>)
  QIT_DECLARE(FlexCounterSmBase, Qit::PtrInterface, "Ozo::FlexCounter::FlexCounterSmBase",
              OZO_FLEX_COUNTER_SM_BASE_ATTRS)
#undef OZO_FLEX_COUNTER_SM_BASE_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  Qit::Ptr<Config const> const& config() const { return config_; }
  Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir() const { return agentConfigDir_; }
  Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir() const { return agentStatusDir_; }
  Qit::Ptr<FlexCounterFeatureHelper> const& helper() const { return helper_; }
  Qit::Ptr<Hivedb::EntityManager> const& entityManager() const { return entityManager_; }
  // The state-database paths of the feature's tables: "flexCounter/counters/<feature>/<key>/live" and
  // ".../snapshot".
  static std::string tablePath(CounterTableKey const& key, bool snapshot);

 protected:
  FlexCounterSmBase(Qit::Ptr<Config const> const& config,
                    Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                    Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                    Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                    Qit::Ptr<Hivedb::EntityManager> const& entityManager);
  ~FlexCounterSmBase() override;

 private:
  Qit::Ptr<FlexCounters::CounterTable> table(CounterTableKey const& key, bool snapshot);

  Qit::Ptr<Config const> config_;
  Qit::Ptr<FlexCounterAgent::ConfigDir> agentConfigDir_;
  Qit::Ptr<FlexCounterAgent::StatusDir const> agentStatusDir_;
  Qit::Ptr<FlexCounterFeatureHelper> helper_;
  Qit::Ptr<Hivedb::EntityManager> entityManager_;
};

class VniFlexCounterSm : public FlexCounterSmBase {
 public:
  QIT_PLAIN_TYPE_RECORD()
  VniFlexCounterSm(Qit::Ptr<Config const> const& config,
                   Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                   Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                   Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                   Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                   Qit::Ptr<VniFlexCounterStatus> const& vniFlexCounterStatus,
                   Qit::Ptr<VXLAN::OzoVniInfo const> const& vniInfo);
  ~VniFlexCounterSm() override;
  Qit::Ptr<VniFlexCounterStatus> const& vniFlexCounterStatus() const { return status_; }
  Qit::Ptr<VXLAN::OzoVniInfo const> const& vniInfo() const { return vniInfo_; }

  // Counts the VNI from now on: its block is published in the status (false: no block to be had).
  bool vniCounterIs(Vxlan::Vni vni);
  void vniCounterDel(Vxlan::Vni vni);
  // Whether a tunnel interface's VLAN<->VNI map maps a VLAN to the VNI.
  bool vniMapped(Vxlan::Vni vni) const;
  // Brings the VNI's counter in line with the maps: counted while mapped, withdrawn once no map has it.
  void handleVni(Vxlan::Vni vni);

 private:
  class QitVniInfo;
  class QitVlanVniMapShadow;
  // A tunnel interface's map was set, replaced or removed: the VNIs of the old and the new map follow.
  void handleMapShadow(Nexo::IntfId const& intf);

  Qit::Ptr<VniFlexCounterStatus> status_;
  Qit::Ptr<VXLAN::OzoVniInfo const> vniInfo_;
  Qit::Ptr<QitVniInfo> vniInfoReactor_;
  // One reactor per map watched (a tunnel interface has one map; the system has one tunnel interface).
  std::vector<Qit::Ptr<QitVlanVniMapShadow>> mapReactors_;
};

class VtepFlexCounterSm : public FlexCounterSmBase {
 public:
  QIT_PLAIN_TYPE_RECORD()
  VtepFlexCounterSm(Qit::Ptr<Config const> const& config,
                    Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                    Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                    Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                    Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                    Qit::Ptr<VtepFlexCounterStatus> const& vtepFlexCounterStatus,
                    Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir,
                    Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir);
  ~VtepFlexCounterSm() override;
  Qit::Ptr<VtepFlexCounterStatus> const& vtepFlexCounterStatus() const { return status_; }

  // The endpoint counts from now on (its block published in the status), or no longer, unless a VTEP
  // status still lists it.
  void addVtepFlexCounter(Nexo::IpAddr const& vtep);
  void removeVtepFlexCounter(Nexo::IpAddr const& vtep);
  // Whether the VXLAN hardware status (under any tunnel interface) or the head-end replication status lists
  // the endpoint.
  bool vtepListed(Nexo::IpAddr const& vtep) const;
  // Brings the endpoint's counter in line: counted while listed or asked for, withdrawn otherwise.
  void handleVtep(Nexo::IpAddr const& vtep);

 private:
  class QitVxlanHwStatusDir;
  class QitVxlanHwStatus;
  class QitHerVtepStatusDir;
  // A tunnel interface's hardware status was set, replaced or removed: the VTEPs of both follow.
  void handleHwStatus(Nexo::IntfId const& intf);
  // The two VTEP statuses in their own types (null: none, or a record of another type).
  Vxlan::VxlanHwStatusDir const* hwStatusDir() const;
  VXLAN::OzoVxlanHwHerVtepStatusDir const* herStatusDir() const;
  void vtepCounterIs(Nexo::IpAddr const& vtep);
  void vtepCounterDel(Nexo::IpAddr const& vtep);

  Qit::Ptr<VtepFlexCounterStatus> status_;
  Qit::Ptr<Qit::Entity const> vxlanHwStatusDir_;
  Qit::Ptr<Qit::Entity const> herVtepStatusDir_;
  // The endpoints asked for by address (the default endpoint 0.0.0.0), counted whatever the statuses list.
  std::vector<Nexo::IpAddr> requested_;
  Qit::Ptr<QitVxlanHwStatusDir> hwStatusDirReactor_;
  std::vector<Qit::Ptr<QitVxlanHwStatus>> hwStatusReactors_;
  Qit::Ptr<QitHerVtepStatusDir> herReactor_;
};

// The inputs both control machines hold, in their constructor's order.
class FlexCounterControlSmBase : public Qit::Entity {
 public:
  QIT_PLAIN_TYPE_RECORD()
  Qit::Ptr<Config const> const& config() const { return config_; }
  Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir() const { return agentConfigDir_; }
  Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir() const { return agentStatusDir_; }
  Qit::Ptr<FeatureConfigDir const> const& featureConfigDir() const { return featureConfigDir_; }
  Qit::Ptr<FeatureStatusDir> const& featureStatusDir() const { return featureStatusDir_; }
  Qit::Ptr<FlexCounterFeatureHelper> const& helper() const { return helper_; }
  Qit::Ptr<Hivedb::EntityManager> const& entityManager() const { return entityManager_; }
  Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter() const { return vxlanHwCounter_; }
  // The machine's own feature id, from its configuration.
  FlexCounters::FeatureId featureId() const { return config_ ? config_->featureId() : 0; }
  // The configuration state of a feature: 0 without an entry.
  ConfigState featureState(FlexCounters::FeatureId id) const;

  virtual void featureConfigDirIs(Qit::Ptr<FeatureConfigDir const> const& dir);
  virtual void featureConfigDirDel() { featureConfigDirIs(nullptr); }
  virtual void vxlanHwCounterIs(Qit::Ptr<Vxlan::VxlanHwCounter const> const& counter) {
    vxlanHwCounter_ = counter;
  }
  virtual void vxlanHwCounterDel() { vxlanHwCounter_ = nullptr; }
  virtual void featureStateIs(ConfigState state) { featureState_ = state; }
  virtual void initializedIs(bool initialized) { initialized_ = initialized; }
  bool initialized() const { return initialized_; }

  // The hooks of the chip family: a feature's configuration entry changed; the machine was built.
  virtual void handleFeatureConfig(FlexCounters::FeatureId featureId) { (void)featureId; }
  virtual void handleInitialized() {}

  // Switching notifications on starts following the feature configuration.
  void hasNotificationActiveIs(bool active) override;

 protected:
  FlexCounterControlSmBase(Qit::Name const& name, Qit::Ptr<Config const> const& config,
                           Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                           Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                           Qit::Ptr<FeatureConfigDir const> const& featureConfigDir,
                           Qit::Ptr<FeatureStatusDir> const& featureStatusDir,
                           Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                           Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                           Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter);
  ~FlexCounterControlSmBase() override;

 private:
  class QitFeatureConfigDir;
  Qit::Ptr<Config const> config_;
  Qit::Ptr<FlexCounterAgent::ConfigDir> agentConfigDir_;
  Qit::Ptr<FlexCounterAgent::StatusDir const> agentStatusDir_;
  Qit::Ptr<FeatureConfigDir const> featureConfigDir_;
  Qit::Ptr<FeatureStatusDir> featureStatusDir_;
  Qit::Ptr<FlexCounterFeatureHelper> helper_;
  Qit::Ptr<Hivedb::EntityManager> entityManager_;
  Qit::Ptr<Vxlan::VxlanHwCounter const> vxlanHwCounter_;
  Qit::Ptr<QitFeatureConfigDir> reactor_;
  ConfigState featureState_ = disabled_;
  bool initialized_ = false;
};

class VniFlexCounterControlSm : public FlexCounterControlSmBase {
 public:
  QIT_PLAIN_TYPE_RECORD()
  Qit::Ptr<VniFlexCounterStatus> const& vniFlexCounterStatus() const { return vniFlexCounterStatus_; }
  Qit::Ptr<VXLAN::OzoVniInfo const> const& vniInfo() const { return vniInfo_; }
  // The child VNI counter machine (null while the counters are off).
  Qit::Ptr<VniFlexCounterSm> const& vniFlexCounterSm() const { return vniFlexCounterSm_; }
  // Makes the child from the inputs; a child made from the very same inputs stays.
  virtual void vniFlexCounterSmIs(Qit::Ptr<Config const> const& config,
                                  Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                                  Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                                  Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                                  Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                                  Qit::Ptr<VniFlexCounterStatus> const& vniFlexCounterStatus,
                                  Qit::Ptr<VXLAN::OzoVniInfo const> const& vniInfo);
  virtual void vniFlexCounterSmDel() { vniFlexCounterSm_ = nullptr; }

 protected:
  VniFlexCounterControlSm(Qit::Name const& name, Qit::Ptr<Config const> const& config,
                          Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                          Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                          Qit::Ptr<FeatureConfigDir const> const& featureConfigDir,
                          Qit::Ptr<FeatureStatusDir> const& featureStatusDir,
                          Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                          Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                          Qit::Ptr<VniFlexCounterStatus> const& vniFlexCounterStatus,
                          Qit::Ptr<VXLAN::OzoVniInfo const> const& vniInfo,
                          Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter);

 private:
  Qit::Ptr<VniFlexCounterStatus> vniFlexCounterStatus_;
  Qit::Ptr<VXLAN::OzoVniInfo const> vniInfo_;
  Qit::Ptr<VniFlexCounterSm> vniFlexCounterSm_;
};

class VtepFlexCounterControlSm : public FlexCounterControlSmBase {
 public:
  QIT_PLAIN_TYPE_RECORD()
  Qit::Ptr<VtepFlexCounterStatus> const& vtepFlexCounterStatus() const { return vtepFlexCounterStatus_; }
  Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir() const { return vxlanHwStatusDir_; }
  Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir() const { return herVtepStatusDir_; }
  // The child tunnel-endpoint counter machine (null while the counters are off).
  Qit::Ptr<VtepFlexCounterSm> const& vtepFlexCounterSm() const { return vtepFlexCounterSm_; }
  virtual void vtepFlexCounterSmIs(Qit::Ptr<Config const> const& config,
                                   Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                                   Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                                   Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                                   Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                                   Qit::Ptr<VtepFlexCounterStatus> const& vtepFlexCounterStatus,
                                   Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir,
                                   Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir);
  virtual void vtepFlexCounterSmDel() { vtepFlexCounterSm_ = nullptr; }

  // The base's handling: the child exists while the own feature is enabled, and is dropped otherwise;
  // other features change nothing.
  void handleFeatureConfig(FlexCounters::FeatureId featureId) override;

 protected:
  VtepFlexCounterControlSm(Qit::Name const& name, Qit::Ptr<Config const> const& config,
                           Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                           Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                           Qit::Ptr<FeatureConfigDir const> const& featureConfigDir,
                           Qit::Ptr<FeatureStatusDir> const& featureStatusDir,
                           Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                           Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                           Qit::Ptr<VtepFlexCounterStatus> const& vtepFlexCounterStatus,
                           Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir,
                           Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir,
                           Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter);

 private:
  Qit::Ptr<VtepFlexCounterStatus> vtepFlexCounterStatus_;
  Qit::Ptr<Qit::Entity const> vxlanHwStatusDir_;
  Qit::Ptr<Qit::Entity const> herVtepStatusDir_;
  Qit::Ptr<VtepFlexCounterSm> vtepFlexCounterSm_;
};

}  // namespace Ozo::FlexCounter
