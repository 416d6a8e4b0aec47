/*
 * Turns the flow port groups configured per slice into L2 multicast group indexes and, where asked
 * for, class ids, and publishes both in the flow status record. Reactors on the slice directory,
 * on each slice and on each flow lead to `programFlow`, which takes the resources, and to
 * `releaseFlow`, which gives them back. `taken_` remembers what each flow holds and the local
 * port-list copies remember for which ports, so a release matches its intake even after the
 * configuration has changed. Intake does nothing until `handleInitialized` has made the class id
 * bitmap. `verify` compares configuration, local state and status.
 */
#include "features/KeldaL2FlowMcastHelper.h"

#include "Blinklog/Blinklog.h"
#include "Ozo/OzoMulticast.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::FlowClassId, "KeldaL2::FlowClassId", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::FlowdexL2McastHelperSm, "KeldaL2::FlowdexL2McastHelperSm", "Qit::PtrInterface")

namespace KeldaL2 {

// The handle is a function-local static, so it is built at first use and does not depend on the
// order in which static objects of other source files are initialized.
Qit::TraceHandle& flowMcastHelperTrace() {
  static Qit::TraceHandle h("KeldaL2FlowMcastHelper", false);
  return h;
}

#define FTRACE(level, text) QTRACE(flowMcastHelperTrace(), level, text)

Qit::Ptr<FlowClassId> flowClassIdFactory() { return new FlowClassId(); }

namespace {

// Slice and flow name together identify a flow: the same flow name under two slices gives two
// keys, and so two entries in `taken_` and in the status.
OpenFlowTable::FlowRequestorKey keyOf(Qit::Name const& slice, Qit::String8 const& flow) {
  return OpenFlowTable::FlowRequestorKey(slice, flow);
}

}  // namespace

// ---- reactors ----

class FlowdexL2McastHelperSm::QitAcsd : public Fcsd::NotifieeConst {
 public:
  QitAcsd(Qit::Ptr<Fcsd const> const& acsd, FlowdexL2McastHelperSm* sm) : NotifieeConst(sm), sm_(sm) {
    notifierIs(acsd);
  }
  void onIntf(Nexo::IntfId const& intf) override { sm_->handleIntf(intf); }
  void onIntfqitImmediate() override { sm_->handleIntf(); }
  void onVerifyData() override {
    // Reads the verify data afresh from the watched record, so a replaced or removed object
    // re-points or drops the verify reactor.
    if (notifier()) sm_->verifyDataIs(static_cast<Fcsd const*>(notifier().ptr())->verifyData());
  }

 private:
  FlowdexL2McastHelperSm* sm_;
};

// Runs the machine's consistency check when the verify data notifies; `requestVerify` asks for
// that through the same kind of object.
class FlowdexL2McastHelperSm::QitVerifyData : public Ozo::VerifyData::NotifieeConst {
 public:
  QitVerifyData(Qit::Ptr<Ozo::VerifyData const> const& data, FlowdexL2McastHelperSm* sm)
      : NotifieeConst(sm), sm_(sm) {
    notifierIs(data);
  }
  void onVerify() override { sm_->verify(); }

 private:
  FlowdexL2McastHelperSm* sm_;
};

// Follows the directory of slices: a change of one name handles that slice, whether it came or
// went, and the immediate form walks the whole directory.
class FlowdexL2McastHelperSm::QitFxL2McastConfigSliceDir : public Qit::Dir::NotifieeConst {
 public:
  QitFxL2McastConfigSliceDir(Qit::Ptr<Qit::Dir const> const& dir, FlowdexL2McastHelperSm* sm)
      : NotifieeConst(sm), sm_(sm) {
    notifierIs(dir);
  }
  void onEntity(Qit::Name const& name) override { sm_->handleInput(name); }
  void onEntityqitImmediate() override { sm_->handleInput(); }

 private:
  FlowdexL2McastHelperSm* sm_;
};

// Watches one flow's configuration entry. The slice reactor holds this one in its map and is
// reached back through a plain pointer. The name is copied at construction because the clean-up
// needs it for the key when the entry may already be gone.
class FlowdexL2McastHelperSm::QitFlowPortGroupConfig : public FlowPortGroupConfig::NotifieeConst {
 public:
  QitFlowPortGroupConfig(Qit::Ptr<FlowPortGroupConfig const> const& entry, QitFlowL2McastConfig* slice,
                         FlowdexL2McastHelperSm* sm)
      : NotifieeConst(sm), slice_(slice), sm_(sm), name_(entry->name()) {
    notifierIs(entry);
  }
  Qit::String8 const& name() const { return name_; }
  Qit::Ptr<FlowPortGroupConfig const> entry() const {
    return Qit::Ptr<FlowPortGroupConfig const>(static_cast<FlowPortGroupConfig const*>(notifier().ptr()));
  }
  void rebind(Qit::Ptr<FlowPortGroupConfig const> const& entry) {
    // The same entry object again is no news. Without this return, every refresh of the slice
    // would release and reprogram each of its flows.
    if (notifier().ptr() == entry.ptr()) return;
    notifierIs(entry);
    handleCookie();
  }
  void onCookie() override { handleCookie(); }
  void handleCookie();
  void doFlowCleanup();

