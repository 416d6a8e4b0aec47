// The VXLAN L2 state record and the two layer-3 bundles: absent-key defaults, plain overwrites, by-name
// access, and the bundles' views and one-by-one deletions over the directories they hold.
#include <gtest/gtest.h>

#include <vector>

#include "KeldaCentral/VxlanL3Dirs.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "vxlan/KeldaL2VxlanL2State.h"
#include "vxlan/KeldaL2VxlanL3Bundles.h"

namespace {

using Op = Qit::GenericIf::AttributeOp;
using KeldaCentral::PortVlanKey;
using KeldaCentral::RemoteVtepKey;
using KeldaCentral::VirtualPortInfo;
using KeldaCentral::VlanMapping;

Nexo::IntfId const eth1("Ethernet1");
Nexo::IntfId const eth2("Ethernet2");
Nexo::IpAddr const vtepA = Nexo::IpAddr::fromString("10.0.0.1");

// The deduced T is the type the generic value holds, so callers spell it out where the width
// matters: v(Qit::U16(5)) makes a 16-bit key, while v(1u) holds an unsigned int.
template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}
// The default argument gives the empty list used to call a maker without arguments. Callers write
// *list() inside the call: the temporary handle keeps the list alive until the full expression
// ends, so a reference to it must not be kept for longer.
Qit::Ptr<Qit::GenericIf::List> list(std::vector<Qit::Ptr<Qit::GenericIf>> items = {}) {
  return new Qit::GenericIf::List(std::move(items));
}

TEST(VxlanL2State, aNewRecordIsEmptyAndAbsentKeysReadTheirDefaults) {
  Qit::Ptr<KeldaL2::VxlanL2State> s = KeldaL2::vxlanL2StateFactory();
  // The four counts are added and compared once, because a sum of such small unsigned counts is 0
  // only if each of them is 0.
  EXPECT_EQ(s->remoteVtepSvpLists() + s->edgeSvp2PortLists() + s->port2EdgeSvpLists() + s->vfi2McIndexLists(),
            0u);
  EXPECT_EQ(s->localVtep(), Nexo::IpAddr());
  EXPECT_EQ(s->anygateVtepAddr(), Nexo::IpAddr());
  EXPECT_FALSE(s->dataPathLearningDisabled());

  // An absent key is answered with a whole default record instead of an error. The missing virtual
  // port reads as 65535, not 0, beside a tagged value of 0 and an empty interface.
  VirtualPortInfo const none = s->port2EdgeSvpList(PortVlanKey(eth1, Bridging::VlanId(10)));
  EXPECT_EQ(none.virtualPort().vpIndex(), 65535);
  EXPECT_EQ(none.tagged(), 0);
  EXPECT_EQ(none.intfId(), Nexo::IntfId());
  // Deleting an absent key returns the same default record as reading it, so the returned value
  // does not tell whether anything was removed.
  EXPECT_EQ(s->port2EdgeSvpListDel(PortVlanKey(eth1, Bridging::VlanId(10))), none);
  EXPECT_EQ(s->edgeSvp2PortList(7), Nexo::IntfId());
  EXPECT_EQ(s->vfi2McIndexListDel(7).value(), 0);
  // The default key is not zero throughout: its kind is 1, while the address is empty and the
  // tunnel group is 0.
  RemoteVtepKey const key = s->remoteVtepSvpList(7);
  EXPECT_EQ(key.kind(), 1);
  EXPECT_EQ(key.vtepAddr(), Nexo::IpAddr());
  EXPECT_EQ(key.tunnelGroupId().value(), 0u);
  // The reads and the delete above must not have inserted anything. A lookup that creates missing
  // entries, as operator[] of std::map does, would make this count 1.
  EXPECT_EQ(s->port2EdgeSvpLists(), 0u);
}

