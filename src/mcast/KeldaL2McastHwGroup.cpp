/*
 * Connects the forwarding library's multicast objects to the group manager, which keeps the shared
 * state and does the work. A group made from a port bitmap first asks the manager for an id, then
 * hands itself over to be written, and gives the id back when it is about to go; the id must be
 * there before the write, which files the group under it. An entry reaches the same manager
 * through the helper its base holds. Updating and deleting an entry both release its starting
 * record first and then pass the entry on.
 */
#include "mcast/KeldaL2McastHwGroup.h"

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/NamedOperation.h"
#include "Qit/Trace.h"
#include "mcast/KeldaL2McastHelper.h"

namespace KeldaL2 {

namespace {

// The handle carries the group manager's name, so one trace setting covers the manager and these
// objects. It is looked up once, on first use.
Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2McastHelper");
  return handle;
}

}  // namespace

// ---- HardwareL2McastBitmap ----

HardwareL2McastBitmap::HardwareL2McastBitmap(OzoTypes::Bitmap const& hardwareShadow,
                                             KeldaL2McastHelper* mcastHelper)
    : Ozo::HardwareL2MulticastBitmap(hardwareShadow), mcastHelper_(mcastHelper) {}

HardwareL2McastBitmap::~HardwareL2McastBitmap() = default;

Qit::String8 HardwareL2McastBitmap::attributeString(Qit::AttributeId id) const {
  return id == AttrId::mcastHelper ? Qit::String8("mcastHelper")
                                   : Ozo::HardwareL2MulticastBitmap::attributeString(id);
}

Qit::Ptr<HardwareL2McastBitmap> hardwareL2McastBitmapFactory(OzoTypes::Bitmap const& hardwareShadow,
                                                             KeldaL2McastHelper* mcastHelper) {
  return new HardwareL2McastBitmap(hardwareShadow, mcastHelper);
}

// Builds a group from a list of arguments; the positions read below must match the order of the
// names in params.
Qit::Ptr<HardwareL2McastBitmap> HardwareL2McastBitmap::qitConstruct(Qit::GenericIf::List const& args) {
  static constexpr char const* params[] = {"hardwareShadow", "mcastHelper"};
  Qit::Reflect::NamedListArgs const a(args, "HardwareL2McastBitmap", params);
  auto const hardwareShadow = a.at<OzoTypes::Bitmap>(0);
  auto const mcastHelper = a.at<Qit::Ptr<KeldaL2McastHelper>>(1);
  // Only the plain pointer is handed on and the group does not count a reference, so the manager
  // has to outlive the group.
  return hardwareL2McastBitmapFactory(hardwareShadow, mcastHelper.ptr());
}

void HardwareL2McastBitmap::createL2MulticastEntry() {
  QTRACE(trace(), 8,
         "createL2MulticastEntry"
             << " bmp " << hardwareShadow().stringValue());
  BLINKLOG(8, "createL2MulticastEntry bmp %s", hardwareShadow().stringValue());
  // The constructor accepts a null manager, so its presence is checked at the point of use.
  QIT_ASSERT_TEXT(mcastHelper_ != nullptr, "mcastHelper");
  // The group manager's pools decide: the bitmap's recovered id, a fresh id from the top, the oldest freed
  // id, or -1 (each traced there).
  groupIndexIs(mcastHelper_->takeMcastId(hardwareShadow()));
}

void HardwareL2McastBitmap::writeGroupsToHardware(std::uint32_t) {
  QTRACE(trace(), 8, "writeGroupsToHardware");
  BLINKLOG(8, "writeGroupsToHardware");
  QIT_ASSERT_TEXT(mcastHelper_ != nullptr, "mcastHelper");
  // The manager's pending record takes this very object as the group's bitmap, and a later
  // resynchronisation of a module reads it from there.
  mcastHelper_->writeGroupToHardware(Qit::Ptr<HardwareL2McastBitmap const>(this));
}