 private:
  QitFlowL2McastConfig* slice_;
  FlowdexL2McastHelperSm* sm_;
  Qit::String8 name_;
};

// Watches one slice and holds a reactor for each of its flows. Construction first binds all flows
// and then runs `handleInitialized`, which programs those that carry a cookie, so the slice's flow
// map is complete before the first flow is programmed.
class FlowdexL2McastHelperSm::QitFlowL2McastConfig : public FlowL2McastConfig::NotifieeConst {
 public:
  QitFlowL2McastConfig(Qit::Ptr<FlowL2McastConfig const> const& record, FlowdexL2McastHelperSm* sm)
      : NotifieeConst(sm), sm_(sm), name_(record->name()) {
    notifierIs(record);
    for (auto it = record->flowPortGroupConfigIteratorConst(); it; ++it)
      flowPortGroupConfigIs(it.value(), false);
    handleInitialized();
  }
  Qit::Name const& name() const { return name_; }
  bool initialized() const { return initialized_; }
  Qit::Ptr<FlowL2McastConfig const> record() const {
    return Qit::Ptr<FlowL2McastConfig const>(static_cast<FlowL2McastConfig const*>(notifier().ptr()));
  }
  std::map<Qit::String8, Qit::Ptr<QitFlowPortGroupConfig>> const& flows() const { return flows_; }

  void rebind(Qit::Ptr<FlowL2McastConfig const> const& record) {
    // `handleInput` passes every slice of the directory here again, so an unchanged record must
    // cost nothing. A new record object under the same name has its flows compared one by one in
    // `refresh`.
    if (notifier().ptr() == record.ptr()) return;
    notifierIs(record);
    refresh();
  }
  void onFlowPortGroupConfig(Qit::String8 const& flow) override {
    // The notification carries just the name; whether the flow came or went is read from the
    // record.
    if (Qit::Ptr<FlowPortGroupConfig> const entry = record()->flowPortGroupConfig(flow)) {
      flowPortGroupConfigIs(entry, true);
    } else {
      flowPortGroupConfigDel(flow);
    }
  }
  void onFlowPortGroupConfigqitImmediate() override { refresh(); }

  void handleInitialized() {
    FTRACE(4, " FlowdexL2McastHelperSm::QitFlowL2McastConfig::"
                  << "handleInitialized"
                  << " initialized " << initialized_);
    BLINKLOG(4, "handleInitialized slice %s", name_.c_str());
    initialized_ = true;
    // The loop walks a copy of the map, so handling a flow cannot disturb the iteration. The
    // reinstall hook is stamped with the current time for each flow, also for one whose cookie is
    // still 0, and after its cookie was handled.
    for (auto const& [flow, reactor] : std::map(flows_)) {
      reactor->handleCookie();
      if (sm_->flowL2McastStatus()) sm_->flowL2McastStatus()->flowReinstallHookIs(flow, Qit::now());
    }
  }
  void doConfigCleanup();

  // A new flow reactor only binds; one that watched another entry object is re-pointed, which runs its
  // cookie handling.
  void flowPortGroupConfigIs(Qit::Ptr<FlowPortGroupConfig const> const& entry, bool live) {
    (void)live;
    auto const it = flows_.find(entry->name());
    if (it == flows_.end()) {
      flows_[entry->name()] = new QitFlowPortGroupConfig(entry, this, sm_);
      return;
    }
    it->second->rebind(entry);
  }
  // Drops one flow; an unknown name is ignored. `flow` may be a reference to the key inside
  // `flows_` itself, as `retire` passes it, so it must not be read after the erase. The clean-up
  // uses the reactor's own copy of the name instead.
  void flowPortGroupConfigDel(Qit::String8 const& flow) {
    auto const it = flows_.find(flow);
    if (it == flows_.end()) return;
    // This counted pointer keeps the reactor alive once the map entry is gone; the clean-up and
    // the detaching below still use it.
    Qit::Ptr<QitFlowPortGroupConfig> const reactor = it->second;
    flows_.erase(it);
    reactor->doFlowCleanup();
    reactor->qitDoZombieReactors(true);
    reactor->notifierIs(nullptr);
  }
  // The flows of the record now: every present entry bound, every flow the record lacks dropped.
  void refresh() {
    // A record that is gone ends here and leaves the flows bound; `retire` is what takes them
    // down.
    Qit::Ptr<FlowL2McastConfig const> const r = record();
    if (!r) return;
    for (auto it = r->flowPortGroupConfigIteratorConst(); it; ++it) flowPortGroupConfigIs(it.value(), true);
    for (auto const& [flow, reactor] : std::map(flows_))
      if (!r->flowPortGroupConfig(flow)) flowPortGroupConfigDel(flow);
  }
  // The slice goes: its clean-up, then each flow's.
  void retire() {
    // Runs while the slice name and the flow reactors still exist. It releases whatever the
    // slice's flows hold, so each flow clean-up after it finds nothing taken and merely checks
    // that no status is left.
    doConfigCleanup();
    while (!flows_.empty()) flowPortGroupConfigDel(flows_.begin()->first);
    notifierIs(nullptr);
  }

