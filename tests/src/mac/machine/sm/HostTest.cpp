// Host add and remove on simulated chips: commands, the shadow, what the forwarding library hears; the
// hardware form of interfaces and the commands built for them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "MacSmWorld.h"

using namespace MacSmTest;
using KeldaL2::PortType;

namespace {

// Exercises the state machine against simulated chips, where an add or remove queues commands and
// run() lets them reach the chips and their completions update the shadow. Tests therefore often
// check twice: before run() for queued commands and marks, after it for chip slots, module bits
// and posted events. Both fixtures use modules 1 and 3 with Ethernet5 on module 3, port 5, but
// with different chip models. VFI forwarding is a chip attribute held outside the state machine,
// so a test that switches it on switches it off again before it ends.
class MacSmHostTest : public MacSmWorld {
 protected:
  MacSmHostTest() {
    // The module numbers leave a gap at 2, so a bitmap of bit(1) | bit(3) cannot be confused with
    // a count or a run of modules. The second argument is the chip model.
    insert(1, 2);
    insert(3, 2);
    port("Ethernet5", 3, 5);
    // Lets work started by the insertions finish, so that it does not mix with the commands a test
    // queues itself.
    run();
  }
  // Returns the entry by value as it stands now; a test has to ask again after run() to see a
  // change.
  KeldaL2::MacEntry entry(std::uint64_t n) { return sm->macTblShadow()->macEntry(key(n)); }
  std::size_t queued() {
    // Both counts are needed: a command that has been started but has not completed is no longer
    // pending, yet it is still outstanding.
    return sm->macQueueMgr()->pendingAddrOpSize() + sm->macQueueMgr()->inProgAddrOpSize();
  }
};

TEST_F(MacSmHostTest, StaticMacEndsOnEveryModuleAndInTheShadowWithEveryModulesBit) {
  EXPECT_EQ(sm->addHost(key(1), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac),
            OzoTypes::TableAddStatus::tableAddSuccess);
  // Set while the commands are outstanding. After run() both modules have completed and it is 0
  // again.
  EXPECT_EQ(entry(1).pending(), 1);
  run();
  for (std::uint32_t m : {1u, 3u}) {
    ASSERT_TRUE(chipPort(m, mac(1), 10)) << "module " << m;
    // Module 1 has no port of its own for this entry; its chip points at module 3, port 5, just as
    // module 3's chip does.
    EXPECT_EQ(*chipPort(m, mac(1), 10), KeldaCentral::KeldaModPort(3, 5));
  }
  KeldaL2::MacEntry const e = entry(1);
  EXPECT_EQ(e.bitmap(), bit(1) | bit(3));
  EXPECT_EQ(e.pending(), 0);
  EXPECT_EQ(e.staticEntry(), 1);
  EXPECT_EQ(e.intfId(), Nexo::IntfId("Ethernet5"));
  EXPECT_EQ(sm->numAddHosts(), 1u);
  // One event for the add, not one for each module.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].eventType(), Ozo::OzoEvent::OzoEventType(6));
  EXPECT_EQ(posted[0].host(), key(1));

  // Asked again: every module holds it, nothing is queued, the library still hears of it.
  EXPECT_EQ(sm->addHost(key(1), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac),
            OzoTypes::TableAddStatus::tableAddSuccess);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(posted.size(), 2u);

  // Removed: gone from the chips and the shadow, reported as removed.
  sm->removeHost(key(1), Bridging::configuredStaticMac);
  // removeHost marks the entry and leaves it in the shadow. It goes away during run(), along with
  // the chip entries.
  EXPECT_EQ(entry(1).markedForDeletion(), 1);
  run();
  EXPECT_FALSE(slotOf(1, mac(1), 10));
  EXPECT_FALSE(slotOf(3, mac(1), 10));
  // Absence is checked on the table itself, since entry() gives back a MacEntry object and not a
  // yes or no.
  EXPECT_FALSE(sm->macTblShadow()->tbl()->macEntryIteratorConst().isMemberOf(key(1)));
  EXPECT_EQ(sm->numRemoveHosts(), 1u);
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[2].eventType(), Ozo::OzoEvent::ozoEventMacAge);
  // The event for a removal carries the default interface, not the one the entry was on.
  EXPECT_EQ(posted[2].port(), Nexo::IntfId());
}

