/*
 * Gives VNIs and VTEPs their hardware counters. A control machine follows the feature
 * configuration and holds a child machine; the child files its config with the agent, sets up a
 * live and a snapshot table, and follows the VXLAN records. A record change ends in one reconcile
 * step per key (handleVni, handleVtep), which compares what the records list with what the status
 * holds, then asks the helper for a counter block or gives one back. A block in the helper's
 * collection and its status entry are released together. Ending a child returns its blocks,
 * empties its status and withdraws the config.
 */
#include "Ozo/OzoFlexCounter.h"

#include <algorithm>

#include "Ozo/OzoVxlanRecords.h"
#include "Records/VxlanHwStatus.h"

// Each QIT_DEFINE_TYPE_OF entity here is paired with QIT_DEFINE_NEW_ENTITY. The state machines
// have a type record only: their constructors need more inputs than a name.
QIT_DEFINE_VALUE_TYPE(FlexCounters::CounterIndex, "FlexCounters::CounterIndex", "")
QIT_DEFINE_VALUE_TYPE(FlexCounters::QuillFlexCounter, "FlexCounters::QuillFlexCounter", "")
QIT_DEFINE_TYPE_OF(FlexCounters::CounterTable, "FlexCounters::CounterTable", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(FlexCounters::CounterTable)
QIT_DEFINE_ENUM_TYPE(Ozo::FlexCounter::ConfigState, "Ozo::FlexCounter::ConfigState", "")
QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::Config, "Ozo::FlexCounter::Config", "Qit::PtrInterface")
QIT_DEFINE_VALUE_TYPE(Ozo::FlexCounter::CounterTableKey, "Ozo::FlexCounter::CounterTableKey", "")
QIT_DEFINE_TYPE_OF(Ozo::FlexCounter::FeatureConfigDir, "Ozo::FlexCounter::FeatureConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::FlexCounter::FeatureConfigDir)
QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::FeatureStatus, "Ozo::FlexCounter::FeatureStatus", "Qit::PtrInterface")
QIT_DEFINE_TYPE_OF(Ozo::FlexCounter::FeatureStatusDir, "Ozo::FlexCounter::FeatureStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::FlexCounter::FeatureStatusDir)
QIT_DEFINE_TYPE_OF(Ozo::FlexCounterAgent::ConfigDir, "Ozo::FlexCounterAgent::ConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::FlexCounterAgent::ConfigDir)
QIT_DEFINE_TYPE_OF(Ozo::FlexCounterAgent::StatusDir, "Ozo::FlexCounterAgent::StatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::FlexCounterAgent::StatusDir)
QIT_DEFINE_VALUE_TYPE(KeldaCommon::FlexCounterAgent::KeldaPoolResponse,
                      "KeldaCommon::FlexCounterAgent::KeldaPoolResponse", "")
QIT_DEFINE_TYPE_OF(KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir,
                   "KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir)
QIT_DEFINE_TYPE_OF(KeldaCommon::FlexCounter::KeldaCounterInfoCollection,
                   "KeldaCommon::FlexCounter::KeldaCounterInfoCollection", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCommon::FlexCounter::KeldaCounterInfoCollection)
QIT_DEFINE_PLAIN_TYPE(KeldaCommon::FlexCounter::KeldaFlexCounterHelper,
                      "KeldaCommon::FlexCounter::KeldaFlexCounterHelper", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::FlexCounterSmBase, "Ozo::FlexCounter::FlexCounterSmBase",
                      "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::VniFlexCounterSm, "Ozo::FlexCounter::VniFlexCounterSm",
                      "Ozo::FlexCounter::FlexCounterSmBase")
QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::VtepFlexCounterSm, "Ozo::FlexCounter::VtepFlexCounterSm",
                      "Ozo::FlexCounter::FlexCounterSmBase")
QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::FlexCounterControlSmBase,
                      "Ozo::FlexCounter::FlexCounterControlSmBase", "Qit::Entity")
QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::VniFlexCounterControlSm, "Ozo::FlexCounter::VniFlexCounterControlSm",
                      "Ozo::FlexCounter::FlexCounterControlSmBase")
QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::VtepFlexCounterControlSm,
                      "Ozo::FlexCounter::VtepFlexCounterControlSm",
                      "Ozo::FlexCounter::FlexCounterControlSmBase")

