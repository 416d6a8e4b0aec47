// The ring-buffer records of the MAC helper's port-channel hook, of the interface resolution's failures and
// of the multicast MAC machine's per-key handler: each read back from a captured trace file, with its text
// as written and its format, the values being its arguments.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "HelperWorld.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "mac/machine/KeldaL2McastMacAddrSm.h"

using namespace HelperTest;

namespace {

class RingTraceTest : public HelperWorld {
 protected:
  ~RingTraceTest() override { KeldaCentral::keldaAttributes()->reset(); }

  // The ring-buffer records that `act` writes, as (format, text).
  static std::vector<std::pair<std::string, std::string>> captured(std::function<void()> const& act) {
    char dirTemplate[] = "/tmp/keldal2-ringtrace-XXXXXX";
    std::string const dir = mkdtemp(dirTemplate);
    EXPECT_TRUE(Blinklog::initialize("ring.blg", Blinklog::SizeSpec{4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
                                     dir.c_str(), 0, 24));
    act();
    std::vector<std::pair<std::string, std::string>> out;
    for (auto const& r : Blinklog::readFile(Blinklog::fileName())) out.emplace_back(r.format, r.text);
    Blinklog::close();
    std::filesystem::remove_all(dir);
    return out;
  }
};

TEST_F(RingTraceTest, eachRecordHasItsTextAndTheValuesAsArguments) {
  using KeldaCentral::KeldaLag;
  KeldaCentral::KeldaPortList const none;
  fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel4"), KeldaLag(-1));  // a software LAG without members
  Qit::Ptr<KeldaL2::McastMacAddrStatus> mcast = new KeldaL2::McastMacAddrStatus(Qit::Name("mcast"));
  mcast->collectionCapacityIs("mcastMacAddr", 8);
  helper->macTblShadowIs(2, record);
  Qit::Ptr<KeldaL2::McastMacAddrSm> sm = KeldaL2::McastMacAddrSm::McastMacAddrSmIs(helper, mcast, nullptr);
  auto resolve = [&](char const* intf) {
    return [this, intf] {
      KeldaL2::PortType type = KeldaL2::PortType::dropPort;
      KeldaCentral::KeldaPortId port;
      KeldaLag lag;
      EXPECT_FALSE(KeldaL2::getKeldaPort(Nexo::IntfId(intf), type, port, lag, *fcsd));
    };
  };
  struct Case {
    char const* what;
    std::function<void()> act;
    char const* format;
    char const* text;
  } const cases[] = {
      {"a port-channel transition",
       [&] {
         helper->handleLagTransition(Nexo::IntfId("Port-Channel7"), KeldaLag(3), none, KeldaLag(-1), none);
       },
       "handleLagTransition intf : %s oldLag %d newlag %d",
       "handleLagTransition intf : Port-Channel7 oldLag 3 newlag -1"},
      {"a port-channel the common data does not know", resolve("Port-Channel9"),
       "keldaIntfToLag failed on intf %s", "keldaIntfToLag failed on intf Port-Channel9"},
      {"a software LAG without members", resolve("Port-Channel4"), "swLag failed on intf %s",
       "swLag failed on intf Port-Channel4"},
      {"one key of the multicast MAC status",
       [&] { mcast->mcastMacAddrIs(KeldaL2::McastMacAddrInfo(key(5, 30), 100, 3)); },
       "McastMacAddrSm::handleMcastMacAddr macAddr: %s vlanId: %u",
       "McastMacAddrSm::handleMcastMacAddr macAddr: 00:1c:73:00:00:05 vlanId: 30"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto const records = captured(c.act);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().first, c.format);
    EXPECT_EQ(records.front().second, c.text);
  }
}

}  // namespace
