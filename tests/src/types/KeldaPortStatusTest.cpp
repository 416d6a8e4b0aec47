// KeldaPortStatus and KeldaPortStatusDir: create-or-return by port, the conflict rule, removal and its
// notifications.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "types/KeldaL2KeldaPortStatus.h"

namespace {

using KeldaCentral::KeldaModPort;
using KeldaL2::KeldaPortStatus;
using KeldaL2::KeldaPortStatusDir;

KeldaModPort mp(std::uint16_t mod, std::uint16_t port) { return KeldaModPort(mod, port); }

// Records notifications as text in a log owned by the caller. The log is held by reference, so it
// has to outlive the observer, and two observers can share one log to show their relative order.
class Observer : public KeldaPortStatusDir::NotifieeConst {
 public:
  Observer(std::string tag, Qit::Ptr<KeldaPortStatusDir const> const& dir, std::vector<std::string>& log)
      : tag_(std::move(tag)), log_(log) {
    // Registration comes after the initializer list, so tag_ and log_ are already set should a
    // callback arrive.
    notifierIs(dir);
  }
  void onPortStatus(KeldaModPort const& k) override {
    // The entry is written before the optional throw, so a failing callback still leaves its
    // trace: tag "a" and port 0/7 give "a:0/7".
    log_.push_back(tag_ + ":" + std::to_string(k.module) + "/" + std::to_string(k.port));
    if (throws) throw std::runtime_error("observer failed");
  }
  void onNotificationException(Qit::AttributeId) override { log_.push_back(tag_ + ":exception"); }
  bool throws = false;

 private:
  std::string tag_;
  std::vector<std::string>& log_;
};

// Member order matters: observer is initialized from dir and log, so both must be declared before
// it.
struct Fixture {
  Qit::Ptr<KeldaPortStatusDir> dir = new KeldaPortStatusDir("portStatusDir");
  std::vector<std::string> log;
  Qit::Ptr<Observer> observer = new Observer("a", dir, log);
};

TEST(KeldaPortStatusDir, createOrReturnByPort) {
  Fixture f;
  Qit::Ptr<KeldaPortStatus> first = f.dir->portStatusIs("Ethernet1", mp(1, 2));
  Qit::Ptr<KeldaPortStatus> again = f.dir->portStatusIs("Ethernet1", mp(1, 2));
  EXPECT_EQ(first.ptr(), again.ptr());
  // One entry for two calls: returning the existing member notifies nobody.
  EXPECT_EQ(f.log, std::vector<std::string>{"a:1/2"});
  EXPECT_EQ(first->intfName(), Nexo::IntfId("Ethernet1"));
  EXPECT_EQ(first->portId(), mp(1, 2));
  EXPECT_EQ(first->parent(), f.dir.ptr());
  EXPECT_EQ(f.dir->portStatus(mp(1, 2)).ptr(), first.ptr());
  EXPECT_FALSE(f.dir->portStatus(mp(1, 3)));
}

TEST(KeldaPortStatusDir, aKnownPortWithAnotherInterfaceIsRefused) {
  Fixture f;
  Qit::Ptr<KeldaPortStatus> first = f.dir->portStatusIs("Ethernet1", mp(1, 2));
  // Drops the "a:1/2" logged by the creation, so the empty log checked at the end speaks for the
  // refused call alone.
  f.log.clear();
  try {
    f.dir->portStatusIs("Ethernet9", mp(1, 2));
    FAIL() << "expected the name-in-use error";
  } catch (Qit::NameInUseException const& e) {
    EXPECT_EQ(e.message(),
              "Reinstantiating the entity with name 'Ethernet1' where constructor parameter attribute "
              "_intfName has "
              "a different value of 'Ethernet9' than the current value of 'Ethernet1' not allowed");
  }
  EXPECT_EQ(f.dir->portStatus(mp(1, 2)).ptr(), first.ptr());
  EXPECT_EQ(f.dir->portStatusSize(), 1u);
  EXPECT_TRUE(f.log.empty());
}

TEST(KeldaPortStatusDir, keysDifferingInEitherHalfAreDistinct) {
  Fixture f;
  f.dir->portStatusIs("Ethernet1", mp(1, 2));
  f.dir->portStatusIs("Ethernet2", mp(1, 3));
  // Module 2, port 1 mirrors the first key, so a comparison that ignored which half is which would
  // merge the two and leave a size of 2.
  f.dir->portStatusIs("Ethernet3", mp(2, 1));
  EXPECT_EQ(f.dir->portStatusSize(), 3u);
  EXPECT_EQ(f.dir->portStatus(mp(2, 1))->intfName(), Nexo::IntfId("Ethernet3"));
}

TEST(KeldaPortStatusDir, removal) {
  Fixture f;
  // Deleting an absent port yields a null pointer and no notification.
  EXPECT_FALSE(f.dir->portStatusDel(mp(1, 2)));
  EXPECT_TRUE(f.log.empty());
  for (std::uint16_t p = 1; p <= 3; ++p) f.dir->portStatusIs("Ethernet" + std::to_string(p), mp(1, p));
  f.log.clear();
  // The returned pointer keeps the removed member alive, so its cleared parent can still be read.
  Qit::Ptr<KeldaPortStatus> removed = f.dir->portStatusDel(mp(1, 2));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->parent(), nullptr);
  EXPECT_EQ(f.log, std::vector<std::string>{"a:1/2"});
  f.log.clear();
  f.dir->portStatusDelAll();
  // Three members were made and one was removed, so deleting the rest notifies twice, once for
  // each.
  EXPECT_EQ(f.log.size(), 2u);
  EXPECT_EQ(f.dir->portStatusSize(), 0u);
}

