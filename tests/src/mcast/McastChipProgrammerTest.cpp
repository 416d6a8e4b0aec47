// The module multicast programmer: its bitmaps, resync records and counters, and its L2MC DMA shadow (sizes
// per chip type, the entry states, a buffer kept across a restart, a buffer of another size cleared).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Exception.h"
#include "Qit/LogHandle.h"
#include "Qit/Strep.h"
#include "chip/KeldaL2L2McEntry.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastChipProgrammer.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"
#include "support/RingTraceCapture.h"

namespace {

using namespace KeldaL2;
using KeldaCentral::ModId;

// Sets the process-wide group count from which the shadow's size follows; 0 leaves it unset. The
// old count is deleted first, with SIMULATION_VMID set around the deletion, and the assertion
// raised when there was none is swallowed. The tests below build programmers from made-up module
// descriptions, attach them to named DMA buffers and check the entry states, the raw bits, the
// port bitmaps and the notifications. Whatever is sized by the count needs `setCount` to run
// before the attach.
void setCount(Qit::U32 count) {
  setenv("SIMULATION_VMID", "1", 1);
  try {
    MaxL2MulticastGroupsAllDel();
  } catch (Qit::AssertionFailure const&) {
    // not set
  }
  unsetenv("SIMULATION_VMID");
  if (count) MaxL2MulticastGroupsAllIs(count);
}

// Each test starts with 1024 groups and leaves no count behind. A test may call `setCount` again
// for another size, since the helper removes the old value itself.
class McastChipProgrammerTest : public ::testing::Test {
 protected:
  void SetUp() override { setCount(1024); }
  void TearDown() override { setCount(0); }
};

// Describes a module by its port numbers. The counter `n` runs on from the front ports into the
// fabric ports: {1, 159} and {40, 41} become Ethernet1, Ethernet2, Fabric3 and Fabric4. A module
// with fabric ports and no front ports is taken as a fabric module.
KeldaCentral::ModuleInfo module(Qit::U32 id, Qit::U32 model, std::vector<Qit::U16> front = {1},
                                std::vector<Qit::U16> fabricPorts = {}, Qit::U32 genId = 7) {
  KeldaCentral::ModuleInfo m(ModId(id), KeldaCentral::ChipInfo(model, "chip"), genId, 1);
  int n = 0;
  for (Qit::U16 p : front) m.keldaIntfToPortId["Ethernet" + std::to_string(++n)] = {Qit::U16(id), p};
  for (Qit::U16 p : fabricPorts)
    m.keldaFabricIntfToPortId["Fabric" + std::to_string(++n)] = {Qit::U16(id), p};
  return m;
}

SchanAccel::Coprocessor cop(Qit::U32 id = 3) {
  return SchanAccel::Coprocessor("cop", id, SchanAccel::Fapmask(1u));
}

// Each call makes a new object, so two calls with the same list give equal bits behind different
// pointers. Several tests depend on that difference.
Qit::Ptr<SingleChipBitmap const> ports(std::vector<Qit::U32> const& list) {
  Kest::PerUnitBitmap b;
  for (Qit::U32 p : list) b.bitSet(p);
  return singleChipBitmapFactory(b);
}

// The DMA buffer is named after the module id, so a second call with the same id meets the buffer
// that the first one left. Tests that need an untouched buffer take an id of their own.
Qit::Ptr<McastChipProgrammer> attached(Qit::U32 id, Qit::U32 model = 2) {
  auto p = mcastChipProgrammerFactory(module(id, model), cop());
  p->attachToL2mcHwShadow();
  return p;
}

// Returns the message of a range error. The fixed text for the case without an error makes a
// missing exception fail the comparison; exceptions of other types pass through.
template <class F>
std::string rangeError(F f) {
  try {
    f();
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(no error)";
}

TEST_F(McastChipProgrammerTest, shadowSizeAndGenerationIdPlacePerChipType) {
  struct Case {
    Qit::U32 model;
    Qit::U32 count;
    Qit::U32 bytes;
  };
  // Models 2, 8, 10 and 7 are chip types 0, 1, 2 and 3.
  Case const cases[] = {{2, 16384, 262148}, {8, 16384, 393220}, {10, 16384, 393220}, {7, 1024, 12292}};
  // Each case gets its own module id and so its own buffer; with a shared id, the second case
  // would meet a buffer of the wrong size.
  Qit::U32 id = 10;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.model);
    setCount(c.count);
    auto p = attached(id, c.model);
    // The size is groups times entry bytes plus 4 for the generation id: 16384 * 16 + 4 = 262148,
    // 16384 * 24 + 4 = 393220 and 1024 * 12 + 4 = 12292.
    EXPECT_EQ(p->hwShadowSize(), c.bytes);
    // The generation id takes the last 4 bytes, behind all entries, so its place moves with the
    // group count.
    EXPECT_EQ(p->hwShadowGenIdPtr() - p->hwShadowPtr(), std::ptrdiff_t(c.bytes - 4));
    DmaMem::BlockInfo info;
    ASSERT_TRUE(DmaMem::blockInfo(("KeldaL2mcHwShadow" + std::to_string(id)).c_str(), &info));
    EXPECT_EQ(info.bytes, c.bytes);
    // This is the owner name used while AGENT_PROCESS_NAME is not set; a later test covers the
    // other case.
    EXPECT_EQ(info.owner, "@KeldaL2McastHelper");
    EXPECT_EQ(info.busAddr, p->dmaBaseAddr());
    ++id;
  }
}