 private:
  FlowdexL2McastHelperSm* sm_;
  Qit::Name name_;
  bool initialized_ = false;
  std::map<Qit::String8, Qit::Ptr<QitFlowPortGroupConfig>> flows_;
};

// Programs the flow when its cookie is not 0. A cookie of 0 means the flow is not yet asked for:
// nothing is taken, and nothing held is given back either. Any other value goes to `programFlow`,
// which first releases what an earlier cookie took.
void FlowdexL2McastHelperSm::QitFlowPortGroupConfig::handleCookie() {
  Qit::Ptr<FlowPortGroupConfig const> const e = entry();
  FTRACE(4, "handleCookie"
                << " slice " << slice_->name() << " flowName " << name_ << " name " << (e ? e->name() : "")
                << " config " << Qit::referenceToStrep(e) << " cookie " << (e ? e->cookie() : 0.0));
  BLINKLOG(4, "handleCookie slice %s flow %s", slice_->name().c_str(), name_.c_str());
  QIT_ASSERT_TEXT(e, "flowPortGroupConfig()");
  FTRACE(4, "handleCookie"
                << " flowportconfig present " << Qit::referenceToStrep(e));
  if (e->cookie() == 0) return;
  FTRACE(4, "non zero cookie ");
  sm_->programFlow(slice_->name(), *e);
}

// Gives back what one flow holds. With `disableCleanupOnRestart` set, it returns before touching
// anything, so groups, class ids and published status stay as they are.
void FlowdexL2McastHelperSm::QitFlowPortGroupConfig::doFlowCleanup() {
  FTRACE(4, "doFlowCleanup"
                << " name " << name_);
  BLINKLOG(4, "doFlowCleanup %s", name_.c_str());
  if (sm_->disableCleanupOnRestart()) {
    FTRACE(4, "Disable cleanup in case of restart");
    return;
  }
  Key const key = keyOf(slice_->name(), name_);
  FTRACE(4, "doFlowCleanup"
                << " key " << key);
  // A flow that was never programmed, or that the slice clean-up has already released, has no
  // entry in `taken_`; for it the other branch asserts that no status is published under its key.
  if (sm_->localFlowPortGroupsSize() && sm_->taken_.count(key)) {
    sm_->releaseFlow(key, name_);
    FTRACE(4, "doFlowCleanup"
                  << " localcopy and status deleted");
  } else {
    if (sm_->localFlowPortGroupsSize() == 0)
      FTRACE(4, "doFlowCleanup"
                    << " local entry not present,  assert status not present too ");
    QIT_ASSERT_TEXT(!sm_->flowL2McastStatus() || !sm_->flowL2McastStatus()->flowPortGroupStatusHas(key),
                    "!status->flowPortGroupStatusIteratorConst().isMemberOf( key )");
  }
  sm_->requestVerify();
}

// Releases the flows of this slice by walking `taken_`, not the configuration, so flows whose
// entries have already disappeared are covered too.
void FlowdexL2McastHelperSm::QitFlowL2McastConfig::doConfigCleanup() {
  FTRACE(4, "doConfigCleanup"
                << " name " << name_);
  BLINKLOG(4, "doConfigCleanup %s", name_.c_str());
  if (sm_->disableCleanupOnRestart()) {
    FTRACE(4, "Disable cleanup in case of restart");
    return;
  }
  // `releaseFlow` erases from `taken_`, so the loop needs a copy. The key and flow name passed
  // below also live in that copy and stay valid after the erase.
  for (auto const& [key, taken] : std::map(sm_->taken_)) {
    FTRACE(4, "doConfigCleanup"
                  << " key " << key);
    if (key.sliceName() != name_) continue;
    FTRACE(4, "doConfigCleanup"
                  << " localentry " << sm_->localFlowPortGroups(key));
    sm_->releaseFlow(key, key.flowName());
    FTRACE(4, "doConfigCleanup"
                  << " local deleted");
    FTRACE(4, "doConfigCleanup"
                  << " status deleted");
  }
  Qit::Ptr<Qit::Dir const> const dir = sm_->fxL2McastConfigSliceDir();
  // With the directory empty, no flow can be configured any more, so the status must hold no entry
  // of any slice.
  if (dir && dir->entitySize() == 0) {
    FTRACE(4, "All slices gone");
    QIT_ASSERT_TEXT(!sm_->flowL2McastStatus() || sm_->flowL2McastStatus()->flowPortGroupStatusSize() == 0,
                    "!status->flowPortGroupStatuss()");
  }
  sm_->requestVerify();
}

// ---- the machine ----

Qit::Ptr<FlowdexL2McastHelperSm> FlowdexL2McastHelperSm::FlowdexL2McastHelperSmIs(
    Qit::Ptr<Fcsd const> const& acsd, Qit::Ptr<Fcsd> const& fcsd, Qit::Ptr<Qit::Dir const> const& dir,
    Qit::Ptr<FlowL2McastStatus> const& status, Qit::Ptr<KeldaL2CommonMulticastData> const& scmd) {
  // Notifications are switched on after construction is finished; by then the constructor has
  // already taken in the slices that were present.
  Qit::Ptr<FlowdexL2McastHelperSm> sm = new FlowdexL2McastHelperSm(acsd, fcsd, dir, status, scmd);
  sm->hasNotificationActiveIs(true);
  return sm;
}

FlowdexL2McastHelperSm::FlowdexL2McastHelperSm(Qit::Ptr<Fcsd const> const& acsd, Qit::Ptr<Fcsd> const& fcsd,
                                               Qit::Ptr<Qit::Dir const> const& dir,
                                               Qit::Ptr<FlowL2McastStatus> const& status,
                                               Qit::Ptr<KeldaL2CommonMulticastData> const& scmd) {
  // The order matters: the directory, status and common multicast data are set before
  // `handleInitialized`, because that call programs the flows already configured and needs all
  // three. The verify reactor made just before it only binds and runs no check.
  if (acsd) acsd_ = new QitAcsd(acsd, this);
  fcsdIs(fcsd);
  if (dir) sliceDir_ = new QitFxL2McastConfigSliceDir(dir, this);
  flowL2McastStatusIs(status);
  scmdIs(scmd);
  handleInput();
  verifyDataIs(acsd ? Qit::Ptr<Ozo::VerifyData const>(acsd->verifyData()) : nullptr);
  handleInitialized();
}

FlowdexL2McastHelperSm::~FlowdexL2McastHelperSm() {
  // The slices go first, because their clean-ups return groups and class ids and still need the
  // bitmap, the class id records and the status. Dropping the bitmap earlier would make
  // `releaseClassId` fail its assertion.
  qitDoZombieReactors(true);
  if (acsd_) acsd_->notifierIs(nullptr);
  if (sliceDir_) sliceDir_->notifierIs(nullptr);
  if (verifyData_) verifyData_->notifierIs(nullptr);
  hgClassIdBitmapDel();
  flowClassIdsDelAll();
}

// Passes the switch on to the reactors that exist now. A slice made later gets its own call in
// `flowL2McastConfigIs`.
void FlowdexL2McastHelperSm::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  if (acsd_) acsd_->hasNotificationActiveIs(active);
  if (sliceDir_) sliceDir_->hasNotificationActiveIs(active);
  if (verifyData_) verifyData_->hasNotificationActiveIs(active);
  for (auto const& [name, slice] : slices_) slice->hasNotificationActiveIs(active);
}