namespace KeldaCommon::FlexCounter {

Qit::Ptr<KeldaFlexCounterHelper> KeldaFlexCounterHelper::KeldaFlexCounterHelperIs(
    Qit::Ptr<KeldaCounterInfoCollection> const& coll, Qit::Ptr<PoolDir const> const& pools) {
  return new KeldaFlexCounterHelper(coll, pools);
}

// Returns the block already held for objectKey, or reserves the lowest free one. The result is
// null when the collection or pool directory is missing, the pool is empty, the config asks for
// zero counters per object, or no whole block is free. The lookup uses objectKey alone, so
// features sharing one collection must not use equal keys: the second would be handed the first
// one's block.
Qit::Ptr<Ozo::FlexCounter::CounterInfo const> KeldaFlexCounterHelper::counterInfoIs(
    Ozo::FlexCounter::Config const& config, Qit::U32 objectKey) {
  if (!coll_ || !pools_) return nullptr;
  // A held block is returned before the pool is read, so it stays as it was even when the pool or
  // the counters per object have changed since.
  if (auto held = coll_->keldaCounterInfo(objectKey)) return held;
  Qit::U32 const n = config.numCountersPerObject();
  auto const response = pools_->poolResponse(config.featureId());
  auto const* pool = &response;
  // n is a divisor below, so zero has to leave here.
  if (pool->size() == 0 || n == 0) return nullptr;
  // The lowest block of the pool that no object holds.
  std::vector<bool> used(pool->size() / n, false);
  // The occupancy is rebuilt from the collection on each call, so there is no free list to keep in
  // step. With a pool base of 100, size 11 and n of 2 there are 5 blocks and one counter left
  // over; a held base of 104 marks block (104 - 100) / 2 = 2.
  for (auto it = coll_->keldaCounterInfoIteratorConst(); it; ++it) {
    Qit::U32 const base = it.value()->baseCounterIndex();
    // Bases below the pool are skipped because the unsigned subtraction that follows would wrap.
    // Bases past the last whole block drop out at the size check.
    if (base < pool->baseCounterIdx()) continue;
    Qit::U32 const block = (base - pool->baseCounterIdx()) / n;
    if (block < used.size()) used[block] = true;
  }
  for (std::size_t block = 0; block < used.size(); ++block) {
    if (used[block]) continue;
    // In the same example, with blocks 0 and 2 taken, the first free block is 1 and starts at
    // counter 100 + 1 * 2 = 102.
    Qit::U32 const base = pool->baseCounterIdx() + static_cast<Qit::U32>(block) * n;
    Qit::Ptr<KeldaCounterInfo> info =
        new KeldaCounterInfo(pool->poolId(), pool->offsetMode(), static_cast<Qit::U16>(base));
    info->baseCounterIndexIs(base);
    // This is the same choice of key that the FlexCounterSmBase constructor makes for its tables,
    // so an object's info names the table its feature filed. Change both together.
    info->tableKeyIs(config.aggregationNeeded() ? Ozo::FlexCounter::CounterTableKey::kAggregated : 0);
    // Filing the info is what reserves the block: the scan above finds it on the next call.
    coll_->keldaCounterInfoIs(objectKey, info);
    return info;
  }
  return nullptr;
}

// Frees the object's block: with the entry gone, the next scan in counterInfoIs leaves the block
// unmarked and may give it to another object.
void KeldaFlexCounterHelper::counterInfoDel(Qit::U32 objectKey) {
  if (coll_) coll_->keldaCounterInfoDel(objectKey);
}

}  // namespace KeldaCommon::FlexCounter