TEST_F(McastChipProgrammerTest, entryStatesFollowCompareConfirmInvalidateAndReset) {
  auto p = attached(1);
  McastId const g(5);
  auto a = ports({1, 2});
  // The same bits as `a` in another object, to show that a confirmation compares contents and not
  // pointers.
  auto aCopy = ports({1, 2});
  auto b = ports({3});
  enum Op { compare, confirm, invalidate, reset };
  struct Step {
    Op op;
    Qit::Ptr<SingleChipBitmap const> bmp;
    L2McEntryStatus result;
    bool readable;  // a read returns the entry's bitmap afterwards
  };
  auto const N = L2McEntryStatus::hwProgrammingNeeded;
  auto const NN = L2McEntryStatus::hwProgrammingNotNeeded;
  auto const BAD = L2McEntryStatus::hwStatusIncorrect;
  std::vector<Step> const steps = {
      {compare, ports({}), N, false},  // a fresh entry needs a write even for an empty bitmap
      {compare, a, N, false},          // invalid: stores the bitmap, stays invalid
      {compare, a, N, false},          // still invalid while the write is outstanding
      {confirm, b, BAD, false},        // an acknowledgement of another bitmap is refused
      {confirm, aCopy, NN, true},      // equal contents confirm: valid
      {compare, a, NN, true},          // valid and equal: no write
      {compare, b, N, false},          // valid and different: invalid with the new bitmap
      {confirm, b, NN, true},
      {invalidate, nullptr, N, false},  // the bitmap stays but reads as none ...
      {compare, b, N, false},           // ... and the next compare wants a write
      {confirm, b, NN, true},
      {reset, nullptr, N, false},
  };
  int n = 0;
  // The steps build on each other, so their order matters. Compare and confirm are the same
  // method, told apart by its last argument: false asks whether the chip needs a write, true
  // reports that the write has completed. For invalidate and reset the expected `result` is not
  // checked, as those methods are called for their effect alone.
  for (Step const& s : steps) {
    SCOPED_TRACE(n++);
    switch (s.op) {
      case compare:
        EXPECT_EQ(p->writeL2mcEntryToHwShadow(g, s.bmp, false), s.result);
        break;
      case confirm:
        EXPECT_EQ(p->writeL2mcEntryToHwShadow(g, s.bmp, true), s.result);
        break;
      case invalidate:
        p->invalidateL2mcEntryInHwShadow(g);
        break;
      case reset:
        p->resetL2mcHwShadow();
        break;
    }
    // A read returns a bitmap only while the entry is valid, which makes it a check of the valid
    // state after each step.
    auto read = p->readL2mcEntryFromHwShadow(g);
    EXPECT_EQ(bool(read), s.readable);
  }
  // The invalidated entry kept its bits in the chip's layout; a reset zeroes them and the generation id.
  p->hwShadowGenIdIs(9);
  p->resetL2mcHwShadow();
  EXPECT_EQ(p->hwShadowGenId(), 0u);
  // The bits are decoded straight from the buffer, because a read through the programmer returns
  // null for an invalid entry whether or not its bits were zeroed. Entries of this chip type take
  // 16 bytes, so group 5 starts at byte 80.
  L2McEntry e(KeldaCentral::getChipType(2), p->hwShadowPtr() + 5 * 16, 16, false, 0);
  EXPECT_TRUE(e.portBitmap().empty());
}

