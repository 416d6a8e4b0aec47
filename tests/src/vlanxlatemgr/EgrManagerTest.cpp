// The egress VLAN translation manager over the command ring and simulated chips: a port translation placed
// where the hash service chose, in shadow and chip, and found there by the chip's egress lookup; the key
// buffers of the four kinds; the placement cases; the port-group ids; destination-virtual-port, DVP and VFI,
// and VFI-to-VNI entries; the restart walk; the dump; and the mended faults. The manager's start and its
// by-name operations are in EgrManagerByNameTest.cpp, the unicast agent's making of it in
// EgrManagerAgentTest.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <sstream>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/LogHandle.h"
#include "chip/KeldaL2EgrVlanXlateDvpVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2EgrVlanXlateHashKey.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chipsim/EgrVlanXlateLookup.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2FapType.h"
#include "src/vlanxlatemgr/helpers/EgrManagerWorld.h"
#include "support/ExpectAssert.h"

namespace {

using EgrVlanXlateTest::key;
using EgrVlanXlateTest::PortEntry;
using EgrVlanXlateTest::portEntry;
using EgrVlanXlateTest::view;
using EgrVlanXlateTest::World;
using KeldaCentral::ModId;

// Collects everything up to end of file. The loop also ends on a read error, since read then
// returns -1; `n` must stay signed for that test to work. End of file arrives only after every
// write end of the pipe is closed.
std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

// Captures the manager's display through a pipe. The display is complete before the first read, so
// its text has to fit into the pipe's buffer. The write end is closed before readAll starts, as
// the read would otherwise wait for more data forever.
std::string dump(KeldaL2::EgrVlanXlateManager& mgr) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  mgr.showEgrVlanXlate(static_cast<Qit::U32>(fds[1]));
  ::close(fds[1]);
  std::string const text = readAll(fds[0]);
  ::close(fds[0]);
  return text;
}

TEST(EgrPortTranslation, endToEndOnAModelTwoChipWithPortGroups) {
  World w(2, {0}, true);
  // From here on, posted entries go to the chip as well as to the shadow. Without this call only
  // the shadow would change, and the chip comparison below would fail.
  w.mgr->subIntfHwReadyIs(true);
  auto const k = key("Ethernet0/3", 100);
  w.translate("Ethernet0/3", 100, 200);
  w.ring.run();
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(k),
            KeldaL2::EgrPortVlanXlateStatus(k, KeldaL2::vlanXlateSuccess_, 200));
  // The slot is chosen by the hash service, so the test looks it up by key and module instead of
  // assuming an index.
  std::uint32_t const id = w.portIdOf(k, 0);
  ASSERT_NE(id, KeldaCentral::noEntryId);
  EXPECT_EQ(w.validEntries(0), 1u);
  auto words = CmdRingTest::World::shadowEntry(w.shadow(0), id);
  // The chip must hold the same words as the shadow, bit for bit. The field checks that follow can
  // then read either copy.
  EXPECT_EQ(w.ring.chip(0).entry("egrVlanXlate", id), words);
  KeldaL2::EgrVlanXlateEntry const e = view(words);
  EXPECT_EQ(e.entryType(), 0u);
  // The port is 3, but the entry holds group id 1, the first one handed out on this module. Ids
  // follow the order of requests, not port numbers.
  EXPECT_EQ(e.portGroupId(), 1u);
  EXPECT_EQ(e.ovid(), 100u);
  // The inner VLAN stays 0 because this translation isn't a tunnel; a tunnel puts the outer VLAN's
  // replacement here.
  EXPECT_EQ(e.ivid(), 0u);
  EXPECT_EQ(e.newOvid(), 200u);
  EXPECT_EQ(e.tagActionProfilePtr(), 2u);
  // The published pair is the group id and its number of references: id 1, used by one placement.
  EXPECT_EQ(w.published(0, 3), Kelda::KeldaPgid(1, 1));

  // The chip's egress pipeline, told the port's published group, rewrites the frame's VLAN.
  ChipSim::EgrVlanXlateLookup egress(w.ring.chip(0), true);
  egress.portGroupIs(3, static_cast<std::uint8_t>(w.published(0, 3).id()));
  EXPECT_EQ(egress.egressVlan(3, 100), 200u);
  // Both misses leave the VLAN alone: VLAN 101 on the translated port has no entry, and port 4 was
  // never given a group.
  EXPECT_EQ(egress.egressVlan(3, 101), 101u);
  EXPECT_EQ(egress.egressVlan(4, 100), 100u);

  w.egrConfig->egrPortVlanXlateConfigDel(k);
  w.ring.run();
  // Deletion must zero the whole entry, not just its valid bit, so all words are compared.
  EXPECT_EQ(w.ring.chip(0).entry("egrVlanXlate", id), std::vector<std::uint32_t>(words.size(), 0));
  EXPECT_EQ(egress.egressVlan(3, 100), 100u);
  EXPECT_TRUE(!w.egrStatus->egrPortVlanXlateStatus(k));
  // With the last reference gone the id is withdrawn, and the module's bitmap is dropped because
  // no id is left in it.
  EXPECT_EQ(w.pgIds->keldaPortToPgIdSize(), 0u);
  EXPECT_FALSE(w.mgr->pgIdBitmap(ModId(0)));
}

// A port-group key that the module's configuration holds but whose placement went from the status is a
// broken invariant when the key is placed again.
TEST(EgrPortTranslation, placingAKeyConfiguredButNotPlacedBreaksTheInvariant) {
  World w(2, {0}, true);
  w.translate("Ethernet0/3", 100, 200);
  w.ring.run();
  Qit::Ptr<KeldaCentral::HashEntryStatus> const status = w.mgr->hashEntryStatus(ModId(0));
  ASSERT_EQ(status->statusSize(), 1u);
  KeldaCentral::HashEntryKey const placed = status->statusIteratorConst().key();
  // Removes the placement behind the manager's back, so the module's configuration and status
  // disagree about this key.
  status->statusDel(placed);
  ASSERT_TRUE(w.mgr->hashEntryConfig(ModId(0))->configIteratorConst().isMemberOf(placed));
  // The new out VLAN, 300, isn't part of the key of a translation without tunnel. The manager
  // therefore meets the same key again and expects its placement to exist. The expected text is
  // the asserted condition itself.
  EXPECT_QIT_ASSERT(w.translate("Ethernet0/3", 100, 300),
                    "! hashEntryConfig( sp.modId() )-> configIterator().isMemberOf( key )");
}