TEST(VxlanL2State, writesOverwriteAndNoKeyIsSpecial) {
  Qit::Ptr<KeldaL2::VxlanL2State> s = KeldaL2::vxlanL2StateFactory();
  s->vfi2McIndexListIs(10, KeldaCentral::McIndex(4100));
  s->vfi2McIndexListIs(10, KeldaCentral::McIndex(4200));
  // Key 0 is stored like other keys. The count below is 2 because the two writes to key 10 leave
  // one entry, holding the later 4200, and key 0 adds the second.
  s->vfi2McIndexListIs(0, KeldaCentral::McIndex(1));
  EXPECT_EQ(s->vfi2McIndexLists(), 2u);
  EXPECT_EQ(s->vfi2McIndexList(10).value(), 4200);
  EXPECT_EQ(s->vfi2McIndexList(0).value(), 1);
  RemoteVtepKey const a = RemoteVtepKey::single(vtepA);
  // 65535 is the index a missing virtual port reads as, yet as a key it is accepted and read back
  // like other numbers.
  s->remoteVtepSvpListIs(65535, a);
  EXPECT_EQ(s->remoteVtepSvpList(65535), a);
  // This collection is already empty, so the call has nothing to remove, and it must not touch its
  // neighbours: the remote VTEP entry written above is still counted at the end.
  s->edgeSvp2PortListDelAll();
  s->localVtepIs(vtepA);
  EXPECT_EQ(s->localVtep(), vtepA);
  EXPECT_EQ(s->remoteVtepSvpLists(), 1u);
}

TEST(VxlanL2State, theMacSideReadsItThroughItsNarrowInterface) {
  Qit::Ptr<KeldaL2::VxlanL2State> s = KeldaL2::vxlanL2StateFactory();
  // The handle is taken before anything is written and points to the same record, so the reads
  // below see live data and not a snapshot.
  Qit::Ptr<KeldaL2::VxlanL2StateIf const> r = s;
  s->remoteVtepSvpListIs(20, RemoteVtepKey::single(vtepA));
  s->edgeSvp2PortListIs(30, eth1);
  // Both interfaces get an SVP on VLAN 10, so the lookups below have to heed the interface: eth1
  // must yield 30 alone, and a search by VLAN only could return the wrong one.
  s->port2EdgeSvpListIs(PortVlanKey(eth1, Bridging::VlanId(10)), VirtualPortInfo(30, 1, eth1));
  s->port2EdgeSvpListIs(PortVlanKey(eth2, Bridging::VlanId(10)), VirtualPortInfo(31, 1, eth2));
  EXPECT_TRUE(r->isRemoteVtepSvp(20));
  EXPECT_FALSE(r->isRemoteVtepSvp(30));
  EXPECT_EQ(r->remoteVtepAddr(20), vtepA);
  EXPECT_EQ(r->remoteVtepSvps(), std::vector<std::uint16_t>{20});
  EXPECT_EQ(r->edgePortOfSvp(30), eth1);
  EXPECT_EQ(r->edgeSvpsOfIntf(eth1), std::vector<std::uint16_t>{30});
  // SVP 31 was not written to edgeSvp2PortList, so this answer has to come from port2EdgeSvpList.
  // The same interface on VLAN 20 has no entry and reads 65535.
  EXPECT_EQ(r->edgeSvp(eth2, Bridging::VlanId(10)), 31);
  EXPECT_EQ(r->edgeSvp(eth2, Bridging::VlanId(20)), 65535);
}