TEST_F(MacSmHostTest, ModuleInsertedLaterIsAskedForAConfiguredEntry) {
  sm->addHost(key(1), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac);
  run();
  // Module 4 arrives when the entry is already complete on 1 and 3. The identical add that follows
  // is the request that has to bring module 4 up to date.
  insert(4, 2);
  sm->addHost(key(1), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac);
  // Only the new module is asked; the shadow entry is not rewritten, so the modules that hold it keep
  // their bits (a rewrite would clear them, and only module 4's completion would set its bit again).
  EXPECT_EQ(entry(1).bitmap(), bit(1) | bit(3));
  // Stays 0 although module 4's command is outstanding, unlike the first add of a new entry, where
  // it is 1 until the chips have answered.
  EXPECT_EQ(entry(1).pending(), 0);
  run();
  EXPECT_TRUE(slotOf(4, mac(1), 10));
  // The completion adds bit(4) to the two bits that were kept.
  EXPECT_EQ(entry(1).bitmap(), bit(1) | bit(3) | bit(4));
}

// The ring-buffer trace times every add, whatever its outcome, and every run of a module's command queue.
TEST_F(MacSmHostTest, TheRingBufferTimesEveryAddAndEveryCommandQueueRun) {
  char dirName[] = "/tmp/keldal2-hosts-blg-XXXXXX";
  ASSERT_NE(mkdtemp(dirName), nullptr);
  // The file is opened after the fixture's set-up has run, so records from the set-up are not in
  // it and the exact count of adds at the end holds.
  ASSERT_TRUE(
      Blinklog::initialize("hosts.blg", Blinklog::SizeSpec{4, 4, 4, 4, 4, 4, 4, 4, 16, 16}, dirName, 0, 24));
  sm->addHost(key(1), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac);
  sm->addHost(key(2), Nexo::IntfId("Ethernet9"), 0, false, Bridging::configuredStaticMac);  // refused
  run();
  std::vector<Blinklog::Entry> const records = Blinklog::readFile(Blinklog::fileName());
  Blinklog::close();
  std::filesystem::remove_all(dirName);
  struct Row {
    char const* format;
    int level;
    // A lower bound, because the number of queue runs is not fixed by this test. The adds are
    // counted exactly after the loop.
    std::size_t atLeast;
  } const rows[] = {
      {"addHost took %f s", 8, 2},
      {"handleCmd took %f s", 9, 1},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.format);
    std::size_t n = 0;
    for (Blinklog::Entry const& e : records) {
      if (e.format != r.format) continue;
      ++n;
      EXPECT_EQ(e.level, r.level);
      // Compares the text only up to the first '%', which for "addHost took %f s" is "addHost took
      // ". The measured time differs from run to run.
      EXPECT_EQ(e.text.rfind(std::string(r.format).substr(0, std::string(r.format).find('%')), 0), 0u);
    }
    EXPECT_GE(n, r.atLeast);
  }
  std::size_t adds = 0;
  for (Blinklog::Entry const& e : records) adds += e.format == std::string("addHost took %f s");
  // Two adds were made and one was refused, so a count of 2 shows that the refused one was timed
  // as well.
  EXPECT_EQ(adds, 2u);
}

