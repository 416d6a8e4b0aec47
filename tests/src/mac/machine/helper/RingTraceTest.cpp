// The ring-buffer records of the MAC helper's port-channel hook, of the interface resolution's failures, of
// the multicast MAC machine's per-key handlers and of the multicast group manager: each read back from a
// trace file opened as the agent opens it (string arguments cut to 24 bytes), with its text as written and
// its format, the values being its arguments, so that a record longer than 24 characters keeps its words
// and values. A group manager record's text is also its trace line, word for word.
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "HelperWorld.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Trace.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "mac/machine/KeldaL2McastMacAddrSm.h"
#include "src/mcastmgr/McastMgrWorld.h"

using namespace HelperTest;

namespace {

// Runs one action at a time with a ring-buffer file open and checks that the expected record is
// among those written. captured() opens a file, runs the action, copies the records out and
// deletes the file, so a case sees just the records of its own action. The helper, the multicast
// machine and the GroupManager are set up once, before the first file is opened, and live through
// the whole table. Group ids are handed out from one pool, so the ids in the expected texts depend
// on how many groups were made earlier.
class RingTraceTest : public HelperWorld {
 protected:
  ~RingTraceTest() override { KeldaCentral::keldaAttributes()->reset(); }

  // The ring-buffer records that `act` writes, as (format, text).
  static std::vector<std::pair<std::string, std::string>> captured(std::function<void()> const& act) {
    // mkdtemp overwrites the trailing X's in place, so the template must be a writable array and
    // not a pointer to a literal.
    char dirTemplate[] = "/tmp/keldal2-ringtrace-XXXXXX";
    std::string const dir = mkdtemp(dirTemplate);
    // A non-fatal check, since a fatal one can only be used in a function that returns void.
    EXPECT_TRUE(Blinklog::initialize("ring.blg", Blinklog::SizeSpec{4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
                                     dir.c_str(), 0, 24));
    act();
    std::vector<std::pair<std::string, std::string>> out;
    // The records are copied into strings before the file is closed and its directory removed, so
    // the result outlives both.
    for (auto const& r : Blinklog::readFile(Blinklog::fileName())) out.emplace_back(r.format, r.text);
    Blinklog::close();
    std::filesystem::remove_all(dir);
    return out;
  }
};

// The multicast group manager of the multicast side, over the group manager tests' stand-ins: 4096 group
// ids, a zeroed index shadow and a multicast MAC status table.
struct GroupManager {
  // The member initialisers have already run when this body starts, so the helper exists before
  // the group count is set.
  GroupManager() {
    mcastmgr::groupCountIs(4096);
    mapper->place("Cpu", 0, 0);
    helper->attachToL2mcIndexHwShadow();
    // Pointer and size are asked for only after the attach above, and the whole area is cleared so
    // that contents left by an earlier test play no part.
    std::memset(helper->mcIndexHwShadowPtr(), 0, helper->mcIndexHwShadowSize());
    table->collectionCapacityIs("mcastMacAddr", 8);
    helper->mcastMacAddrStatusIs(table);
  }
  // The helper is let go while the count is still 4096. The count lives outside this object, so it
  // is put back to 0 for later tests.
  ~GroupManager() {
    helper = nullptr;
    mcastmgr::groupCountIs(0);
  }
  // Construction and entry creation are kept together, so that a returned group already has the
  // index the test reads with groupIndex().
  Qit::Ptr<mcastmgr::TestGroup> group(OzoTypes::Bitmap const& b) {
    Qit::Ptr<mcastmgr::TestGroup> g = new mcastmgr::TestGroup(b, helper.ptr());
    g->createL2MulticastEntry();
    return g;
  }
  // Address, VLAN and group are all set before the entry is handed out, because
  // updateMacTableEntry puts all three in its text, as in 01:00:5e:00:00:07/10 with mcastId 4094.
  Qit::Ptr<mcastmgr::TestEntry> entry(Bridging::MacVlanPair const& key,
                                      Qit::Ptr<mcastmgr::TestGroup> const& g) {
    Qit::Ptr<mcastmgr::TestEntry> e = new mcastmgr::TestEntry(1, helper.ptr());
    e->macAddrIs(key.macAddr());
    e->vlanIdIs(key.vlanId().value());
    e->hwL2MulticastBitmapIs(g);
    return e;
  }