TEST(VxlanL2State, everyAttributeIsReachableByNameAndAConstHandleRefusesChanges) {
  Qit::Ptr<KeldaL2::VxlanL2State> s = KeldaL2::vxlanL2StateFactory();
  Qit::Ptr<Qit::GenericIf> g = Qit::genericIf(s);
  for (char const* name : {"remoteVtepSvpList", "edgeSvp2PortList", "port2EdgeSvpList", "vfi2McIndexList",
                           "localVtep", "dataPathLearningDisabled", "anygateVtepAddr"}) {
    // The test takes a non-negative id as the sign that a name is known; the streamed name tells
    // which one failed.
    EXPECT_GE(g->attributeId(name), 0) << name;
  }
  // An operation takes the key first and the value second. Setting a keyed entry needs both and
  // deleting it needs only the key, while a single-valued attribute such as
  // dataPathLearningDisabled passes null for the key.
  g->attributeOp(Op(g->attributeId("edgeSvp2PortList"), Op::set), v(Qit::U16(5)), v(eth2));
  g->attributeOp(Op(g->attributeId("dataPathLearningDisabled"), Op::set), nullptr, v(true));
  EXPECT_EQ(s->edgeSvp2PortList(5), eth2);
  EXPECT_TRUE(s->dataPathLearningDisabled());
  g->attributeOp(Op(g->attributeId("edgeSvp2PortList"), Op::del), v(Qit::U16(5)), nullptr);
  EXPECT_EQ(s->edgeSvp2PortLists(), 0u);

  // Names are still looked up through the const handle, and it is the set operation that has to be
  // refused. FAIL() is reached only if nothing is thrown, and the catch block allows the message
  // to be compared as well as the type.
  Qit::Ptr<Qit::GenericIf> c = Qit::genericIf(Qit::Ptr<KeldaL2::VxlanL2State const>(s), true);
  try {
    c->attributeOp(Op(c->attributeId("localVtep"), Op::set), nullptr, v(vtepA));
    FAIL();
  } catch (Qit::ConstException const& ex) {
    EXPECT_EQ(ex.message(), "attempting to modify a const instance");
  }

  Qit::Ptr<Qit::GenericIf> made = Qit::QitType::newInstance("KeldaL2::VxlanL2State", *list());
  // The test stops here if either handle is null, because the cast below dereferences the first
  // one.
  ASSERT_TRUE(made && made->obj());
  EXPECT_TRUE(dynamic_cast<KeldaL2::VxlanL2State*>(made->obj()));
  // The record is made from no argument, so a single surplus one has to be refused, not ignored.
  EXPECT_THROW(Qit::QitType::newInstance("KeldaL2::VxlanL2State", *list({v(1u)})), Qit::UnknownArgException);
}

// Counts the per-key notifications of a VLAN mapping directory.
class MappingWatcher : public KeldaCentral::VlanMappingDir::NotifieeConst {
 public:
  // Registering in the constructor body means that the vector already exists when notifications
  // can arrive. Entries already in the directory are not replayed: in the deletion test a watcher
  // built over three mappings records the three deletions and nothing else.
  explicit MappingWatcher(Qit::Ptr<KeldaCentral::VlanMappingDir const> const& dir) { notifierIs(dir); }
  // Only the VLAN is kept, so a write and a deletion of the same mapping look alike, and the test
  // must know which it caused. Repeats stay in the list, in order of arrival.
  void onVlanMapping(Bridging::VlanId vlan) override { seen.push_back(vlan.value()); }
  std::vector<unsigned> seen;
};

// A handle to each directory is kept beside the bundles, so a test can write to the directory and
// read through the bundle, or the reverse. The announced and answered directories have the same
// type and differ only in the bundle they are attached to, so tests fill them differently to catch
// a mix-up.
struct Bundles {
  Qit::Ptr<KeldaCentral::VlanMappingDir> mapping = new KeldaCentral::VlanMappingDir("vlanMapping");
  Qit::Ptr<KeldaCentral::VirtualPortListDir> vpList = new KeldaCentral::VirtualPortListDir("virtualPortList");
  Qit::Ptr<KeldaCentral::VlanSvpDir> announced = new KeldaCentral::VlanSvpDir("vlanSvp");
  Qit::Ptr<KeldaCentral::VxlanL3StatusEntryDir> entries = new KeldaCentral::VxlanL3StatusEntryDir("entries");
  Qit::Ptr<KeldaCentral::VlanSvpDir> answered = new KeldaCentral::VlanSvpDir("answered");
  Qit::Ptr<KeldaL2::VxlanL3Config> config = KeldaL2::vxlanL3ConfigFactory();
  Qit::Ptr<KeldaL2::VxlanL3Status> status = new KeldaL2::VxlanL3Status();
  Bundles() {
    config->vlanMappingDirIs(mapping);
    config->virtualPortListDirIs(vpList);
    config->vlanSvpDirIs(announced);
    status->vxlanL3StatusEntryDirIs(entries);
    status->vlanSvpDirIs(answered);
  }
};

