// The VLAN tag-action profile manager over the command ring and simulated chips: its start, the fixed
// profiles of every inserted chip, the restart walk, bad posts, and the unicast agent's wiring.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Strep.h"
#include "Qit/Trace.h"
#include "src/cmdring/helpers/CmdRingWorld.h"
#include "src/unicast/helpers/UnicastChipWorld.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"

namespace {

using KeldaL2::EvtapParam;
using KeldaL2::IvtapParam;
using KeldaL2::VlanTagActionProfileManager;

// Runs the callable and gives back the text of the Qit exception it threw, or "no error" when it
// returned normally. An exception of another type is not caught here and fails the test. The tests
// also call it around the GenericIf throw helpers to build expected texts, so they don't depend on
// the wording of those messages.
template <class F>
std::string errorOf(F f) {
  try {
    f();
  } catch (Qit::Exception const& e) {
    return e.what();
  }
  return "no error";
}

// The nine process-wide indexes, in allocation order.
std::vector<unsigned> nineIds() {
  // The first four are ingress indexes and the last five egress ones. The start test splits the
  // list after the fourth, so keep this order when changing it.
  return {KeldaL2::defaultIvtapEntryId,      KeldaL2::defaultIvtapDot1qEntryId,
          KeldaL2::vlanSvpIvtapEntryId,      KeldaL2::vlanSvpFabricIvtapEntryId,
          KeldaL2::defaultEvtapEntryId,      KeldaL2::defaultEvtapDot1qEntryId,
          KeldaL2::defaultEvtapNoTagEntryId, KeldaL2::vlanSvpEvtapEntryId,
          KeldaL2::vlanSvpMchipEvtapEntryId};
}

// The indexes are globals that outlive a manager, so values left by one test would be seen by the
// next. 64 lies just past the last index, 63, of the 64-entry tables, so an index still holding it
// was never allocated.
void resetIds() {
  for (Qit::U8* v :
       {&KeldaL2::defaultIvtapEntryId, &KeldaL2::defaultIvtapDot1qEntryId, &KeldaL2::vlanSvpIvtapEntryId,
        &KeldaL2::vlanSvpFabricIvtapEntryId, &KeldaL2::defaultEvtapEntryId,
        &KeldaL2::defaultEvtapDot1qEntryId, &KeldaL2::defaultEvtapNoTagEntryId, &KeldaL2::vlanSvpEvtapEntryId,
        &KeldaL2::vlanSvpMchipEvtapEntryId})
    *v = 64;
}

// Traces of the manager's facility, all levels on, and the ids reset around each test.
struct Traces {
  // Each test declares its Traces first, so that the reset and the open trace mask are in place
  // before a manager is constructed and may start at once. The sink is a member and therefore
  // exists before this body runs.
  Traces() {
    resetIds();
    Qit::TraceHandle::maskIs("KeldaL2VlanTagActionProfile", 0x3ff);
  }
  // Being declared first, this object is destroyed last, after the manager and the world of the
  // test. It also clears the restart flag, which the restart test sets and which would otherwise
  // carry over into later tests.
  ~Traces() {
    Qit::TraceHandle::maskIs("KeldaL2VlanTagActionProfile", 0);
    resetIds();
    KeldaL2::restarting = false;
  }
  // Returns a snapshot: a test has to call it again to see lines traced later.
  std::vector<std::string> lines() const { return sink.messages("KeldaL2VlanTagActionProfile"); }
  // The records handed to the command ring, as the manager traced them, in order.
  std::vector<std::string> posts() const {
    // A post is recognised by the full signature at the head of its line, and what follows the
    // signature is the record's strep. The manager's readable line "postIvtapCommand EntryId: ..."
    // starts differently and is not counted as a post.
    std::vector<std::string> out;
    for (auto const& l : lines()) {
      for (char const* head :
           {"void KeldaL2::VlanTagActionProfileManager::postIvtapCommand(U32, U8, U8, U8, U8, "
            "U8, U8, bool)",
            "void KeldaL2::VlanTagActionProfileManager::postEvtapCommand(U32, U8, U8, U8, U8, "
            "bool)"}) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (l.rfind(head, 0) == 0) out.push_back(l.substr(std::strlen(head)));
      }
    }
    return out;
  }
  Qit::CapturingTraceSink sink;
};

