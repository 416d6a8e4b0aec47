/*
 * Holds the parts of a MAC command that are not inline: its optional flush list, the clearing of
 * its failure bitmaps, and its access by name. The lists live in one process-wide map keyed by the
 * command's address, under one lock, and the command's flushSvpListHeld_ flag tells whether it has
 * an entry there. The flag and the entry are set together, and the destructor removes the entry,
 * so a later command at the same address cannot find an old list. Reads and writes by name go
 * through the same setters as direct calls.
 */
#include "schan/KeldaL2MacAddrCmd.h"

#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace KeldaL2 {

namespace {

// The flush lists of the commands that carry one, by command. A command's entry stays from its first list
// to its end, so that a reference to its list stays one to its list; a lock, since a command may be dropped
// on another thread than its own. Never destroyed: a command may still be dropped when the process ends.
struct FlushSvpLists {
  std::mutex lock;
  std::unordered_map<KeldaMacAddrCmd const*, Qit::Ptr<VxlanSvpList>> byCmd;
};

FlushSvpLists& flushSvpLists() {
  // A function's static is initialised once even when several threads arrive together, so the
  // first use needs no lock of its own.
  static FlushSvpLists* const lists = new FlushSvpLists;
  return *lists;
}

}  // namespace

Qit::Ptr<VxlanSvpList> const& KeldaMacAddrCmd::heldFlushSvpList() const {
  FlushSvpLists& l = flushSvpLists();
  std::lock_guard<std::mutex> const g(l.lock);
  // Call only with flushSvpListHeld_ set: the lookup is not checked for a miss. The returned
  // reference outlives the lock, which works because an unordered_map does not move its elements
  // when other commands' entries come and go.
  return l.byCmd.find(this)->second;
}

void KeldaMacAddrCmd::flushSvpListHeldIs(Qit::Ptr<VxlanSvpList> const& list) {
  Qit::Ptr<VxlanSvpList> old;  // released after the lock
  FlushSvpLists& l = flushSvpLists();
  std::lock_guard<std::mutex> const g(l.lock);
  // Makes an entry with a null list on the first call. Setting null later keeps the entry, so
  // flushSvpList() then returns a null pointer from the map.
  Qit::Ptr<VxlanSvpList>& held = l.byCmd[this];
  flushSvpListHeld_ = true;
  // Also covers a command being given its own flushSvpList() back: `list` then refers to `held`
  // itself, and the move below would empty both.
  if (held == list) return;
  old = std::move(held);
  held = list;
}

void KeldaMacAddrCmd::flushSvpListForget() noexcept {
  // Locals are destroyed in reverse order, so the guard unlocks before this reference is dropped,
  // and a list whose last reference it is gets destroyed outside the lock.
  Qit::Ptr<VxlanSvpList> old;  // released after the lock
  FlushSvpLists& l = flushSvpLists();
  std::lock_guard<std::mutex> const g(l.lock);
  auto const it = l.byCmd.find(this);
  // The entry must exist: the destructor calls this only when flushSvpListHeld_ is set, and
  // nothing else erases entries.
  old = std::move(it->second);
  l.byCmd.erase(it);
}

void KeldaMacAddrCmd::clearFailureBitmapForModule(std::uint16_t modId) {
  // Only module ids 0 to 63 have a bit; any other id (the null module id 64 among them) names no module, and
  // must not clear the bit of the module it would wrap around to.
  if (modId >= 64) return;
  // The 1 is widened before the shift so that modules 32 to 63 get their bit. For module 3 the
  // mask clears 0x8: a bitmap of 0x0A (modules 1 and 3) becomes 0x02. The request and success
  // bitmaps are left as they are.
  std::uint64_t const keep = ~(std::uint64_t(1) << modId);
  genericErrBitmapIs(genericErrBitmap_ & keep);
  parityErrorBitmapIs(parityErrorBitmap_ & keep);
  tblFullBitmapIs(tblFullBitmap_ & keep);
}

void KeldaMacAddrCmd::clearAllFailureBitmaps() {
  genericErrBitmapIs(0);
  parityErrorBitmapIs(0);
  tblFullBitmapIs(0);
}

}  // namespace KeldaL2

