// The forwarding library's multicast machine (stand-in): the groups and multicast MAC entries it asks the
// chip family for, from the IGMP snooping status (see OzoIgmpSnooping.h).
#include "Ozo/OzoCommonMulticastData.h"
#include "Ozo/OzoIgmpSnooping.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/Trace.h"

namespace Ozo {

namespace {

Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("OzoMulticastSm");
  return handle;
}

}  // namespace

// Hears VLAN status records come, go or be replaced and has the owner sync the whole VLAN. The
// owner pointer is plain, so the machine must call ownerDel() before it dies; later notifications
// then do nothing.
class MulticastSm::StatusReactor : public IgmpSnoopingPrivateVlanReflectorLib::Status::NotifieeConst {
 public:
  StatusReactor(Qit::Ptr<IgmpSnoopingPrivateVlanReflectorLib::Status const> const& status, MulticastSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(status);
  }
  void onVlanStatus(Bridging::VlanId vlanId) override {
    if (owner_) owner_->syncVlan(vlanId);
  }
  void ownerDel() { owner_ = nullptr; }

 private:
  MulticastSm* owner_;
};

// One VLAN's status record: a group changed in it is synced alone, any other change syncs the VLAN.
class MulticastSm::VlanReactor : public Bridging::IgmpSnooping::VlanStatus::NotifieeConst {
 public:
  // The VLAN id is read once, so the reactor may later be pointed only at another record of the
  // same VLAN, as vlanWatched() does.
  VlanReactor(Qit::Ptr<Bridging::IgmpSnooping::VlanStatus const> const& record, MulticastSm* owner)
      : NotifieeConst(owner), owner_(owner), vlanId_(record->vlanId()) {
    notifierIs(record);
  }
  void onEthGroup(Qit::Arg<Nexo::EthAddr> mac) override {
    if (owner_) owner_->syncGroup(vlanId_, mac);
  }
  void onEthGroupqitImmediate() override { vlanSynced(); }
  // Router interfaces are part of every group's bitmap (see bitmapOf), so a change of one can move
  // all entries of the VLAN and a single-group sync would not do.
  void onRouterIntf(Qit::Arg<Nexo::IntfId>) override { vlanSynced(); }
  void onRouterIntfqitImmediate() override { vlanSynced(); }
  void ownerDel() {
    owner_ = nullptr;
    notifierIs(nullptr);
  }

 private:
  void vlanSynced() {
    if (owner_) owner_->syncVlan(vlanId_);
  }
  MulticastSm* owner_;
  Bridging::VlanId vlanId_;
};

// The common data's port-channels: a group naming one follows its members.
class MulticastSm::LagReactor : public OzoCommonSmData::NotifieeConst {
 public:
  LagReactor(Qit::Ptr<OzoCommonSmData const> const& data, MulticastSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(data);
  }
  void onLagToPort(Nexo::IntfId const& lag) override {
    if (owner_) owner_->lagChanged(lag);
  }
  void ownerDel() {
    owner_ = nullptr;
    notifierIs(Qit::Ptr<OzoCommonSmData const>());
  }

 private:
  MulticastSm* owner_;
};

// Makes the machine with its inputs set but listening to nothing; work starts with
// initializedIs(true). The first machine to find no flood group in the process-wide record also
// makes one, with an empty port bitmap, provided the chip family's manager and factory are there.
Qit::Ptr<MulticastSm> MulticastSm::MulticastSmIs(
    Qit::Ptr<Qit::Entity> const& fcsd, Qit::Ptr<Qit::Entity> const& scmd,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<IgmpSnoopingPrivateVlanReflectorLib::Status const> const& igmpSnoopingStatus,
    Qit::Ptr<OzoHelper::OzoHelperIgmpSnoopingSm> const& helper, Qit::Ptr<Ip6::Status const> const& ip6Status,
    Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable) {
  Qit::Ptr<MulticastSm> sm = new MulticastSm;
  sm->fcsdIs(fcsd);
  sm->scmdIs(scmd);
  sm->bridgingConfigIs(bridgingConfig);
  sm->igmpSnoopingStatusIs(igmpSnoopingStatus);
  sm->igmpSnoopingHelperIs(helper);
  sm->ip6StatusIs(ip6Status);
  sm->l3IntfTableIs(l3IntfTable);
  MulticastOverflow& overflow = MulticastOverflow::instance();
  MulticastHelper* const manager = sm->mcastHelper();
  if (!overflow.floodBitmap() && manager && manager->dataFactory()) {
    // Kept in overflow_ as well as in the process-wide record, so that the destructor can tell
    // whether the recorded group is this machine's own.
    sm->overflow_ = manager->dataFactory()->getHardwareL2MulticastBitmap(OzoTypes::Bitmap());
    // The group takes its id before it is recorded and written, so the write hook already finds
    // the id in floodGroupIndex().
    sm->overflow_->createL2MulticastEntry();
    overflow.floodBitmapIs(sm->overflow_);
    sm->overflow_->writeGroupsToHardware(0);
    QTRACE(trace(), 5, "overflow group " << sm->overflow_->groupIndex());
  }
  return sm;
}

