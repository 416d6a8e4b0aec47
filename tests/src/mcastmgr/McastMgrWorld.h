// A group manager over small stand-ins of the forwarding library's plug-ins: a mapper that places named
// interfaces, hardware groups and multicast MAC entries that call back into the group manager as the
// chip family's objects do, a shared multicast MAC status table and the L2MC index shadow (zeroed, so
// every test starts from a first start).
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2McastPseudoHelper.h"

namespace mcastmgr {

using namespace KeldaL2;

class TestMapper : public OzoTypes::IntfToBitmapPosition {
 public:
  OzoTypes::BitmapPosition intfToBitmapPosition(Nexo::IntfId const& intf) const override {
    auto const it = places.find(intf.stringValue());
    if (it == places.end()) return {};
    return it->second;
  }
  void place(std::string const& intf, std::uint32_t index, std::uint32_t bit) {
    places[intf] = {index, bit, false};
  }
  std::map<std::string, OzoTypes::BitmapPosition> places;
};

// The chip family's hardware group, as far as the group manager is concerned: it takes its id from the pool
// and gives it back when it dies.
class TestGroup : public KeldaL2::HardwareL2McastBitmap {
 public:
  TestGroup(OzoTypes::Bitmap const& b, KeldaL2McastHelper* helper)
      : HardwareL2McastBitmap(b, helper), helper_(helper) {}
  void createL2MulticastEntry() override { groupIndexIs(helper_->takeMcastId(bitmap())); }
  void writeGroupsToHardware(std::uint32_t) override {}
  void prepareToDie() override {
    if (groupIndex() != -1) helper_->destroyGroupInHardware(McastId(groupIndex()));
  }

 private:
  KeldaL2McastHelper* helper_;
};

class TestEntry : public Ozo::HardwareL2MulticastEntry {
 public:
  using HardwareL2MulticastEntry::HardwareL2MulticastEntry;
  OzoTypes::TableAddStatus updateMacTableEntry() override {
    return OzoTypes::TableAddStatus::tableAddSuccess;
  }
  bool deleteMacTableEntry() override { return true; }
  void deleteHwShadowedMacTableEntry(bool) override {}
};

inline OzoTypes::Bitmap ports(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> list) {
  OzoTypes::Bitmap b;
  for (auto const& [index, bit] : list) b.bitSet({index, bit, false});
  return b;
}

inline Bridging::MacVlanPair macKey(std::uint64_t n, std::uint16_t vlan = 10) {
  return Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x01005e000000ull + n), Bridging::VlanId(vlan));
}

// Sets the process-wide group-id count (0: clears it), whatever was set before.
inline void groupCountIs(Qit::U32 count) {
  ::setenv("SIMULATION_VMID", "1", 1);
  try {
    MaxL2MulticastGroupsAllDel();
  } catch (Qit::AssertionFailure const&) {
    // not set
  }
  ::unsetenv("SIMULATION_VMID");
  if (count) MaxL2MulticastGroupsAllIs(count);
}

class McastMgrWorld : public ::testing::Test {
 protected:
  // `simulated`: the simulated group manager, which records the requests to the modules in their engines.
  explicit McastMgrWorld(Qit::U32 maxGroups = 4096, bool simulated = false) {
    groupCountIs(maxGroups);
    for (int l = 0; l <= 9; ++l) Qit::TraceHandle::levelIs("KeldaL2McastHelper", l, true);
    mapper = new TestMapper;
    mapper->place("Cpu", 0, 0);
    if (simulated)
      helper =
          pseudoMcastHelperFactory("keldaL2McastHelper", mapper, new Ozo::MulticastPlatformHelper, nullptr);
    else
      helper =
          keldaL2McastHelperFactory("keldaL2McastHelper", mapper, new Ozo::MulticastPlatformHelper, nullptr);
    helper->attachToL2mcIndexHwShadow();
    std::memset(helper->mcIndexHwShadowPtr(), 0, helper->mcIndexHwShadowSize());
    fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
    helper->acsdIs(fcsd);
    table = new McastMacAddrStatus(Qit::Name("mcastMacAddrStatus"));
    table->collectionCapacityIs("mcastMacAddr", 64);
    helper->mcastMacAddrStatusIs(table);
  }
  ~McastMgrWorld() override {
    for (int l = 0; l <= 9; ++l) Qit::TraceHandle::levelIs("KeldaL2McastHelper", l, false);
    Ozo::MulticastOverflow::instance().floodBitmapIs(nullptr);
    KeldaCentral::keldaAttributes()->reset();
    helper = nullptr;
    groupCountIs(0);
  }

  // A new hardware group of `b` with its id from the pool.
  Qit::Ptr<TestGroup> group(OzoTypes::Bitmap const& b) {
    Qit::Ptr<TestGroup> g = new TestGroup(b, helper.ptr());
    g->createL2MulticastEntry();
    return g;
  }
  // Records `g` as programmed, as the multicast reactor does once every module acknowledged it.
  void programmed(Qit::Ptr<TestGroup> const& g) {
    McastId const id(g->groupIndex());
    helper->hwMcastGrpEntryIs(id, g);
    helper->setL2mcIndexInHwShadow(id);
  }
  Qit::Ptr<TestEntry> entry(std::int64_t vGroup, Bridging::MacVlanPair const& key,
                            Qit::Ptr<TestGroup> const& g) {
    Qit::Ptr<TestEntry> e = new TestEntry(vGroup, helper.ptr());
    e->macAddrIs(key.macAddr());
    e->vlanIdIs(key.vlanId().value());
    e->hwL2MulticastBitmapIs(g);
    return e;
  }

  // What `op` writes to a socket, read until the socket is closed (or, when `closes` is false, until the
  // call returns).
  template <class F>
  std::string answer(F&& op, bool closes = true) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    op(static_cast<Qit::U32>(fds[0]));
    if (!closes) ::close(fds[0]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[1], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[1]);
    return out;
  }

  std::vector<std::string> traces() const { return sink.messages("KeldaL2McastHelper"); }
  bool traced(std::string const& text) const {
    for (auto const& m : traces())
      if (m == text) return true;
    return false;
  }

  Qit::CapturingTraceSink sink;
  Qit::Ptr<TestMapper> mapper;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<McastMacAddrStatus> table;
  Qit::Ptr<KeldaL2McastHelper> helper;
};

}  // namespace mcastmgr