TEST(EgrPortTranslation, beforeTheHardwareIsReadyOnlyTheShadowChanges) {
  World w(8, {1});
  w.translate("Ethernet1/3", 100, 200);
  w.ring.run();
  std::uint32_t const id = w.portIdOf(key("Ethernet1/3", 100), 1);
  ASSERT_NE(id, KeldaCentral::noEntryId);
  EXPECT_TRUE(w.shadow(1).isEntryValid(id));
  EXPECT_EQ(portEntry(w, 1, id).portGroupId, 3u);  // no port groups: the port
  // The ring has already run, so the zeros don't come from a command still waiting: nothing was
  // sent to the chip, although the shadow entry is valid.
  EXPECT_EQ(w.ring.chip(1).entry("egrVlanXlate", id),
            std::vector<std::uint32_t>(w.shadow(1).entrySzWords(), 0));
}

// The profile is 2 for a plain translation and 3 for a tunnel, while dropTag gives 4 whether or
// not it is a tunnel. The inner VLAN depends on the tunnel flag alone and then equals the new
// VLAN, here 200.
TEST(EgrPortTranslation, profilesAndInnerVlansFollowTunnelAndDropTag) {
  struct Case {
    bool tunnel;
    bool dropTag;
    std::uint32_t profile;
    std::uint32_t inner;
  } const cases[] = {{false, false, 2, 0}, {true, false, 3, 200}, {true, true, 4, 200}, {false, true, 4, 0}};
  for (Case const& c : cases) {
    World w(2, {0});
    w.translate("Ethernet0/3", 100, 200, c.tunnel, c.dropTag);
    PortEntry const e = portEntry(w, 0, w.portIdOf(key("Ethernet0/3", 100), 0));
    EXPECT_EQ(e.profile, c.profile) << c.tunnel << c.dropTag;
    EXPECT_EQ(e.ivid, c.inner) << c.tunnel << c.dropTag;
  }
}

// Checks two steps for each kind: fields packed into one 64-bit number, then that number laid out
// as the bytes the hash runs over. The lowest four bits differ by kind: 0 for a port group, 1 for
// DVP, 8 for VFI and 12 for DVP with VFI.
TEST(EgrKeys, keyBuffersOfTheFourKindsByChipModel) {
  using Buf = std::array<std::uint8_t, 8>;
  struct Case {
    char const* what;
    std::uint32_t model;
    std::uint32_t keyShift;
    std::uint64_t key;
    Buf bytes;
    std::uint32_t bits;
  };
  // The packed keys: port group 5, ovid 100, ivid 200; DVP 5, VLAN 100; VFI 100; DVP 5, VFI 100.
  std::uint64_t const pgType0 = (200ull << 31) + (5 << 16) + (100 << 4);
  // Only the inner VLAN moves between chip types: it starts at bit 31 on model 2 and at bit 32 on
  // models 5 and 8. The group stays at bit 16 and the outer VLAN at bit 4.
  std::uint64_t const pgOther = (200ull << 32) + (5 << 16) + (100 << 4);
  // Bytes are stored lowest first. DVP 5, VLAN 100 packs to 0x50641, giving 41 06 05; with a key
  // shift of 1 it becomes 0xA0C82, giving 82 0C 0A. The rows for models 8 and 10 are shifted by
  // four bits and hash 64 bits instead of 56: VFI 100 packs to 0x648, becomes 0x6480 and gives 80
  // 64.
  Case const cases[] = {
      {"port group", 2, 1, pgType0, {0x80, 0x0C, 0x0A, 0x00, 0xC8, 0x00, 0x00, 0x00}, 56},
      {"port group", 5, 0, pgOther, {0x40, 0x06, 0x05, 0x00, 0xC8, 0x00, 0x00, 0x00}, 56},
      {"port group", 8, 1, pgOther, {0x00, 0x64, 0x50, 0x00, 0x80, 0x0C, 0x00, 0x00}, 64},
      {"dvp", 5, 0, 0x50641, {0x41, 0x06, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}, 56},
      {"dvp", 2, 1, 0x50641, {0x82, 0x0C, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}, 56},
      {"vfi", 5, 0, 8 + (100 << 4), {0x48, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 56},
      {"vfi", 2, 1, 8 + (100 << 4), {0x90, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 56},
      {"vfi", 10, 1, 8 + (100 << 4), {0x80, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 64},
      {"dvp vfi", 5, 0, 0x14064C, {0x4C, 0x06, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00}, 56},
      {"dvp vfi", 5, 1, 0x14064C, {0x98, 0x0C, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00}, 56},
  };
  for (Case const& c : cases) {
    ChipType_ const type = KeldaCentral::getChipType(c.model);
    std::string const what = std::string(c.what) + " model " + std::to_string(c.model);
    std::uint64_t packed = 0;
    // The port-group kind is checked along two paths, the manager's own builder and the packing
    // helpers, which must agree on bytes and length.
    if (std::string(c.what) == "port group") {
      packed = KeldaL2::egrVlanXlatePortGroupKey(type, 5, 100, 200);
      // The manager's key builder, over a command ring of the model.
      CmdRingTest::World ring(c.model, 8);
      std::array<std::uint8_t, 16> buf{};
      std::uint8_t len = 0;
      // The call takes no chip model, hence the command ring of the wanted model set up above.
      // `len` comes back in bits, not bytes.
      KeldaL2::getEgrVlanXlateHash(buf.data(), len, 5, 100, 200, c.keyShift);
      EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), buf.begin())) << what;
      EXPECT_EQ(len, c.bits) << what;
    } else if (std::string(c.what) == "dvp") {
      packed = KeldaL2::egrVlanXlateDvpKey(type, 5, 100);
    } else if (std::string(c.what) == "vfi") {
      packed = KeldaL2::egrVlanXlateVxlanVfiKey(type, 100);
    } else {
      packed = KeldaL2::egrVlanXlateDvpVfiKey(type, 5, 100);
    }
    EXPECT_EQ(packed, c.key) << what;
    KeldaL2::EgrVlanXlateHashInput const in = KeldaL2::egrVlanXlateHashInput(c.model, c.keyShift, packed);
    EXPECT_EQ(in.buf, c.bytes) << what;
    EXPECT_EQ(in.bits, c.bits) << what;
  }
}