// Defers the first publishing of entries to a clock callback, after initializedIs() has returned.
// It has no ownerDel() because the machine owns it through startTimer_.
class MulticastSm::StartTimer : public Qit::Clock::NotifieeConst {
 public:
  explicit StartTimer(MulticastSm* owner) : NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}
  void onTime() override { owner_->updateStartEntries(); }

 private:
  MulticastSm* owner_;
};

void MulticastSm::updateStartEntries() {
  // The keys are moved out first, so that from here on entryPlaced() publishes these entries
  // directly and a key added during the loop is not mixed into the set being walked. The clear()
  // is needed because a moved-from set has no guaranteed content.
  std::set<Bridging::MacVlanPair> const keys = std::move(startEntries_);
  startEntries_.clear();
  for (auto const& key : keys) {
    auto const it = entries_.find(key);
    // The entry may have been withdrawn between the start and this callback; its key stays in the
    // set until now.
    if (it == entries_.end()) continue;
    OzoTypes::TableAddStatus const added = it->second.entry->updateMacTableEntry();
    QTRACE(trace(), 5, "start entry " << key.stringValue() << " updated: " << static_cast<int>(added));
  }
}

MulticastSm::~MulticastSm() {
  if (reactor_) reactor_->ownerDel();
  if (lagReactor_) lagReactor_->ownerDel();
  vlansUnwatched();
  MulticastOverflow& overflow = MulticastOverflow::instance();
  // Clears the process-wide record only if it still names this machine's group, so a flood group
  // set by another owner survives.
  if (overflow_ && overflow.floodBitmap().ptr() == overflow_.ptr()) overflow.floodBitmapIs(nullptr);
}

// Turning the machine off only stops it listening: entries and groups stay as they are, and a
// later start compares the status against them. Turning it on without a snooping status leaves it
// initialized but with no reactor.
void MulticastSm::initializedIs(bool initialized) {
  if (initialized_ == initialized) return;
  initialized_ = initialized;
  if (!initialized) {
    if (reactor_) reactor_->ownerDel();
    reactor_ = nullptr;
    if (lagReactor_) lagReactor_->ownerDel();
    lagReactor_ = nullptr;
    vlansUnwatched();
    return;
  }
  Qit::Ptr<IgmpSnoopingPrivateVlanReflectorLib::Status const> const status = igmpSnoopingStatus();
  if (!status) return;
  // The reactors are attached before the replay below, so a change made during it is still heard.
  reactor_ = new StatusReactor(status, this);
  if (auto const* data = dynamic_cast<OzoCommonSmData const*>(fcsd().ptr()))
    lagReactor_ = new LagReactor(Qit::Ptr<OzoCommonSmData const>(data), this);
  // While this is set, entryPlaced() makes groups and entries but only notes the keys in
  // startEntries_; the timer then publishes them together.
  starting_ = true;
  for (auto it = status->vlanStatusIteratorConst(); it; ++it) syncVlan(it.key());
  starting_ = false;
  if (!startEntries_.empty()) {
    if (!startTimer_) startTimer_ = std::make_unique<StartTimer>(this);
    startTimer_->timeMinIs(Qit::now());
  }
}

Qit::Ptr<HardwareL2MulticastEntry> MulticastSm::entry(Bridging::MacVlanPair const& key) const {
  auto const it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second.entry;
}