TEST(VxlanL3Bundles, viewsReadTheHeldDirectoriesAndAbsentKeysReadTheirDefaults) {
  Bundles b;
  // The default mapping carries VLAN 1 instead of the requested VLAN 10, with both other numbers
  // 0. For VLAN 1 itself the VLAN field therefore does not reveal that the entry is absent.
  EXPECT_EQ(b.config->vlanMapping(Bridging::VlanId(10)), VlanMapping(Bridging::VlanId(1), 0, 0));
  EXPECT_EQ(b.config->vlanSvp(Bridging::VlanId(10)).vpIndex(), 65535);
  EXPECT_EQ(b.status->vlanSvp(Bridging::VlanId(10)).vpIndex(), 65535);
  EXPECT_EQ(b.status->vxlanL3StatusEntry(10), KeldaCentral::VxlanL3StatusEntry(0, 0, 0));

  b.mapping->vlanMappingIs(VlanMapping(Bridging::VlanId(10), 10, 5000));
  b.entries->vxlanL3StatusEntryIs(KeldaCentral::VxlanL3StatusEntry(10, 4100, 5000));
  b.answered->vlanSvpIs(Bridging::VlanId(10), 40);
  EXPECT_EQ(b.config->vlanMapping(Bridging::VlanId(10)).vni(), Vxlan::Vni(5000));
  EXPECT_EQ(b.config->vlanMappings(), 1u);
  EXPECT_EQ(b.status->vxlanL3StatusEntry(10).mcIndex().value(), 4100);
  EXPECT_EQ(b.status->vxlanL3StatusEntrys(), 1u);
  EXPECT_EQ(b.status->vlanSvps(), 1u);
  // The one SVP answer was written on the status side; a count of 1 here would mean that the two
  // bundles read the same directory.
  EXPECT_EQ(b.config->vlanSvps(), 0u);

  // By name, a view writes and deletes through to the directory.
  Qit::Ptr<Qit::GenericIf> g = Qit::genericIf(b.config);
  g->attributeOp(Op(g->attributeId("vlanSvp"), Op::set), v(Bridging::VlanId(20)),
                 v(KeldaCentral::VirtualPort(41)));
  EXPECT_EQ(b.announced->vlanSvp(Bridging::VlanId(20)).vpIndex(), 41);
  g->attributeOp(Op(g->attributeId("vlanSvp"), Op::del), v(Bridging::VlanId(20)), nullptr);
  EXPECT_EQ(b.announced->vlanSvps(), 0u);
  EXPECT_EQ(
      g->attributeOp(Op(g->attributeId("vlanMappings"), Op::read), nullptr, nullptr)->valueAs<Qit::U32>(),
      1u);

  // The MAC side's views.
  Qit::Ptr<KeldaL2::VxlanL3ConfigIf const> mc = KeldaL2::vxlanL3ConfigReader(b.config);
  Qit::Ptr<KeldaL2::VxlanL3StatusIf const> ms = KeldaL2::vxlanL3StatusReader(b.status);
  // These readers state absence outright, as false or nullopt, where the bundles answer with a
  // default record. VLAN 20 thus gives nothing here, not a mapping for VLAN 1.
  EXPECT_TRUE(mc->vlanMapping(Bridging::VlanId(10)));
  EXPECT_FALSE(mc->vlanMapping(Bridging::VlanId(20)));
  EXPECT_EQ(mc->mappingVfi(Bridging::VlanId(10)), 10);
  EXPECT_EQ(ms->vlanSvp(Bridging::VlanId(10)), std::optional<std::uint16_t>(40));
  EXPECT_EQ(ms->vlanSvp(Bridging::VlanId(20)), std::nullopt);
}