TEST(EgrPlacement, aMovedEntryIsClearedBeforeItIsWrittenAndKeepsItsPortGroup) {
  World w(2, {0}, true);
  w.translate("Ethernet0/3", 100, 200);
  auto const k = key("Ethernet0/3", 100);
  std::uint32_t const before = w.portIdOf(k, 0);
  auto const table = w.mgr->hashTable(ModId(0));
  // Makes the hash table relocate the entry as it would when making room, and returns the new
  // slot. The manager must follow through its own handling of the move.
  std::uint32_t const after = table->forceMove(table->hashTableEntry(before));
  ASSERT_NE(after, KeldaCentral::noEntryId);
  EXPECT_EQ(w.portIdOf(k, 0), after);
  EXPECT_FALSE(w.shadow(0).isEntryValid(before));
  // The entry keeps group id 1 in its new slot, and the published count below stays at 1. A move
  // that took a second reference would leave the id in use after the translation is deleted.
  EXPECT_EQ(portEntry(w, 0, after).portGroupId, 1u);
  EXPECT_EQ(w.validEntries(0), 1u);
  EXPECT_EQ(w.published(0, 3), Kelda::KeldaPgid(1, 1));
}

// Runs one request of each kind against a table that accepts nothing, and expects a single log
// record with the kind's own wording. Nothing may remain behind in the shadow, the hash
// configuration or the manager's parameter maps.
TEST(EgrPlacement, aFullTableLogsTheEntryAndPlacesNothingThere) {
  struct Case {
    char const* what;
    std::function<void(World&)> request;
    std::string text;
  } const cases[] = {
      {"port group", [](World& w) { w.translate("Ethernet1/3", 10, 20); },
       "Hardware resources are insufficient to add egr vlan xlate Ethernet1/3,vlan: 10 "},
      {"dvp",
       [](World& w) {
         // The virtual port has to be known before the translation is requested. A port channel
         // gets no port entry, so this case fails in one place only and logs once.
         w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(key("Port-Channel1", 10), 77, 7));
         w.translate("Port-Channel1", 10, 20);
       },
       "Hardware resources are insufficient to add egr vlan xlate VP: 77, Port-Channel1, vlan: 10 "},
      {"vfi",
       [](World& w) {
         w.vfiConfig->egrVlanXlateVxlanVfiConfigIs(
             KeldaL2::EgrVlanXlateVxlanVfiConfig(100, Vxlan::Vni(10100)));
       },
       "Hardware resources are insufficient to add vxlan Vlan: 100 to VNI: 10100 map"},
  };
  for (Case const& c : cases) {
    World w(2, {1});
    w.mgr->hashTable(ModId(1))->forceFullIs(true);
    Qit::CapturingLogSink logs;
    c.request(w);
    ASSERT_EQ(logs.records.size(), 1u) << c.what;
    EXPECT_EQ(logs.records[0].name, "KELDA_VLANXLATE_RESOURCE_FULL");
    EXPECT_EQ(logs.records[0].text, c.text);
    EXPECT_EQ(w.validEntries(1), 0u);
    EXPECT_EQ(w.mgr->hashEntryConfig(ModId(1))->configSize(), 0u) << c.what;
    // The sum covers the three maps in which the manager remembers what it placed. A leftover
    // record would make a later request for the key look like a rewrite.
    EXPECT_EQ(w.mgr->egrVlanXlateHashParamSize() + w.mgr->egrVlanXlateDvpHashParamSize() +
                  w.mgr->egrVxlanVfiHashParamSize(),
              0u)
        << c.what;
  }
  // A further world checks what the requester sees: the status exists and says vlanXlateFailure_,
  // so a refusal isn't confused with a request that was never handled.
  World w(2, {1});
  w.mgr->hashTable(ModId(1))->forceFullIs(true);
  w.translate("Ethernet1/3", 10, 20);
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key("Ethernet1/3", 10)).hwProgramStatus(),
            KeldaL2::vlanXlateFailure_);
}

