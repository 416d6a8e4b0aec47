/*
 * Checks the tables that agents share through mounts: mounting and looking up by path and type,
 * walking, notification, capacity and injected read errors. The fixture owns an entity manager and
 * an initialised mount, and mountStatus mounts a multicast table and hands back the typed pointer
 * the tests work on. A test fills that table with keys and entries from two small helpers, and a
 * watcher records the notifications it causes. A mount must be initialised before doMount, and a
 * path must be mounted before its entity can be fetched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quill/QitQuillMount.h"
#include "Records/KeldaL2Mcast.h"

namespace {

using KeldaL2::McastMacAddrInfo;
using KeldaL2::McastMacAddrStatus;

// Adds n to a multicast base address, so key(1) is 01:00:5e:00:00:01 in VLAN 10 and keys order by
// n.
Bridging::MacVlanPair key(unsigned n, unsigned vlan = 10) {
  return Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x01005e000000ull + n), vlan);
}
// The number n picks the key and group becomes the mcastId: info(2, 9) rewrites the entry of key 2
// with the id 9.
McastMacAddrInfo info(unsigned n, Qit::I64 group) { return McastMacAddrInfo(key(n), group, 0); }

class KeyWatcher : public McastMacAddrStatus::NotifieeConst {
 public:
  // Watching starts here, so entries stored earlier leave no trace in seen.
  explicit KeyWatcher(Qit::Ptr<McastMacAddrStatus> const& t) { notifierIs(t); }
  // The callback brings only the key. It reads the table back, and a default entry counts as gone,
  // so this works only if a deletion is already in effect when the notification comes.
  void onMcastMacAddr(Bridging::MacVlanPair const& k) override {
    seen.push_back(k.macAddr().stringValue() +
                   (notifier()->mcastMacAddr(k) == McastMacAddrInfo() ? " gone" : " set"));
  }
  std::vector<std::string> seen;
};

struct QuillTest : ::testing::Test {
  // Declared before mount because members are built in this order and mount is constructed from
  // it.
  Qit::Ptr<Hivedb::EntityManager> em = Hivedb::EntityManager::entityManagerIs();
  QitQuill::Mount mount{em};
  QuillTest() { mount.handleInitialized(); }
  Qit::Ptr<McastMacAddrStatus> mountStatus(char const* path, Qit::U32 size) {
    QitQuill::MountInfo mi(0, false, false);
    // A size of 0 means that no collection size is passed with the mount.
    if (size) mi.collectionInfoIs(QitQuill::CollectionInfo("mcastMacAddr", size));
    // An EXPECT because an ASSERT cannot be used in a function that returns a value. Callers that
    // need the pointer check it themselves.
    EXPECT_EQ(mount.doMount(path, "KeldaL2::McastMacAddrStatus", mi), Hivedb::mountSuccess_);
    return mount.getEntity<McastMacAddrStatus>(path);
  }
};

TEST_F(QuillTest, ATableIsSharedByPathWithTheCollectionSizeOfItsMount) {
  auto table = mountStatus("keldaL2/mcastMacAddrStatus", 32768);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->collectionCapacity("mcastMacAddr"), 32768u);
  EXPECT_EQ(table->mcastMacAddrCapacity(), 32768u);

  QitQuill::Mount other(em);  // another agent's mount object on the same entity manager
  other.handleInitialized();
  EXPECT_EQ(
      other.doMount("keldaL2/mcastMacAddrStatus", "KeldaL2::McastMacAddrStatus", QitQuill::MountInfo(1)),
      Hivedb::mountSuccess_);
  // Compares pointers: both mounts hand out the one table, not two with equal content.
  EXPECT_EQ(other.getEntity<McastMacAddrStatus>("keldaL2/mcastMacAddrStatus"), table);
  // A wrong type for a mounted path and a path that was not mounted both give null, not an error.
  EXPECT_EQ(other.getEntity<KeldaL2::ModMcIdToPortBitmapDir>("keldaL2/mcastMacAddrStatus"), nullptr);
  EXPECT_EQ(other.getEntity<McastMacAddrStatus>("vfi/mcastMacAddrStatus"), nullptr);

  // The first path exists but holds another type, and the second names a type that is not known.
  struct Case {
    char const* path;
    char const* type;
  } refused[] = {{"keldaL2/mcastMacAddrStatus", "KeldaL2::ModMcIdToPortBitmapDir"},
                 {"x/y", "KeldaL2::NoSuchTable"}};
  for (auto const& c : refused)
    EXPECT_EQ(other.doMount(c.path, c.type, QitQuill::MountInfo()), Hivedb::mountFailure_);
  QitQuill::Mount early(em);
  EXPECT_EQ(early.doMount("vfi/mcastMacAddrStatus", "KeldaL2::McastMacAddrStatus", QitQuill::MountInfo()),
            Hivedb::mountFailure_)
      << "a mount object is used only once initialised";
  // Four equals the doMount calls made on initialised mounts: one by the fixture, one good and two
  // refused by other. The call on early is not among them.
  EXPECT_EQ(QitQuill::tableStore(em)->mounts.size(), 4u);
}

TEST_F(QuillTest, AWalkThatDeletesAsItGoesVisitsEveryEntryOnceWithOneNotificationPerKey) {
  auto table = mountStatus("keldaL2/mcastMacAddrStatus", 0);
  for (unsigned n = 1; n <= 5; ++n) table->mcastMacAddrIs(info(n, n));
  // Made after the five entries are stored, so seen starts empty and holds only what the walk
  // causes.
  Qit::Ptr<KeyWatcher> watcher = new KeyWatcher(table);
  std::vector<Qit::I64> visited;
  for (auto it = table->mcastMacAddrIteratorConst(); it; ++it) {
    visited.push_back(it->mcastId());
    table->mcastMacAddrDel(it.key());                        // the entry it stands on
    // Still reads the entry through the iterator after its deletion. Key 3 is removed before the
    // walk gets there, which is why 3 is absent from visited.
    if (it->mcastId() == 2) table->mcastMacAddrDel(key(3));  // and one ahead of it
  }
  EXPECT_EQ(visited, (std::vector<Qit::I64>{1, 2, 4, 5}));
  EXPECT_EQ(table->mcastMacAddrSize(), 0u);
  // Key 3 was never visited but is reported all the same, right after key 2, whose step deleted
  // it.
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"01:00:5e:00:00:01 gone", "01:00:5e:00:00:02 gone",
                                                     "01:00:5e:00:00:03 gone", "01:00:5e:00:00:04 gone",
                                                     "01:00:5e:00:00:05 gone"}));
  table->mcastMacAddrIs(info(1, 7));
  table->mcastMacAddrIs(info(1, 7));  // equal: no notification
  EXPECT_EQ(watcher->seen.back(), "01:00:5e:00:00:01 set");
  // Five deletions and one insertion make six. The second, equal write adds nothing.
  EXPECT_EQ(watcher->seen.size(), 6u);
}

TEST_F(QuillTest, AnInjectedCorruptionReachesCorruptionDetected) {
  auto table = mountStatus("keldaL2/mcastMacAddrStatus", 0);
  for (unsigned n = 1; n <= 3; ++n) table->mcastMacAddrIs(info(n, n));
  // Readers catch the corruption, report it and go on as if the entry were absent or the walk ended.
  auto lookup = [&](Bridging::MacVlanPair const& k) {
    // Turns the exception into a report on the table and a default entry, the same answer an
    // absent key gives.
    try {
      return table->mcastMacAddr(k);
    } catch (Kimbo::CorruptionDetectedException const& e) {
      table->corruptionDetected(e.msg());
      return McastMacAddrInfo();
    }
  };
  auto walk = [&] {
    int n = 0;
    // The try encloses the creation of the iterator as well as the steps, since either can raise.
    // The count reached so far is returned.
    try {
      for (auto it = table->mcastMacAddrIteratorConst(); it; ++it) ++n;
    } catch (Kimbo::CorruptionDetectedException const& e) {
      table->corruptionDetected(e.msg());
    }
    return n;
  };
  EXPECT_EQ(lookup(key(2)).mcastId(), 2);
  // Arms a single failure: the next read raises it, and the one after finds entry 2 again.
  Quill::corruptionOnNextReadIs("bad checksum in bucket 7");
  EXPECT_EQ(lookup(key(2)), McastMacAddrInfo());
  EXPECT_EQ(lookup(key(2)).mcastId(), 2) << "the corruption is raised once";
  Quill::corruptionOnNextReadIs("bad link");
  EXPECT_EQ(walk(), 0) << "raised when the walk starts";
  // Made before the failure is armed, so the failure strikes at the step and not at the creation.
  auto it = table->mcastMacAddrIteratorConst();
  Quill::corruptionOnNextReadIs("bad next");
  EXPECT_THROW(++it, Kimbo::CorruptionDetectedException) << "raised when the walk steps";
  EXPECT_EQ(walk(), 3);
  // Holds two texts, not three: "bad next" was caught by EXPECT_THROW and not passed to
  // corruptionDetected.
  EXPECT_EQ(table->corruptionsDetected(),
            (std::vector<Qit::String8>{"bad checksum in bucket 7", "bad link"}));
}

TEST_F(QuillTest, AFullCollectionRefusesNewKeysAndKeepsItsEntries) {
  auto table = mountStatus("keldaL2/mcastMacAddrStatus", 2);
  table->mcastMacAddrIs(info(1, 1));
  table->mcastMacAddrIs(info(2, 2));
  // The table was mounted with room for two, so a third key throws and leaves both entries in
  // place.
  EXPECT_THROW(table->mcastMacAddrIs(info(3, 3)), Kimbo::Exception);
  EXPECT_EQ(table->mcastMacAddrSize(), 2u);
  table->mcastMacAddrIs(info(2, 9));  // rewriting a member is not an insert
  EXPECT_EQ(table->mcastMacAddr(key(2)).mcastId(), 9);
  // Deleting one entry frees its place, and key 3, refused before, now goes in.
  table->mcastMacAddrDel(key(1));
  table->mcastMacAddrIs(info(3, 3));
  EXPECT_EQ(table->mcastMacAddrSize(), 2u);
}

TEST_F(QuillTest, PortBitmapsByModuleAndGroupReadEmptyWhenAbsent) {
  QitQuill::MountInfo mi(2, false, false);
  ASSERT_EQ(mount.doMount("vfi/modMcIdToPortBitmapDir", "KeldaL2::ModMcIdToPortBitmapDir", mi),
            Hivedb::mountSuccess_);
  auto dir = mount.getEntity<KeldaL2::ModMcIdToPortBitmapDir>("vfi/modMcIdToPortBitmapDir");
  ASSERT_TRUE(dir);
  Kest::PerUnitBitmap bmp;
  bmp.bitSet(159);
  dir->modMcIdToPortBitmapIs(KeldaL2::ModMcId(3, 40), bmp);
  EXPECT_TRUE(dir->modMcIdToPortBitmap(KeldaL2::ModMcId(3, 40)).bit(159));
  // Only the module differs from the stored key, so this shows that both parts count. An absent
  // key reads as an empty bitmap, not as an error.
  EXPECT_TRUE(dir->modMcIdToPortBitmap(KeldaL2::ModMcId(4, 40)).empty());
}

}  // namespace