TEST_F(McastChipProgrammerTest, entryBitsLieInTheChipsLayout) {
  auto p = attached(20, 7);  // chip type 3: 3 words, bitmap bits 0 to 62, valid bit 71
  // The two ends of the bitmap field: port 0 is bit 0 of word 0, and port 62 is bit 30 of word 1,
  // hence 0x40000000. The valid bit 71 is bit 7 of word 2, hence 0x80.
  auto bmp = ports({0, 62});
  EXPECT_EQ(p->writeL2mcEntryToHwShadow(McastId(2), bmp, false), L2McEntryStatus::hwProgrammingNeeded);
  EXPECT_EQ(p->writeL2mcEntryToHwShadow(McastId(2), bmp, true), L2McEntryStatus::hwProgrammingNotNeeded);
  std::uint32_t words[3];
  // Group 2 starts at byte 24, after two entries of 3 words each.
  std::memcpy(words, p->hwShadowPtr() + 2 * 12, sizeof words);
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[1], 0x40000000u);
  EXPECT_EQ(words[2], 0x80u);
  // A port beyond the field is not stored, so the bitmap never matches the entry.
  auto wide = ports({0, 62, 63});
  EXPECT_EQ(p->writeL2mcEntryToHwShadow(McastId(2), wide, false), L2McEntryStatus::hwProgrammingNeeded);
  // The stored entry holds ports 0 and 62 while the acknowledged bitmap also has 63, so the
  // confirmation is refused and the entry does not become valid.
  EXPECT_EQ(p->writeL2mcEntryToHwShadow(McastId(2), wide, true), L2McEntryStatus::hwStatusIncorrect);
}

TEST_F(McastChipProgrammerTest, reopenedShadowKeepsItsEntriesUnlessItsSizeChanged) {
  {
    // The inner scope ends this programmer's life as a restart would, while the named buffer and
    // its contents stay for the next one.
    auto p = attached(4);
    p->writeL2mcEntryToHwShadow(McastId(9), ports({7}), false);
    p->writeL2mcEntryToHwShadow(McastId(9), ports({7}), true);
    p->writeL2mcEntryToHwShadow(McastId(10), ports({8}), false);  // never acknowledged
    p->hwShadowGenIdIs(7);
  }
  // Capturing starts before the buffer is opened again, so the same sink shows that a reopen with
  // the same size logs nothing and one with another size logs once.
  Qit::CapturingLogSink logs;
  {
    auto p = attached(4);
    EXPECT_EQ(p->hwShadowGenId(), 7u);
    auto read = p->readL2mcEntryFromHwShadow(McastId(9));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->bmp() == ports({7})->bmp());
    // Group 10 was stored but not confirmed, so it is still invalid after the restart and cannot
    // pass for programmed.
    EXPECT_FALSE(p->readL2mcEntryFromHwShadow(McastId(10)));
  }
  EXPECT_TRUE(logs.records.empty());

  setCount(2048);  // the layout of the kept buffer no longer applies
  auto p = attached(4);
  EXPECT_EQ(p->hwShadowSize(), 2048u * 16 + 4);
  // The buffer grows from 1024 * 16 + 4 = 16388 to 2048 * 16 + 4 = 32772 bytes. The generation id
  // would now lie elsewhere, so it is cleared together with the entries.
  EXPECT_EQ(p->hwShadowGenId(), 0u);
  EXPECT_FALSE(p->readL2mcEntryFromHwShadow(McastId(9)));
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDAL2_MCAST_SHADOW_SIZE_CHANGED");
  EXPECT_EQ(
      logs.records[0].text,
      "L2 multicast shadow KeldaL2mcHwShadow4 has 16388 bytes where 32772 are needed; it has been cleared");
}

