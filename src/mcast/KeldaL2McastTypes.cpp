/*
 * Gives the multicast value types their range check, hash, text forms and two ways of being
 * created. The value and parsing constructors of McastId both set the number first and then run
 * checkRange, which measures it against the process-wide group count. For the reference-counted
 * types, qitConstruct unpacks a generic argument list and calls the matching factory, so direct
 * and by-name creation meet in one place. The macros after the namespace define the type records.
 */
#include "mcast/KeldaL2McastTypes.h"

#include <string>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "common/KeldaL2Helper.h"

namespace KeldaL2 {

// ---- McastId ----

McastId::McastId() { checkRange(); }

McastId::McastId(long long const& value) : value_(value) { checkRange(); }

McastId::McastId(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  try {
    // The parse admits the full signed 64-bit range, so only a number too large for 64 bits is
    // reported here against the attribute "value". One that fits but names no group passes on to
    // checkRange below, outside the try, and throws its plain range error.
    value_ = Qit::readSignedNumber(pos, end, INT64_MIN, INT64_MAX);
  } catch (Qit::RangeException const& e) {
    Qit::rethrowFromDeserializeAttr(e, "value");
  }
  checkRange();
}

// Computed on each call because the group count is a run-time value: a count of 4096 gives 4095.
long long McastId::max() { return static_cast<long long>(Qit::U32(MaxL2MulticastGroupsAll() - 1u)); }

void McastId::checkRange() const {
  bool ok = value_ >= 0;
  if (ok) {
    auto const v = static_cast<unsigned long long>(value_);
    Qit::U32 const last = MaxL2MulticastGroupsAll() - 1u;
    // The upper half must be tested before narrowing: 4294967301 (2^32 + 5) would otherwise shrink
    // to 5 and pass as a valid group.
    ok = (v >> 32) == 0 && Qit::U32(v) <= last;
  }
  if (!ok) Qit::throwRangeException("McastId::value < McastId::min or > McastId::max not allowed");
}

Qit::U32 McastId::hash() const {
  // The unsigned copy makes the shifts and wrap-around well defined. All eight rounds run even for
  // small ids, since zero bytes still mix h: for id 1 the first round goes 1, 1025, 1041, and
  // seven more follow. Id 0 hashes to 0.
  auto const v = static_cast<unsigned long long>(value_);
  Qit::U32 h = 0;
  for (int i = 0; i < 8; ++i) {
    h += Qit::U32((v >> (8 * i)) & 0xffu);
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

std::vector<reflect::Row<McastId>> const& McastId::qitRows() {
  using M = McastId;
  // Built once, on the first call, and shared by all later ones. The readers run per lookup, so
  // "max" follows the current group count.
  static std::vector<reflect::Row<M>> const rows = {
      {"value", 2, reflect::reader<M>([](M& m) { return m.value(); }), nullptr},
      {"min", 3, reflect::reader<M>([](M&) { return M::min(); }), nullptr},
      {"max", 4, reflect::reader<M>([](M&) { return M::max(); }), nullptr},
      {"key", 5, reflect::reader<M>([](M& m) { return m.key(); }), nullptr},
      {"hash", 6, reflect::reader<M>([](M& m) { return m.hash(); }), nullptr},
  };
  return rows;
}

McastId McastId::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "McastId", 1);
  // Goes through the checking constructor, so an out-of-range argument throws.
  return McastId(a.at<long long>(0, "value", 0));
}

// The parsing constructor reads this form back: 42 becomes "42" and returns as 42.
Qit::String8 valueToStrep(McastId const& v) { return Qit::String8(std::to_string(v.value())); }

std::ostream& operator<<(std::ostream& os, McastId const& v) { return os << v.value(); }

// ---- the enumerations ----

L2McEntryStatus sequenceToValue(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end,
                                L2McEntryStatus*) {
  return L2McEntryStatusInstance(Qit::readOne<Qit::String8>(pos, end));
}

CmlFlag sequenceToValue(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end, CmlFlag*) {
  return CmlFlagInstance(Qit::readOne<Qit::String8>(pos, end));
}

// ---- the reference-counted types ----

Qit::Ptr<SingleChipBitmap> singleChipBitmapFactory(Kest::PerUnitBitmap const& bmp) {
  return new SingleChipBitmap(bmp);
}

Qit::Ptr<SingleChipBitmap> SingleChipBitmap::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SingleChipBitmap", 1);
  return singleChipBitmapFactory(a.at<Kest::PerUnitBitmap>(0, "bmp"));
}

Qit::Ptr<RawUnitBitmap> rawUnitBitmapFactory(KeldaCentral::ModId modId, unsigned int maxPorts) {
  return new RawUnitBitmap(modId, maxPorts);
}

Qit::Ptr<RawUnitBitmap> RawUnitBitmap::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "RawUnitBitmap", 2);
  return rawUnitBitmapFactory(a.at<KeldaCentral::ModId>(0, "modId"), a.at<Qit::U32>(1, "maxPorts"));
}

Qit::Ptr<McastMacAddr> mcastMacAddrFactory(Bridging::MacVlanPair const& key, McastId const& mcastId,
                                           unsigned int queueIndex) {
  return new McastMacAddr(key, mcastId, queueIndex);
}

Qit::Ptr<McastMacAddr> McastMacAddr::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "McastMacAddr", 3);
  // The list positions must keep the order of the factory's parameters.
  return mcastMacAddrFactory(a.at<Bridging::MacVlanPair>(0, "key"), a.at<McastId>(1, "mcastId"),
                             a.at<Qit::U32>(2, "queueIndex"));
}

Qit::Ptr<McastMacAddrPendingQueue> mcastMacAddrPendingQueueFactory() {
  return new McastMacAddrPendingQueue();
}

Qit::Ptr<McastMacAddrPendingQueue> McastMacAddrPendingQueue::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "McastMacAddrPendingQueue", 0);
  return mcastMacAddrPendingQueueFactory();
}

}  // namespace KeldaL2

// The name strings repeat those in the header's declarations, so renaming a type means changing
// both.
QIT_DEFINE_VALUE_TYPE(KeldaL2::McastId, "KeldaL2::McastId", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::L2McEntryStatus, "KeldaL2::L2McEntryStatus", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::CmlFlag, "KeldaL2::CmlFlag", "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SingleChipBitmap, "KeldaL2::SingleChipBitmap", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::RawUnitBitmap, "KeldaL2::RawUnitBitmap", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::McastMacAddr, "KeldaL2::McastMacAddr", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::McastMacAddrPendingQueue, "KeldaL2::McastMacAddrPendingQueue",
                      "Qit::PtrInterface")