void FlowdexL2McastHelperSm::qitDoZombieReactors(bool zombie) {
  // A repeated call with the same value does nothing, so the destructor adds no second clean-up
  // when the machine was retired before.
  if (zombie == zombie_) return;
  zombie_ = zombie;
  if (zombie) {
    // The slices' clean-ups run as their reactors go.
    while (!slices_.empty()) {
      // Each slice leaves the map before it is retired, so the loop always makes progress; the
      // counted pointer keeps the slice alive until its flows are released.
      Qit::Ptr<QitFlowL2McastConfig> const slice = slices_.begin()->second;
      slices_.erase(slices_.begin());
      slice->retire();
      slice->qitDoZombieReactors(true);
    }
  }
  Qit::PtrInterface::qitDoZombieReactors(zombie);
}

Qit::Ptr<FlowdexL2McastHelperSm::Fcsd const> FlowdexL2McastHelperSm::acsd() const {
  return acsd_ ? Qit::Ptr<Fcsd const>(static_cast<Fcsd const*>(acsd_->notifier().ptr())) : nullptr;
}

// Points the machine at another common data record. Null just detaches the reactor, and the same
// object is ignored. For a new one the verify data is taken over as well, and every interface is
// handled again, since its port ids may differ.
void FlowdexL2McastHelperSm::acsdIs(Qit::Ptr<Fcsd const> const& acsd) {
  if (!acsd) {
    if (acsd_) acsd_->notifierIs(nullptr);
    acsd_ = nullptr;
    return;
  }
  if (acsd_ && acsd_->notifier().ptr() == acsd.ptr()) return;
  if (acsd_) {
    acsd_->notifierIs(acsd);
  } else {
    acsd_ = new QitAcsd(acsd, this);
  }
  verifyDataIs(acsd->verifyData());
  handleIntf();
}

Qit::Ptr<Qit::Dir const> FlowdexL2McastHelperSm::fxL2McastConfigSliceDir() const {
  return sliceDir_ ? Qit::Ptr<Qit::Dir const>(static_cast<Qit::Dir const*>(sliceDir_->notifier().ptr()))
                   : nullptr;
}

// Three cases: null drops the reactor, the first object is merely bound, and a different object
// later is bound and checked at once. The same object again changes nothing.
void FlowdexL2McastHelperSm::verifyDataIs(Qit::Ptr<Ozo::VerifyData const> const& data) {
  if (!data) {
    if (verifyData_) verifyData_->notifierIs(nullptr);
    verifyData_ = nullptr;
    return;
  }
  if (!verifyData_) {
    verifyData_ = new QitVerifyData(data, this);
    return;
  }
  if (verifyData_->notifier().ptr() == data.ptr()) return;
  verifyData_->notifierIs(data);
  verify();
}

Qit::Ptr<FlowdexL2McastHelperSm::QitFlowL2McastConfig> FlowdexL2McastHelperSm::flowL2McastConfig(
    Qit::Name const& slice) const {
  auto const it = slices_.find(slice);
  return it == slices_.end() ? nullptr : it->second;
}

// Takes in a slice record. A slice already known is rebound, which does nothing for the same
// object, so this may be called repeatedly. A new slice programs its flows inside its constructor,
// before it is entered in `slices_`; code reached from there must not expect to find it in the
// map.
void FlowdexL2McastHelperSm::flowL2McastConfigIs(Qit::Ptr<FlowL2McastConfig const> const& record) {
  auto const it = slices_.find(record->name());
  if (it != slices_.end()) {
    it->second->rebind(record);
    return;
  }
  Qit::Ptr<QitFlowL2McastConfig> const slice = new QitFlowL2McastConfig(record, this);
  slices_[record->name()] = slice;
  slice->hasNotificationActiveIs(true);
}

void FlowdexL2McastHelperSm::flowL2McastConfigDel(Qit::Name const& name) {
  auto const it = slices_.find(name);
  if (it == slices_.end()) return;
  // Holds the reactor across the erase, since `retire` still has to release the slice's flows.
  Qit::Ptr<QitFlowL2McastConfig> const slice = it->second;
  slices_.erase(it);
  slice->retire();
  slice->qitDoZombieReactors(true);
}

void FlowdexL2McastHelperSm::requestVerify() {
  if (!fcsd()) return;
  Qit::Ptr<Ozo::VerifyData> const data = fcsd()->verifyData();
  // The check is asked for only where the verify data says it is required; without common data or
  // verify data this does nothing.
  if (data && data->verifyRequired()) data->doRequestVerify();
}

// ---- intake ----