namespace Ozo::FlexCounter {

// For feature 3 and key 0 the live table's path is flexCounter/counters/3/0/live, and the
// snapshot's differs only in its last part. table() both looks up and files under this path.
std::string FlexCounterSmBase::tablePath(CounterTableKey const& key, bool snapshot) {
  return "flexCounter/counters/" + std::to_string(key.featureId()) + "/" + std::to_string(key.key()) +
         (snapshot ? "/snapshot" : "/live");
}

// Registers the feature for as long as the machine lives. Without a config it files nothing and
// has no tables; without an agent directory it still sets up the tables.
FlexCounterSmBase::FlexCounterSmBase(Qit::Ptr<Config const> const& config,
                                     Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                                     Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                                     Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                                     Qit::Ptr<Hivedb::EntityManager> const& entityManager)
    : config_(config),
      agentConfigDir_(agentConfigDir),
      agentStatusDir_(agentStatusDir),
      helper_(helper),
      entityManager_(entityManager) {
  if (!config_) return;
  if (agentConfigDir_) agentConfigDir_->configIs(config_->featureId(), config_);
  CounterTableKey const key(config_->featureId(),
                            config_->aggregationNeeded() ? CounterTableKey::kAggregated : 0);
  counterTableIs(key, table(key, false));
  snapshotTableIs(key, table(key, true));
}

// Runs after the derived destructor, which still needs the helper held here. The config is removed
// by feature id, whoever filed it last, so a successor with the same id must be built after this
// has run. The tables stay with the entity manager.
FlexCounterSmBase::~FlexCounterSmBase() {
  if (config_ && agentConfigDir_) agentConfigDir_->configDel(config_->featureId());
}

// Reuses the table already filed at the path, so a machine built later goes on with the same one.
// Without an entity manager each call makes a new table that is filed nowhere.
Qit::Ptr<FlexCounters::CounterTable> FlexCounterSmBase::table(CounterTableKey const& key, bool snapshot) {
  std::string const path = tablePath(key, snapshot);
  if (entityManager_) {
    if (auto held = entityManager_->getEntity<FlexCounters::CounterTable>(path)) return held;
  }
  Qit::Ptr<FlexCounters::CounterTable> made =
      new FlexCounters::CounterTable(Qit::Name(snapshot ? "snapshot" : "live"));
  if (entityManager_) entityManager_->entityIs(path, made);
  return made;
}

// A directory's child of one tunnel interface was set, replaced or removed: `reactors` keeps one reactor per
// child followed, moved to the new child, dropped with the child or made for a new one. Returns the keys of
// the child followed before (when it was replaced or removed) and of the new child, each of which the caller
// brings in line; `keysOf(child, out)` appends a child's keys.
template <class Key, class Reactor, class Child, class Owner, class KeysOf>
std::vector<Key> followChild(std::vector<Qit::Ptr<Reactor>>& reactors, Nexo::IntfId const& intf,
                             Qit::Ptr<Child const> const& child, Owner* owner, KeysOf keysOf) {
  // A key in both the old and the new child comes back twice: {10, 20} replaced by {20, 30} gives
  // 10, 20, 20, 30. The handlers can take this because they compare wanted with counted each time.
  std::vector<Key> keys;
  auto held = std::find_if(reactors.begin(), reactors.end(),
                           [&](Qit::Ptr<Reactor> const& r) { return r->intf() == intf; });
  if (held != reactors.end()) {
    // The old child's keys must be read before the reactor moves, since its notifier is the only
    // way left to that child: the directory already lists the new one. When the same child is
    // announced again, its keys are collected once, further down.
    if (auto const old = (*held)->notifier(); old && old != child) keysOf(*old, keys);
    if (child) {
      (*held)->notifierIs(child);
    } else {
      (*held)->notifierIs(nullptr);
      // The reactor is detached before it is erased, so it follows nothing even if something else
      // still holds it.
      reactors.erase(held);
    }
  } else if (child) {
    reactors.push_back(new Reactor(intf, child, owner));
  }
  // With neither a reactor nor a child, no key is collected and the caller has nothing to do.
  if (child) keysOf(*child, keys);
  return keys;
}

// Follows the tunnel interfaces' maps: a map set, replaced or removed.
class VniFlexCounterSm::QitVniInfo : public VXLAN::OzoVniInfo::NotifieeConst {
 public:
  QitVniInfo(Qit::Ptr<VXLAN::OzoVniInfo const> const& info, VniFlexCounterSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    // Attached last, once owner_ is set, so that a callback finds the reactor's own fields ready.
    notifierIs(info);
  }
  void onVlanVniMapShadow(Nexo::IntfId const& intf) override { owner_->handleMapShadow(intf); }

 private:
  // Plain pointer: the owner holds this reactor and detaches it in its destructor.
  VniFlexCounterSm* owner_;
};

// Follows one map's VNI -> VLAN entries.
class VniFlexCounterSm::QitVlanVniMapShadow : public VXLAN::VlanVniMapShadow::NotifieeConst {
 public:
  QitVlanVniMapShadow(Nexo::IntfId const& intf, Qit::Ptr<VXLAN::VlanVniMapShadow const> const& map,
                      VniFlexCounterSm* owner)
      : NotifieeConst(owner), intf_(intf), owner_(owner) {
    notifierIs(map);
  }
  Nexo::IntfId const& intf() const { return intf_; }
  // Only the VNI is passed on. handleVni reads all the maps for itself, as another interface may
  // still map the same VNI.
  void onVniVlanMap(Vxlan::Vni vni) override { owner_->handleVni(vni); }