// Builds an expected ingress record. The arguments follow the order of the manager's
// postIvtapCommand, with the two inner-tag actions of sot before those of dt. The hardware flag is
// set because the manager's posted records carry it; deletion keeps its default and is set by the
// caller where needed.
IvtapParam ivtap(Qit::U32 id, Qit::U8 ut, Qit::U8 sot, Qit::U8 sotI, Qit::U8 sotIpri, Qit::U8 dt,
                 Qit::U8 dtI) {
  IvtapParam p;
  p.entryIdIs(id);
  p.utOtagActionIs(ut);
  p.sotOtagActionIs(sot);
  p.sotItagActionIs(sotI);
  p.sotIpriActionIs(sotIpri);
  p.dtOtagActionIs(dt);
  p.dtItagActionIs(dtI);
  p.programHwIs(true);
  return p;
}

// The egress counterpart has four actions only: no inner priority for sot and no inner-tag action
// for dt.
EvtapParam evtap(Qit::U32 id, Qit::U8 ut, Qit::U8 sot, Qit::U8 sotI, Qit::U8 dt) {
  EvtapParam p;
  p.entryIdIs(id);
  p.utOtagActionIs(ut);
  p.sotOtagActionIs(sot);
  p.sotItagActionIs(sotI);
  p.dtOtagActionIs(dt);
  p.programHwIs(true);
  return p;
}

// The eleven fixed profiles with the lowest-first indexes, in posting order.
std::vector<std::string> fixedProfiles(bool vfiForwarding) {
  // The posting order is not the index order: ingress goes 0, 1, 3, 2, 4 and egress 1, 2, 5, 3, 6,
  // 4. Only ingress entry 0 depends on the chip attribute: its ut action is 0 with VFI forwarding
  // and 1 without.
  return {Qit::valueToStrep(ivtap(0, vfiForwarding ? 0 : 1, 0, 0, 0, 0, 0)),
          Qit::valueToStrep(ivtap(1, 1, 2, 0, 0, 2, 0)),
          Qit::valueToStrep(ivtap(3, 0, 0, 0, 0, 0, 3)),
          Qit::valueToStrep(ivtap(2, 1, 2, 4, 3, 2, 0)),
          Qit::valueToStrep(ivtap(4, 0, 0, 0, 0, 4, 4)),
          Qit::valueToStrep(evtap(1, 0, 3, 0, 3)),
          Qit::valueToStrep(evtap(2, 1, 2, 0, 2)),
          Qit::valueToStrep(evtap(5, 0, 0, 1, 0)),
          Qit::valueToStrep(evtap(3, 0, 0, 0, 3)),
          Qit::valueToStrep(evtap(6, 0, 2, 1, 0)),
          Qit::valueToStrep(evtap(4, 0, 3, 0, 3))};
}