TEST(EgrPortGroups, idsAreHandedOutLowestFirstCountedPerPlacementAndLimited) {
  // Ids 1, 2, 3 taken, 2 freed: the next port gets 2; rewrites keep one reference per placement.
  {
    World w(2, {0}, true);
    // The ports ask in order, so ports 1, 2 and 3 receive ids 1, 2 and 3.
    for (std::uint16_t p : {1, 2, 3}) w.translate(World::intf(0, p), 10, 20);
    EXPECT_EQ(w.published(0, 2), Kelda::KeldaPgid(2, 1));
    // Only the new VLAN changes, from 20 to 21, so the key and slot stay and no reference is
    // added. The translation of VLAN 11 takes a second slot and raises the count to 2.
    w.translate(World::intf(0, 2), 10, 21);  // a rewrite of the same slot
    w.translate(World::intf(0, 2), 11, 22);  // a second placement of the port
    EXPECT_EQ(w.published(0, 2), Kelda::KeldaPgid(2, 2));
    w.egrConfig->egrPortVlanXlateConfigDel(key(World::intf(0, 2).c_str(), 10));
    EXPECT_EQ(w.published(0, 2), Kelda::KeldaPgid(2, 1));
    // Id 2 is released with the second deletion, not the first, since one placement still used it
    // after VLAN 10 was withdrawn.
    w.egrConfig->egrPortVlanXlateConfigDel(key(World::intf(0, 2).c_str(), 11));
    EXPECT_EQ(w.published(0, 2), Kelda::KeldaPgid());
    // With 0 as the third argument the call only tells which id would be given. Ids 1 and 3 are in
    // use, so the lowest free one is 2, for port 4 and port 5 alike.
    EXPECT_EQ(w.mgr->portToPgIdMapping(0, 4, 0), 2u);
    EXPECT_EQ(w.mgr->portToPgIdMapping(0, 5, 0), 2u);  // a look-up takes nothing
    w.translate(World::intf(0, 4), 10, 20);
    EXPECT_EQ(w.published(0, 4), Kelda::KeldaPgid(2, 1));
    // Port 6 holds no id, and with 2 as the third argument the answer is 0, which is never handed
    // out as an id.
    EXPECT_EQ(w.mgr->portToPgIdMapping(0, 6, 2), 0u);
  }
  // A limit of 127: the 128th port gets none, is logged and reported.
  {
    World w(2, {0}, true, 127);
    // All 128 ports are made known first, so the last request fails for want of an id and not
    // because its interface is unknown.
    for (std::uint16_t p = 1; p <= 128; ++p) w.portIs(0, p);
    for (std::uint16_t p = 1; p <= 127; ++p) w.translate(World::intf(0, p), 10, 20);
    // Ids run from 1 to 127 and index the bitmap directly, so it needs 128 bits.
    EXPECT_EQ(w.mgr->pgIdBitmap(ModId(0))->size(), 128u);
    Qit::CapturingLogSink logs;
    w.translate(World::intf(0, 128), 10, 20);
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].name, "KELDA_EGRESS_VLAN_TRANSLATION_FULL");
    EXPECT_EQ(
        logs.records[0].text,
        "Hardware resources are insufficient to program all egress VLAN translation operations (Module: , "
        "0, Port: , 128)");
    // Running out of ids has its own status value, which tells it apart from a full hash table.
    EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key(World::intf(0, 128).c_str(), 10)).hwProgramStatus(),
              KeldaL2::vlanXlateEgrPortToPgIdfull_);
    // The id is obtained before the entry is placed, so a port without one leaves no entry.
    EXPECT_EQ(w.portIdOf(key(World::intf(0, 128).c_str(), 10), 0), KeldaCentral::noEntryId);
    // A port that has an id still gets its further translations.
    w.translate(World::intf(0, 7), 11, 20);
    EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key(World::intf(0, 7).c_str(), 11)).hwProgramStatus(),
              KeldaL2::vlanXlateSuccess_);
  }
  // Out of the key's range: the framework's range errors, nothing changes.
  {
    World w(2, {0}, true);
    // Module 65 and port 1024 each lie outside what the key can hold. The error must come before
    // any change, which the empty map confirms.
    EXPECT_THROW(w.mgr->portToPgIdMapping(65, 1, 1), Qit::RangeException);
    EXPECT_THROW(w.mgr->portToPgIdMapping(0, 1024, 1), Qit::RangeException);
    EXPECT_EQ(w.pgIds->keldaPortToPgIdSize(), 0u);
  }
}

TEST(EgrPortGroups, aRemovedModuleKeepsItsIdsAndTheStartEmptiesThePublishedMap) {
  World w(2, {0}, true);
  w.translate(World::intf(0, 3), 10, 20);
  w.translate(World::intf(0, 5), 10, 20);
  // Removing a module drops its table but not the ids of its ports. Ports 3 and 5 hold ids 1 and
  // 2, and the reinsertion must write the entries with those same ids, because the ports still
  // carry them.
  w.mgr->handleModule(w.info(0), false);
  EXPECT_EQ(w.published(0, 5), Kelda::KeldaPgid(2, 1));
  w.mgr->handleModule(w.info(0), true);
  EXPECT_EQ(portEntry(w, 0, w.portIdOf(key("Ethernet0/5", 10), 0)).portGroupId, 2u);
  EXPECT_EQ(w.published(0, 5), Kelda::KeldaPgid(2, 1));  // the placement kept its one reference
  // Withdrawn while its module is away, a request gives its reference back.
  w.mgr->handleModule(w.info(0), false);
  // There is no entry to delete while the module is away, yet the reference must still be given
  // back, or id 1 would stay taken for good.
  w.egrConfig->egrPortVlanXlateConfigDel(key("Ethernet0/3", 10));
  EXPECT_EQ(w.published(0, 3), Kelda::KeldaPgid());
  w.mgr->handleModule(w.info(0), true);
  // A new manager's start withdraws what an earlier one published.
  Qit::Ptr<KeldaL2::EgrVlanXlateManager> const again = KeldaL2::EgrVlanXlateManager::EgrVlanXlateManagerIs(
      w.fcsd, 16384, 1, nullptr, w.vfiStatus, nullptr, nullptr, w.egrStatus, w.dvpStatus, nullptr, w.flags,
      w.pgIds, nullptr, w.vlanSvpStatus, false);
  // Port 5 was still published with id 2 at this point, so the empty map is the work of the new
  // manager's start.
  EXPECT_EQ(w.pgIds->keldaPortToPgIdSize(), 0u);
}

TEST(EgrPortTranslation, aModuleNotInsertedYetGetsTheEntryAtItsInsertion) {
  World w(2, {0});
  // Module 2 is put into the command ring and the common data, but the manager isn't told about it
  // yet. It therefore keeps no hash table for the module.
  w.ring.chip(2);
  w.ring.insert(2, 2);
  KeldaCentral::ModuleInfo const info = w.ring.module(2);
  w.fcsd->modInfoCacheIs(ModId(2), info);
  w.portIs(2, 3);
  w.translate("Ethernet2/3", 10, 20);
  // The request is accepted and reported as a success although no entry exists yet. Success here
  // doesn't prove that a chip holds the translation.
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key("Ethernet2/3", 10)).hwProgramStatus(),
            KeldaL2::vlanXlateSuccess_);
  EXPECT_EQ(w.mgr->egrPortVlanEntryIdDirSize(), 0u);
  w.mgr->handleModule(info, true);
  EXPECT_NE(w.portIdOf(key("Ethernet2/3", 10), 2), KeldaCentral::noEntryId);
  // Module 0 stays empty: a port translation is placed only on the module that carries the port.
  EXPECT_EQ(w.validEntries(0), 0u);
}