 private:
  // The interface the map is filed under; followChild finds the reactor by it.
  Nexo::IntfId intf_;
  VniFlexCounterSm* owner_;
};

VniFlexCounterSm::VniFlexCounterSm(Qit::Ptr<Config const> const& config,
                                   Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                                   Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                                   Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                                   Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                                   Qit::Ptr<VniFlexCounterStatus> const& vniFlexCounterStatus,
                                   Qit::Ptr<VXLAN::OzoVniInfo const> const& vniInfo)
    : FlexCounterSmBase(config, agentConfigDir, agentStatusDir, helper, entityManager),
      status_(vniFlexCounterStatus),
      vniInfo_(vniInfo) {
  // Without the VNI maps nothing is followed, and a VNI is counted only through a direct call of
  // vniCounterIs.
  if (!vniInfo_) return;
  vniInfoReactor_ = new QitVniInfo(vniInfo_, this);
  // The VNIs mapped before the counters came on count from the start.
  std::vector<Nexo::IntfId> intfs;
  // The interfaces are copied out first, so that no iterator over the maps is open while
  // handleMapShadow makes reactors and counters.
  for (auto it = vniInfo_->vlanVniMapShadowIteratorConst(); it; ++it) intfs.push_back(it.key());
  for (Nexo::IntfId const& intf : intfs) handleMapShadow(intf);
}

// The reactors are detached before the counters are taken down, so that no notification can ask
// for a counter again halfway through.
VniFlexCounterSm::~VniFlexCounterSm() {
  if (vniInfoReactor_) vniInfoReactor_->notifierIs(nullptr);
  for (auto const& r : mapReactors_) r->notifierIs(nullptr);
  // The loop takes a new iterator each round, because vniCounterDel removes the entry it stands
  // on, and ends when the status is empty. An entry goes whoever filed it.
  if (!status_) return;
  while (auto it = status_->vniCounterInfoIterator()) vniCounterDel(it.key());
}

// Returns true once the VNI's counter is filed. It returns false and leaves the status alone when
// the status, helper or config is missing or the helper has no block to give. With
// KeldaFlexCounterHelper, a call for a VNI already counted files the same block again.
bool VniFlexCounterSm::vniCounterIs(Vxlan::Vni vni) {
  if (!status_ || !helper() || !config()) return false;
  auto info = helper()->counterInfoIs(*config(), vni.value());
  if (!info) return false;
  status_->vniCounterInfoIs(vni, info);
  return true;
}

// Gives back the block and drops the status entry. If only the entry were dropped, the block would
// stay marked as used and be lost to other objects.
void VniFlexCounterSm::vniCounterDel(Vxlan::Vni vni) {
  if (helper()) helper()->counterInfoDel(vni.value());
  if (status_) status_->vniCounterInfoDel(vni);
}

// One interface mapping the VNI is enough; interfaces whose map is null are passed over.
bool VniFlexCounterSm::vniMapped(Vxlan::Vni vni) const {
  if (!vniInfo_) return false;
  for (auto it = vniInfo_->vlanVniMapShadowIteratorConst(); it; ++it) {
    if (it.value() && it.value()->vniVlanMapIteratorConst().isMemberOf(vni)) return true;
  }
  return false;
}

// Brings one VNI in line with the maps: mapped but uncounted asks for a counter, counted but
// unmapped gives it up, and the other two cases change nothing. A VNI that one interface drops
// while another still maps it therefore keeps its block. A VNI that found no free block is tried
// again at its next notification.
void VniFlexCounterSm::handleVni(Vxlan::Vni vni) {
  if (!status_) return;
  bool const counted = static_cast<bool>(status_->vniCounterInfo(vni));
  if (vniMapped(vni)) {
    if (!counted) vniCounterIs(vni);
  } else if (counted) {
    vniCounterDel(vni);
  }
}

// The map is null when the interface's entry is gone. followChild then drops the interface's
// reactor and returns the VNIs it had, which handleVni releases unless another map still has them.
void VniFlexCounterSm::handleMapShadow(Nexo::IntfId const& intf) {
  Qit::Ptr<VXLAN::VlanVniMapShadow const> const map = vniInfo_ ? vniInfo_->vlanVniMapShadow(intf) : nullptr;
  auto const vnisOf = [](VXLAN::VlanVniMapShadow const& m, std::vector<Vxlan::Vni>& out) {
    for (auto it = m.vniVlanMapIteratorConst(); it; ++it) out.push_back(it.key());
  };
  for (Vxlan::Vni const vni : followChild<Vxlan::Vni>(mapReactors_, intf, map, this, vnisOf)) handleVni(vni);
}

// Follows the VXLAN hardware status: a tunnel interface's status set, replaced or removed.
class VtepFlexCounterSm::QitVxlanHwStatusDir : public Vxlan::VxlanHwStatusDir::NotifieeConst {
 public:
  QitVxlanHwStatusDir(Vxlan::VxlanHwStatusDir const* dir, VtepFlexCounterSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(dir);
  }
  void onVxlanHwStatus(Nexo::IntfId const& intf) override { owner_->handleHwStatus(intf); }