TEST_F(MacSmHostTest, RefusedBeforeAnythingIsQueued) {
  struct Case {
    char const* what;
    // Runs just before the case's adds, on the same state machine as the other cases, so whatever
    // it sets lasts until it is undone.
    std::function<void()> prepare;
    char const* intf;
    std::uint32_t status;
  };
  Case const cases[] = {
      {"unknown port", [] {}, "Ethernet9", 4},
      {"simulated missing interface", [this] { sm->simulateMissingIntfIs(true); }, "Ethernet5", 4},
      // A port-channel without a trunk id and without members exists, but has no chip port.
      {"member-less LAG",
       [this] { fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel8"), KeldaCentral::KeldaLag(-1)); },
       "Port-Channel8", 4},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    // Read after prepare() and before the adds: a refused add must not use up a transaction id.
    std::uint64_t const txn = sm->nextTransactionId();
    // Repeated because a refusal must leave nothing behind that would change the answer to the
    // next try.
    for (int retry = 0; retry < 3; ++retry)
      EXPECT_EQ(sm->addHost(key(7), Nexo::IntfId(c.intf), 0, false, Bridging::configuredStaticMac),
                OzoTypes::TableAddStatus(c.status));
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(sm->nextTransactionId(), txn);
    EXPECT_FALSE(sm->macTblShadow()->tbl()->macEntryIteratorConst().isMemberOf(key(7)));
    // Undone in each round, or the LAG case would be refused because of the simulated missing
    // interface and not for its own reason.
    sm->simulateMissingIntfIs(false);
  }
  // Only now do the chips get time to act, to show that nothing for MAC 7 arrives late and that no
  // event was posted for it.
  run();
  EXPECT_FALSE(slotOf(1, mac(7), 10));
  EXPECT_TRUE(posted.empty());
}

TEST_F(MacSmHostTest, LearnedEntryIsSentToEveryModuleAgainWithTheLearningModule) {
  sm->addHost(key(2), Nexo::IntfId("Ethernet5"), 0, false, Bridging::learnedDynamicMac);
  run();
  EXPECT_EQ(entry(2).bitmap(), bit(1) | bit(3));
  // The learning bitmap names only module 3, where Ethernet5 is, while the bitmap above covers
  // both chips that hold the entry.
  EXPECT_EQ(entry(2).learningBitmap(), bit(3));
  std::uint64_t const txn = sm->nextTransactionId();
  sm->addHost(key(2), Nexo::IntfId("Ethernet5"), 0, false, Bridging::learnedDynamicMac);
  // The id moves on by one, not by one per module, because a single command carries the bits of
  // both modules.
  EXPECT_EQ(sm->nextTransactionId(), txn + 1);
  // The queue hands out a more general command type. The cast gives null both when no command is
  // queued under this key and when it is of another kind, hence the fatal check before use.
  auto const cmd = dynamic_cast<KeldaL2::KeldaMacAddrCmd*>(
      sm->macQueueMgr()->pendingAddrOp(Ozo::MacEntryKey(mac(2), Bridging::VlanId(10))).ptr());
  ASSERT_TRUE(cmd);
  // Both modules already hold the entry. A repeated static add would queue nothing in this state,
  // but a learned one is sent to both again.
  EXPECT_EQ(cmd->reqBitmap(), bit(1) | bit(3));
  EXPECT_EQ(posted.back().eventType(), Ozo::OzoEvent::ozoEventMacLearn);
}

TEST_F(MacSmHostTest, DoRemoveHostWithoutModulesRemovesTheShadowEntryAtOnce) {
  sm->addHost(key(3), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac);
  run();
  // With both modules gone, no chip is left whose completion could finish a deletion.
  remove(1);
  remove(3);
  run();
  // removeHost would set this mark itself. The test calls doRemoveHost directly, so it has to mark
  // the entry first.
  sm->macTblShadow()->markForDeletion(key(3));
  sm->doRemoveHost(key(3), Bridging::configuredStaticMac);
  // There is no run() before these checks, so the shadow entry must have gone during the call
  // itself.
  EXPECT_EQ(queued(), 0u);
  EXPECT_FALSE(sm->macTblShadow()->tbl()->macEntryIteratorConst().isMemberOf(key(3)));
}

TEST_F(MacSmHostTest, HardwareFormOfInterfaces) {
  fcsd->keldaIntfToCpuPortIdIs(Nexo::IntfId("Cpu"), KeldaCentral::KeldaPortId(1, 0));
  port("Ethernet36", 3, 6);
  lag("Port-Channel2", 2, {"Ethernet36"});
  fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel4"), KeldaCentral::KeldaLag(-1));
  // Module 5 is not inserted in this test. The port still resolves, because the answer comes from
  // the common data and not from the modules present.
  port("Ethernet11", 5, 11);
  port("Ethernet12", 3, 12);
  // Makes Ethernet11 the only member of the software LAG, which is why Port-Channel4 is expected
  // at {5, 11}.
  fcsd->portToLagIs(Nexo::IntfId("Ethernet11"), Nexo::IntfId("Port-Channel4"));
  struct Case {
    char const* intf;
    bool ok;
    PortType type;
    KeldaCentral::KeldaPortId portId;
    std::int32_t lag;
    bool exists;
  };
  // Markers for outputs that must not be touched: the port id starts as 63/999 and the trunk id as
  // 77 in each round. A row that lists them demands that getKeldaPort left that output alone, so
  // the Cpu row expects its port id set and 77 still in place.
  KeldaCentral::KeldaPortId const unset(63, 999);
  Case const cases[] = {
      {"", true, PortType::dropPort, unset, 77, true},
      {"Recirc-Channel1", true, PortType::recircPort, unset, 77, true},
      {"Vxlan1", true, PortType::vxlanPort, unset, 77, true},
      {"Fabric1", true, PortType::fabricPort, unset, 77, true},
      {"Cpu", true, PortType::cpuPort, {1, 0}, 77, true},
      {"Port-Channel2", true, PortType::trunkPort, unset, 2, true},
      {"Port-Channel4", true, PortType::fpPort, {5, 11}, -1, true},  // a software LAG: its first member
      {"Ethernet5", true, PortType::fpPort, {3, 5}, 77, true},
      {"Ethernet9", false, PortType::dropPort, unset, 77, false},
      {"Port-Channel9", false, PortType::dropPort, unset, 77, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.intf);
    PortType type = PortType::dropPort;
    KeldaCentral::KeldaPortId portId = unset;
    KeldaCentral::KeldaLag lagId(77);
    EXPECT_EQ(sm->getKeldaPort(Nexo::IntfId(c.intf), type, portId, lagId), c.ok);
    EXPECT_EQ(sm->intfExist(Nexo::IntfId(c.intf)), c.exists);
    // For an interface that does not resolve, only the return value and intfExist are checked, not
    // the outputs.
    if (!c.ok) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(portId, c.portId);
    EXPECT_EQ(std::int32_t(lagId), c.lag);
  }
  // With members gone the software LAG still exists but has no chip port.
  fcsd->portToLagDel(Nexo::IntfId("Ethernet11"));
  PortType type;
  KeldaCentral::KeldaPortId portId;
  KeldaCentral::KeldaLag lagId;
  EXPECT_FALSE(sm->getKeldaPort(Nexo::IntfId("Port-Channel4"), type, portId, lagId));
  EXPECT_TRUE(sm->intfExist(Nexo::IntfId("Port-Channel4")));

  // A front-panel port asked again resolves through the common data as it is then: moved, then gone.
  auto portOf = [&](char const* intf) {
    // Starts from the marker and returns it on failure as well, so an interface that no longer
    // resolves reads as `unset`.
    KeldaCentral::KeldaPortId p = unset;
    return sm->getKeldaPort(Nexo::IntfId(intf), type, p, lagId) ? p : unset;
  };
  EXPECT_EQ(portOf("Ethernet12"), KeldaCentral::KeldaPortId(3, 12));
  // The repeated question must agree with the first while nothing changes. After the move to
  // module 4, port 2, it must give the new place, and asking for Ethernet36 in between must not
  // disturb that answer.
  EXPECT_EQ(portOf("Ethernet12"), KeldaCentral::KeldaPortId(3, 12));
  port("Ethernet12", 4, 2);
  EXPECT_EQ(portOf("Ethernet12"), KeldaCentral::KeldaPortId(4, 2));
  EXPECT_EQ(portOf("Ethernet36"), KeldaCentral::KeldaPortId(3, 6));
  EXPECT_EQ(portOf("Ethernet12"), KeldaCentral::KeldaPortId(4, 2));
  fcsd->keldaIntfToPortIdDel(Nexo::IntfId("Ethernet12"));
  EXPECT_EQ(portOf("Ethernet12"), unset);
}

TEST_F(MacSmHostTest, CommandsCarryFreshIdsAndThePortFormTheirTypeNeeds) {
  Ozo::MacEntryKey const k(mac(1), Bridging::VlanId(10));
  auto const a = sm->keldaMacAddrCmdIs(Ozo::macCmdAddUnicast, k, Nexo::IntfId("Ethernet5"),
                                       Bridging::configuredStaticMac, 0, 3, bit(1), KeldaL2::VxlanInfo());
  auto const b = sm->keldaMacAddrCmdIs(Ozo::macCmdFlushVlan, k, Nexo::IntfId("Ethernet5"),
                                       Bridging::learnedDynamicMac, 0, 0, bit(3), KeldaL2::VxlanInfo());
  auto const d = sm->keldaMacAddrCmdIs(Ozo::macCmdDelete, k, Nexo::IntfId(), Bridging::learnedDynamicMac, 0,
                                       0, bit(3), KeldaL2::VxlanInfo());
  ASSERT_TRUE(a && b && d);
  // The numbering is shared by all command types: the flush takes the id after the add, and the
  // delete the one after that.
  EXPECT_EQ(b->transactionId(), a->transactionId() + 1);
  EXPECT_EQ(d->transactionId(), b->transactionId() + 1);
  EXPECT_EQ(a->portType(), PortType::fpPort);
  EXPECT_EQ(a->sp(), KeldaCentral::KeldaPortId(3, 5));
  EXPECT_EQ(a->reqBitmap(), bit(1));
  EXPECT_EQ(a->classId(), 3u);
  EXPECT_EQ(b->portType(), PortType::fpPort);
  // The flush keeps the type of port it was built for but carries neither port id nor trunk,
  // whereas the add above carries module 3, port 5.
  EXPECT_EQ(b->sp(), KeldaCentral::KeldaPortId());
  EXPECT_EQ(std::int32_t(b->lag()), -1);
  // The delete was built with a default interface, which has the drop form, so it does not name
  // the port the entry was on.
  EXPECT_EQ(d->portType(), PortType::dropPort);
  // An interface without a hardware form gets no command (and uses no id).
  std::uint64_t const txn = sm->nextTransactionId();
  EXPECT_FALSE(sm->keldaMacAddrCmdIs(Ozo::macCmdAddUnicast, k, Nexo::IntfId("Ethernet9"),
                                     Bridging::configuredStaticMac, 0, 0, bit(1), KeldaL2::VxlanInfo()));
  EXPECT_EQ(sm->nextTransactionId(), txn);
}

TEST_F(MacSmHostTest, BridgingTypeOfShadowEntries) {
  struct Case {
    std::uint8_t keyType;
    bool isStatic;
    char const* intf;
    bool vfi;
    std::uint32_t type;
  };
  // With key type 0, a dynamic entry gives 0 and a static one 4. Key type 3 gives 8 and 9 in the
  // same way, except that on VFI chips a static entry gives 9 only on Vxlan1 and 4 on Ethernet5,
  // as the last two rows show.
  Case const cases[] = {
      {0, false, "Ethernet5", false, 0}, {0, true, "Ethernet5", false, 4}, {3, false, "Ethernet5", false, 8},
      {3, true, "Vxlan1", false, 9},     {3, true, "Vxlan1", true, 9},     {3, true, "Ethernet5", true, 4},
  };
  for (Case const& c : cases) {
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(c.vfi);
    KeldaL2::MacEntry e(key(1));
    e.keyTypeIs(c.keyType);
    e.staticEntryIs(c.isStatic ? 1 : 0);
    e.intfIdIs(Nexo::IntfId(c.intf));
    EXPECT_EQ(KeldaL2::getMacBridgingType(e), Bridging::EntryType(c.type))
        << unsigned(c.keyType) << " " << c.isStatic << " " << c.intf << " " << c.vfi;
  }
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);
}

}  // namespace