// Null when scmd is of another type or holds no manager. bitmapOf(), groupUsed() and entryPlaced()
// use the result unchecked, so familyReady() must have returned true before they are called.
MulticastHelper* MulticastSm::mcastHelper() const {
  auto const* data = dynamic_cast<OzoCommonMulticastData const*>(scmd().ptr());
  return data ? data->mcastHelper().ptr() : nullptr;
}

// Joins the group's own interfaces with the VLAN's router interfaces, port-channels replaced by
// their members. A group on port 1 and a port-channel of ports 2 and 3, with a router on port 3,
// gives three bits, since setting port 3 twice changes nothing. A null group gives the router
// ports alone.
OzoTypes::Bitmap MulticastSm::bitmapOf(Bridging::IgmpSnooping::VlanStatus const& vlanStatus,
                                       Bridging::IgmpSnooping::EthGroupStatus const* group) const {
  OzoTypes::Bitmap bitmap;
  OzoTypes::IntfToBitmapPosition const& mapper = *mcastHelper()->intfToBitmapPositionMapper();
  auto add = [&](Nexo::IntfId const& intf) {
    for (Nexo::IntfId const& port : portsOf(intf)) {
      OzoTypes::BitmapPosition const pos = mapper.intfToBitmapPosition(port);
      if (pos.invalid) {
        QTRACE(trace(), 3, "interface " << port << " has no bitmap position, left out");
        continue;
      }
      bitmap.bitSet(pos);
    }
  };
  if (group) {
    for (auto it = group->intfIteratorConst(); it; ++it) add(it.key());
  }
  for (auto it = vlanStatus.routerIntfIteratorConst(); it; ++it) add(it.key());
  return bitmap;
}

// An interface that is not a port-channel stands for itself. For a port-channel, members listed
// with a false value are skipped, and the result is empty when none is left or fcsd is not the
// common data.
std::vector<Nexo::IntfId> MulticastSm::portsOf(Nexo::IntfId const& intf) const {
  if (!Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) return {intf};
  std::vector<Nexo::IntfId> ports;
  auto const* data = dynamic_cast<OzoCommonSmData const*>(fcsd().ptr());
  if (data) {
    OzoPortList const members = data->lagToPort(intf);
    for (auto const& [member, in] : members.entries())
      if (in) ports.push_back(member);
  }
  if (ports.empty()) QTRACE(trace(), 3, "port-channel " << intf << " has no member port, left out");
  return ports;
}

void MulticastSm::lagChanged(Nexo::IntfId const& lag) {
  if (!initialized_ || !igmpSnoopingStatus()) return;
  // The VLANs are collected first and synced afterwards, so the sync and its chip hooks do not run
  // while the status is being iterated.
  std::vector<Bridging::VlanId> vlans;
  for (auto it = igmpSnoopingStatus()->vlanStatusIteratorConst(); it; ++it) {
    Bridging::IgmpSnooping::VlanStatus const& vlan = *it.value();
    bool named = vlan.routerIntfIteratorConst().isMemberOf(lag);
    for (auto g = vlan.ethGroupIteratorConst(); g && !named; ++g)
      named = g.value()->intfIteratorConst().isMemberOf(lag);
    if (named) vlans.push_back(it.key());
  }
  for (Bridging::VlanId const vlan : vlans) {
    QTRACE(trace(), 5, "port-channel " << lag << " changed: VLAN " << vlan.value() << " synced");
    syncVlan(vlan);
  }
}

// Finds or makes the hardware group for a bitmap and counts one more user of it. Entries with the
// same ports share a group even across VLANs; the group is written once, with the VLAN of its
// first user. Each call needs a matching groupReleased() with the returned key.
std::string MulticastSm::groupUsed(OzoTypes::Bitmap const& bitmap, Bridging::VlanId vlanId) {
  std::string const key = bitmap.stringValue();
  auto it = groups_.find(key);
  if (it == groups_.end()) {
    Qit::Ptr<HardwareL2MulticastBitmap> const group =
        mcastHelper()->dataFactory()->getHardwareL2MulticastBitmap(bitmap);
    group->createL2MulticastEntry();
    group->writeGroupsToHardware(vlanId.value());
    QTRACE(trace(), 5, "group " << group->groupIndex() << " made for " << key);
    it = groups_.emplace(key, Group{group, 0}).first;
  }
  ++it->second.entries;
  return key;
}