 private:
  VtepFlexCounterSm* owner_;
};

// Follows one tunnel interface's programmed VTEPs.
class VtepFlexCounterSm::QitVxlanHwStatus : public Vxlan::VxlanHwStatus::NotifieeConst {
 public:
  QitVxlanHwStatus(Nexo::IntfId const& intf, Qit::Ptr<Vxlan::VxlanHwStatus const> const& status,
                   VtepFlexCounterSm* owner)
      : NotifieeConst(owner), intf_(intf), owner_(owner) {
    notifierIs(status);
  }
  Nexo::IntfId const& intf() const { return intf_; }
  // The same VTEP can be listed under several interfaces and in the flood list, so the owner
  // checks its sources again instead of acting on this one change.
  void onVtep(Nexo::IpAddr vtep) override { owner_->handleVtep(vtep); }

 private:
  Nexo::IntfId intf_;
  VtepFlexCounterSm* owner_;
};

// Follows the VTEPs flooded frames are replicated to.
class VtepFlexCounterSm::QitHerVtepStatusDir : public VXLAN::OzoVxlanHwHerVtepStatusDir::NotifieeConst {
 public:
  QitHerVtepStatusDir(VXLAN::OzoVxlanHwHerVtepStatusDir const* dir, VtepFlexCounterSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(dir);
  }
  void onHerVtepStatus(Nexo::IpAddr vtep) override { owner_->handleVtep(vtep); }