void FlowdexL2McastHelperSm::handleInput() {
  FTRACE(4, "handleInput"
                << " intialized " << initialized());
  BLINKLOG(4, "handleInput");
  if (!initialized()) return;
  Qit::Ptr<Qit::Dir const> const dir = fxL2McastConfigSliceDir();
  if (!dir || dir->entitySize() == 0) {
    FTRACE(4, "handleInput"
                  << " slice config dir not populated yet");
    return;
  }
  std::vector<Qit::Name> names;
  // The names are copied out first, so no directory iterator is open while the slices are handled.
  for (auto it = dir->entityIteratorConst(); it; ++it) names.push_back(it.key());
  for (Qit::Name const& name : names) handleInput(name);
  requestVerify();
}

void FlowdexL2McastHelperSm::handleInput(Qit::Name const& name) {
  FTRACE(4, "handleInput"
                << " slice config name  " << name);
  BLINKLOG(4, "handleInput %s", name.c_str());
  if (!initialized()) return;
  Qit::Ptr<Qit::Dir const> const dir = fxL2McastConfigSliceDir();
  // The record is null if there is no directory, if the name is gone, or if the entity has another
  // type. All three count as a removed slice.
  Qit::Ptr<FlowL2McastConfig const> const record(
      dir ? dynamic_cast<FlowL2McastConfig const*>(dir->entity(name).ptr()) : nullptr);
  if (record) {
    FTRACE(4, "handleInput"
                  << " l2mcConfig  " << Qit::referenceToStrep(record));
    flowL2McastConfigIs(record);
  } else {
    FTRACE(4, "input config for " << name << " is NULL.");
    flowL2McastConfigDel(name);
  }
  requestVerify();
}

// Collects the member interfaces into the list that serves as the key for both the multicast
// groups and the class ids. Two flows with the same members therefore share one group and one
// class id. A flood flow, or one without a port group, gives an empty list.
Ozo::OzoPortList FlowdexL2McastHelperSm::buildPortList(Qit::Ptr<FlowPortGroup const> const& flowPortGroup,
                                                       bool flood) const {
  Ozo::OzoPortList list;
  if (flood) {
    FTRACE(4, "buildPortList"
                  << " flood action configured");
    return list;
  }
  if (!flowPortGroup) return list;
  for (auto it = flowPortGroup->memberIntfIteratorConst(); it; ++it) {
    FTRACE(4, "buildPortList"
                  << " interface " << it.key());
    list.intfIs(it.key(), true);
  }
  return list;
}

// Returns 0 if no flood group exists, which `programFlow` treats like any other missing group:
// nothing is published.
Qit::I64 FlowdexL2McastHelperSm::floodGroupIndex() {
  return Ozo::MulticastOverflow::instance().floodGroupIndex().value_or(0);
}

// Gets the group for a port list from the multicast helper. No helper and no free group id both
// come back as 0, so callers have one failure value to test. `ref` is passed as true for a flow
// that does not hold the group yet and as false for a refresh of one that does.
Qit::I64 FlowdexL2McastHelperSm::takeGroup(Qit::String8 const& flowName, Ozo::OzoPortList const& portList,
                                           bool update, bool ref) {
  MulticastHelperSm* const reactor = scmd() ? scmd()->mcastHelperSm().ptr() : nullptr;
  if (!reactor) return 0;
  try {
    return reactor->createOrUpdateFlowL2Mcast(flowName, portList, update, ref);
  } catch (Qit::RangeException const& e) {
    // The group manager has no group id left: the port list gets no group.
    FTRACE(3, "takeGroup"
                  << " flow " << flowName << " no group: " << e.what());
    return 0;
  }
}

// Takes the group and class id for one flow and publishes them. Each thing taken is noted in
// `taken_` at once, before any early return: a flow that fails halfway stays there unpublished,
// and a later `releaseFlow` gives back exactly what it got.
void FlowdexL2McastHelperSm::programFlow(Qit::Name const& slice, FlowPortGroupConfig const& entry) {
  FTRACE(4, "handleCookie"
                << " flowPortGroup " << Qit::referenceToStrep(entry.flowPortGroup()));
  Key const key = keyOf(slice, entry.name());
  if (taken_.count(key)) {
    // A new cookie on a programmed flow programs it anew.
    FTRACE(4, "handleCookie"
                  << " programmed before: given back and programmed again");
    releaseFlow(key, entry.name());
  }
  FTRACE(4, "handleCookie"
                << " new config, not present earlier ");
  Ozo::OzoPortList const portList = buildPortList(entry.flowPortGroup(), entry.flood());
  // The reference stays valid through the calls below, because a std::map does not move its
  // elements when others are added.
  Taken& taken = taken_[key];
  taken.flood = entry.flood();
  Qit::I64 l2McIndex = 0;
  Qit::U16 hgClassId = 0;
  localFlowPortGroupsIs(key, portList);
  if (entry.flood()) {
    // Flood flows share one group index and one class id that belong to the machine. They are not
    // counted per flow, which is why `releaseFlow` skips both for them.
    l2McIndex = floodGroupIndex();
    hgClassId = entry.hgClassIdRequired() ? static_cast<Qit::U16>(floodHgClassId()) : 0;
  } else {
    l2McIndex = takeGroup(entry.name(), portList, false, true);
    // A group record exists for the port list whenever the reactor made or shared one.
    MulticastHelperSm* const reactor = scmd() ? scmd()->mcastHelperSm().ptr() : nullptr;
    // Asks the helper whether a record exists instead of testing the index: even with index 0
    // there may be a record that has to be given back.
    taken.group = reactor && reactor->flowL2McastIds(portList);
    if (l2McIndex == 0) return;
    if (entry.hgClassIdRequired()) {
      hgClassId = allocateOrUpdateClassId(portList);
      // Set before the test for 0, because a counted class id record exists for the port list even
      // when no id was free; without the mark its count would never go down.
      taken.classId = true;
      if (hgClassId == 0) return;
    }
  }
  if (l2McIndex == 0) return;
  FTRACE(4, "handleCookie"
                << " status is populated");
  // The status entry and its cookie are written together; the cookie shows which request the ids
  // answer, and `verify` compares it with the configured one.
  if (flowL2McastStatus()) {
    flowL2McastStatus()
        ->flowPortGroupStatusIs(key, KeldaCentral::FlowPortGroupHwId(l2McIndex, hgClassId))
        ->cookieIs(entry.cookie());
    taken.published = true;
  }
  requestVerify();
}

