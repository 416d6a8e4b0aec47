// The multicast value types: the group id's range, hash and text form against the process-wide group-id
// count, the two enumerations' names and errors, the read-back bitmap, the pending queue's bookkeeping and
// the types' registration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastTypes.h"

namespace {

using namespace KeldaL2;

// Exercises the multicast value types both directly and through the framework's by-name access.
// The upper bound of a McastId is not fixed: it follows a process-wide group count, which the
// fixture sets to this value before each of its tests and clears afterwards. With 4096 groups the
// valid ids are 0 to 4095. A test that wants another bound clears the count before setting the new
// one. The pending-queue test is one long sequence in which later checks depend on the entries
// left by earlier steps, and the request test at the end runs without the fixture.
constexpr Qit::U32 groupCount = 4096;

// Sets the process-wide group-id count for the test, and clears it again afterwards.
class McastTypes : public ::testing::Test {
 protected:
  // Can be called in any state: with no count set, the delete asserts and the failure is swallowed
  // here. The variable is set just for the delete and removed on that path too.
  static void clearCount() {
    setenv("SIMULATION_VMID", "1", 1);
    try {
      MaxL2MulticastGroupsAllDel();
    } catch (Qit::AssertionFailure const&) {
      // not set
    }
    unsetenv("SIMULATION_VMID");
  }
  void SetUp() override {
    // A count left by an earlier test in the same process has to go before a new one is set.
    clearCount();
    MaxL2MulticastGroupsAllIs(groupCount);
  }
  void TearDown() override { clearCount(); }
};

// Returns the message of a range error, or a marker text if nothing was thrown. Other exceptions
// are not caught and fail the test.
template <class F>
std::string rangeError(F f) {
  try {
    f();
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(accepted)";
}

// Reads an attribute by name, as the framework's by-name callers do.
Qit::Ptr<Qit::GenericIf> read(Qit::Ptr<Qit::GenericIf> const& g, char const* name) {
  return g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId(name), 0), nullptr, nullptr);
}