void MulticastSm::groupReleased(std::string const& key) {
  auto const it = groups_.find(key);
  // With two entries on a group, the first release leaves a count of 1 and returns here; the
  // second reaches 0 and goes on to release the group.
  if (it == groups_.end() || --it->second.entries > 0) return;
  QTRACE(trace(), 5, "group " << it->second.group->groupIndex() << " of " << key << " dies");
  it->second.group->prepareToDie();
  groups_.erase(it);
}

// Keeps one reactor per VLAN on the record now published: a null record drops the reactor, and a
// replaced record has the existing reactor moved over to it.
void MulticastSm::vlanWatched(Bridging::VlanId vlanId,
                              Qit::Ptr<Bridging::IgmpSnooping::VlanStatus const> const& record) {
  auto const it = vlanReactors_.find(vlanId);
  if (!record) {
    if (it == vlanReactors_.end()) return;
    it->second->ownerDel();
    vlanReactors_.erase(it);
    return;
  }
  if (it == vlanReactors_.end()) {
    vlanReactors_.emplace(vlanId, new VlanReactor(record, this));
  } else if (it->second->notifier() != record) {
    it->second->notifierIs(record);
  }
}

void MulticastSm::vlansUnwatched() {
  for (auto const& [vlan, reactor] : vlanReactors_) reactor->ownerDel();
  vlanReactors_.clear();
}

// Returns the iterator after the erased entry, so that syncVlan() can go on walking. The MAC entry
// is deleted before its group is released, so the group is not given up while that entry still
// forwards to it.
MulticastSm::Entries::iterator MulticastSm::entryWithdrawn(Entries::iterator it) {
  QTRACE(trace(), 5, "entry " << it->first.stringValue() << " withdrawn");
  it->second.entry->deleteMacTableEntry();
  // Copied because the erase destroys the entry that holds the string.
  std::string const group = it->second.group;
  it = entries_.erase(it);
  groupReleased(group);
  return it;
}

void MulticastSm::entryPlaced(Bridging::VlanId vlanId, Nexo::EthAddr const& mac,
                              OzoTypes::Bitmap const& bitmap) {
  MulticastHelper* const helper = mcastHelper();
  Bridging::MacVlanPair const key(mac, vlanId);
  auto it = entries_.find(key);
  // The same bitmap means the same group, so an unchanged entry costs no hardware write and its
  // group's count stays put.
  if (it != entries_.end() && it->second.group == bitmap.stringValue()) return;
  // The new group is taken before the old one is released further down. An entry growing from one
  // port to two therefore has its new group written before it is moved, and the old group dies
  // last if nobody else uses it.
  std::string const group = groupUsed(bitmap, vlanId);
  if (it == entries_.end()) {
    Qit::Ptr<HardwareL2MulticastEntry> const e =
        helper->dataFactory()->getHardwareL2MulticastEntry(nextVirtualGroup_++, helper);
    e->macAddrIs(mac);
    e->vlanIdIs(vlanId.value());
    it = entries_.emplace(key, Entry{e, ""}).first;
  }
  // Empty only for an entry just made: even a bitmap without ports has the key "{}", so the checks
  // below cannot mistake a real group for none.
  std::string const previous = it->second.group;
  it->second.group = group;
  it->second.entry->hwL2MulticastBitmapIs(groups_.at(group).group);
  // A key still waiting for the start timer stays deferred even after the replay has ended; the
  // timer then publishes it once, with its latest group.
  if (starting_ || startEntries_.count(key)) {
    startEntries_.insert(key);
    if (!previous.empty()) groupReleased(previous);
    return;
  }
  OzoTypes::TableAddStatus const added = it->second.entry->updateMacTableEntry();
  QTRACE(trace(), 5,
         "entry " << key.stringValue() << " to group " << groups_.at(group).group->groupIndex() << ": "
                  << static_cast<int>(added));
  if (!previous.empty()) groupReleased(previous);
}