TEST(VlanTagActionProfileManager, startsAtConstructionWithTheReservedAndNineAllocatedIndexes) {
  Traces t;
  // The command ring has to exist before the manager is made, or the constructor leaves it
  // unstarted, as the next test shows.
  CmdRingTest::World w(2, 1);
  Qit::Ptr<VlanTagActionProfileManager> m = new VlanTagActionProfileManager(64, 64);
  EXPECT_TRUE(m->initialized());
  std::vector<unsigned> const ids = nineIds();
  // Ingress reserves index 0, so its four start at 1; egress reserves 0 and 1, so its five start
  // at 2. The bitmaps then hold 1 + 4 = 5 and 2 + 5 = 7 set bits.
  EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3, 4, 2, 3, 4, 5, 6}));
  // Indexes must be unique only within one direction: 2, 3 and 4 occur in both, as each direction
  // has its own table. Four and five distinct values give the 9 below; a duplicate within a
  // direction would lower the sum.
  std::set<unsigned> const ingress{ids.begin(), ids.begin() + 4};
  std::set<unsigned> const egress{ids.begin() + 4, ids.end()};
  EXPECT_EQ(ingress.size() + egress.size(), 9u);
  EXPECT_TRUE(m->ivtapBitmap()->isBitSet(0));
  EXPECT_TRUE(m->evtapBitmap()->isBitSet(0) && m->evtapBitmap()->isBitSet(1));
  EXPECT_EQ(m->ivtapBitmap()->numBitsInSetState(), 5u);
  EXPECT_EQ(m->evtapBitmap()->numBitsInSetState(), 7u);
  EXPECT_TRUE(w.mgr->ivtapTable()->initialized());
  EXPECT_TRUE(w.mgr->evtapTable()->initialized());
  EXPECT_TRUE(t.posts().empty());  // the start posts nothing
  auto lines = t.lines();
  EXPECT_EQ(lines.front(), "handleInitialized");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ivtap index allocated: 4"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "evtap index allocated: 6"), 1);
  // A second start changes nothing.
  std::size_t const before = lines.size();
  m->handleInitialized();
  lines = t.lines();
  // The two new lines are the entry trace and the "already initialized" one, so no allocation was
  // traced.
  ASSERT_EQ(lines.size(), before + 2);
  EXPECT_EQ(lines.back(), "VlanTagActionProfile manager already initialized");
  EXPECT_EQ(m->ivtapBitmap()->numBitsInSetState(), 5u);
  // A full table hands out nothing and marks nothing.
  for (Qit::U32 i = 0; i < 64; ++i) m->ivtapBitmap()->setBit(i);
  // 65535 is the answer when no bit is clear. The unchanged line count after it shows that no
  // "index allocated" line was traced.
  EXPECT_EQ(m->allocIvtapIndex(), 65535);
  EXPECT_EQ(t.lines().size(), lines.size());
}

TEST(VlanTagActionProfileManager, withoutTheCommandRingTheStartOnlyTracesUntilAskedAgain) {
  Traces t;
  Qit::Ptr<VlanTagActionProfileManager> m = new VlanTagActionProfileManager(64, 64);
  EXPECT_FALSE(m->initialized());
  EXPECT_EQ(m->ivtapBitmap(), nullptr);
  // The whole trace is compared, so a start that went on to allocate anything would show up here.
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"handleInitialized", "Table managers not initialized yet"}));
  EXPECT_EQ(nineIds(), std::vector<unsigned>(9, 64));
  CmdRingTest::World w(8, 1);
  m->handleInitialized();
  EXPECT_TRUE(m->initialized());
  EXPECT_EQ(nineIds(), (std::vector<unsigned>{1, 2, 3, 4, 2, 3, 4, 5, 6}));
}

TEST(VlanTagActionProfileManager, everyInsertionPostsTheElevenFixedProfilesInOrder) {
  Traces t;
  CmdRingTest::World w(2, 1);
  Qit::Ptr<VlanTagActionProfileManager> m = new VlanTagActionProfileManager(64, 64);
  // The attribute is shared beyond this test, so its value is kept and put back after the loop.
  // The checks in between are EXPECT, not ASSERT, so that a failure still reaches the restore.
  bool const vfi = KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding();
  for (bool forwarding : {false, true}) {
    SCOPED_TRACE(forwarding);
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(forwarding);
    // Only the posts after this count are compared, so the second pass also proves that a repeated
    // insertion posts all eleven again.
    std::size_t const before = t.posts().size();
    m->handleModule(w.module(0), true);
    auto const posts = t.posts();
    EXPECT_EQ(std::vector<std::string>(posts.begin() + before, posts.end()), fixedProfiles(forwarding));
  }
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(vfi);
  // The shadow holds the dot1q-tunnel profile's inner-tag actions; egress 0 stays unwritten.
  IvtapParam const dot1q = w.mgr->ivtapTable()->getParam(2);
  EXPECT_EQ(dot1q.sotItagAction(), 4);
  EXPECT_EQ(dot1q.sotIpriAction(), 3);
  EXPECT_FALSE(w.mgr->evtapTable()->isEntryValid(0));
  EXPECT_TRUE(w.mgr->evtapTable()->isEntryValid(6));
  // A removal only traces.
  std::size_t const before = t.posts().size();
  m->handleModule(w.module(0), false);
  EXPECT_EQ(t.posts().size(), before);
  EXPECT_EQ(t.lines().back(),
            "void KeldaL2::VlanTagActionProfileManager::handleModule(const KeldaCentral::ModuleInfo&, bool) "
            "Mod: 0");
}

