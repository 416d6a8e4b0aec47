// The MAC road with the real MAC table shadow: commands completed on simulated chips reach the shadow's
// entries through the queue manager.
#include <gtest/gtest.h>

#include "helpers/MacWorld.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "src/mac/shadow/ShadowWorld.h"

using namespace MacWorldTest;
using KeldaL2::PortType;

namespace {

class RealShadowTest : public MacWorld {
 protected:
  RealShadowTest() {
    shadowHelper.forms["Ethernet1"] = {PortType::fpPort, KeldaCentral::KeldaPortId(3, 7),
                                       KeldaCentral::KeldaLag()};
    shadow = new KeldaL2::MacTblShadow(0, fcsd, &shadowHelper, 2, tbl);
    shadowHelper.shadow = shadow.ptr();
    shadow->resetToCleanState();
    helper.realShadow = shadow;
  }
  ~RealShadowTest() override { helper.realShadow = nullptr; }
  Module& insertBoth(std::uint32_t modId) {
    Module& m = insert(modId, 2, false, false);
    shadow->handleModule(m.info, true);
    m.programmer->hwInit();
    completeInitialRead(m);
    return m;
  }

  ShadowTest::HelperDouble shadowHelper;
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl = KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"));
  Qit::Ptr<KeldaL2::MacTblShadow> shadow;
};

TEST_F(RealShadowTest, CompletedAddAndDeleteReachTheShadowEntry) {
  Module& m3 = insertBoth(3);
  insertBoth(5);
  run();
  Bridging::MacVlanPair const key(mac(1), Bridging::VlanId(10));
  // The state machine writes the entry pending, then queues the add for every inserted module.
  shadow->addEntry(0, -1, mac(1), 10, Bridging::learnedDynamicMac, PortType::fpPort,
                   KeldaCentral::KeldaPortId(3, 7), KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo(), -1, 0,
                   true, true, true, Nexo::IntfId("Ethernet1"));
  helper.queueMgr->handleAddrOp(addCmd(600, mac(1), 10, bit(3) | bit(5), PortType::fpPort, {3, 7}));
  run();
  EXPECT_EQ(shadow->macEntry(key).bitmap(), bit(3) | bit(5));
  EXPECT_EQ(shadow->macEntry(key).pending(), 0);
  EXPECT_TRUE(slotOf(m3, mac(1), 10));

  shadow->markForDeletion(key);  // as the state machine's removal does before it queues the delete
  helper.queueMgr->handleAddrOp(delCmd(601, mac(1), 10, bit(3) | bit(5)));
  run();
  EXPECT_FALSE(slotOf(m3, mac(1), 10));
  EXPECT_EQ(shadow->macEntry(key).valid(), 0);
}

}  // namespace