// Undoes `programFlow` or the intake in `handleIntf` for one flow; an unknown key is ignored. The
// port list comes from the local copy, not from the configuration: if a flow was programmed for
// ports A and B and is now configured for A and C, the group and class id of A and B must be
// returned.
void FlowdexL2McastHelperSm::releaseFlow(Key const& key, Qit::String8 const& flowName) {
  auto const it = taken_.find(key);
  if (it == taken_.end()) return;
  // Both are copies, because the entries they come from are erased below.
  Taken const taken = it->second;
  Ozo::OzoPortList const portList = localFlowPortGroups(key);
  if (!taken.flood) {
    if (taken.group) {
      if (MulticastHelperSm* const reactor = scmd() ? scmd()->mcastHelperSm().ptr() : nullptr)
        reactor->deleteOrUpdateFlowL2Mcast(flowName, portList);
    }
    if (taken.classId) releaseOrUpdateClassId(portList);
  }
  taken_.erase(key);
  if (flowL2McastStatus()) flowL2McastStatus()->flowPortGroupStatusDel(key);
  localFlowPortGroupsDel(key);
}

// ---- class ids ----

Qit::Ptr<Kest::Bitmap> FlowdexL2McastHelperSm::hgClassIdBitmapIs(Qit::U64 id, Qit::U32 size,
                                                                 Kest::HBitmap::BitState initialBitState) {
  Qit::Ptr<Kest::Bitmap> const& held = hgClassIdBitmap();
  // A bitmap with the same id, size and initial state is kept together with its set bits. Any
  // other combination replaces it, and the ids marked in the old one are forgotten.
  if (held && held->id() == id && held->size() == size && held->initialBitState() == initialBitState)
    return held;
  Qit::Ptr<Kest::Bitmap> const fresh = Kest::bitmapFactory(id, size, initialBitState);
  if (!fresh) Qit::throwRangeException("null ValidPtr");
  hgClassIdBitmapIs(fresh);
  return fresh;
}

Qit::Ptr<Kest::Bitmap> FlowdexL2McastHelperSm::hgClassIdBitmapDel() {
  Qit::Ptr<Kest::Bitmap> old = hgClassIdBitmap();
  hgClassIdBitmapIs(Qit::Ptr<Kest::Bitmap>());
  return old;
}

// Hands out the lowest free id from 1 up to the bitmap size less one; 0 is kept to mean none. With
// a size of 4 and bits 1 and 2 set it returns 3, and the call after that returns 0. Without a
// bitmap the result is 0 as well.
Qit::U16 FlowdexL2McastHelperSm::allocateClassId() {
  FTRACE(4, "allocateClassId");
  BLINKLOG(4, "allocateClassId");
  Qit::Ptr<Kest::Bitmap> const& map = hgClassIdBitmap();
  Qit::I64 const bit = map ? map->findClearBitInRange(1, map->size() - 1, Kest::HBitmap::preferLowest) : -1;
  if (bit < 1) {
    FTRACE(3, "      All classId's are in use");
    BLINKLOG(3, "All classId's are in use");
    return 0;
  }
  map->setBit(static_cast<Qit::U32>(bit));
  return static_cast<Qit::U16>(bit);
}

void FlowdexL2McastHelperSm::releaseClassId(Qit::U16 hgClassId) {
  FTRACE(4, "releaseClassId");
  BLINKLOG(4, "releaseClassId");
  // Id 0 was never taken: a port list that got it during exhaustion gives nothing back.
  if (hgClassId == 0) return;
  // Clearing an id that is not set would mean that it was released twice, after which two port
  // lists could end up with the same id.
  QIT_ASSERT_TEXT(hgClassIdBitmap() && hgClassIdBitmap()->isBitSet(hgClassId),
                  "hgClassIdBitmap()->isBitSet( hgClassId )");
  hgClassIdBitmap()->clearBit(hgClassId);
}

// Shares one class id among the flows of a port list and counts them. If a first flow gets id 2,
// the count is 1; a second flow with the same ports gets 2 again and the count is 2. When no id is
// free, a record with id 0 is still made, and flows of that port list get 0 until the last of them
// has let go.
Qit::U16 FlowdexL2McastHelperSm::allocateOrUpdateClassId(Ozo::OzoPortList const& portList) {
  FTRACE(4, "allocateOrUpdateClassId");
  BLINKLOG(4, "allocateOrUpdateClassId");
  if (Qit::Ptr<FlowClassId> const record = flowClassIds(portList)) {
    record->refCountInc(1);
    return record->hgClassId();
  }
  Qit::U16 const id = allocateClassId();
  Qit::Ptr<FlowClassId> const record = flowClassIdFactory();
  record->hgClassIdIs(id);
  record->refCountIs(1);
  flowClassIdsIs(portList, record);
  return id;
}