// Each collection view offers membership and iteration over the held directory, or over an empty one while
// no directory is held.
TEST(VxlanL3Bundles, membershipAndIterationReadTheHeldDirectoryOrAnEmptyOne) {
  Bundles b;
  Qit::Ptr<KeldaL2::VxlanL3Config> const bareConfig = KeldaL2::vxlanL3ConfigFactory();
  Qit::Ptr<KeldaL2::VxlanL3Status> const bareStatus = new KeldaL2::VxlanL3Status();
  // Without a directory an iterator starts at its end and contains no key, so a caller can loop or
  // test membership without first checking that a directory is held.
  EXPECT_FALSE(bareConfig->vlanMappingIteratorConst());
  EXPECT_FALSE(
      bareConfig->virtualPortListIteratorConst().isMemberOf(PortVlanKey(eth1, Bridging::VlanId(10))));
  EXPECT_FALSE(bareConfig->vlanSvpIteratorConst());
  EXPECT_FALSE(bareStatus->vxlanL3StatusEntryIteratorConst());
  EXPECT_FALSE(bareStatus->vlanSvpIteratorConst().isMemberOf(Bridging::VlanId(10)));

  // The VLANs are written in falling order, so the expected {10, 20} shows that iteration follows
  // the key and not the order of insertion.
  for (unsigned vlan : {20u, 10u})
    b.mapping->vlanMappingIs(VlanMapping(Bridging::VlanId(vlan), vlan, 5000 + vlan));
  b.vpList->virtualPortListIs(PortVlanKey(eth1, Bridging::VlanId(10)), VirtualPortInfo(30, 1, eth1));
  b.announced->vlanSvpIs(Bridging::VlanId(10), 40);
  b.entries->vxlanL3StatusEntryIs(KeldaCentral::VxlanL3StatusEntry(10, 4100, 5010));
  // The status side gets VLAN 30 and the configuration side VLAN 10. The last two checks would
  // both fail if the status view read the announced directory.
  b.answered->vlanSvpIs(Bridging::VlanId(30), 41);
  std::vector<unsigned> mapped;
  for (auto it = b.config->vlanMappingIteratorConst(); it; ++it) mapped.push_back(it.key().value());
  EXPECT_EQ(mapped, (std::vector<unsigned>{10, 20}));
  EXPECT_TRUE(b.config->virtualPortListIteratorConst().isMemberOf(PortVlanKey(eth1, Bridging::VlanId(10))));
  EXPECT_FALSE(b.config->virtualPortListIteratorConst().isMemberOf(PortVlanKey(eth1, Bridging::VlanId(20))));
  // The value is read without testing the iterator first, which works only because one entry was
  // written to this directory.
  EXPECT_EQ(b.config->vlanSvpIteratorConst().value().vpIndex(), 40);
  EXPECT_EQ(b.status->vxlanL3StatusEntryIteratorConst().value().mcIndex().value(), 4100);
  EXPECT_TRUE(b.status->vlanSvpIteratorConst().isMemberOf(Bridging::VlanId(30)));
  EXPECT_FALSE(b.status->vlanSvpIteratorConst().isMemberOf(Bridging::VlanId(10)));
}

TEST(VxlanL3Bundles, deleteAllRemovesEntriesOneByOneThroughTheDirectory) {
  Bundles b;
  for (unsigned vlan : {10u, 20u, 30u})
    b.mapping->vlanMappingIs(VlanMapping(Bridging::VlanId(vlan), vlan, vlan));
  // The watcher is made after the three writes, so what it gathers comes from the deletions alone.
  Qit::Ptr<MappingWatcher> w = new MappingWatcher(b.mapping);
  b.config->vlanMappingDelAll();
  EXPECT_EQ(b.mapping->vlanMappings(), 0u);
  // One notification per key, in rising order, shows that the entries go individually. A bulk
  // clear without these would leave a watcher believing in mappings that are gone.
  EXPECT_EQ(w->seen, (std::vector<unsigned>{10, 20, 30}));
  w->seen.clear();
  // A repeated call on the now empty directory has nothing to remove and must stay silent.
  b.config->vlanMappingDelAll();
  EXPECT_TRUE(w->seen.empty());

  b.vpList->virtualPortListIs(PortVlanKey(eth1, Bridging::VlanId(10)), VirtualPortInfo(30, 1, eth1));
  b.announced->vlanSvpIs(Bridging::VlanId(10), 40);
  b.config->virtualPortListDelAll();
  b.config->vlanSvpDelAll();
  EXPECT_EQ(b.vpList->virtualPortLists() + b.announced->vlanSvps(), 0u);
}