TEST(EgrPortTranslation, changedKeyFieldsWithdrawTheFormerKey) {
  World w(2, {0}, true);
  w.translate("Ethernet0/3", 10, 20);
  // The tunnel flag puts VLAN 20 into the key as inner VLAN, where it was 0 before. The manager
  // must place the new key and withdraw the old one, as the chip would otherwise hold two entries
  // for one request.
  w.translate("Ethernet0/3", 10, 20, true);  // the inner VLAN joins the key
  EXPECT_EQ(w.validEntries(0), 1u);
  EXPECT_EQ(w.mgr->hashEntryConfig(ModId(0))->configSize(), 1u);
  EXPECT_EQ(w.mgr->egrVlanXlateHashParamSize(), 1u);
  // The new placement takes a reference and the old one returns its own, so the port keeps id 1
  // with a count of one.
  EXPECT_EQ(w.published(0, 3), Kelda::KeldaPgid(1, 1));
  EXPECT_EQ(portEntry(w, 0, w.portIdOf(key("Ethernet0/3", 10), 0)).ivid, 20u);
}

// Without port groups the port number itself goes into the entry, and 200 is too large for the
// field. Ethernet9/1 was never made known. Both requests must end with a failure status and no
// entry, not with a truncated port.
TEST(EgrPortTranslation, aPortBeyondTheFieldOrAnUnknownInterfaceIsNotPlaced) {
  World w(2, {0});
  w.portIs(0, 200);
  w.translate("Ethernet0/200", 10, 20);
  w.translate("Ethernet9/1", 10, 20);
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key("Ethernet0/200", 10)).hwProgramStatus(),
            KeldaL2::vlanXlateFailure_);
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key("Ethernet9/1", 10)).hwProgramStatus(),
            KeldaL2::vlanXlateFailure_);
  EXPECT_EQ(w.validEntries(0), 0u);
}

TEST(EgrDvp, vxlanEdgesGetDestinationVirtualPortEntriesOnEveryModule) {
  World w(2, {1, 2});
  auto const pc = key("Port-Channel1", 10);
  // A port channel edge: the DVP entry alone, on both modules, no port status.
  w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(pc, 77, 7));
  // A virtual port alone creates nothing; the entry needs the translation request as well.
  EXPECT_EQ(w.dvpStatus->egrVxlanVlanXlateStatusSize(), 0u);  // no request yet
  w.translate("Port-Channel1", 10, 20);
  EXPECT_EQ(w.dvpStatus->egrVxlanVlanXlateStatus(pc), KeldaL2::EgrVxlanVlanXlateStatus(pc, true, 20, 77));
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatusSize(), 0u);
  for (std::uint32_t m : {1u, 2u}) {
    std::uint32_t const id =
        World::idIn(w.mgr->dvpEntryIdDir(KeldaL2::DvpVlanKey(77, Bridging::VlanId(10))), m);
    ASSERT_NE(id, KeldaCentral::noEntryId);
    KeldaL2::EgrVlanXlateDvpParam const p = w.shadow(m).getVxlanDvpParam(id);
    EXPECT_EQ(p.dvp(), 77u);
    EXPECT_EQ(p.outVlanId(), 20u);
    EXPECT_EQ(p.tagActionProfilePtr(), 2u);
  }
  // Its SVP moves: the entry under the former SVP goes.
  w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(pc, 78, 7));
  // The count stays at one: the entry under 78 replaces the one under 77 instead of joining it.
  EXPECT_EQ(w.validEntries(1), 1u);
  EXPECT_FALSE(w.mgr->dvpEntryIdDir(KeldaL2::DvpVlanKey(77, Bridging::VlanId(10))));
  EXPECT_EQ(w.dvpStatus->egrVxlanVlanXlateStatus(pc).svp(), 78u);
  // A front-panel edge: both entries; its deletion withdraws both.
  auto const fp = key("Ethernet1/3", 10);
  w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(fp, 90, 0));
  w.translate("Ethernet1/3", 10, 30);
  // Module 1 holds the port channel's DVP entry plus a DVP and a port entry for Ethernet1/3.
  // Module 2 holds the two DVP entries only, since the port entry stays with its port.
  EXPECT_EQ(w.validEntries(1), 3u);
  EXPECT_EQ(w.validEntries(2), 2u);
  w.egrConfig->egrPortVlanXlateConfigDel(fp);
  EXPECT_EQ(w.validEntries(1), 1u);
  EXPECT_TRUE(!w.dvpStatus->egrVxlanVlanXlateStatus(fp));
  EXPECT_TRUE(!w.egrStatus->egrPortVlanXlateStatus(fp));
  // A virtual port beyond the field (none) is refused before anything is posted.
  w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(key("Ethernet2/3", 10), 65535, 0));
  w.translate("Ethernet2/3", 10, 30);
  EXPECT_TRUE(!w.dvpStatus->egrVxlanVlanXlateStatus(key("Ethernet2/3", 10)));
  // One is the port channel's DVP entry, the other the port entry of Ethernet2/3, which is placed
  // although its virtual port was refused.
  EXPECT_EQ(w.validEntries(2), 2u);
}