namespace {

// The VXLAN forwarding info `addHost` gives an entry, or its refusal, on chips with and without VFI
// forwarding.
TEST_F(MacSmHostTest, VxlanForwardingInfoOfAnAdd) {
  vxlanOn();
  // VLANs 20 and 22 are mapped and 21 is not. Of the two, only 20 is given an SVP below, which
  // separates the recirculation row that succeeds from the one that is refused.
  vxlan->mapped.insert(20);
  vxlan->mapped.insert(22);
  // The only known remote endpoint, so tunnel id 34 is refused on both kinds of chip.
  vxlan->remoteVteps.insert(33);
  vxlan->edge[{"Ethernet5", 20}] = 301;
  vxlan->vlanSvps[20] = 12;
  fcsd->keldaIntfToCpuPortIdIs(Nexo::IntfId("Cpu"), KeldaCentral::KeldaPortId(1, 0));
  fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId("Ethernet5"), KeldaCentral::VirtualPort(401));
  fcsd->keldaIntfToVirtualPortTaggedIs(Nexo::IntfId("Ethernet5"), KeldaCentral::VirtualPort(402));
  fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(301), Nexo::IntfId("Ethernet5"));
  // Has a chip port but no edge entry, so its refusal in VLAN 20 comes from the missing virtual
  // port and not from an interface that fails to resolve.
  port("Ethernet6", 1, 6);
  struct Case {
    char const* what;
    bool vfi;
    char const* intf;
    std::uint16_t vlan;
    std::uint16_t tunnelId;
    Bridging::EntryType type;
    std::uint32_t status;
    // The first number is the VFI: 4020 for VLAN 20 on chips without VFI forwarding, and the VLAN
    // number 20 itself on VFI chips. The second is the virtual port, such as 33 for the tunnel or
    // 301 for the edge port.
    KeldaL2::VxlanInfo info;
    std::uint32_t classId;
  };
  Bridging::EntryType const learned = Bridging::learnedDynamicMac;
  Bridging::EntryType const remote = Bridging::learnedRemoteMac;
  Bridging::EntryType const configured = Bridging::configuredStaticMac;
  Case const cases[] = {
      {"plain VLAN", false, "Ethernet5", 10, 0, learned, 0, {0, 0}, 0},
      {"remote endpoint", false, "Vxlan1", 20, 33, remote, 0, {4020, 33}, 4},
      {"unknown remote endpoint", false, "Vxlan1", 20, 34, remote, 4, {}, 0},
      {"recirculation port", false, "Recirc-Channel1", 20, 0, configured, 0, {4020, 12}, 0},
      {"recirculation port in a plain VLAN", false, "Recirc-Channel1", 21, 0, configured, 0, {0, 0}, 0},
      {"recirculation port, VLAN without SVP", false, "Recirc-Channel1", 22, 0, configured, 4, {}, 0},
      {"drop entry configured", false, "", 20, 0, configured, 0, {4020, 0}, 0},
      {"drop entry learned", false, "", 20, 0, learned, 0, {}, 0},
      {"edge port", false, "Ethernet5", 20, 0, learned, 0, {4020, 301}, 0},
      {"edge port without virtual port", false, "Ethernet6", 20, 0, learned, 4, {}, 0},
      {"VFI chips: tunnel", true, "Vxlan1", 20, 33, remote, 0, {20, 33}, 4},
      {"VFI chips: unknown tunnel", true, "Vxlan1", 20, 34, remote, 4, {}, 0},
      {"VFI chips: CPU", true, "Cpu", 20, 0, configured, 0, {20, 2}, 0},
      {"VFI chips: no switch interface", true, "Ethernet5", 20, 0, configured, 0, {20, 0}, 0},
  };
  std::uint64_t n = 20;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(c.vfi);
    // Each case gets an address of its own, starting at 21. The queue is not run between cases, so
    // a reused key could find the command of an earlier case.
    ++n;
    EXPECT_EQ(sm->addHost(key(n, c.vlan), Nexo::IntfId(c.intf), c.tunnelId, false, c.type),
              OzoTypes::TableAddStatus(c.status));
    // A learned drop entry is answered with status 0 although no command is queued for it, so the
    // status alone does not tell whether to expect one.
    bool const expectAdd = c.status == 0 && !(std::string(c.what) == "drop entry learned");
    // The command may be queued under the bridge key or under the VFI key, depending on the entry.
    // Both are looked up, and the one that is found is checked.
    auto const* cmd = dynamic_cast<KeldaL2::KeldaMacAddrCmd*>(
        sm->macQueueMgr()->pendingAddrOp(Ozo::MacEntryKey(mac(n), Bridging::VlanId(c.vlan))).ptr());
    auto const* remoteCmd = dynamic_cast<KeldaL2::KeldaMacAddrCmd*>(
        sm->macQueueMgr()
            ->pendingAddrOp(Ozo::MacEntryKey(mac(n), Bridging::VlanId(c.vlan), Ozo::macHwKeyVfi()))
            .ptr());
    if (cmd == nullptr) cmd = remoteCmd;
    // Also proves the negative cases: when no add is expected, neither key may have a command.
    ASSERT_EQ(cmd != nullptr, expectAdd);
    if (cmd == nullptr) continue;
    EXPECT_EQ(cmd->vxlInfo(), c.info);
    EXPECT_EQ(cmd->classId(), c.classId);
  }
  // The last rows leave VFI forwarding on, and the attribute would carry over into whatever runs
  // next.
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);
}