// Tells whether the chip family's manager, factory and mapper are all present. On failure it also
// records the VLAN, which makes a later syncGroup() fall back to a full sync instead of
// programming one group and leaving the others missed.
bool MulticastSm::familyReady(Bridging::VlanId vlanId) {
  MulticastHelper* const helper = mcastHelper();
  if (helper && helper->dataFactory() && helper->intfToBitmapPositionMapper()) return true;
  // Nothing can be programmed without the family's group manager: the VLAN's next change syncs it whole.
  unsyncedVlans_.insert(vlanId);
  return false;
}

// Brings one VLAN in line with its status: reactor, snooping, then entries. It works from the
// difference to what the machine already holds, so repeating it without a change programs nothing
// new.
void MulticastSm::syncVlan(Bridging::VlanId vlanId) {
  if (!initialized_ || !igmpSnoopingStatus()) return;
  Qit::Ptr<Bridging::IgmpSnooping::VlanStatus> const vlanStatus = igmpSnoopingStatus()->vlanStatus(vlanId);
  // Watched first, so that a change of the VLAN's record is heard even while nothing can be programmed.
  vlanWatched(vlanId, vlanStatus);
  if (!familyReady(vlanId)) return;
  unsyncedVlans_.erase(vlanId);

  // Snooping follows the VLAN's status.
  bool const snooping = vlanStatus != nullptr;
  // The helper is called only when the state flips. Without a helper snoopingVlans_ is left alone,
  // so a later sync that finds one still makes the call.
  if (snooping != (snoopingVlans_.count(vlanId) != 0) && igmpSnoopingHelper()) {
    if (snooping) {
      snoopingVlans_.insert(vlanId);
      igmpSnoopingHelper()->enableSnoopingOnVlan(vlanId);
    } else {
      snoopingVlans_.erase(vlanId);
      igmpSnoopingHelper()->disableSnoopingOnVlan(vlanId);
    }
  }

  // The port bitmap each group of the VLAN wants.
  std::map<Nexo::EthAddr, OzoTypes::Bitmap> wanted;
  // Without a status record the wanted map stays empty, and the loop below withdraws every entry
  // of the VLAN.
  if (vlanStatus) {
    for (auto it = vlanStatus->ethGroupIteratorConst(); it; ++it)
      wanted[it.key()] = bitmapOf(*vlanStatus, it.value().ptr());
  }

  // Entries of groups the VLAN no longer has are withdrawn.
  for (auto it = entries_.lower_bound(Bridging::MacVlanPair(Nexo::EthAddr(), vlanId));
       it != entries_.end() && it->first.vlanId() == vlanId;) {
    // The walk starts at the VLAN's lowest key and stops at the next VLAN, so it depends on the
    // keys sorting by VLAN before MAC address.
    if (!wanted.count(it->first.macAddr())) {
      it = entryWithdrawn(it);
    } else {
      ++it;
    }
  }

  // New entries are made; an entry whose bitmap changed moves to the group of its new bitmap.
  for (auto const& [mac, bitmap] : wanted) entryPlaced(vlanId, mac, bitmap);
}

// The short path for a change of one group: it touches that group's entry only, and is valid only
// while the rest of the VLAN is known to be in sync.
void MulticastSm::syncGroup(Bridging::VlanId vlanId, Nexo::EthAddr const& mac) {
  if (!initialized_ || !igmpSnoopingStatus() || !familyReady(vlanId)) return;
  Qit::Ptr<Bridging::IgmpSnooping::VlanStatus> const vlanStatus = igmpSnoopingStatus()->vlanStatus(vlanId);
  auto const watched = vlanReactors_.find(vlanId);
  if (!vlanStatus || watched == vlanReactors_.end() || watched->second->notifier() != vlanStatus ||
      unsyncedVlans_.count(vlanId) != 0) {
    // The change came through a record the VLAN no longer publishes, or the VLAN missed a sync.
    syncVlan(vlanId);
    return;
  }
  Qit::Ptr<Bridging::IgmpSnooping::EthGroupStatus> const group = vlanStatus->ethGroup(mac);
  // The group is gone from the record, so its entry goes too; nothing happens if it never had one.
  if (!group) {
    auto const it = entries_.find(Bridging::MacVlanPair(mac, vlanId));
    if (it != entries_.end()) entryWithdrawn(it);
    return;
  }
  entryPlaced(vlanId, mac, bitmapOf(*vlanStatus, group.ptr()));
}

}  // namespace Ozo