// A key whose virtual port becomes none (65535) loses the entry under its former virtual port on every module
// and keeps no status: once that virtual port is another edge's, withdrawing the first key leaves the new
// owner's entries on both chips.
TEST(EgrDvp, aRefusedVirtualPortWithdrawsTheEntryUnderTheFormerOne) {
  using Step = std::function<void(World&)>;
  // `own` gives virtual port 77 to a key, `refuse` changes it to 65535, and `drop` withdraws the
  // key. `former` is the key under which the status was kept; for the recirculation VLAN that is
  // the T2Recirc interface.
  struct Case {
    char const* what;
    KeldaCentral::PortVlanKey former;
    Step own, refuse, drop;
  } const cases[] = {
      {"edge", key("Ethernet1/3", 10),
       [](World& w) {
         w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(key("Ethernet1/3", 10), 77, 0));
         w.translate("Ethernet1/3", 10, 30);
       },
       [](World& w) {
         w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(key("Ethernet1/3", 10), 65535, 0));
       },
       [](World& w) { w.egrConfig->egrPortVlanXlateConfigDel(key("Ethernet1/3", 10)); }},
      {"recirculation VLAN", key("T2Recirc", 10),
       [](World& w) { w.vlanSvpConfig->vlanSvpConfigIs(KeldaL2::VlanSvpConfig(Bridging::VlanId(10), 77)); },
       [](World& w) {
         w.vlanSvpConfig->vlanSvpConfigIs(KeldaL2::VlanSvpConfig(Bridging::VlanId(10), 65535));
       },
       [](World& w) { w.vlanSvpConfig->vlanSvpConfigDel(Bridging::VlanId(10)); }},
  };
  KeldaL2::DvpVlanKey const dvKey(77, Bridging::VlanId(10));
  for (Case const& c : cases) {
    World w(2, {1, 2});
    // The VLAN case needs this capability, because without it a VLAN's virtual port creates no
    // entry.
    KeldaCentral::keldaAttributes()->recircSupportedIs(true);
    c.own(w);
    w.ring.run();
    // The slots are noted now, since the directory that leads to them is gone after the refusal
    // and they must still be checked for leftovers.
    std::uint32_t const formerIds[] = {World::idIn(w.mgr->dvpEntryIdDir(dvKey), 1),
                                       World::idIn(w.mgr->dvpEntryIdDir(dvKey), 2)};
    ASSERT_NE(formerIds[0], KeldaCentral::noEntryId) << c.what;
    ASSERT_NE(formerIds[1], KeldaCentral::noEntryId) << c.what;
    c.refuse(w);
    w.ring.run();
    EXPECT_FALSE(w.mgr->dvpEntryIdDir(dvKey)) << c.what;
    EXPECT_TRUE(!w.dvpStatus->egrVxlanVlanXlateStatus(c.former)) << c.what;
    for (std::uint32_t m : {1u, 2u}) {
      EXPECT_FALSE(w.shadow(m).isEntryValid(formerIds[m - 1])) << c.what << m;
      EXPECT_EQ(w.ring.chip(m).entry("egrVlanXlate", formerIds[m - 1]),
                std::vector<std::uint32_t>(w.shadow(m).entrySzWords(), 0))
          << c.what << m;
    }
    // The virtual port goes to another edge of the VLAN; the first key is then withdrawn.
    auto const next = key("Ethernet2/3", 10);
    w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(next, 77, 0));
    w.translate("Ethernet2/3", 10, 40);
    // The first key no longer owns an entry, so its withdrawal must not reach 77 again. If the
    // manager had kept the old link, it would delete the entry now used by Ethernet2/3.
    c.drop(w);
    w.ring.run();
    EXPECT_EQ(w.dvpStatus->egrVxlanVlanXlateStatus(next),
              KeldaL2::EgrVxlanVlanXlateStatus(next, true, 40, 77))
        << c.what;
    for (std::uint32_t m : {1u, 2u}) {
      std::uint32_t const id = World::idIn(w.mgr->dvpEntryIdDir(dvKey), m);
      ASSERT_NE(id, KeldaCentral::noEntryId) << c.what << m;
      // Virtual port 77 and VLAN 40 identify the new owner's entry, as the first edge asked for
      // 30. The chip is compared too, so a deletion that reached only the hardware would be
      // noticed.
      auto words = CmdRingTest::World::shadowEntry(w.shadow(m), id);
      EXPECT_EQ(view(words).dvp(), 77u) << c.what << m;
      EXPECT_EQ(w.shadow(m).getVxlanDvpParam(id).outVlanId(), 40u) << c.what << m;
      EXPECT_EQ(w.ring.chip(m).entry("egrVlanXlate", id), words) << c.what << m;
    }
  }
}

TEST(EgrDvp, vlanSvpEntriesTakeTheMultichipFormAndSkipFabricModules) {
  // The plain form writes outer VLAN 0, new inner VLAN 4095 and profile 5 on both modules. The
  // multichip form writes outer VLAN 4095, the VLAN itself (10) as new inner VLAN and profile 6,
  // and leaves out the fabric module.
  struct Case {
    bool multichip;
    std::uint32_t outVlan;
    std::uint32_t newIvid;
    std::uint32_t profile;
    std::size_t modulesWithEntry;
  } const cases[] = {{false, 0, 4095, 5, 2}, {true, 4095, 10, 6, 1}};
  for (Case const& c : cases) {
    World w(2, {1, 2}, false, 127, c.multichip ? 1 : 0, c.multichip);
    KeldaCentral::keldaAttributes()->recircSupportedIs(true);
    w.vlanSvpConfig->vlanSvpConfigIs(KeldaL2::VlanSvpConfig(Bridging::VlanId(10), 7));
    auto const ids = w.mgr->dvpEntryIdDir(KeldaL2::DvpVlanKey(7, Bridging::VlanId(10)));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->entryIdSize(), c.modulesWithEntry);
    // Module 2 has the entry in both cases, so the same read serves for each.
    KeldaL2::EgrVlanXlateDvpParam const p = w.shadow(2).getVxlanDvpParam(World::idIn(ids, 2));
    EXPECT_EQ(p.outVlanId(), c.outVlan);
    EXPECT_EQ(p.tagActionProfilePtr(), c.profile);
    auto words = CmdRingTest::World::shadowEntry(w.shadow(2), World::idIn(ids, 2));
    // The new inner VLAN is read from the raw shadow words because getVxlanDvpParam doesn't return
    // it.
    EXPECT_EQ(view(words).newIvid(), c.newIvid);
    // The status reports out VLAN 0 in both forms, even where the entry itself holds 4095.
    EXPECT_EQ(w.dvpStatus->egrVxlanVlanXlateStatus(key("T2Recirc", 10)),
              KeldaL2::EgrVxlanVlanXlateStatus(key("T2Recirc", 10), true, 0, 7));
    w.vlanSvpConfig->vlanSvpConfigDel(Bridging::VlanId(10));
    EXPECT_EQ(w.validEntries(1) + w.validEntries(2), 0u);
    EXPECT_EQ(w.dvpStatus->egrVxlanVlanXlateStatusSize(), 0u);
  }
  // Without the VLAN-SVP capability nothing happens.
  World w(2, {1});
  w.vlanSvpConfig->vlanSvpConfigIs(KeldaL2::VlanSvpConfig(Bridging::VlanId(10), 7));
  EXPECT_EQ(w.validEntries(1), 0u);
}