// On VFI chips an edge port's virtual port is its native one in its native VLAN, its tagged one (65535 when
// it has none) in any other.
TEST_F(MacSmHostTest, VfiChipsTakeTheNativeOrTaggedVirtualPort) {
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  // Makes VLAN 10 the native VLAN of Ethernet5. Only a native virtual port is set below, so the
  // entry in VLAN 30 has no tagged one to use and gets 65535.
  bridgingConfig->switchIntfConfigIs(Nexo::IntfId("Ethernet5"),
                                     Bridging::SwitchIntfConfig(Bridging::VlanId(10)));
  fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId("Ethernet5"), KeldaCentral::VirtualPort(401));
  sm->addHost(key(1, 10), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac);
  sm->addHost(key(2, 30), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac);
  auto vpOf = [&](std::uint64_t n, std::uint16_t vlan) {
    // Looks under both queue keys, so the check does not depend on which form the entry takes.
    // With no command the result is 0, which matches neither expected value.
    for (std::uint8_t hw : {Ozo::macHwKeyBridge(), Ozo::macHwKeyVfi()})
      if (auto const* cmd = dynamic_cast<KeldaL2::KeldaMacAddrCmd*>(
              sm->macQueueMgr()->pendingAddrOp(Ozo::MacEntryKey(mac(n), Bridging::VlanId(vlan), hw)).ptr()))
        return cmd->vxlInfo().vp();
    return std::uint16_t(0);
  };
  EXPECT_EQ(vpOf(1, 10), 401u);
  EXPECT_EQ(vpOf(2, 30), 65535u);
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);
}

}  // namespace