TEST(VxlanL3Bundles, withNoDirectoryHeldCountsAreZeroAndDeletesChangeNothing) {
  Bundles b;
  b.vpList->virtualPortListIs(PortVlanKey(eth1, Bridging::VlanId(10)), VirtualPortInfo(30, 1, eth1));
  // The bundle already holds this directory, so attaching it again must leave the reference count
  // as it was, and detaching must lower it by exactly one. A wrong count would leak the directory
  // or free it while a handle still points to it.
  Qit::U32 const refs = b.vpList->references();
  b.config->virtualPortListDirIs(b.vpList);
  EXPECT_EQ(b.vpList->references(), refs);
  b.config->virtualPortListDirIs(nullptr);
  EXPECT_EQ(b.vpList->references(), refs - 1);
  EXPECT_EQ(b.config->virtualPortLists(), 0u);
  VirtualPortInfo const removed = b.config->virtualPortListDel(PortVlanKey(eth1, Bridging::VlanId(10)));
  EXPECT_EQ(removed.virtualPort().vpIndex(), 65535);
  EXPECT_EQ(removed.intfId(), Nexo::IntfId());
  b.config->virtualPortListDelAll();
  // Deletions made after detaching must not reach the directory that was held before, so its
  // single entry survives.
  EXPECT_EQ(b.vpList->virtualPortLists(), 1u);

  // This bundle has never held a directory, unlike the one above, which was detached from its own.
  Qit::Ptr<KeldaL2::VxlanL3Status> bare = new KeldaL2::VxlanL3Status();
  bare->vlanSvpDelAll();
  EXPECT_EQ(bare->vlanSvps() + bare->vxlanL3StatusEntrys(), 0u);
}

TEST(VxlanL3Bundles, theConfigurationBundleIsMadeByNameFromNoArgument) {
  Qit::Ptr<Qit::GenericIf> made = Qit::QitType::newInstance("KeldaL2::VxlanL3Config", *list());
  // This is a raw pointer into the object the generic handle gives access to, so the handle stays
  // in scope while it is read.
  auto const* config = dynamic_cast<KeldaL2::VxlanL3Config*>(made->obj());
  ASSERT_TRUE(config);
  EXPECT_FALSE(config->vlanMappingDir());
  EXPECT_THROW(Qit::QitType::newInstance("KeldaL2::VxlanL3Config", *list({v(1u)})), Qit::UnknownArgException);
}

// The records and the VNI machine are known by their short type names too, with the members and the maker
// of their full ones.
TEST(VxlanL3Bundles, theShortTypeNamesAreTheFullOnes) {
  // The two lookups are compared with each other and not with a fixed list, so adding a member to
  // a type needs no change here as long as both names still lead to it.
  for (auto const& [shortName, fullName] : {std::pair{"VxlanL2State", "KeldaL2::VxlanL2State"},
                                            std::pair{"VxlanL3Config", "KeldaL2::VxlanL3Config"},
                                            std::pair{"VxlanL3Status", "KeldaL2::VxlanL3Status"},
                                            std::pair{"VxlanHelperVniSm", "KeldaL2::VxlanHelperVniSm"}}) {
    Qit::QitType const* const named = Qit::QitType::type(shortName);
    Qit::QitType const* const full = Qit::QitType::type(fullName);
    ASSERT_NE(named, nullptr) << shortName;
    ASSERT_NE(full, nullptr) << fullName;
    EXPECT_EQ(named->baseName(), full->baseName()) << shortName;
    EXPECT_EQ(named->members(), full->members()) << shortName;
    EXPECT_EQ(named->listConstructible(), full->listConstructible()) << shortName;
  }
  // Equal descriptions do not prove that a short name can create anything, so one record is really
  // made through it.
  EXPECT_TRUE(
      dynamic_cast<KeldaL2::VxlanL2State*>(Qit::QitType::newInstance("VxlanL2State", *list())->obj()));
}

}  // namespace