 private:
  VtepFlexCounterSm* owner_;
};

VtepFlexCounterSm::VtepFlexCounterSm(Qit::Ptr<Config const> const& config,
                                     Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
                                     Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
                                     Qit::Ptr<FlexCounterFeatureHelper> const& helper,
                                     Qit::Ptr<Hivedb::EntityManager> const& entityManager,
                                     Qit::Ptr<VtepFlexCounterStatus> const& vtepFlexCounterStatus,
                                     Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir,
                                     Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir)
    : FlexCounterSmBase(config, agentConfigDir, agentStatusDir, helper, entityManager),
      status_(vtepFlexCounterStatus),
      vxlanHwStatusDir_(vxlanHwStatusDir),
      herVtepStatusDir_(ozoVxlanHwHerVtepStatusDir) {
  // The VTEPs listed before the counters came on count from the start.
  if (auto const* dir = hwStatusDir()) {
    // The reactor is in place before the listing is read, so later changes are followed from here
    // on. Meeting a VTEP twice does no harm, as handleVtep compares before it acts.
    hwStatusDirReactor_ = new QitVxlanHwStatusDir(dir, this);
    std::vector<Nexo::IntfId> intfs;
    for (auto it = dir->vxlanHwStatusIteratorConst(); it; ++it) intfs.push_back(it.key());
    for (Nexo::IntfId const& intf : intfs) handleHwStatus(intf);
  }
  // A VTEP that is in both sources gets one counter: the second visit finds it counted and asks
  // for no further block.
  if (auto const* her = herStatusDir()) {
    herReactor_ = new QitHerVtepStatusDir(her, this);
    std::vector<Nexo::IpAddr> vteps;
    for (auto it = her->herVtepStatusIteratorConst(); it; ++it) vteps.push_back(it.key());
    for (Nexo::IpAddr const& vtep : vteps) handleVtep(vtep);
  }
}

// As in the VNI machine, the sources are detached first and the status emptied afterwards.
// Counters of explicitly requested VTEPs go too.
VtepFlexCounterSm::~VtepFlexCounterSm() {
  if (hwStatusDirReactor_) hwStatusDirReactor_->notifierIs(nullptr);
  for (auto const& r : hwStatusReactors_) r->notifierIs(nullptr);
  if (herReactor_) herReactor_->notifierIs(nullptr);
  if (!status_) return;
  while (auto it = status_->vtepCounterInfoIterator()) vtepCounterDel(it.key());
}

// The address's numeric value serves as the object key. When no block is free the status stays as
// it is, and unlike vniCounterIs the caller is not told.
void VtepFlexCounterSm::vtepCounterIs(Nexo::IpAddr const& vtep) {
  if (!status_ || !helper() || !config()) return;
  if (auto info = helper()->counterInfoIs(*config(), vtep.value())) status_->vtepCounterInfoIs(vtep, info);
}

void VtepFlexCounterSm::vtepCounterDel(Nexo::IpAddr const& vtep) {
  if (helper()) helper()->counterInfoDel(vtep.value());
  if (status_) status_->vtepCounterInfoDel(vtep);
}

// requested_ holds a VTEP once, however often it is asked for. It makes handleVtep keep the
// counter when no status record lists the VTEP, and it keeps the request even if no block was free
// this time.
void VtepFlexCounterSm::addVtepFlexCounter(Nexo::IpAddr const& vtep) {
  if (std::find(requested_.begin(), requested_.end(), vtep) == requested_.end()) requested_.push_back(vtep);
  vtepCounterIs(vtep);
}

// Requests are not counted, so one removal undoes any number of adds. The counter stays while the
// hardware status or the flood list still names the VTEP.
void VtepFlexCounterSm::removeVtepFlexCounter(Nexo::IpAddr const& vtep) {
  requested_.erase(std::remove(requested_.begin(), requested_.end(), vtep), requested_.end());
  if (!vtepListed(vtep)) vtepCounterDel(vtep);
}

// Looks at the two status sources and leaves out requested_, because removeVtepFlexCounter has to
// know whether something other than the request keeps the counter.
bool VtepFlexCounterSm::vtepListed(Nexo::IpAddr const& vtep) const {
  if (auto const* dir = hwStatusDir()) {
    for (auto it = dir->vxlanHwStatusIteratorConst(); it; ++it) {
      if (it.value() && it.value()->vtepIteratorConst().isMemberOf(vtep)) return true;
    }
  }
  auto const* her = herStatusDir();
  return her && her->herVtepStatusIteratorConst().isMemberOf(vtep);
}

// A VTEP is wanted while an interface has it programmed, flooding replicates to it, or it was
// requested. For one that is in the hardware status and the flood list, leaving the first changes
// nothing; leaving the second as well releases its block.
void VtepFlexCounterSm::handleVtep(Nexo::IpAddr const& vtep) {
  if (!status_) return;
  bool const counted = static_cast<bool>(status_->vtepCounterInfo(vtep));
  bool const wanted =
      vtepListed(vtep) || std::find(requested_.begin(), requested_.end(), vtep) != requested_.end();
  if (wanted && !counted) {
    vtepCounterIs(vtep);
  } else if (!wanted && counted) {
    vtepCounterDel(vtep);
  }
}

// Works as handleMapShadow does, for VTEPs: a null status means the interface's entry is gone, and
// the VTEPs it had are checked once more against the remaining sources.
void VtepFlexCounterSm::handleHwStatus(Nexo::IntfId const& intf) {
  Vxlan::VxlanHwStatusDir const* const dir = hwStatusDir();
  Qit::Ptr<Vxlan::VxlanHwStatus const> const status = dir ? dir->vxlanHwStatus(intf) : nullptr;
  auto const vtepsOf = [](Vxlan::VxlanHwStatus const& st, std::vector<Nexo::IpAddr>& out) {
    for (auto it = st.vtepIteratorConst(); it; ++it) out.push_back(it.key());
  };
  for (Nexo::IpAddr const& vtep : followChild<Nexo::IpAddr>(hwStatusReactors_, intf, status, this, vtepsOf))
    handleVtep(vtep);
}

// The directory is held as a generic entity. dynamic_cast gives null both for a missing entity and
// for one of another type, and the callers then take this source as listing nothing.
Vxlan::VxlanHwStatusDir const* VtepFlexCounterSm::hwStatusDir() const {
  return dynamic_cast<Vxlan::VxlanHwStatusDir const*>(vxlanHwStatusDir_.ptr());
}

VXLAN::OzoVxlanHwHerVtepStatusDir const* VtepFlexCounterSm::herStatusDir() const {
  return dynamic_cast<VXLAN::OzoVxlanHwHerVtepStatusDir const*>(herVtepStatusDir_.ptr());
}

class FlexCounterControlSmBase::QitFeatureConfigDir : public FeatureConfigDir::NotifieeConst {
 public:
  QitFeatureConfigDir(Qit::Ptr<FeatureConfigDir const> const& dir, FlexCounterControlSmBase* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(dir);
  }
  void onFeatureConfig(FlexCounters::FeatureId id) override { owner_->handleFeatureConfig(id); }

