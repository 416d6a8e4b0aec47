// The flex counter dumps: the exact texts of the summaries and values, what is missing, a corrupt table and
// the dispatcher's and by-name entry points.
#include <gtest/gtest.h>

#include "FlexCounterWorld.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Quill/QuillMap.h"

namespace {

using FlexCounterTest::Capture;
using FlexCounterTest::World;
using KeldaCommon::FlexCounter::KeldaCounterInfo;

// The base is also set as the base counter index, the number the summaries print. The table key is
// the same 0xFFFFFFFF under which the value tests fill their counter tables.
Qit::Ptr<KeldaCounterInfo> info(Qit::U8 pool, Qit::U8 mode, Qit::U16 base) {
  Qit::Ptr<KeldaCounterInfo> i = new KeldaCounterInfo(pool, mode, base);
  i->baseCounterIndexIs(base);
  i->tableKeyIs(0xFFFFFFFF);
  return i;
}

// Installs empty doubles before complete(). Tests add rows and SVPs afterwards and still see them,
// because the dumps ask the managers when they run. A plain World leaves both managers null.
struct Dumps : World {
  Capture out;
  Dumps() : World(true, true) {
    agent.vfi = new FlexCounterTest::VfiDouble();
    agent.svp = new FlexCounterTest::SvpDouble();
    complete();
  }
};

TEST(FlexCounterShow, vniIngressSummaryIsTheExampleText) {
  Dumps w;
  // VNI 5000 is on VLAN 100 with VFI index 100; VNI 6000 is on VLAN 200 without a VFI, so its
  // vfiIndex prints as -1.
  w.agent.vfi->rows = {{5000, 100, true, 100}, {6000, 200, false, 0}};
  w.owner->vniIngressFlxCntStatus()->vniCounterInfoIs(5000, info(3, 1, 40));
  // Counter information of another kind counts as absent.
  w.owner->vniIngressFlxCntStatus()->vniCounterInfoIs(6000, new Ozo::FlexCounter::CounterInfo());
  // Found values are padded and -1 is not. The comma after the last entry is part of the expected
  // text too, so tidying the format fails here.
  w.owner->showVniIngressFlexCountersSummary(w.out.fd());
  EXPECT_EQ(
      w.out.text(),
      " { \"5000\" :  { \"vfiIndex\" : 100        ,\"poolId\" : 3     ,\"offsetMode\" : 1     ,"
      "\"baseCounterIndex\" : 40     }, \"6000\" :  { \"vfiIndex\" : -1,\"poolId\" : -1,\"offsetMode\" : -1,"
      "\"baseCounterIndex\" : -1 },  } \n\n\n");
}

TEST(FlexCounterShow, withoutVnisOrManagersTheListsAreEmpty) {
  World w(true, true);
  w.complete();
  // Each dump gets a fresh Capture, since text() returns everything written so far.
  for (int which = 0; which < 4; ++which) {
    Capture out;
    if (which == 0) w.owner->showVniIngressFlexCountersSummary(out.fd());
    if (which == 1) w.owner->showVniEgressFlexCountersSummary(out.fd());
    if (which == 2) w.owner->showVniFlexCountersValues(out.fd(), 21);
    if (which == 3) w.owner->showVtepDecapFlexCountersSummary(out.fd());
    EXPECT_EQ(out.text(), " {  } \n\n\n") << which;
  }
  Capture offsets;
  // A null table gives the bare braces without the closing line breaks, because the value dumps
  // nest this text inside their own entries.
  w.owner->showFlexCountersValues(offsets.fd(), nullptr, 0, 0);
  EXPECT_EQ(offsets.text(), " {  }");
  // A VNI without a VLAN, asked for directly: the range error, before anything is written.
  Dumps d;
  // The VFI double has no rows here, so VNI 7 resolves to no VLAN.
  EXPECT_THROW(d.owner->showVniEgressCounterInfo(d.out.fd(), 7), Qit::RangeException);
  EXPECT_EQ(d.out.text(), "");
}

TEST(FlexCounterShow, vniEgressValuesIsTheExampleTextAndAnotherFeatureSelectsNothing) {
  Dumps w;
  w.agent.vfi->rows = {{5000, 100, true, 100}};
  w.featureConfig()->featureConfigIs(19, Ozo::FlexCounter::enabled_);
  auto const child = w.owner->vniEgressFlxCntCtrlSm()->vniFlexCounterSm();
  ASSERT_TRUE(child);
  Ozo::FlexCounter::CounterTableKey const key(22, 0xFFFFFFFF);
  // Index 64 is the base set below plus offset 0, so row 0 prints 1200 bytes and 10 packets. Index
  // 65 has no counter, so row 1 prints zeros.
  child->counterTable(key)->counterIs(FlexCounters::QuillFlexCounter({64, 0}, 10, 1200));
  // A missing table prints -1 where a missing counter in an existing table prints 0; deleting the
  // snapshot table shows both in one text.
  child->snapshotTableDel(key);
  w.owner->vniEgressFlxCntStatusIs(w.owner->vniEgressFlxCntStatus());
  w.owner->vniEgressFlxCntStatus()->vniCounterInfoIs(5000, info(4, 0, 64));
  w.owner->showVniFlexCountersValues(w.out.fd(), 22);
  EXPECT_EQ(
      w.out.text(),
      " { \"5000\" : { 'counterValues':  { 0 :  { 'nbytes' : 1200 , 'npackets' : 10    } ,1 :  { 'nbytes' : "
      "0    , 'npackets' : 0     } , }, 'snapShotValues':  { 0 :  { 'nbytes': -1, 'npackets': -1 } ,1 :  { "
      "'nbytes': -1, 'npackets': -1 } , }},  } \n\n\n");

  Capture other;
  // The VNI is still listed for feature 23, but with no rows in either part.
  w.owner->showVniFlexCountersValues(other.fd(), 23);
  EXPECT_EQ(other.text(), " { \"5000\" : { 'counterValues':  {  }, 'snapShotValues':  {  }},  } \n\n\n");
}

TEST(FlexCounterShow, vtepSummaryWritesEachAddressOnceWithTheKeyOfItsPass) {
  Dumps w;
  auto const a = Nexo::IpAddr::fromString("192.0.2.1");
  auto const b = Nexo::IpAddr::fromString("192.0.2.9");
  // Address a is known to both directories and b only to the head-end one. The summary must list a
  // once, with its SVP 7 and base 12, then b with -1 throughout.
  w.agent.hwStatus->newVxlanHwStatus(Nexo::IntfId("Vxlan1"))->vtepIs(a, true);
  w.agent.herStatus->herVtepStatusIs(a, true);
  w.agent.herStatus->herVtepStatusIs(b, true);
  w.agent.svp->svps["192.0.2.1"] = 7;
  w.owner->vtepDecapFlxCntStatus()->vtepCounterInfoIs(a, info(2, 0, 12));
  w.owner->showVtepDecapFlexCountersSummary(w.out.fd());
  EXPECT_EQ(
      w.out.text(),
      " { '192.0.2.1' :  { 'svpIndex' : 7     ,'poolId' : 2     ,'offsetMode' : 0     ,'baseCounterIndex' : "
      "12     }, '192.0.2.9' : { 'svpIndex' : -1,'poolId' : -1,'offsetMode' : -1,'baseCounterIndex' : -1 },  "
      "} \n\n\n");
}

TEST(FlexCounterShow, vtepValuesReadTheChildsTablesAndACorruptTableIsReportedAndPrintedAsItsDefault) {
  Dumps w;
  auto const a = Nexo::IpAddr::fromString("192.0.2.1");
  // Under two interfaces: written twice.
  w.agent.hwStatus->newVxlanHwStatus(Nexo::IntfId("Vxlan1"))->vtepIs(a, true);
  w.agent.hwStatus->newVxlanHwStatus(Nexo::IntfId("Vxlan2"))->vtepIs(a, true);
  w.pools()->poolResponseIs(24, KeldaCommon::FlexCounterAgent::KeldaPoolResponse(2, 0, 12, 300));
  w.featureConfig()->featureConfigIs(24, Ozo::FlexCounter::enabled_);
  auto const child = w.owner->vtepDecapFlxCntCtrlSm()->vtepFlexCounterSm();
  ASSERT_TRUE(child);
  child->addVtepFlexCounter(a);
  // The base is read back from the status, so the test does not depend on which index the child
  // allocated.
  auto const base = w.owner->vtepDecapFlxCntStatus()->vtepCounterInfo(a)->baseCounterIndex();
  auto const live = child->counterTable({24, 0xFFFFFFFF});
  // Base plus 2 is the last of the three offsets: rows 0 and 1 print zeros and row 2 prints 500
  // bytes and 5 packets.
  live->counterIs(FlexCounters::QuillFlexCounter({base + 2, 0}, 5, 500));
  Capture one;
  w.owner->showVtepDecapCounterValues(one.fd(), a);
  EXPECT_EQ(
      one.text(),
      " { 0 :  { 'nbytes' : 0    , 'npackets' : 0     } ,1 :  { 'nbytes' : 0    , 'npackets' : 0     } ,2 : "
      " { 'nbytes' : 500  , 'npackets' : 5     } , }");

  // Arms the damage for the next table read, so no other read may come between this line and the
  // dump.
  Quill::corruptionOnNextReadIs("table damaged");
  Capture two;
  w.owner->showVtepDecapCounterValues(two.fd(), a);
  // The damage is recorded on the live table, and the dump still writes its rows.
  EXPECT_EQ(live->corruptionsDetected(), std::vector<Qit::String8>{"table damaged"});
  std::string const zero = " { 0 :  { 'nbytes' : 0    , 'npackets' : 0     } ,";
  EXPECT_EQ(two.text().substr(0, zero.size()), zero);

  w.owner->showVtepDecapFlexCountersValues(w.out.fd());
  std::string const text = w.out.text();
  // Position 3 is just after the opening " { ", so the address starts the first entry.
  EXPECT_EQ(text.find("'192.0.2.1' : { 'counterValues': "), 3u);
  // Searching from 10 skips the entry found at 3, so a hit has to be a second one.
  EXPECT_NE(text.find("'192.0.2.1' : ", 10), std::string::npos) << "the second interface's entry";
  EXPECT_EQ(text.substr(text.size() - 10), "}},  } \n\n\n");
}

TEST(FlexCounterShow, theDispatcherAndReflectionReachTheDumps) {
  Dumps w;
  // VLAN 100 has no VFI and no counter information is set, so each field prints -1.
  w.agent.vfi->rows = {{5000, 100, false, 0}};
  KeldaL2::FlexCounterShowIf& face = *w.owner;
  face.showVniIngressFlexCountersSummary(w.out.fd());
  std::string const direct = w.out.text();
  EXPECT_EQ(direct,
            " { \"5000\" :  { \"vfiIndex\" : -1,\"poolId\" : -1,\"offsetMode\" : -1,\"baseCounterIndex\" : "
            "-1 },  } \n\n\n");
  Capture byName;
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2FlexCounter>(w.owner.ptr()));
  // The descriptor is the dump's one argument. It belongs to a separate Capture, so the text can
  // be compared whole with the direct call's.
  g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("showVniIngressFlexCountersSummary"), 0), nullptr,
                 new Qit::GenericIf::List({Qit::genericIfValue(byName.fd())}));
  EXPECT_EQ(byName.text(), direct);
}

}  // namespace