namespace {

// Chips with double-wide L2 entries (model 7) hold a drop entry in the double-wide form: a move to or from
// the drop destination deletes the other form first.
class MacSmDwideTest : public MacSmWorld {
 protected:
  MacSmDwideTest() {
    insert(1, 7);
    insert(3, 7);
    port("Ethernet5", 3, 5);
    run();
  }
  // Returns 99 when nothing is queued under the key, so a missing command fails the comparison and
  // no null pointer is followed.
  Ozo::IndirectAccessMacCmdType pendingOp(std::uint8_t hw) {
    auto const cmd = sm->macQueueMgr()->pendingAddrOp(Ozo::MacEntryKey(mac(1), Bridging::VlanId(10), hw));
    return cmd ? cmd->op() : Ozo::IndirectAccessMacCmdType(99);
  }
  // Every module's chip holds the entry of MAC 1 in one form: the double-wide one or the single-wide one.
  void expectOnlyForm(bool wide) {
    for (std::uint32_t m : {1u, 3u}) {
      SCOPED_TRACE(m);
      // Both forms are looked up on both modules, so a leftover of the old form fails just as a
      // missing new one does. The fourth argument of slotOf selects the double-wide form.
      EXPECT_EQ(slotOf(m, mac(1), 10).has_value(), !wide);
      EXPECT_EQ(slotOf(m, mac(1), 10, true).has_value(), wide);
    }
  }
};

TEST_F(MacSmDwideTest, MoveToAndFromADropDestinationSwitchesTheForm) {
  sm->addHost(key(1), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac);
  run();
  // The single-wide entry has to be on the chip before the move; otherwise its absence afterwards
  // would prove nothing.
  ASSERT_TRUE(slotOf(1, mac(1), 10));
  sm->addHost(key(1), Nexo::IntfId(), 0, false, Bridging::configuredStaticMac);
  // The two forms have different queue keys, so the delete of one and the add of the other can be
  // pending together for the same MAC and VLAN.
  EXPECT_EQ(pendingOp(Ozo::macHwKeyBridge()), Ozo::macCmdDelete);
  EXPECT_EQ(pendingOp(Ozo::macHwKeyBridgeDwide()), Ozo::macCmdAddUnicast);
  run();
  expectOnlyForm(true);
  sm->addHost(key(1), Nexo::IntfId("Ethernet5"), 0, false, Bridging::configuredStaticMac);
  EXPECT_EQ(pendingOp(Ozo::macHwKeyBridgeDwide()), Ozo::macCmdDelete);
  EXPECT_EQ(pendingOp(Ozo::macHwKeyBridge()), Ozo::macCmdAddUnicast);
  run();
  expectOnlyForm(false);
  // A removal deletes both forms.
  sm->removeHost(key(1), Bridging::configuredStaticMac);
  // The chips hold only the single-wide form at this point, yet a delete for the double-wide form
  // is queued too.
  EXPECT_EQ(pendingOp(Ozo::macHwKeyBridge()), Ozo::macCmdDelete);
  EXPECT_EQ(pendingOp(Ozo::macHwKeyBridgeDwide()), Ozo::macCmdDelete);
}

// The queue key of a drop entry is the shadow's chip model's: double-wide on a model with double-wide
// entries, single-wide on one without, also when the shadow is made again for the other model.
TEST_F(MacSmDwideTest, TheDropEntrysKeyFollowsTheShadowsChipModel) {
  // Returns to 7 at the end, so that an answer kept from the first round or from the second would
  // be noticed.
  for (std::uint32_t const model : {7u, 2u, 7u}) {
    SCOPED_TRACE(model);
    // Replaces only the shadow. The inserted modules remain model 7 throughout, so the round with
    // 2 shows that the key follows the shadow and not the chips present.
    sm->macTblShadowIs(model, KeldaL2::macAddrTblShadowFactory("macAddrTblShadow"));
    ASSERT_EQ(sm->macTblShadow()->chipModel(), model);
    EXPECT_EQ(sm->hwTypeForMacEntry(KeldaL2::VxlanInfo(), mac(1), Nexo::IntfId()),
              model == 7 ? Ozo::macHwKeyBridgeDwide() : Ozo::macHwKeyBridge());
    // A port, and a multicast address, are keyed single-wide on either.
    EXPECT_EQ(sm->hwTypeForMacEntry(KeldaL2::VxlanInfo(), mac(1), Nexo::IntfId("Ethernet5")),
              Ozo::macHwKeyBridge());
    EXPECT_EQ(sm->hwTypeForMacEntry(KeldaL2::VxlanInfo(), Nexo::EthAddr(1, 0, 0x5e, 0, 0, 1), Nexo::IntfId()),
              Ozo::macHwKeyBridge());
  }
}

// A learn over a learned drop entry: the learn rewrites the shadow entry in its forwarding form before the
// host add asks for the view switch, and the chips' double-wide drop entry must still go.
TEST_F(MacSmDwideTest, LearnOverALearnedDropEntryDeletesTheDoubleWideForm) {
  sm->addHost(key(1), Nexo::IntfId(), 0, false, Bridging::learnedDynamicMac);
  run();
  // The double-wide drop entry must really be on both chips first, or the check at the end would
  // pass without anything having been deleted.
  for (std::uint32_t m : {1u, 3u}) ASSERT_TRUE(slotOf(m, mac(1), 10, true)) << "module " << m;
  KeldaL2::MacEvent e;
  e.eventTypeIs(Ozo::OzoEvent::ozoEventMacLearn);
  e.hostIs(key(1));
  e.portIs(Nexo::IntfId("Ethernet5"));
  // The learn is reported by module 3, the module that Ethernet5 is on.
  e.unitIs(KeldaCentral::ModId(3));
  e.operationIs(KeldaL2::L2MOD_OP_LEARN);
  e.localSAIs(1);
  // Handed in directly and not followed by run() until both commands have been seen in the queue.
  sm->handleLearningEvent(e);
  EXPECT_EQ(pendingOp(Ozo::macHwKeyBridgeDwide()), Ozo::macCmdDelete);
  EXPECT_EQ(pendingOp(Ozo::macHwKeyBridge()), Ozo::macCmdAddUnicast);
  run();
  expectOnlyForm(false);
  KeldaL2::MacEntry const entry = sm->macTblShadow()->macEntry(key(1));
  // Neither discard bit may survive from the drop entry, or the shadow would describe a drop while
  // the chips forward. OR-ing the two checks both at once.
  EXPECT_EQ(entry.srcDiscard() | entry.dstDiscard(), 0);
  EXPECT_EQ(entry.bitmap(), bit(1) | bit(3));
}

}  // namespace