  // Declared before the helper, whose initialiser uses it; members are initialised in the order of
  // declaration.
  Qit::Ptr<mcastmgr::TestMapper> mapper = new mcastmgr::TestMapper;
  Qit::Ptr<KeldaL2::KeldaL2McastHelper> helper = KeldaL2::keldaL2McastHelperFactory(
      "keldaL2McastHelper", mapper, new Ozo::MulticastPlatformHelper, nullptr);
  Qit::Ptr<KeldaL2::McastMacAddrStatus> table =
      new KeldaL2::McastMacAddrStatus(Qit::Name("mcastMacAddrStatus"));
};

TEST_F(RingTraceTest, eachRecordHasItsTextAndTheValuesAsArguments) {
  using KeldaCentral::KeldaLag;
  KeldaCentral::KeldaPortList const none;
  fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel4"), KeldaLag(-1));  // a software LAG without members
  Qit::Ptr<KeldaL2::McastMacAddrStatus> mcast = new KeldaL2::McastMacAddrStatus(Qit::Name("mcast"));
  mcast->collectionCapacityIs("mcastMacAddr", 8);
  Qit::Ptr<KeldaL2::McastMacAddrStatus> vfiMcast = new KeldaL2::McastMacAddrStatus(Qit::Name("vfiMcast"));
  vfiMcast->collectionCapacityIs("mcastMacAddr", 8);
  // The shadow is attached before the multicast machine is made, since the machine programs
  // nothing through a helper without one. Both tables are still empty, so its first pass finds no
  // key.
  helper->macTblShadowIs(2, record);
  Qit::Ptr<KeldaL2::McastMacAddrSm> sm = KeldaL2::McastMacAddrSm::McastMacAddrSmIs(helper, mcast, vfiMcast);
  GroupManager groups;
  // Group 4095 is the first id the pool gives, 4094 the next.
  Qit::Ptr<mcastmgr::TestGroup> const programmed = groups.group(mcastmgr::ports({{0, 3}}));
  // Group 4095 is entered as programmed and 4094 below as pending. That difference alone sends the
  // same updateMacTableEntry call down two paths later, to addMcastHost or to the pending list.
  groups.helper->hwMcastGrpEntryIs(KeldaL2::McastId(programmed->groupIndex()), programmed);
  Qit::Ptr<mcastmgr::TestGroup> const waiting = groups.group(mcastmgr::ports({{0, 4}}));
  groups.helper->pendingMcastGroupIs(KeldaL2::McastId(waiting->groupIndex()));  // being written
  // Returns a closure instead of resolving at once, because the record has to be written while
  // captured() has its file open.
  auto resolve = [&](char const* intf) {
    return [this, intf] {
      KeldaL2::PortType type = KeldaL2::PortType::dropPort;
      KeldaCentral::KeldaPortId port;
      KeldaLag lag;
      // The free function is called, not the helper's method of the same name, which TestHelper
      // overrides to return false without writing a record.
      EXPECT_FALSE(KeldaL2::getKeldaPort(Nexo::IntfId(intf), type, port, lag, *fcsd));
    };
  };
  struct Case {
    char const* what;
    std::function<void()> act;
    char const* format;
    char const* text;
    bool traced;  // also the group manager's trace line
  } const cases[] = {
      {"a port-channel transition",
       [&] {
         helper->handleLagTransition(Nexo::IntfId("Port-Channel7"), KeldaLag(3), none, KeldaLag(-1), none);
       },
       "handleLagTransition intf : %s oldLag %d newlag %d",
       "handleLagTransition intf : Port-Channel7 oldLag 3 newlag -1", false},
      {"a port-channel the common data does not know", resolve("Port-Channel9"),
       "keldaIntfToLag failed on intf %s", "keldaIntfToLag failed on intf Port-Channel9", false},
      {"a software LAG without members: no space after the words", resolve("Port-Channel4"),
       "swLag failed on intf%s", "swLag failed on intfPort-Channel4", false},
      {"the shadow's software LAG without old members: no space after the words",
       [&] {
         // Here the old trunk id is -1, so the old side is the software LAG, and its empty old
         // port list leaves no member to resolve.
         helper->handleLagTransition(Nexo::IntfId("Port-Channel8"), KeldaLag(-1), none, KeldaLag(2), none);
       },
       "MacTblShadow::handleLagTransitionswLag failed on intf%s",
       "MacTblShadow::handleLagTransitionswLag failed on intfPort-Channel8", false},
      {"one key of the multicast MAC status",
       [&] { mcast->mcastMacAddrIs(KeldaL2::McastMacAddrInfo(key(5, 30), 100, 3)); },
       "McastMacAddrSm::handleMcastMacAddr macAddr: %s vlanId: %u",
       "McastMacAddrSm::handleMcastMacAddr macAddr: 00:1c:73:00:00:05 vlanId: 30", false},
      {"one key of the VFI multicast MAC status",
       [&] { vfiMcast->mcastMacAddrIs(KeldaL2::McastMacAddrInfo(key(6, 40), 101, 4)); },
       "McastMacAddrSm::handleVfiMcastMacAddr macAddr: %s vlanId: %u",
       "McastMacAddrSm::handleVfiMcastMacAddr macAddr: 00:1c:73:00:00:06 vlanId: 40", false},
      {"the group manager's position table", [&] { groups.helper->handleU32BitsetToPositionInit(); },
       "handleU32BitsetToPositionInit", "handleU32BitsetToPositionInit", true},
      {"a group id taken from the pool",
       [&] {
         // 4095 and 4094 were taken during set-up, so the pool gives 4093 now.
         groups.group(mcastmgr::ports({{0, 5}}));
       },
       "L2Mcast Group %lld assigned for Hardware", "L2Mcast Group 4093 assigned for Hardware", true},
      {"an entry of a group still being written",
       [&] { groups.helper->updateMacTableEntry(groups.entry(mcastmgr::macKey(7), waiting)); },
       "updateMacTableEntry to add %s to the pending list for mcastId %lld",
       "updateMacTableEntry to add 01:00:5e:00:00:07/10 to the pending list for mcastId 4094", true},
      {"an entry of a programmed group",
       [&] { groups.helper->updateMacTableEntry(groups.entry(mcastmgr::macKey(8, 20), programmed)); },
       "addMcastHost for %s with mcastId %lld classId %u",
       "addMcastHost for 01:00:5e:00:00:08/20 with mcastId 4095 classId 0", true},
  };
  // All ten levels are switched on before the first case, as a line whose level is off would not
  // reach the sink. They are switched off again after the loop.
  for (int l = 0; l <= 9; ++l) Qit::TraceHandle::levelIs("KeldaL2McastHelper", l, true);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sink for each case, in place before the action runs, so a line from an earlier case
    // cannot satisfy the search.
    Qit::CapturingTraceSink sink;
    auto const records = captured(c.act);
    // An action may write several records, so the wanted one is found by its format first. A
    // missing record then fails differently from one with wrong values, and the fatal check
    // protects the dereference.
    auto const it =
        std::find_if(records.begin(), records.end(), [&](auto const& r) { return r.first == c.format; });
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->second, c.text);
    if (c.traced) {
      auto const lines = sink.messages("KeldaL2McastHelper");
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.text), lines.end());
    }
  }
  for (int l = 0; l <= 9; ++l) Qit::TraceHandle::levelIs("KeldaL2McastHelper", l, false);
}

}  // namespace