TEST(VlanTagActionProfileManager, postsMapTheirArgumentsOntoTheRecordsFields) {
  Traces t;
  CmdRingTest::World w(2, 1);
  Qit::Ptr<VlanTagActionProfileManager> m = new VlanTagActionProfileManager(64, 64);
  // Every action gets a different value, so two swapped fields would change the strep. The second
  // post also sets deletion, to cover that flag.
  m->postIvtapCommand(7, 1, 2, 3, 4, 5, 6, false);
  m->postEvtapCommand(9, 1, 2, 3, 4, true);
  IvtapParam in = ivtap(7, 1, 2, 3, 4, 5, 6);
  EvtapParam eg = evtap(9, 1, 2, 3, 4);
  eg.deletionIs(true);
  EXPECT_EQ(t.posts(), (std::vector<std::string>{Qit::valueToStrep(in), Qit::valueToStrep(eg)}));
  auto const lines = t.lines();
  // The readable line names dtOtagAction before the sot inner-tag actions, unlike the argument
  // order, hence 5 is printed before 3 and 4.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "postIvtapCommand EntryId: 7, utOtagAction: 1, sotOtagAction: 2, dtOtagAction: 5, "
                      "sotItagAction: 3, sotIpriAction: 4 deletion: 0"),
            lines.end());
}

// By name the posts take their arguments in order and name the first one missing or of another type.
TEST(VlanTagActionProfileManager, byNameThePostsNameTheirArguments) {
  using Op = Qit::GenericIf::AttributeOp;
  Traces t;
  CmdRingTest::World w(2, 1);
  Qit::Ptr<VlanTagActionProfileManager> m = new VlanTagActionProfileManager(64, 64);
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(m);
  auto list = [](std::vector<Qit::Ptr<Qit::GenericIf>> items) {
    return Qit::Ptr<Qit::GenericIf>(new Qit::GenericIf::List(std::move(items)));
  };
  // Arguments are matched by exact type, so the width matters: a U32 holding 2 is refused where a
  // U8 is wanted, as the second case below shows.
  auto u8 = [](unsigned v) { return Qit::genericIfValue(Qit::U8(v)); };
  std::vector<Qit::Ptr<Qit::GenericIf>> egress = {
      Qit::genericIfValue(Qit::U32(9)), u8(1), u8(2), u8(3), u8(4), Qit::genericIfValue(true)};
  // A method is called through a read of its attribute, with the arguments passed as a list.
  g->attributeOp(Op(g->attributeId("postEvtapCommand"), Op::read), nullptr, list(egress));
  EvtapParam eg = evtap(9, 1, 2, 3, 4);
  eg.deletionIs(true);
  EXPECT_EQ(t.posts(), (std::vector<std::string>{Qit::valueToStrep(eg)}));

  // The cases are a missing argument, one of the wrong type, one too many, and a missing flag. In
  // the first, three values are given, so the fourth parameter, sotItagAction, is named. A surplus
  // argument has no parameter to name, so that error names the operation instead.
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string error;
  } const cases[] = {
      {"postIvtapCommand", {Qit::genericIfValue(Qit::U32(7)), u8(1), u8(2)}, errorOf([] {
         Qit::GenericIf::throwTypeException("sotItagAction");
       })},
      {"postEvtapCommand",
       {Qit::genericIfValue(Qit::U32(7)), u8(1), Qit::genericIfValue(Qit::U32(2)), u8(3), u8(4),
        Qit::genericIfValue(false)},
       errorOf([] { Qit::GenericIf::throwTypeException("sotOtagAction"); })},
      {"postEvtapCommand",
       {Qit::genericIfValue(Qit::U32(7)), u8(1), u8(2), u8(3), u8(4), Qit::genericIfValue(false), u8(0)},
       errorOf([] { Qit::GenericIf::throwUnknownArgException("postEvtapCommand"); })},
      {"handleModule", {Qit::genericIfValue(w.module(0))}, errorOf([] {
         Qit::GenericIf::throwTypeException("inserted");
       })},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(errorOf([&] { g->attributeOp(Op(g->attributeId(c.op), Op::read), nullptr, list(c.args)); }),
              c.error)
        << c.op;
  }
  EXPECT_EQ(t.posts().size(), 1u);  // a refused call posts nothing
}