template <class T>
std::string streamed(T const& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

// The reference one-at-a-time hash over the value's eight bytes, least significant first.
Qit::U32 oneAtATime(unsigned long long v) {
  Qit::U32 h = 0;
  for (int i = 0; i < 8; ++i) {
    // Adds one byte and mixes it in. For v = 1 the first round gives 1, then 1 + 1024 = 0x401,
    // then 0x401 ^ 0x10 = 0x411. The seven zero bytes that follow still change the hash, so all
    // eight rounds are needed.
    h += Qit::U32(v >> (8 * i)) & 0xffu;
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  return h + (h << 15);
}

TEST_F(McastTypes, mcastIdRangeHashAndText) {
  std::string const bad = "McastId::value < McastId::min or > McastId::max not allowed";
  struct Case {
    long long value;
    bool accepted;
    Qit::U32 hash;  // 0: compare with the reference hash
    char const* text;
  };
  // The two values from 2^32 up would become 0 and 5, both valid, if cut to 32 bits. Their refusal
  // shows that the range check sees the full 64-bit value.
  Case const cases[] = {
      {0, true, 0, "0"},
      {1, true, 0x98adb391u, "1"},
      {4095, true, 0, "4095"},
      {-1, false, 0, nullptr},
      {4096, false, 0, nullptr},
      {4294967296LL, false, 0, nullptr},  // its lower 32 bits are 0
      {4294967296LL + 5, false, 0, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value);
    if (!c.accepted) {
      EXPECT_EQ(rangeError([&] { McastId{c.value}; }), bad);
      // Refused rows have a null text, so they must not reach the text comparisons below.
      continue;
    }
    McastId const id(c.value);
    EXPECT_EQ(id.value(), c.value);
    EXPECT_EQ(id.key(), c.value);
    EXPECT_EQ(id.hash(), c.hash ? c.hash : oneAtATime(static_cast<unsigned long long>(c.value)));
    EXPECT_EQ(std::string(valueToStrep(id)), c.text);
    EXPECT_EQ(streamed(id), c.text);
    EXPECT_EQ(Qit::strepToValue<McastId>(Qit::String8(c.text)), id);
  }
  // Zero passes through every mixing step unchanged. It is checked by itself because a 0 in the
  // table's hash column only selects the reference hash.
  EXPECT_EQ(McastId(0).hash(), 0u);
  EXPECT_EQ(McastId().value(), 0);
  EXPECT_LT(McastId(2), McastId(3));

  // Parsing: the range check applies, trailing text is refused, a non-number names the attribute.
  EXPECT_EQ(rangeError([] { (void)Qit::strepToValue<McastId>("4096"); }), bad);
  // Columns count from 0, so the x after four digits is at column 4. 4095 alone is in range, which
  // leaves the tail as the only reason to refuse.
  EXPECT_EQ(rangeError([] { (void)Qit::strepToValue<McastId>("4095x"); }),
            "junk at column 4 deserializing 4095x");
  EXPECT_NE(rangeError([] { (void)Qit::strepToValue<McastId>("x"); }).find("value"), std::string::npos);
}

TEST_F(McastTypes, mcastIdFollowsTheGroupCountByName) {
  McastId const id(7);
  auto const g = Qit::genericIfValue(id);
  EXPECT_EQ(read(g, "value")->valueAs<long long>(), 7);
  EXPECT_EQ(read(g, "min")->valueAs<long long>(), 0);
  EXPECT_EQ(read(g, "max")->valueAs<long long>(), 4095);
  EXPECT_EQ(read(g, "key")->valueAs<long long>(), 7);
  EXPECT_EQ(read(g, "hash")->valueAs<Qit::U32>(), id.hash());

  clearCount();
  // The bound is looked up again rather than remembered: with 16 groups max() drops to 15, and 16,
  // valid under the fixture's count, is refused.
  MaxL2MulticastGroupsAllIs(16);
  EXPECT_EQ(McastId::max(), 15);
  EXPECT_EQ(McastId(15).value(), 15);
  EXPECT_NE(rangeError([] { McastId{16}; }), "(accepted)");
}

TEST_F(McastTypes, enumerationNamesAndErrors) {
  EXPECT_EQ(std::string(valueToStrep(cmlHwLearn)), "'cmlHwLearn'");
  EXPECT_EQ(streamed(cmlHwLearn), "cmlHwLearn");
  // 3 has no name, as the values go on to 4 for cmlPending. A cast can still produce it and it
  // prints in this form, but CmlFlagInstance refuses it, and the printed text does not parse back
  // either.
  EXPECT_EQ(std::string(valueToStrep(static_cast<CmlFlag>(3))), "'CmlFlag(3)'");
  EXPECT_EQ(CmlFlagInstance(4u), cmlPending);
  EXPECT_EQ(CmlFlagInstance(Qit::String8("cmlCpu")), cmlCpu);
  EXPECT_EQ(rangeError([] { CmlFlagInstance(3u); }), "CmlFlag");
  EXPECT_EQ(rangeError([] { CmlFlagInstance(Qit::String8("cmlLearn")); }), "CmlFlag");
  EXPECT_EQ(rangeError([] { (void)Qit::strepToValue<CmlFlag>("'CmlFlag(3)'"); }), "CmlFlag");
  EXPECT_EQ(Qit::strepToValue<CmlFlag>("'cmlDrop'"), cmlDrop);

  EXPECT_EQ(std::string(valueToStrep(hwStatusIncorrect)), "'hwStatusIncorrect'");
  EXPECT_EQ(std::string(valueToStrep(static_cast<L2McEntryStatus>(7))), "'L2McEntryStatus(7)'");
  EXPECT_EQ(L2McEntryStatusInstance(Qit::String8("hwProgrammingNotNeeded")), hwProgrammingNotNeeded);
  EXPECT_EQ(rangeError([] { L2McEntryStatusInstance(3u); }), "L2McEntryStatus");
}

TEST_F(McastTypes, bitmapsAndWaitingEntry) {
  Kest::PerUnitBitmap b;
  // Each word gets its own pattern, 0x11111111, 0x22222222 and so on, so a dropped or swapped word
  // breaks the comparison.
  for (int w = 0; w < Kest::PerUnitBitmap::words; ++w) b.wordIs(w, 0x11111111u * Qit::U32(w + 1));
  EXPECT_EQ(singleChipBitmapFactory(b)->bmp(), b);

  auto raw = rawUnitBitmapFactory(KeldaCentral::ModId(3), 72);
  EXPECT_EQ(raw->modId(), KeldaCentral::ModId(3));
  EXPECT_EQ(raw->maxPorts(), 72u);
  EXPECT_TRUE(raw->data().empty());
  raw->dataIs(b);
  EXPECT_EQ(raw->data(), b);
  // The argument comes from the object being set; the contents must survive that.
  raw->dataIs(raw->data());
  EXPECT_EQ(raw->data(), b);

  Bridging::MacVlanPair const key(Nexo::EthAddr(1, 0, 0x5e, 0, 0, 9), Bridging::VlanId(20));
  // The queue index is simply kept as passed in; no queue is involved here.
  auto e = mcastMacAddrFactory(key, McastId(4095), 6);
  EXPECT_EQ(e->key(), key);
  EXPECT_EQ(e->macAddr(), key.macAddr());
  EXPECT_EQ(e->vlanId(), 20u);
  EXPECT_EQ(e->mcastId(), McastId(4095));
  EXPECT_EQ(e->queueIndex(), 6u);
}

// Collects the keys in iteration order, so the comparisons below check the order of the queue as
// well as its contents.
std::vector<Qit::U32> indexes(McastMacAddrPendingQueue const& q) {
  std::vector<Qit::U32> out;
  for (auto it = q.pendingAddrIteratorConst(); it; ++it) out.push_back(it.key());
  return out;
}

TEST_F(McastTypes, pendingQueueBookkeeping) {
  auto q = mcastMacAddrPendingQueueFactory();
  EXPECT_EQ(q->nextIndex(), 0u);
  EXPECT_EQ(q->pendingAddrSize(), 0u);
  // Taking from an empty queue gives a null pointer, not an error.
  EXPECT_FALSE(q->pendingAddrDeq());

  Bridging::MacVlanPair const key(Nexo::EthAddr(1, 0, 0x5e, 0, 0, 1), Bridging::VlanId(1));
  std::vector<Qit::Ptr<McastMacAddr const>> entries;
  for (Qit::U32 i = 0; i < 3; ++i) {
    Qit::U32 const idx = q->nextIndex();
    // Numbering is up to the caller: pendingAddrIs stores under the index it is given and does not
    // advance nextIndex, which is why it still reads 3 near the end of this test.
    q->nextIndexInc(1);
    entries.push_back(mcastMacAddrFactory(key, McastId(5), idx));
    q->pendingAddrIs(idx, entries.back());
  }
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{0, 1, 2}));
  EXPECT_EQ(q->pendingAddrDel(1), entries[1]);
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{0, 2}));
  // Deleting an index that is not held returns null and leaves the queue as it was.
  EXPECT_FALSE(q->pendingAddrDel(7));
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{0, 2}));

  // Replacing keeps the place; a null pointer removes.
  auto other = mcastMacAddrFactory(key, McastId(6), 0);
  q->pendingAddrIs(0, other);
  EXPECT_EQ(q->pendingAddr(0), other);
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{0, 2}));
  q->pendingAddrIs(2, nullptr);
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{0}));

  // The result is neither nextIndex (3) nor the entry's own queueIndex (2). Only index 0 is still
  // held, and the new entry goes right behind it.
  EXPECT_EQ(q->pendingAddrEnq(entries[2]), 1u);
  // Index 0 is at the front and holds the replacement, so that comes out before the entry just
  // added.
  EXPECT_EQ(q->pendingAddrDeq(), other);
  q->pendingAddrDelAll();
  EXPECT_EQ(q->pendingAddrSize(), 0u);
  // Emptying the queue does not restart the numbering.
  EXPECT_EQ(q->nextIndex(), 3u);

  q->pendingAddrMetadataIs({7, 9});
  EXPECT_EQ(q->pendingAddrMetadata(), (McastMacAddrPendingQueue::PendingAddrMetadata{7, 9}));
  q->nextIndexIs(4294967295u);
  // The index wraps as an unsigned 32-bit number: 4294967295 + 5 is 2^32 + 4, which leaves 4.
  q->nextIndexInc(5);
  EXPECT_EQ(q->nextIndex(), 4u);
}