 private:
  FlexCounterControlSmBase* owner_;
};

FlexCounterControlSmBase::FlexCounterControlSmBase(
    Qit::Name const& name, Qit::Ptr<Config const> const& config,
    Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<FeatureConfigDir const> const& featureConfigDir,
    Qit::Ptr<FeatureStatusDir> const& featureStatusDir, Qit::Ptr<FlexCounterFeatureHelper> const& helper,
    Qit::Ptr<Hivedb::EntityManager> const& entityManager,
    Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter)
    : Qit::Entity(name),
      config_(config),
      agentConfigDir_(agentConfigDir),
      agentStatusDir_(agentStatusDir),
      featureStatusDir_(featureStatusDir),
      helper_(helper),
      entityManager_(entityManager),
      vxlanHwCounter_(vxlanHwCounter) {
  // The machine follows the configuration once its notifications are switched on.
  Qit::PtrInterface::hasNotificationActiveIs(false);
  // This has to follow the switch-off above: featureConfigDirIs copies the machine's present
  // setting to the new reactor, so the reactor starts switched off too.
  featureConfigDirIs(featureConfigDir);
}

// The reactor holds a plain pointer to this machine, so it must stop following before the machine
// is gone.
FlexCounterControlSmBase::~FlexCounterControlSmBase() {
  if (reactor_) reactor_->notifierIs(nullptr);
}

// Without a configuration directory the feature reads as disabled.
ConfigState FlexCounterControlSmBase::featureState(FlexCounters::FeatureId id) const {
  return featureConfigDir_ ? featureConfigDir_->featureConfig(id) : disabled_;
}

// The old reactor is detached before a new one is made, so at most one directory is followed. A
// null directory leaves no reactor. The new reactor takes the machine's notification setting, so
// changing the directory does not wake a machine that is switched off.
void FlexCounterControlSmBase::featureConfigDirIs(Qit::Ptr<FeatureConfigDir const> const& dir) {
  if (reactor_) reactor_->notifierIs(nullptr);
  reactor_ = nullptr;
  featureConfigDir_ = dir;
  if (!dir) return;
  reactor_ = new QitFeatureConfigDir(dir, this);
  reactor_->hasNotificationActiveIs(hasNotificationActive());
}

// Keeps the reactor's setting equal to the machine's for later changes; featureConfigDirIs does
// the same for a newly made reactor.
void FlexCounterControlSmBase::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  if (reactor_) reactor_->hasNotificationActiveIs(active);
}

// Makes no child machine, whatever the feature's state, unlike the VTEP control machine;
// vniFlexCounterSmIs builds it.
VniFlexCounterControlSm::VniFlexCounterControlSm(
    Qit::Name const& name, Qit::Ptr<Config const> const& config,
    Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<FeatureConfigDir const> const& featureConfigDir,
    Qit::Ptr<FeatureStatusDir> const& featureStatusDir, Qit::Ptr<FlexCounterFeatureHelper> const& helper,
    Qit::Ptr<Hivedb::EntityManager> const& entityManager,
    Qit::Ptr<VniFlexCounterStatus> const& vniFlexCounterStatus,
    Qit::Ptr<VXLAN::OzoVniInfo const> const& vniInfo,
    Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter)
    : FlexCounterControlSmBase(name, config, agentConfigDir, agentStatusDir, featureConfigDir,
                               featureStatusDir, helper, entityManager, vxlanHwCounter),
      vniFlexCounterStatus_(vniFlexCounterStatus),
      vniInfo_(vniInfo) {}