// By name each index bitmap is made from (id, size, initialBitState): the same values keep the bitmap, other
// values make a new one in its place; a delete removes it; a short or mistyped list is refused naming it.
TEST(VlanTagActionProfileManager, byNameTheIndexBitmapsAreMadeFromTheirValuesAndDeleted) {
  using Op = Qit::GenericIf::AttributeOp;
  Traces t;
  CmdRingTest::World w(2, 1);
  // The two sizes differ, so a bitmap made with the other direction's size would be noticed;
  // below, the size is read from the bitmap itself.
  Qit::Ptr<VlanTagActionProfileManager> m = new VlanTagActionProfileManager(64, 32);
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(m);
  auto list = [](std::vector<Qit::Ptr<Qit::GenericIf>> items) {
    return Qit::Ptr<Qit::GenericIf>(new Qit::GenericIf::List(std::move(items)));
  };
  auto values = [&](Qit::U64 id, Qit::U32 size, Kest::HBitmap::BitState state) {
    return list({Qit::genericIfValue(id), Qit::genericIfValue(size), Qit::genericIfValue(state)});
  };
  for (char const* name : {"ivtapBitmap", "evtapBitmap"}) {
    SCOPED_TRACE(name);
    Qit::AttributeId const id = g->attributeId(name);
    // Fetches the pointer anew on each call, since a set may replace the bitmap. Comparing
    // addresses tells a kept bitmap from an equal new one.
    auto held = [&]() -> Kest::Bitmap* {
      return std::string(name) == "ivtapBitmap" ? m->ivtapBitmap().ptr() : m->evtapBitmap().ptr();
    };
    Kest::Bitmap* const atStart = held();
    ASSERT_NE(atStart, nullptr);
    EXPECT_EQ(g->attributeOp(Op(id, Op::read), nullptr, nullptr)->obj(), atStart);
    // Id 0, the table's size and all bits clear are the values the start itself uses, which is why
    // this set counts as unchanged.
    g->attributeOp(Op(id, Op::set), nullptr, values(0, atStart->size(), Kest::HBitmap::stateClear));
    EXPECT_EQ(held(), atStart);  // made from the same values: kept
    g->attributeOp(Op(id, Op::set), nullptr, values(5, 16, Kest::HBitmap::stateSet));
    ASSERT_NE(held(), atStart);
    EXPECT_EQ(held()->id(), 5u);
    EXPECT_EQ(held()->size(), 16u);
    EXPECT_EQ(held()->initialBitState(), Kest::HBitmap::stateSet);
    // Unlike the posts, a short list is refused under the attribute's own name, not that of the
    // missing value.
    EXPECT_EQ(
        errorOf([&] { g->attributeOp(Op(id, Op::set), nullptr, list({Qit::genericIfValue(Qit::U64(5))})); }),
        errorOf([&] { Qit::GenericIf::throwTypeException(name); }));
    EXPECT_EQ(errorOf([&] {
                g->attributeOp(
                    Op(id, Op::set), nullptr,
                    list({Qit::genericIfValue(Qit::U64(5)), Qit::genericIfValue(Qit::U32(16)),
                          Qit::genericIfValue(Kest::HBitmap::stateSet), Qit::genericIfValue(true)}));
              }),
              errorOf([&] { Qit::GenericIf::throwUnknownArgException(name); }));
    EXPECT_EQ(held()->id(), 5u);  // a refused set changes nothing
    g->attributeOp(Op(id, Op::del), nullptr, nullptr);
    EXPECT_EQ(held(), nullptr);
  }
}