// The counterpart: each flow that was marked with `classId` calls this once. In the example above,
// the first release leaves a count of 1 and keeps id 2; the second brings it to 0, clears the bit
// and removes the record.
void FlowdexL2McastHelperSm::releaseOrUpdateClassId(Ozo::OzoPortList const& portList) {
  FTRACE(4, "releaseOrUpdateClassId");
  BLINKLOG(4, "releaseOrUpdateClassId");
  Qit::Ptr<FlowClassId> const record = flowClassIds(portList);
  QIT_ASSERT_TEXT(record, "iter.isMemberOf( portList )");
  QIT_ASSERT_TEXT(record->refCount(), "flowClassId->refCount()");
  record->refCountDec(1);
  if (record->refCount() != 0) return;
  releaseClassId(record->hgClassId());
  flowClassIdsDel(portList);
}

// ---- initialisation ----

void FlowdexL2McastHelperSm::handleInitialized() {
  FTRACE(4, "handleInitialized"
                << "  " << initialized());
  BLINKLOG(4, "handleInitialized");
  hgClassIdBitmapIs(0, hgClassIdSize(), Kest::HBitmap::stateClear);
  if (flowL2McastStatus()) flowL2McastStatus()->flowReinstallHookDelAll();
  // Must come before the intake, as `handleInput` returns at once while this is false.
  initializedIs(true);
  // Allocated ahead of all flows, so that flood flows find it during the intake below. On a fresh
  // bitmap it is id 1, and port lists start at 2.
  floodHgClassIdIs(allocateClassId());
  handleInput();
  // What an earlier run left published for flows this run has not programmed goes.
  if (Qit::Ptr<FlowL2McastStatus> const status = flowL2McastStatus()) {
    // This runs after the intake, when `taken_` shows which flows are in use again; their status
    // is overwritten in place, not removed first. The keys are collected before deleting so that
    // no iterator is open on a changing collection.
    std::vector<Key> stale;
    for (auto it = status->flowPortGroupStatusIteratorConst(); it; ++it)
      if (!taken_.count(it.key())) stale.push_back(it.key());
    for (Key const& key : stale) {
      FTRACE(3, "handleInitialized"
                    << " status of an earlier run removed: " << key);
      status->flowPortGroupStatusDel(key);
    }
  }
}

// ---- interfaces ----

void FlowdexL2McastHelperSm::handleIntf(Nexo::IntfId const& intfId) {
  FTRACE(8, "void KeldaL2::FlowdexL2McastHelperSm::handleIntf(Nexo::IntfId)"
                << " port: " << intfId);
  if (!initialized()) return;
  Qit::Ptr<Fcsd const> const data = acsd();
  // An interface without a port id cannot be put into a group yet; the flows are handled when it
  // is notified with one.
  if (!data || data->keldaIntfToPortId(intfId) == KeldaCentral::KeldaPortId()) return;
  MulticastHelperSm* const reactor = scmd() ? scmd()->mcastHelperSm().ptr() : nullptr;
  if (!reactor) return;
  Qit::Ptr<Qit::Dir const> const dir = fxL2McastConfigSliceDir();
  if (!dir) return;
  std::vector<Qit::Name> names;
  for (auto it = dir->entityIteratorConst(); it; ++it) names.push_back(it.key());
  for (Qit::Name const& slice : names) {
    FTRACE(4, "handleIntf"
                  << " slice " << slice);
    Qit::Ptr<FlowL2McastConfig const> const config(
        dynamic_cast<FlowL2McastConfig const*>(dir->entity(slice).ptr()));
    if (!config) {
      FTRACE(4, "handleIntf"
                    << " config not present yet");
      continue;
    }
    for (auto it = config->flowPortGroupConfigIteratorConst(); it; ++it) {
      Qit::Ptr<FlowPortGroupConfig const> const e = it.value();
      FTRACE(4, "handleIntf"
                    << " flowName " << it.key());
      if (!e || e->flood()) continue;
      if (!e->flowPortGroup() || !e->flowPortGroup()->memberIntfHas(intfId)) continue;
      FTRACE(4, "handleIntf"
                    << " intf " << intfId << " is member of intfset");
      Key const key = keyOf(config->name(), it.key());
      Ozo::OzoPortList const portList = buildPortList(e->flowPortGroup(), false);
      Qit::Ptr<FlowL2Mcast> const group = reactor->flowL2McastIds(portList);
      if (!group) continue;
      FTRACE(4, "handleIntf"
                    << " mcastId " << group->mcastId());
      // Tells the two cases apart: a flow that already holds its group needs a refresh without a
      // new reference, while any other is taken in here as `programFlow` would do it.
      bool const local = taken_.count(key) != 0;
      // Only a flow asked to be programmed is taken in here; one with cookie 0 waits for its cookie.
      if (!local && e->cookie() == 0) continue;
      Qit::I64 const id = takeGroup(it.key(), portList, true, !local);
      // For a flow already held, the work ends with the group's refresh; its class id, local copy
      // and status stay untouched.
      if (local) continue;
      Taken& taken = taken_[key];
      // A group record was found above, so the flow is marked as holding it whatever index came
      // back.
      taken.group = true;
      Qit::U16 classId = 0;
      if (e->hgClassIdRequired()) {
        classId = allocateOrUpdateClassId(portList);
        taken.classId = true;
      }
      // Stored even if nothing gets published, because `releaseFlow` needs the port list to return
      // the group and class id.
      localFlowPortGroupsIs(key, portList);
      // As at the intake: no group index, or no class id where one is asked for, publishes nothing.
      if (id == 0 || (e->hgClassIdRequired() && classId == 0)) continue;
      FTRACE(4, "handleIntf"
                    << " status is populated");
      if (flowL2McastStatus()) {
        flowL2McastStatus()
            ->flowPortGroupStatusIs(key, KeldaCentral::FlowPortGroupHwId(id, classId))
            ->cookieIs(e->cookie());
        taken.published = true;
      }
    }
  }
  requestVerify();
}