// Two chips that forward by VFI, with two interfaces that each have a native and a tagged virtual
// port: 100 and 101 for Ethernet1/3, 200 and 201 for Ethernet1/4. VLAN 10 starts without members.
struct VfiWorld : World {
  VfiWorld() : World(5, {1, 2}) {
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
    for (char const* i : {"Ethernet1/3", "Ethernet1/4"}) {
      Nexo::IntfId const intf(i);
      // Character 10 of "Ethernet1/3" is the port digit. The test works only for names with a
      // one-digit module.
      std::uint16_t const base = i[10] == '3' ? 100 : 200;
      fcsd->keldaIntfToVirtualPortNativeIs(intf, KeldaCentral::VirtualPort(base));
      fcsd->keldaIntfToVirtualPortTaggedIs(intf, KeldaCentral::VirtualPort(base + 1));
      // Both directions are filled, so a virtual port can also be traced back to its interface, as
      // a pass that starts from the flags would need.
      fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(base), intf);
      fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(base + 1), intf);
    }
    // The pointer is kept so that memberIs can change the membership later, while the manager sees
    // the same object through `vlans`.
    status10 = new Bridging::VlanStatus(Bridging::VlanId(10));
    vlans->vlanStatusIs(Bridging::VlanId(10), status10);
  }
  void memberIs(char const* i, Bridging::VlanPortMode mode) {
    status10->vlanPortStatusIs(Nexo::IntfId(i), Bridging::VlanPortStatus(mode));
  }
  // The flag records which virtual port currently carries the translation for VLAN 10.
  bool flag(std::uint32_t vp) const {
    return flags->egrVlanXlateDvpVlanStatus(KeldaL2::VpVlanKey(vp, Bridging::VlanId(10)));
  }
  KeldaCentral::EntryId idOf(std::uint32_t dvp, std::uint32_t m) const {
    return idIn(mgr->dvpVfiEntryIdDir(KeldaL2::DvpVfiKey(dvp, 10)), m);
  }
  Qit::Ptr<Bridging::VlanStatus> status10;
};

TEST(EgrDvpVfi, entriesFollowVlanMembershipOnVfiForwardingChips) {
  VfiWorld w;
  // The tunnel flag is set, which is why the entry below is expected to have profile 3.
  w.translate("Ethernet1/3", 10, 20, true);
  // Not a member: the native virtual port, on both modules.
  EXPECT_TRUE(w.flag(100));
  ASSERT_NE(w.idOf(100, 2), KeldaCentral::noEntryId);
  auto words = CmdRingTest::World::shadowEntry(w.shadow(2), w.idOf(100, 2));
  KeldaL2::EgrVlanXlateDvpVfiEntry const e(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(words.data()),
                                           static_cast<std::uint16_t>(4 * words.size()), true, 0);
  // 12 is vlanXlateVfi, the kind keyed by virtual port and VFI. The VFI equals the VLAN number,
  // 10.
  EXPECT_EQ(e.entryType(), 12u);
  EXPECT_EQ(e.vfi(), 10u);
  EXPECT_EQ(e.dvp(), 100u);
  EXPECT_EQ(e.tagActionProfilePtr(), 3u);
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key("Ethernet1/3", 10)).hwProgramStatus(),
            KeldaL2::vlanXlateSuccess_);
  // Becoming a tagged member moves the entry to the tagged virtual port.
  w.memberIs("Ethernet1/3", Bridging::vlanPortTagged);
  EXPECT_FALSE(w.flag(100));
  EXPECT_TRUE(w.flag(101));
  // The old entry has to go from the chip when the new one is placed, or both virtual ports would
  // translate; the count of one entry below confirms it.
  EXPECT_EQ(w.idOf(100, 1), KeldaCentral::noEntryId);
  EXPECT_NE(w.idOf(101, 1), KeldaCentral::noEntryId);
  EXPECT_EQ(w.validEntries(1), 1u);
  // A VLAN pass examines every flag: a flag of a non-member before it does not stop it (mend).
  w.translate("Ethernet1/4", 10, 20);  // native 200, not a member
  w.memberIs("Ethernet1/3", Bridging::vlanPortUntagged);
  EXPECT_TRUE(w.flag(100));
  // The flags are swapped by hand so that the record names the tagged port 101 while the
  // membership calls for the native port 100. The pass must put this right.
  w.flags->egrVlanXlateDvpVlanStatusDel(KeldaL2::VpVlanKey(100, Bridging::VlanId(10)));
  w.flags->egrVlanXlateDvpVlanStatusIs(KeldaL2::VpVlanKey(101, Bridging::VlanId(10)), true);
  w.mgr->handleVlanChangeEgrVlanXlate(10);
  EXPECT_TRUE(w.flag(100));
  // Ethernet1/4 isn't a member, so its native port remains the right choice and the pass must
  // leave its flag alone.
  EXPECT_TRUE(w.flag(200));
  // The request goes: the entry under the port chosen now, its flag and status.
  w.egrConfig->egrPortVlanXlateConfigDel(key("Ethernet1/3", 10));
  EXPECT_FALSE(w.flag(100));
  EXPECT_TRUE(!w.egrStatus->egrPortVlanXlateStatus(key("Ethernet1/3", 10)));
  EXPECT_EQ(w.idOf(100, 1), KeldaCentral::noEntryId);
}

TEST(EgrDvpVfi, anInterfaceWithoutAVirtualPortIsNotPlaced) {
  VfiWorld w;
  // The port itself is known, but no virtual port was mapped for Ethernet1/6. The failure thus
  // comes from the virtual port, not from an unknown interface.
  w.portIs(1, 6);
  std::uint64_t const before = w.ring.queuedCmds();
  w.translate("Ethernet1/6", 10, 20);
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key("Ethernet1/6", 10)).hwProgramStatus(),
            KeldaL2::vlanXlateFailure_);
  // An unchanged command count shows that the request was refused before posting, not written and
  // then taken back.
  EXPECT_EQ(w.ring.queuedCmds(), before);
  EXPECT_EQ(w.validEntries(1) + w.validEntries(2), 0u);
}