TEST_F(McastChipProgrammerTest, ownerNameAndBrokenInvariants) {
  // The variable is needed just for the attach, which records the owner of the buffer; removing it
  // right after keeps it from reaching other tests.
  setenv("AGENT_PROCESS_NAME", "mcastAgent", 1);
  attached(6);
  unsetenv("AGENT_PROCESS_NAME");
  DmaMem::BlockInfo info;
  ASSERT_TRUE(DmaMem::blockInfo("KeldaL2mcHwShadow6", &info));
  EXPECT_EQ(info.owner, "mcastAgent");

  // Construction accepts a chip model without the table; the assertion comes with the attach,
  // where the entry size is needed.
  auto noTable = mcastChipProgrammerFactory(module(7, 5), cop());  // model 5 has no L2MC table
  EXPECT_QIT_ASSERT(noTable->attachToL2mcHwShadow(), "memParamInfo");
  // Construction opens no buffer, so entry access before `attachToL2mcHwShadow` stops on the
  // missing pointer.
  auto unattached = mcastChipProgrammerFactory(module(8, 2), cop());
  EXPECT_QIT_ASSERT(unattached->readL2mcEntryFromHwShadow(McastId(1)), "hwShadowPtr");
}

TEST_F(McastChipProgrammerTest, constructionAndPortBitmaps) {
  auto sw = mcastChipProgrammerFactory(module(2, 2, {1, 159}, {40, 41}), cop());
  EXPECT_FALSE(sw->fabric());
  EXPECT_TRUE(sw->chipInitialized());
  // The port bitmaps stay null until `createPerChipBmp` is called; the constructor does not build
  // them.
  EXPECT_FALSE(sw->fabricPortBmp());
  EXPECT_EQ(sw->hwShadowSize(), 0u);
  EXPECT_EQ(sw->modId(), ModId(2));
  EXPECT_EQ(sw->runningGenId(), 7u);
  EXPECT_EQ(sw->chipModel(), 2u);
  sw->createPerChipBmp();
  EXPECT_TRUE(sw->fabricPortBmp()->bmp() == ports({40, 41})->bmp());
  EXPECT_TRUE(sw->floodBmp()->bmp() == ports({1, 40, 41, 159})->bmp());
  // Port 159 is the highest that fits: 159 = 4 * 32 + 31, the top bit of word 4.
  EXPECT_EQ(sw->floodBmp()->bmp().word(4), 0x80000000u);

  auto fab = mcastChipProgrammerFactory(module(3, 2, {}, {5}), cop());
  EXPECT_TRUE(fab->fabric());
  auto noFabric = mcastChipProgrammerFactory(module(3, 2, {4}), cop());
  noFabric->createPerChipBmp();
  // Without fabric ports the bitmap is made but empty, so after the call null no longer stands for
  // "no fabric ports".
  EXPECT_TRUE(noFabric->fabricPortBmp()->bmp().empty());
  EXPECT_TRUE(noFabric->floodBmp()->bmp() == ports({4})->bmp());

  std::string const wordIndex =
      "PerUnitBitmapWordIndex::value < 0 or > PerUnitBitmapWordIndex::max not allowed";
  // Port 160 would lie in word 160 / 32 = 5, one past the last word.
  auto badFront = mcastChipProgrammerFactory(module(3, 2, {160}), cop());
  EXPECT_EQ(rangeError([&] { badFront->createPerChipBmp(); }), wordIndex);
  // The fabric bitmap is built before the flood bitmap, so it survives a bad front port. With a
  // bad fabric port, as below, not even the fabric bitmap is set.
  EXPECT_TRUE(badFront->fabricPortBmp());
  EXPECT_FALSE(badFront->floodBmp());
  auto badFabric = mcastChipProgrammerFactory(module(3, 2, {1}, {160}), cop());
  EXPECT_EQ(rangeError([&] { badFabric->createPerChipBmp(); }), wordIndex);
  EXPECT_FALSE(badFabric->fabricPortBmp());
}