void FlowdexL2McastHelperSm::handleIntf() {
  FTRACE(8, "void KeldaL2::FlowdexL2McastHelperSm::handleIntf()");
  if (!initialized()) return;
  Qit::Ptr<Fcsd const> const data = acsd();
  if (!data) return;
  // Copied out first, so that no iterator on the interfaces is open while the flows are updated.
  std::vector<Nexo::IntfId> intfs;
  for (auto it = data->intfIteratorConst(); it; ++it) intfs.push_back(it.key());
  for (Nexo::IntfId const& intf : intfs) handleIntf(intf);
}

// ---- verification ----

void FlowdexL2McastHelperSm::verify() {
  FTRACE(4, "verify");
  if (!initialized()) return;
  Qit::Ptr<FlowL2McastStatus> const status = flowL2McastStatus();
  if (!status) return;
  // Flows that got no group or no class id keep a local copy without a status: they are left out.
  std::size_t published = 0;
  // Adds 1 for each published flow. With three flows in `taken_`, one of them without a group, the
  // status has to hold two entries.
  for (auto const& [key, taken] : taken_) published += taken.published;
  QIT_ASSERT_TEXT(status->flowPortGroupStatusSize() == published,
                  "flowL2McastStatus()->flowPortGroupStatuss() == localFlowPortGroupss()");
  MulticastHelperSm* const reactor = scmd() ? scmd()->mcastHelperSm().ptr() : nullptr;
  Qit::Ptr<Qit::Dir const> const dir = fxL2McastConfigSliceDir();
  for (auto i = localFlowPortGroupsIteratorConst(); i; ++i) {
    auto const t = taken_.find(i.key());
    if (t == taken_.end() || !t->second.published) continue;
    Qit::Ptr<FlowPortGroupStatus> const entry = status->flowPortGroupStatus(i.key());
    QIT_ASSERT_TEXT(entry, "flowL2McastStatus()->flowPortGroupStatus( i.key() )");
    KeldaCentral::FlowPortGroupHwId const flowPortGroupHwId = entry->hwId();
    if (!dir) continue;
    Qit::Ptr<FlowL2McastConfig const> const l2mcConfig(
        dynamic_cast<FlowL2McastConfig const*>(dir->entity(i.key().sliceName()).ptr()));
    // A slice that has left the directory has nothing to compare with, so its flows are skipped;
    // in a slice that is there, each published flow must still be configured.
    if (!l2mcConfig) continue;
    Qit::Ptr<FlowPortGroupConfig const> const e = l2mcConfig->flowPortGroupConfig(i.key().flowName());
    QIT_ASSERT_TEXT(e, "!!l2mcConfig->flowPortGroupConfigIteratorConst().isMemberOf( i.key().flowName() )");
    Ozo::OzoPortList const pl = buildPortList(e->flowPortGroup(), e->flood());
    // The ports configured now must be the ones the flow was programmed for. This comes before the
    // checks below, which look up groups and class ids by these lists.
    QIT_ASSERT_TEXT(pl == i.value(), "pl == *i");
    QIT_ASSERT_TEXT(e->cookie() == entry->cookie(),
                    "l2mcConfig->flowPortGroupConfig( i.key().flowName() )->cookie() == "
                    "flowL2McastStatus()->flowPortGroupStatus( i.key() )->cookie()");
    if (e->flood()) {
      if (e->hgClassIdRequired())
        QIT_ASSERT_TEXT(flowPortGroupHwId.hgClassId() == floodHgClassId(),
                        "flowPortGroupHwId.hgClassId() == floodHgClassId()");
      QIT_ASSERT_TEXT(flowPortGroupHwId.l2McIndex() == floodGroupIndex(),
                      "flowPortGroupHwId.l2McIndex() == overflow->floodBitmap()->groupIndex()");
      continue;
    }
    // The published index must be that of the group shared by this port list, and the group must
    // still be counted as used.
    Qit::Ptr<FlowL2Mcast> const group = reactor ? reactor->flowL2McastIds(i.value()) : nullptr;
    QIT_ASSERT_TEXT(group, "mcastHelper->flowL2McastIds( *i )");
    QIT_ASSERT_TEXT(group->refCount(), "mcastHelper->flowL2McastIds( *i )->refCount()");
    Qit::I64 const localMcastId = group->mcastId();
    QIT_ASSERT_TEXT(flowPortGroupHwId.l2McIndex() == localMcastId,
                    "flowPortGroupHwId.l2McIndex() == localMcastId");
    if (e->hgClassIdRequired()) {
      Qit::Ptr<FlowClassId> const record = flowClassIds(pl);
      QIT_ASSERT_TEXT(record, "flowClassIdsIteratorConst().isMemberOf( pl )");
      QIT_ASSERT_TEXT(record->refCount(), "flowClassIds( pl )->refCount()");
      QIT_ASSERT_TEXT(record->hgClassId() == flowPortGroupHwId.hgClassId(),
                      "flowClassIds( pl )->hgClassId() == flowPortGroupHwId.hgClassId()");
    } else {
      // A flow that asked for no class id must be published with 0, the value that stands for
      // none.
      QIT_ASSERT_TEXT(!flowPortGroupHwId.hgClassId(), "!flowPortGroupHwId.hgClassId()");
    }
  }
}

}  // namespace KeldaL2