// Keeps the child when all seven inputs equal its own, so a repeated call costs no VNI its block.
// One different input replaces the child, and the blocks are then reserved afresh.
void VniFlexCounterControlSm::vniFlexCounterSmIs(
    Qit::Ptr<Config const> const& config, Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<FlexCounterFeatureHelper> const& helper, Qit::Ptr<Hivedb::EntityManager> const& entityManager,
    Qit::Ptr<VniFlexCounterStatus> const& vniFlexCounterStatus,
    Qit::Ptr<VXLAN::OzoVniInfo const> const& vniInfo) {
  auto const& c = vniFlexCounterSm_;
  if (c && c->config() == config && c->agentConfigDir() == agentConfigDir &&
      c->agentStatusDir() == agentStatusDir && c->helper() == helper && c->entityManager() == entityManager &&
      c->vniFlexCounterStatus() == vniFlexCounterStatus && c->vniInfo() == vniInfo)
    return;
  // The old child withdraws before the new one files the feature again.
  vniFlexCounterSm_ = nullptr;
  // Without the reset above, the new machine would file its config first; the old one's destructor
  // would then delete it under the same feature id and empty a status they share.
  vniFlexCounterSm_ = new VniFlexCounterSm(config, agentConfigDir, agentStatusDir, helper, entityManager,
                                           vniFlexCounterStatus, vniInfo);
}

// The inputs are also kept as members, because handleFeatureConfig needs them to build the machine
// again whenever the feature is enabled. The base constructor has set the directory by the time
// the body asks for the feature's state.
VtepFlexCounterControlSm::VtepFlexCounterControlSm(
    Qit::Name const& name, Qit::Ptr<Config const> const& config,
    Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<FeatureConfigDir const> const& featureConfigDir,
    Qit::Ptr<FeatureStatusDir> const& featureStatusDir, Qit::Ptr<FlexCounterFeatureHelper> const& helper,
    Qit::Ptr<Hivedb::EntityManager> const& entityManager,
    Qit::Ptr<VtepFlexCounterStatus> const& vtepFlexCounterStatus,
    Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir,
    Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir,
    Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter)
    : FlexCounterControlSmBase(name, config, agentConfigDir, agentStatusDir, featureConfigDir,
                               featureStatusDir, helper, entityManager, vxlanHwCounter),
      vtepFlexCounterStatus_(vtepFlexCounterStatus),
      vxlanHwStatusDir_(vxlanHwStatusDir),
      herVtepStatusDir_(ozoVxlanHwHerVtepStatusDir) {
  // A feature enabled already counts from the start.
  if (featureState(featureId()) == enabled_)
    vtepFlexCounterSm_ =
        new VtepFlexCounterSm(config, agentConfigDir, agentStatusDir, helper, entityManager,
                              vtepFlexCounterStatus, vxlanHwStatusDir, ozoVxlanHwHerVtepStatusDir);
}

// A machine in place stays whatever the arguments are: unlike vniFlexCounterSmIs, this does not
// compare them. New inputs count only once that machine has been dropped.
void VtepFlexCounterControlSm::vtepFlexCounterSmIs(
    Qit::Ptr<Config const> const& config, Qit::Ptr<FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<FlexCounterFeatureHelper> const& helper, Qit::Ptr<Hivedb::EntityManager> const& entityManager,
    Qit::Ptr<VtepFlexCounterStatus> const& vtepFlexCounterStatus,
    Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir,
    Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir) {
  if (vtepFlexCounterSm_) return;
  vtepFlexCounterSm_ =
      new VtepFlexCounterSm(config, agentConfigDir, agentStatusDir, helper, entityManager,
                            vtepFlexCounterStatus, vxlanHwStatusDir, ozoVxlanHwHerVtepStatusDir);
}

// The directory is keyed by feature, so notifications for other ids are ignored. Hearing enabled_
// again keeps the running machine and its blocks; any other state drops the machine.
void VtepFlexCounterControlSm::handleFeatureConfig(FlexCounters::FeatureId id) {
  if (id != featureId()) return;
  if (featureState(id) == enabled_) {
    vtepFlexCounterSmIs(config(), agentConfigDir(), agentStatusDir(), helper(), entityManager(),
                        vtepFlexCounterStatus_, vxlanHwStatusDir_, herVtepStatusDir_);
  } else {
    vtepFlexCounterSmDel();
  }
}

}  // namespace Ozo::FlexCounter