TEST(VlanTagActionProfileManager, aPostBeyondTheTableIsRefusedAndChangesNoImage) {
  Traces t;
  CmdRingTest::World w(2, 1);
  w.chip(0);
  w.insert(0, 0);
  // The ring is run until the insertion is handled, and again after the profiles are posted, so
  // that the image and queue count taken below are settled.
  w.run();
  Qit::Ptr<VlanTagActionProfileManager> m = new VlanTagActionProfileManager(64, 64);
  m->handleModule(w.module(0), true);
  w.run();
  // Flattens all 64 shadow entries of both tables into one vector. The casts to the common base
  // are needed because a braced list must have a single element type.
  auto image = [&] {
    std::vector<std::uint32_t> all;
    for (auto const* tbl : {static_cast<KeldaCentral::HwTableBase const*>(w.mgr->ivtapTable().ptr()),
                            static_cast<KeldaCentral::HwTableBase const*>(w.mgr->evtapTable().ptr())})
      for (Qit::U32 i = 0; i < 64; ++i) {
        auto const e = CmdRingTest::World::shadowEntry(*tbl, i);
        all.insert(all.end(), e.begin(), e.end());
      }
    return all;
  };
  auto const before = image();
  std::uint64_t const queued = w.queuedCmds();
  try {
    // 64 is the first index outside 0 to 63. The exception is caught by hand here to check its
    // text; the egress post checks the type only.
    m->postIvtapCommand(64, 1, 0, 0, 0, 0, 0, false);
    ADD_FAILURE() << "no error";
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(std::string(e.what()), "entry id 64 of table IngVlanTagActionProfileTable is not below 64");
  }
  EXPECT_THROW(m->postEvtapCommand(64, 1, 0, 0, 0, false), Qit::RangeException);
  // Run before comparing, so that a command queued by mistake would take effect and be seen.
  w.run();
  EXPECT_EQ(image(), before);
  EXPECT_EQ(w.queuedCmds(), queued);
}

TEST(VlanTagActionProfileManager, aRestartDeletesEveryValidShadowEntryBeforeTheStartCompletes) {
  Traces t;
  // Made before the command ring, so that the start can be watched when it is asked for again.
  Qit::Ptr<VlanTagActionProfileManager> m = new VlanTagActionProfileManager(64, 64);
  struct Started : VlanTagActionProfileManager::NotifieeConst {
    explicit Started(Traces const* t) : traces(t) {}
    // Keeps the number of lines traced at the moment the start is announced, which places the
    // announcement among the traces.
    void onInitialized() override { at = traces->lines().size(); }
    Traces const* traces;
    std::size_t at = 0;
  };
  Qit::Ptr<Started> started = new Started(&t);
  started->notifierIs(m);
  CmdRingTest::World w(2, 1);
  // These go straight to the command ring's manager, so they don't appear in posts(). Index 0 is
  // reserved, 2 is one the start allocates and 5 is neither, which shows that the walk goes by
  // validity and not by ownership.
  for (Qit::U32 i : {0u, 2u, 5u}) w.mgr->postIvtapCommand(ivtap(i, 1, 1, 0, 0, 1, 0));
  // Must be set before the start is asked for, since the walk is part of that start.
  KeldaL2::restarting = true;
  m->handleInitialized();
  auto const lines = t.lines();
  std::vector<std::size_t> entries, allocations;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("EntryId ", 0) == 0) entries.push_back(i);
    if (lines[i].find("index allocated") != std::string::npos) allocations.push_back(i);
  }
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_EQ(allocations.size(), 9u);
  EXPECT_LT(allocations.back(), entries.front());
  EXPECT_GT(started->at, entries.back());
  Qit::U32 const valid[] = {0, 2, 5};
  for (std::size_t k = 0; k < 3; ++k) {
    // Only the head of the line is compared, so text after the record is allowed.
    EXPECT_EQ(lines[entries[k]].rfind("EntryId " + std::to_string(valid[k]) + " " +
                                          Qit::valueToStrep(ivtap(valid[k], 1, 1, 0, 0, 1, 0)),
                                      0),
              0u)
        << lines[entries[k]];
    EXPECT_FALSE(w.mgr->ivtapTable()->isEntryValid(valid[k]));
  }
  std::vector<std::string> deletions;
  for (Qit::U32 i : valid) {
    // A deletion record carries the index with all actions zero, whatever the entry held before.
    IvtapParam d = ivtap(i, 0, 0, 0, 0, 0, 0);
    d.deletionIs(true);
    deletions.push_back(Qit::valueToStrep(d));
  }
  // Comparing the full list also shows that the restart posts none of the fixed profiles.
  EXPECT_EQ(t.posts(), deletions);
  EXPECT_TRUE(m->initialized());
}