TEST(EgrVfiToVni, everyModuleGetsTheEntryAndANewVniRewritesIt) {
  World w(5, {1, 2});
  w.vfiConfig->egrVlanXlateVxlanVfiConfigIs(KeldaL2::EgrVlanXlateVxlanVfiConfig(100, Vxlan::Vni(10100)));
  w.ring.run();
  EXPECT_EQ(w.vfiStatus->egrVlanXlateVxlanVfiStatus(100), KeldaL2::EgrVlanXlateVxlanVfiStatus(100, true));
  // Finds the VFI's slot on module m, requires chip and shadow to agree, then decodes the chip's
  // words and returns the VNI. The slot is looked up on each call, so the helper still works if
  // the entry has moved.
  auto const vniOn = [&](std::uint32_t m) {
    std::uint32_t const id = World::idIn(w.mgr->vfiEntryIdDir(100), m);
    EXPECT_NE(id, KeldaCentral::noEntryId) << m;
    std::vector<std::uint32_t> words = w.ring.chip(m).entry("egrVlanXlate", id);
    EXPECT_EQ(words, CmdRingTest::World::shadowEntry(w.shadow(m), id)) << m;
    KeldaL2::EgrVlanXlateVxlanVfiEntry const e(KeldaL2::fapType(),
                                               reinterpret_cast<std::uint8_t*>(words.data()),
                                               static_cast<std::uint16_t>(4 * words.size()), true, 0);
    EXPECT_EQ(e.entryType(), 8u);
    EXPECT_EQ(e.vfi(), 100u);
    return e.vnId();
  };
  // Posted with programHw true although the stored records say false: the chips hold them.
  EXPECT_EQ(vniOn(1), 10100u);
  EXPECT_EQ(vniOn(2), 10100u);
  // The VNI isn't part of the hash key, which holds the VFI alone. The entry is therefore
  // rewritten in place, and the count stays at one.
  w.vfiConfig->egrVlanXlateVxlanVfiConfigIs(KeldaL2::EgrVlanXlateVxlanVfiConfig(100, Vxlan::Vni(10200)));
  w.ring.run();
  EXPECT_EQ(vniOn(1), 10200u);
  EXPECT_EQ(vniOn(2), 10200u);
  EXPECT_EQ(w.validEntries(1), 1u);
  // A module inserted again without a removal gets the entry in its new table; the withdrawal finds it.
  w.mgr->handleModule(w.info(0), true);
  EXPECT_NE(World::idIn(w.mgr->vfiEntryIdDir(100), 1), KeldaCentral::noEntryId);
  // The second insertion must not configure the key twice. One record in the new table also means
  // that a single withdrawal is enough.
  EXPECT_TRUE(w.mgr->hashEntryConfig(ModId(1))->configSize() == 1u);
  w.vfiConfig->egrVlanXlateVxlanVfiConfigDel(100);
  EXPECT_EQ(w.validEntries(1) + w.validEntries(2), 0u);
  EXPECT_EQ(w.vfiStatus->egrVlanXlateVxlanVfiStatusSize(), 0u);
  EXPECT_FALSE(w.mgr->vfiEntryIdDir(100));
}

TEST(EgrRestart, theWalkDeletesEveryValidEntryOfTheWalkedModule) {
  World w(2, {1});
  // The entries are posted through the command ring directly, so the manager has no record of
  // them. They stand for what an earlier run left in the table.
  for (KeldaCentral::EntryId id : {5u, 9u}) {
    KeldaL2::EgrVlanXlateVxlanVfiParam p;
    p.moduleIdIs(1);
    p.entryIdIs(id);
    p.entryTypeIs(KeldaL2::vxlanVfi);
    // Sends the entries to the chip as well, so the zero check at the end proves a real deletion.
    p.programHwIs(true);
    p.vfiIs(id);
    p.vniIs(Vxlan::Vni(id));
    KeldaL2::cmdRingManager->postEgrVlanXlateVxlanVfiCommand(p);
  }
  w.ring.run();
  ASSERT_EQ(w.validEntries(1), 2u);
  std::uint64_t const before = w.ring.queuedCmds();
  w.mgr->reconstructFromShadow();
  w.ring.run();
  // Exactly two commands for two valid entries: the walk skips empty slots and deletes each entry
  // once.
  EXPECT_EQ(w.ring.queuedCmds() - before, 2u);
  EXPECT_EQ(w.validEntries(1), 0u);
  for (std::uint32_t id : {5u, 9u}) {
    EXPECT_EQ(w.ring.chip(1).entry("egrVlanXlate", id),
              std::vector<std::uint32_t>(w.shadow(1).entrySzWords(), 0));
  }
}

TEST(EgrDump, theEmptyAnswerAndOneRowOfEach) {
  World w(2, {1});
  // Empty tables print their counts but no headings, so the whole text can be compared. The later
  // checks search for parts, since they leave the layout of the port row open.
  EXPECT_EQ(dump(*w.mgr),
            "Number of Vlan to VNI mapping entries : 0\n"
            "\n"
            "Number of egress port vlan translation entries : 0\n"
            "Number egress DVP-Vlan translation entries : 0\n");
  w.vfiConfig->egrVlanXlateVxlanVfiConfigIs(KeldaL2::EgrVlanXlateVxlanVfiConfig(10, Vxlan::Vni(10010)));
  w.translate("Ethernet1/3", 10, 20);
  std::string const text = dump(*w.mgr);
  EXPECT_NE(text.find("\nVlan to VNI Mapping Entries:\n----------------\nVlan       VNI\n----------------\n"
                      "  10     10010\n----------------\nNumber of Vlan to VNI mapping entries : 1\n"),
            std::string::npos)
      << text;
  // The VNI section's count, one blank line and the next heading are matched together, which pins
  // the order of the sections and the gap between them.
  EXPECT_NE(text.find("Number of Vlan to VNI mapping entries : 1\n\nEgress Port-Vlan Translation Entries:\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Number of egress port vlan translation entries : 1\n"), std::string::npos);
}

}  // namespace