TEST_F(McastTypes, registeredAndBuiltByName) {
  using Qit::QitType;
  struct Case {
    char const* name;
    char const* base;
  };
  Case const cases[] = {
      {"KeldaL2::McastId", ""},
      {"KeldaL2::L2McEntryStatus", ""},
      {"KeldaL2::CmlFlag", ""},
      {"KeldaL2::SingleChipBitmap", "Qit::PtrInterface"},
      {"KeldaL2::RawUnitBitmap", "Qit::PtrInterface"},
      {"KeldaL2::McastMacAddr", "Qit::PtrInterface"},
      {"KeldaL2::McastMacAddrPendingQueue", "Qit::PtrInterface"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    QitType const* t = QitType::type(c.name);
    // Stops the test here because t is dereferenced on the next line.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->baseName()), c.base);
  }
  std::vector<std::string> names;
  for (auto const& m : QitType::type("KeldaL2::McastId")->members()) names.push_back(m.name);
  // The order is compared too, so moving a registered member fails this check.
  EXPECT_EQ(names, (std::vector<std::string>{"value", "min", "max", "key", "hash"}));

  auto const id = QitType::newInstance("KeldaL2::McastId", Qit::GenericIf::List({Qit::genericIfValue(9LL)}));
  EXPECT_EQ(read(id, "value")->valueAs<long long>(), 9);
  EXPECT_EQ(rangeError([] {
              QitType::newInstance("KeldaL2::McastId", Qit::GenericIf::List({Qit::genericIfValue(4096LL)}));
            }),
            "McastId::value < McastId::min or > McastId::max not allowed");
  auto const q = QitType::newInstance("KeldaL2::McastMacAddrPendingQueue", Qit::GenericIf::List());
  EXPECT_EQ(read(q, "nextIndex")->valueAs<Qit::U32>(), 0u);
}

// The shadow-clear request's text is its socket alone on every road that prints or reads it; the read-back
// request keeps the value frame.
TEST(McastCliRequests, theShadowClearRequestIsItsSocketInEveryTextForm) {
  // Needs no group count, as a request holds a socket number and no McastId.
  McastGroupShadowCliRequest const r(7);
  EXPECT_EQ(r.qitStrep(), "7");
  EXPECT_EQ(streamed(r), "7");
  EXPECT_EQ(Qit::valueToStrep(r), "7");
  EXPECT_EQ(Qit::textOf(r), "7");
  EXPECT_EQ(Qit::genericIfValue(r)->strRep(), "7");
  Qit::String8 const text = " 7";
  // The constructor takes the iterator by reference and moves it past what it read. Here it skips
  // the leading space and stops at the end.
  Qit::StrIt it = text.begin();
  EXPECT_EQ(McastGroupShadowCliRequest(it, text.end()), r);
  EXPECT_EQ(it, text.end());
  EXPECT_EQ(Qit::strepToValue<McastGroupShadowCliRequest>("7"), r);
  // The framed form, which the other request type prints below, is refused for this one.
  EXPECT_NE(rangeError([] {
              Qit::strepToValue<McastGroupShadowCliRequest>(
                  "Value('KeldaL2::McastGroupShadowCliRequest', ** {'socket': 7})");
            }),
            "(accepted)");
  EXPECT_EQ(Qit::valueToStrep(McastGroupHwCliRequest(7, true)),
            "Value('KeldaL2::McastGroupHwCliRequest', ** {'socket': 7, 'showDiff': True})");
}

}  // namespace