// Writes one line per notification, so the log shows their number and their order. It registers
// with the programmer in its constructor and hears nothing from before that.
class Watcher : public McastChipProgrammer::NotifieeConst {
 public:
  explicit Watcher(Qit::Ptr<McastChipProgrammer const> const& p) { notifierIs(p); }
  void onUnsyncedGroup(McastId id) override { log.push_back("unsynced " + std::to_string(id.value())); }
  void onNumSchanWriteCmds() override { log.push_back("writes"); }
  void onBulkReadInProgress() override { log.push_back("bulk"); }
  std::vector<std::string> log;
};

TEST_F(McastChipProgrammerTest, resyncRecordsAndCountersNotifyOnlyOnChange) {
  auto p = mcastChipProgrammerFactory(module(1, 2), cop());
  Qit::Ptr<Watcher> w = new Watcher(p);
  auto bmp = ports({1});
  p->unsyncedGroupIs(UnsyncedGroup(McastId(5), 11, bmp));
  p->unsyncedGroupIs(UnsyncedGroup(McastId(5), 11, bmp));         // equal: nothing
  // A group compares its bitmap by pointer, so equal bits in a new object count as a change and
  // notify again.
  p->unsyncedGroupIs(UnsyncedGroup(McastId(5), 11, ports({1})));  // another object of the same bits
  EXPECT_EQ(p->unsyncedGroupSize(), 1u);
  UnsyncedGroup const gone = p->unsyncedGroupDel(McastId(6));  // absent: the default value, no notification
  EXPECT_EQ(gone.mcastId(), McastId(0));
  EXPECT_EQ(gone.transactionId(), 0u);
  EXPECT_FALSE(gone.singleChipBmp());
  EXPECT_EQ(p->unsyncedGroupDel(McastId(5)).transactionId(), 11u);
  p->bulkReadInProgressIs(false);  // already false
  p->bulkReadInProgressIs(true);
  // The largest 32-bit value: adding 0 changes nothing and stays silent, while adding 1 wraps to 0
  // and notifies.
  p->numSchanWriteCmdsIs(4294967295u);
  p->numSchanWriteCmdsInc(0);
  p->numSchanWriteCmdsInc(1);
  EXPECT_EQ(p->numSchanWriteCmds(), 0u);
  // The three "unsynced 5" lines come from the first set, the set with another bitmap object and
  // the deletion of group 5. The deletion of the absent group 6 and the flag set to its old value
  // left no line.
  EXPECT_EQ(w->log,
            (std::vector<std::string>{"unsynced 5", "unsynced 5", "unsynced 5", "bulk", "writes", "writes"}));
}

