// Interface to bitmap position: the CPU interface's fixed place, a module's bitmap index made on first use,
// interfaces without a chip port invalid, and the bit range.
#include <gtest/gtest.h>

#include <string>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Exception.h"
#include "mcast/KeldaL2McastIntfToBitmap.h"

namespace {

using KeldaCentral::KeldaPortId;
using KeldaCentral::ModId;

TEST(McastIntfToBitmap, positionsOfCpuFrontPanelAndUnknownInterfaces) {
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  fcsd->keldaIntfToCpuPortIdIs("Cpu", KeldaPortId(9, 0));
  fcsd->keldaIntfToPortIdIs("Ethernet1", KeldaPortId(9, 3));
  fcsd->keldaIntfToPortIdIs("Ethernet2", KeldaPortId(4, 159));
  fcsd->keldaIntfToPortIdIs("Ethernet3", KeldaPortId(9, 160));
  fcsd->keldaIntfToPortIdIs("Ethernet4", KeldaPortId());         // the default port id: no port
  fcsd->keldaIntfToCpuPortIdIs("Ethernet5", KeldaPortId(9, 7));  // held by another map only
  auto m = KeldaL2::intfToBitmapPositionFactory("KeldaIntfToBitmap", fcsd);

  struct Case {
    char const* intf;
    OzoTypes::BitmapPosition want;
  };
  Case const cases[] = {
      {"Cpu", {0, 0, false}},         {"Ethernet1", {0, 3, false}},  // module 9 is seen first: index 0
      {"Ethernet2", {1, 159, false}}, {"Ethernet1", {0, 3, false}},  // the same module keeps its index
      {"Ethernet4", {0, 0, true}},    {"Ethernet5", {0, 0, true}},  {"Ethernet9", {0, 0, true}},
  };
  for (Case const& c : cases) EXPECT_EQ(m->intfToBitmapPosition(c.intf), c.want) << c.intf;
  EXPECT_FALSE(m->unitIdToBmpIndex(ModId(0)));  // the CPU interface made no record
  try {
    m->intfToBitmapPosition("Ethernet3");
    ADD_FAILURE() << "port 160 accepted";
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(e.message(), "BitmapPosition::bitPos < 0 or > BitmapPosition::bitPosMax not allowed");
  }
}

}  // namespace