namespace KeldaL2 {

Qit::Ptr<Qit::GenericIf> KeldaMacAddrCmd::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                       Qit::GenericIf const* i, Qit::GenericIf const* v,
                                                       bool c) {
  using namespace Reflect;
  // The case numbers follow the order of the names given to KELDA_SCHAN_REFLECT in the class, from
  // classId at 0 to clearAllFailureBitmaps at 14; a change to one list needs the same change in
  // the other.
  switch (op.id - qitReflectFirst) {
    case 0:
      // The first five attributes are const members fixed at construction, so they are passed a
      // getter and no setter.
      return constructorMember("classId", op, i, c, [&] { return classId_; });
    case 1:
      return constructorMember("portType", op, i, c, [&] { return portType_; });
    case 2:
      return constructorMember("sp", op, i, c, [&] { return sp_; });
    case 3:
      return constructorMember("lag", op, i, c, [&] { return lag_; });
    case 4:
      return constructorMember("vxlInfo", op, i, c, [&] { return vxlInfo_; });
    case 5:
      return reference<VxlanSvpList>(
          "flushSvpList", op, i, v, c, [&] { return flushSvpList(); },
          [&](Qit::Ptr<VxlanSvpList> const& l) { flushSvpListIs(l); });
    case 6:
      return readWrite<std::uint64_t>(
          "reqBitmap", op, i, v, c, [&] { return reqBitmap_; }, [&](std::uint64_t b) { reqBitmapIs(b); });
    case 7:
      return readWrite<std::uint64_t>(
          "successBitmap", op, i, v, c, [&] { return successBitmap_; },
          [&](std::uint64_t b) { successBitmapIs(b); });
    case 8:
      return readWrite<std::uint64_t>(
          "genericErrBitmap", op, i, v, c, [&] { return genericErrBitmap_; },
          [&](std::uint64_t b) { genericErrBitmapIs(b); });
    case 9:
      return readWrite<std::uint64_t>(
          "parityErrorBitmap", op, i, v, c, [&] { return parityErrorBitmap_; },
          [&](std::uint64_t b) { parityErrorBitmapIs(b); });
    case 10:
      return readWrite<std::uint64_t>(
          "tblFullBitmap", op, i, v, c, [&] { return tblFullBitmap_; },
          [&](std::uint64_t b) { tblFullBitmapIs(b); });
    case 11:
      // Computed from the three failure bitmaps, so it takes no arguments and has no setter; being
      // a read, it also works on a const instance.
      callArgs("failureBitmap", op, i, v, {});
      return Qit::genericIfValue(failureBitmap(), c);
    case 12:
      return readWrite<bool>(
          "failureLogged", op, i, v, c, [&] { return failureLogged_; }, [&](bool b) { failureLoggedIs(b); });
    case 13: {
      auto const args = callArgs("clearFailureBitmapForModule", op, i, v, {"modId"});
      // The clearing calls change the command, so unlike failureBitmap they throw on a const
      // instance before touching any bitmap.
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      clearFailureBitmapForModule(args[0]->valueAs<std::uint16_t>());
      return nullptr;
    }
    case 14:
      callArgs("clearAllFailureBitmaps", op, i, v, {});
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      clearAllFailureBitmaps();
      return nullptr;
    default:
      // Any other id is left to the base record, which holds the operation, key, interface and the
      // other inherited values.
      return parentOp<Ozo::IndirectAccessMacCmd>(this, op, i, v, c);
  }
}

Qit::Ptr<KeldaMacAddrCmd> KeldaMacAddrCmd::qitConstruct(Qit::GenericIf::List const& list) {
  // The positions must match the order of MacAddrCmdFields: 0 to 5 go to the base record, 6 to 10
  // to this class. The bitmaps and the flush list are not arguments; a command built here starts
  // with all bitmaps 0 and no list.
  Qit::Reflect::ListArgs const a(list, "KeldaMacAddrCmd", 11);
  return keldaMacAddrCmdFactory({.op = a.at<Ozo::IndirectAccessMacCmdType>(0, "op"),
                                 .key = a.at<Ozo::MacEntryKey>(1, "key"),
                                 .intf = a.at<Nexo::IntfId>(2, "intf"),
                                 .entryType = a.at<Bridging::EntryType>(3, "entryType"),
                                 .groupIndex = a.at<std::int64_t>(4, "groupIndex"),
                                 .transactionId = a.at<std::uint64_t>(5, "transactionId"),
                                 .classId = a.at<std::uint32_t>(6, "classId"),
                                 .portType = a.at<PortType>(7, "portType"),
                                 .sp = a.at<KeldaCentral::KeldaPortId>(8, "sp"),
                                 .lag = a.at<KeldaCentral::KeldaLag>(9, "lag"),
                                 .vxlInfo = a.at<VxlanInfo>(10, "vxlInfo")});
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaMacAddrCmd, "KeldaL2::KeldaMacAddrCmd", "Ozo::IndirectAccessMacCmd")
