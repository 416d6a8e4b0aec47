// The copy-to-CPU updater accepts every request and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "mcast/KeldaL2McastCopyUpdater.h"

namespace {

using KeldaL2::MulticastCopyUpdater;
using PacketType = Ozo::MulticastCopyUpdater::PacketType;

TEST(McastCopyUpdater, requestsChangeNothing) {
  auto u = KeldaL2::multicastCopyUpdaterFactory();
  u->initializedIs(true);
  for (bool enable : {true, false}) {
    u->updateCopyRequest(enable, PacketType::igmpPkt);
    u->updateCopyAndDropRequest(enable, PacketType::pimPkt);
  }
  EXPECT_EQ(u->copyMulticastPktSize(), 0u);
  EXPECT_EQ(u->copyAndDropIgmpPktSize(), 0u);
  EXPECT_TRUE(u->initialized());
  auto made = Qit::QitType::newInstance("KeldaL2::MulticastCopyUpdater", Qit::GenericIf::List());
  EXPECT_TRUE(made);
  EXPECT_EQ(Qit::QitType::type("KeldaL2::MulticastCopyUpdater")->baseName(), "Ozo::MulticastCopyUpdater");
}

// By name both requests take "enable" and "pktType", each under its own name.
TEST(McastCopyUpdater, requestsByNameTakeTheirNamedArguments) {
  auto const g = Qit::genericIf(KeldaL2::multicastCopyUpdaterFactory());
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {"updateCopyRequest", {v(true), v(PacketType::igmpPkt)}, "done"},
      {"updateCopyRequest", {}, "type mismatch: enable"},
      {"updateCopyRequest", {v(true)}, "type mismatch: pktType"},
      {"updateCopyAndDropRequest", {v(PacketType::pimPkt), v(true)}, "type mismatch: enable"},
      {"updateCopyAndDropRequest", {v(false), v(Qit::U32(1))}, "type mismatch: pktType"},
      {"updateCopyAndDropRequest",
       {v(false), v(PacketType::pimPkt), v(true)},
       "unexpected argument for updateCopyAndDropRequest"},
  };
  for (Case const& c : cases) {
    std::string got = "done";
    try {
      g->attributeOp({g->attributeId(c.op), 0}, nullptr, new Qit::GenericIf::List(c.args));
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.op << " of " << c.args.size();
  }
}

}  // namespace