TEST(KeldaPortStatusDir, aThrowingObserverDoesNotStopTheNextOne) {
  Fixture f;
  Qit::Ptr<Observer> second = new Observer("b", f.dir, f.log);
  f.observer->throws = true;
  f.dir->portStatusIs("Ethernet1", mp(0, 7));
  // The exception hook of "a" runs before "b" is called, and "b" still gets the same key.
  EXPECT_EQ(f.log, (std::vector<std::string>{"a:0/7", "a:exception", "b:0/7"}));
}

TEST(KeldaPortStatus, statusAttributesNotifyTheirWatchers) {
  struct Watcher : KeldaPortStatus::NotifieeConst {
    explicit Watcher(Qit::Ptr<KeldaPortStatus const> const& s) { notifierIs(s); }
    void onLinkStatus() override { ++calls; }
    void onAutonegResult() override { ++calls; }
    int calls = 0;
  };
  Fixture f;
  Qit::Ptr<KeldaPortStatus> status = f.dir->portStatusIs("Ethernet1", mp(1, 2));
  Qit::Ptr<Watcher> w = new Watcher(status);
  status->linkStatusIs(Interface::linkUp);
  status->linkStatusIs(Interface::linkUp);
  status->autonegResultIs(Interface::anegStateSuccessful);
  // Three sets give two calls: the repeated linkUp equals the stored value and does not notify.
  EXPECT_EQ(w->calls, 2);
  EXPECT_EQ(status->linkStatus(), Interface::linkUp);
}

TEST(KeldaPortStatusDir, aMemberHeldElsewhereOutlivesItsContainerWithoutAParent) {
  // Declared outside the block so that this reference remains when dir is released at the closing
  // brace.
  Qit::Ptr<KeldaPortStatus> kept;
  {
    Qit::Ptr<KeldaPortStatusDir> dir = new KeldaPortStatusDir("dir");
    kept = dir->portStatusIs("Ethernet4", mp(3, 4));
  }
  EXPECT_EQ(kept->parent(), nullptr);
  EXPECT_EQ(kept->portId(), mp(3, 4));
  // The directory type can also be made from its qualified name; the cast confirms the concrete
  // type behind the returned Entity.
  Qit::Ptr<Qit::Entity> made = Qit::QitType::newEntity("KeldaL2::KeldaPortStatusDir", "byName", nullptr);
  EXPECT_NE(dynamic_cast<KeldaPortStatusDir*>(made.ptr()), nullptr);
}

}  // namespace