TEST(VlanTagActionProfileManager, theUnicastAgentMakesItAndEveryChipGetsTheShadowsProfiles) {
  for (KeldaCentral::KeldaModel model : {2u, 8u}) {
    SCOPED_TRACE(model);
    // Made inside the loop so that the global indexes are reset between the two models.
    Traces t;
    UnicastTest::ChipWorld w(model);
    // The factories are read, changed in one member and put back, which leaves the others as the
    // world set them. This comes before the insertion, after which the manager is expected to
    // exist.
    auto f = KeldaL2::unicastManagerFactories();
    f.vtap = &KeldaL2::vtapManagerFactory;
    KeldaL2::unicastManagerFactoriesIs(f);
    w.insert(0);
    auto const* mgr = dynamic_cast<VlanTagActionProfileManager const*>(KeldaL2::vtapManager.ptr());
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->ivtapTableSize(), 64u);
    EXPECT_EQ(mgr->evtapTableSize(), 64u);
    EXPECT_EQ(mgr->miscConfig(), w.agent->miscConfig());
    auto const& cmdRing = *w.agent->cmdRingManager();
    auto const& chip = *w.chips.at(0);
    struct Table {
      char const* memory;
      KeldaCentral::HwTableBase const* shadow;
    } const tables[] = {{"ingVtap", cmdRing.ivtapTable().ptr()}, {"egrVtap", cmdRing.evtapTable().ptr()}};
    for (Table const& tbl : tables) {
      SCOPED_TRACE(tbl.memory);
      ASSERT_NE(chip.memory(tbl.memory), nullptr);
      for (Qit::U32 i = 0; i < 64; ++i) {
        std::vector<std::uint32_t> shadow = CmdRingTest::World::shadowEntry(*tbl.shadow, i);
        std::vector<std::uint32_t> onChip = chip.entry(tbl.memory, i);
        // The comparison covers the words that the chip keeps for an entry, so the shadow vector
        // is brought to that length first.
        shadow.resize(onChip.size());
        EXPECT_EQ(onChip, shadow) << "entry " << i;
      }
    }
    // Egress index 1 is reserved and not among the nine allocated ones, yet it has a fixed
    // profile: actions 0, 3, 0, 3, as in fixedProfiles.
    EvtapParam const one = cmdRing.evtapTable()->getParam(1);
    EXPECT_EQ(std::vector<unsigned>(
                  {one.utOtagAction(), one.sotOtagAction(), one.sotItagAction(), one.dtOtagAction()}),
              (std::vector<unsigned>{0, 3, 0, 3}));
  }
}

}  // namespace