void HardwareL2McastBitmap::prepareToDie() {
  QTRACE(trace(), 8,
         "prepareToDie"
             << " mcastId " << groupIndex());
  BLINKLOG(8, "prepareToDie mcastId %lld", static_cast<long long>(groupIndex()));
  // With -1 no id was obtained, so there is none to give back. The test stands before the
  // assertion, which lets such a group go even without a manager.
  if (groupIndex() == -1) return;
  McastId const id(groupIndex());
  QIT_ASSERT_TEXT(mcastHelper_ != nullptr, "mcastHelper");
  mcastHelper_->destroyGroupInHardware(id);
}

// ---- HardwareL2MulticastEntry ----

HardwareL2MulticastEntry::HardwareL2MulticastEntry(long long const& key, Ozo::MulticastHelper* mcastHelper)
    : Ozo::HardwareL2MulticastEntry(key, mcastHelper) {}

HardwareL2MulticastEntry::~HardwareL2MulticastEntry() = default;

KeldaL2McastHelper& HardwareL2MulticastEntry::manager() const {
  // The base always passes its own group manager; any other helper is a broken invariant here.
  auto* m = dynamic_cast<KeldaL2McastHelper*>(mcastHelper());
  QIT_ASSERT_TEXT(m != nullptr, "mcastHelper");
  return *m;
}

OzoTypes::TableAddStatus HardwareL2MulticastEntry::updateMacTableEntry() {
  QTRACE(trace(), 8, "updateMacTableEntry");
  BLINKLOG(8, "updateMacTableEntry");
  // Passing false releases the starting record but leaves a published status record alone; what is
  // published next is decided by the manager in the call below.
  deleteHwShadowedMacTableEntry(false);
  (void)manager().updateMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry>(this));
  // The manager's answer is not passed on: the caller gets status 0 whatever it was.
  return OzoTypes::TableAddStatus(0);
}

bool HardwareL2MulticastEntry::deleteMacTableEntry() {
  QTRACE(trace(), 8, "deleteMacTableEntry");
  BLINKLOG(8, "deleteMacTableEntry");
  // The starting record goes first, so the entry is no longer held as starting when the manager
  // withdraws it.
  deleteHwShadowedMacTableEntry(false);
  return manager().deleteMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry>(this));
}

void HardwareL2MulticastEntry::deleteHwShadowedMacTableEntry(bool delInHw) {
  KeldaL2McastHelper& m = manager();
  // An entry not held as starting ends here, even with delInHw set, so repeating the call does
  // nothing.
  if (!m.startingMcastEntry(key())) return;
  QTRACE(trace(), 8,
         "deleteHwShadowedMacTableEntry"
             << " delInHw: " << (delInHw ? 1 : 0) << " " << macAddr().stringValue() << "/" << vlanId());
  BLINKLOG(8, "deleteHwShadowedMacTableEntry delInHw: %d %s/%u", delInHw ? 1 : 0, macAddr().stringValue(),
           vlanId());
  // The status table may be absent, in which case there is nothing to withdraw and only the
  // starting record is released.
  if (delInHw && m.mcastMacAddrStatus())
    m.mcastMacAddrStatus()->mcastMacAddrDel(
        Bridging::MacVlanPair(macAddr(), Bridging::VlanId::unchecked(static_cast<std::uint16_t>(vlanId()))));
  // Removed before the call below, so that the manager judges the recovered groups without
  // counting this entry as still starting.
  m.startingMcastEntryDel(key());
  m.maybeClearRecoveredMcastGroups();
}

}  // namespace KeldaL2

// Both plug-ins are registered under their short names as well as their full ones, on the forwarding
// library's classes they extend: tools name them either way.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::HardwareL2McastBitmap, "KeldaL2::HardwareL2McastBitmap",
                      "Ozo::HardwareL2MulticastBitmap")
QIT_DEFINE_VALUE_TYPE(KeldaL2::HardwareL2McastBitmap, "HardwareL2McastBitmap",
                      "Ozo::HardwareL2MulticastBitmap")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::HardwareL2MulticastEntry, "KeldaL2::HardwareL2MulticastEntry",
                      "Ozo::HardwareL2MulticastEntry")
QIT_DEFINE_VALUE_TYPE(KeldaL2::HardwareL2MulticastEntry, "HardwareL2MulticastEntry",
                      "Ozo::HardwareL2MulticastEntry")