TEST_F(McastChipProgrammerTest, unsyncedGroupTextFormAndParseErrors) {
  auto bmp = ports({2});
  UnsyncedGroup const g(McastId(12), 99, bmp);
  std::string const text = Qit::valueToStrep(g);
  std::string const prefix =
      "Value('KeldaL2::UnsyncedGroup', ** {'mcastId': 12, 'transactionId': 99, 'singleChipBmp': Ref(";
  EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
  // The text names the bitmap by reference, and equality compares pointers, so the parse has to
  // come back to the very object that `bmp` still holds.
  EXPECT_EQ(Qit::strepToValue<UnsyncedGroup>(text), g);
  // Attributes missing from the text keep their defaults: group 0 and no bitmap.
  EXPECT_EQ(Qit::strepToValue<UnsyncedGroup>("Value('KeldaL2::UnsyncedGroup', ** {'transactionId': 3})"),
            UnsyncedGroup(McastId(0), 3, nullptr));
  // The cases are a text cut off in the middle, an unknown attribute and a group id out of range,
  // whose message starts with the attribute's name.
  struct Case {
    char const* text;
    char const* error;
  };
  Case const cases[] = {
      {"Value('KeldaL2::UnsyncedGroup', ** {'mcastId': 1", "premature end of value type UnsyncedGroup"},
      {"Value('KeldaL2::UnsyncedGroup', ** {'foo': 1})", "UnsyncedGroup has no such attribute: foo"},
      {"Value('KeldaL2::UnsyncedGroup', ** {'mcastId': 1024})",
       "mcastId: McastId::value < McastId::min or > McastId::max not allowed"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(rangeError([&] { Qit::strepToValue<UnsyncedGroup>(c.text); }), c.error) << c.text;
}

// The shadow operations name their parameters by name; the write's ring-buffer records carry the unit
// bitmaps' words as numbers, whole on a ring that keeps 24 bytes of a string.
TEST_F(McastChipProgrammerTest, operationsByNameNameTheirParametersAndTheRingKeepsTheBitmapWords) {
  auto const p = attached(1);
  auto const g = Qit::genericIf(p);
  struct Row {
    char const* op;
    std::vector<char const*> params;
  } const rows[] = {
      {"writeL2mcEntryToHwShadow", {"mcastId", "scBmp", "completed"}},
      {"readL2mcEntryFromHwShadow", {"mcastId"}},
      {"invalidateL2mcEntryInHwShadow", {"mcastId"}},
  };
  for (Row const& r : rows) TestSupport::expectRefusalsByName(g, r.op, r.params);
  // Two arguments are given for three parameters, and the call is refused with the name of the one
  // left out.
  EXPECT_EQ(TestSupport::callByName(g, "writeL2mcEntryToHwShadow",
                                    {Qit::genericIfValue(McastId(9)), Qit::genericIfValue(ports({1}))}),
            "type mismatch: completed");

  // The capture has to exist before the two writes whose records it is to show.
  TestSupport::RingTraceCapture ring;
  std::vector<Qit::U32> every;
  // All 160 bits set give the longest text: five words of 8 hex digits and four dashes make 44
  // characters, which a string cut at 24 bytes could not hold.
  for (Qit::U32 i = 0; i < Kest::PerUnitBitmap::bits; ++i) every.push_back(i);
  p->writeL2mcEntryToHwShadow(McastId(9), ports({4, 33}), false);
  p->writeL2mcEntryToHwShadow(McastId(9), ports(every), true);
  std::vector<std::string> const lines = ring.lines();
  auto has = [&](std::string const& text) {
    for (auto const& l : lines)
      if (l == text) return true;
    return false;
  };
  // Words print from the highest down: port 33 is bit 1 of word 1, shown as 2, and port 4 is bit 4
  // of word 0, shown as 10 in hex.
  EXPECT_TRUE(has("writeL2mcEntryToHwShadow mcastId 9 modId 1 ubmp 0-0-0-2-10 completed 0"));
  EXPECT_TRUE(
      has("writeL2mcEntryToHwShadow mcastId 9 modId 1 ubmp ffffffff-ffffffff-ffffffff-ffffffff-ffffffff "
          "completed 1"));
  // The second write confirms a bitmap that differs from the stored one, and the record of that
  // mismatch shows both, the given bits first and then the entry's.
  EXPECT_TRUE(has("bmp: ffffffff-ffffffff-ffffffff-ffffffff-ffffffff l2mcShadowEntry: 0-0-0-2-10"));
}

}  // namespace
