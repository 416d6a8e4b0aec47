// The copy-to-CPU updater accepts every request and changes nothing.
#include <gtest/gtest.h>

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

}  // namespace
