// The VNI bridging helper's frame and its VLAN -> VNI map: construction and start-up, the mirrored
// reactors, the records an add and the two removals write, the layer-3 status that completes a mapping, and
// when a VLAN gets or loses its member machine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Trace.h"
#include "src/vxlan/helpers/VniWorld.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

namespace {

using vxlantest::Calls;
using vxlantest::VniWorld;

Bridging::VlanId const v10(10);

// The VLANs, the LAG and the stale outputs are in place before make(), so what the test finds
// afterwards comes from the helper's start-up pass over existing collections and not from change
// notifications.
TEST(VxlanHelperVniSmFrame, theFactoryStartsTheHelperAndMirrorsVlansAndLags) {
  VniWorld w;
  w.vlanUp(10);
  w.vlanUp(20);
  w.scls->statusIs(Nexo::IntfId("Port-Channel1"), new KeldaCentral::LagStatus(Nexo::IntfId("Port-Channel1")));
  // Outputs the start-up rebuilds are emptied first.
  w.mapping->vlanMappingIs(KeldaCentral::VlanMapping(Bridging::VlanId(30), 30, 7));
  // The leftovers belong to VLAN 30, which has neither a configuration nor a VNI here. Nothing in
  // the start-up writes them back, so a zero count below shows that they were cleared.
  w.announced->vlanSvpIs(Bridging::VlanId(30), 9);
  w.vpList->virtualPortListIs(KeldaCentral::PortVlanKey(Nexo::IntfId("Ethernet1"), Bridging::VlanId(30)),
                              KeldaCentral::VirtualPortInfo());
  w.shimStatus->remoteVtepStatusIs(
      KeldaCentral::RemoteVtepStatusEntry(KeldaCentral::RemoteVtepKey::single(Nexo::IpAddr(1)), 40));

  KeldaL2::VxlanHelperVniSm& h = w.make();
  EXPECT_TRUE(h.initialized());
  EXPECT_TRUE(h.hasNotificationActive());
  EXPECT_FALSE(h.recircFeatureStatus());
  EXPECT_EQ(h.vlanConfigSize(), 2u);
  EXPECT_TRUE(h.vlanConfig(Bridging::VlanId(20)));
  EXPECT_EQ(h.statusSize(), 1u);
  // The sum of the three counts is zero when mapping, announcement and port list are empty
  // together. A failure gives the total, not which of the three still holds a record.
  EXPECT_EQ(w.mapping->vlanMappings() + w.announced->vlanSvps() + w.vpList->virtualPortLists(), 0u);
  EXPECT_EQ(w.shimStatus->remoteVtepStatusSize(), 0u);
  EXPECT_EQ(h.recircIntf(), Nexo::IntfId());

  // A change of one VLAN configuration brings its reactor in step; a whole-collection pass all of them.
  w.bridging->vlanConfigDel(Bridging::VlanId(20));
  // The reactor for VLAN 20 has to go with its configuration. A mirror that kept it would go on
  // counting a VLAN the switch no longer has.
  EXPECT_FALSE(h.vlanConfig(Bridging::VlanId(20)));
  w.scls->statusDel(Nexo::IntfId("Port-Channel1"));
  EXPECT_EQ(h.statusSize(), 0u);
  // Deleting a key that has no reactor or machine answers false and raises nothing, so a caller
  // need not look the key up first.
  EXPECT_FALSE(h.vlanConfigDel(Bridging::VlanId(99)));
  EXPECT_FALSE(h.statusDel(Nexo::IntfId("Port-Channel9")));
  EXPECT_FALSE(h.vniSmDel(Bridging::VlanId(99)));
}

TEST(VxlanHelperVniSmFrame, aFabricSwitchRecirculatesOverItsFirstFabricInterface) {
  VniWorld w;
  // Fabric2 goes in ahead of Fabric1 on purpose: the expected Fabric1 shows that the choice
  // follows the order of the names and not the order of insertion.
  w.fabric->fabricIntfIs(Nexo::IntfId("Fabric2"), true);
  w.fabric->fabricIntfIs(Nexo::IntfId("Fabric1"), true);
  w.fabric->fabricEnabledIs(true);
  EXPECT_EQ(w.make().recircIntf(), Nexo::IntfId("Fabric1"));
}

TEST(VxlanHelperVniSmFrame, aSetterOfTheWatchedObjectChangesNothingAndNullStopsWatching) {
  VniWorld w;
  KeldaL2::VxlanHelperVniSm& h = w.make();
  // The reactor is remembered so that the comparison after the setter can tell a kept reactor from
  // a newly built one. Setting the same object again must not rebuild it.
  auto const reactor = h.bridgingConfigReactor();
  h.bridgingConfigIs(Qit::Ptr<Bridging::Config const>(w.bridging));
  EXPECT_EQ(h.bridgingConfigReactor(), reactor);
  h.bridgingConfigIs(nullptr);
  EXPECT_FALSE(h.bridgingConfig());
  // This VLAN arrives in the configuration after the helper has let go of it. The size of 0 shows
  // that the change no longer reaches the helper.
  w.vlanUp(10);
  EXPECT_EQ(h.vlanConfigSize(), 0u);
}

// The helper's keyed handlers by name, each argument under its own name: a missing or mistyped one names it,
// one too many the operation; a good call runs the handler as a call in code does.
TEST(VxlanHelperVniSmFrame, handlersByNameTakeTheirNamedArguments) {
  VniWorld w;
  w.make();
  w.vlanUp(10);
  // Wraps a typed value for a call by name. The type counts, not just the number: U32 10 is
  // refused where VlanId 10 is accepted, as the deleteAllLagsInVlan row shows.
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.h);
  Bridging::VlanId const vlan(10);
  Nexo::IntfId const port("Ethernet1");
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {"handleVlanEvent", {v(vlan)}, "done"},
      {"handleVlanEvent", {}, "type mismatch: vlanId"},
      {"vlanAndVniMapValid", {v(vlan)}, "value"},
      {"deleteLagFromVlan", {v(vlan)}, "type mismatch: intf"},
      {"deleteAllLagsInVlan", {v(Qit::U32(10))}, "type mismatch: vlanId"},
      {"handleVxlanL3Status", {v(vlan)}, "type mismatch: vfi"},
      {"showVxlanVlans", {v(Qit::U32(1))}, "type mismatch: detail"},
      {"handleVlanPhyIntfStatus", {v(vlan)}, "done"},
      {"handleVlanPhyIntfStatus", {v(port)}, "type mismatch: vlanId"},
      {"handleNativeTrunkPort", {}, "type mismatch: pvKey"},
      {"handleVlanRoutingStatus", {v(vlan)}, "type mismatch: vlanId"},
      {"handleVlanSvp", {v(vlan)}, "done"},
      {"handlePortLearnStatus", {v(port)}, "done"},
      {"handlePortTrustStatus", {v(vlan)}, "type mismatch: intf"},
      {"handleRecircFeature", {v(port)}, "type mismatch: feature"},
      {"handlePortToLag", {}, "type mismatch: port"},
      {"handleLagToPort", {v(vlan)}, "type mismatch: lag"},
      {"handleKeldaIntfToVpNative", {v(port)}, "done"},
      {"handleKeldaIntfToVpTagged", {v(port), v(port)}, "unexpected argument for handleKeldaIntfToVpTagged"},
      {"handleRemoteVtepSvpRequest", {}, "type mismatch: vtepKey"},
      {"handleRemoteVtepSvpStatus", {v(port)}, "type mismatch: remoteVtepKey"},
      {"handleQosProfile", {}, "done"},
  };
  // The operation and its argument count identify a failing row, except for
  // handleVlanPhyIntfStatus, which has two rows with one argument. Those are told apart by the
  // wanted text.
  for (Case const& c : cases)
    EXPECT_EQ(TestSupport::callByName(g, c.op, c.args), c.want) << c.op << " of " << c.args.size();
}

TEST(VxlanHelperVniSmMap, anAddWritesTheRecordsAndTheLayer3AnswerMakesTheMemberMachine) {
  VniWorld w;
  w.vlanUp(10);
  KeldaL2::VxlanHelperVniSm& h = w.make();
  w.mapVni(10, 5000);
  // One add writes three records with different keys: the mapping by VLAN, the slice map by VNI
  // and the egress translation by VFI. The VFI has the VLAN's number, 10 for VLAN 10.
  EXPECT_EQ(w.mapping->vlanMapping(v10), KeldaCentral::VlanMapping(v10, 10, 5000));
  EXPECT_EQ(w.slice->vniMapping(Vxlan::Vni(5000)), Bridging::VlanIdOrNone(10));
  EXPECT_EQ(w.egrVfi->egrVlanXlateVxlanVfiConfig(10), KeldaL2::EgrVlanXlateVxlanVfiConfig(10, 5000));
  // No layer-3 answer yet: no flood index, no status entry, no member machine.
  EXPECT_EQ(w.state->vfi2McIndexLists(), 0u);
  EXPECT_TRUE(w.calls.empty());

  // The arguments are VFI, flood index and VNI. This answer completes the mapping written above:
  // index 4100 is stored under VFI 10, the status entry is written and the member machine is made.
  w.l3Entry(10, 4100, 5000);
  EXPECT_EQ(w.state->vfi2McIndexList(10).value(), 4100);
  EXPECT_EQ(w.vniHelper->status()->statusEntry(v10),
            OzoHelper::OzoHelperVniStatusEntry(v10, Vxlan::VniOrNone(5000), Nexo::IntfId("Vxlan1"), 0));
  EXPECT_EQ(w.calls, Calls{"made 10"});
  ASSERT_TRUE(h.vniSm(v10));

  // The same add again makes nothing new; a new flood index replaces the recorded one.
  w.mapVni(10, 5000, OzoHelper::vlanVniMapAdd);
  // The direct call makes sure the handler runs a second time, even if writing an equal entry
  // raises no notification.
  h.handleVlanVniMap(v10);
  w.l3Entry(10, 4200, 5000);
  EXPECT_EQ(w.state->vfi2McIndexList(10).value(), 4200);
  // The record still holds the single "made 10". A repeated add or a new flood index that dropped
  // and rebuilt the machine would show up here as further entries.
  EXPECT_EQ(w.calls, Calls{"made 10"});
}

TEST(VxlanHelperVniSmMap, onAVfiChipNoMemberMachineIsMade) {
  VniWorld w;
  w.vlanUp(10);
  w.make(1);
  // The layer-3 entry comes before the mapping, the reverse of the test above. No later layer-3
  // change follows, so the add itself has to pick up the answer that is already there.
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  // Flood index and status entry are still written on this chip. The member machine is the one
  // part left out, so the empty call record below is not a sign of an incomplete mapping.
  EXPECT_EQ(w.state->vfi2McIndexList(10).value(), 4100);
  EXPECT_EQ(w.vniHelper->status()->statusEntrySize(), 1u);
  EXPECT_TRUE(w.calls.empty());
}

TEST(VxlanHelperVniSmMap, removingBothDirectionsKeepsTheStatusWhileTheLayer3EntryExists) {
  VniWorld w;
  w.vlanUp(10);
  KeldaL2::VxlanHelperVniSm& h = w.make();
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  // Taking the mapping away drops the three records of the add at once. The status entry, the
  // flood index and the member machine depend on the layer-3 entry and outlive the mapping until
  // that entry goes.
  w.unmapVni(10);
  EXPECT_EQ(w.mapping->vlanMappings(), 0u);
  EXPECT_EQ(w.slice->vniMappingSize(), 0u);
  EXPECT_EQ(w.egrVfi->egrVlanXlateVxlanVfiConfigSize(), 0u);
  EXPECT_EQ(w.vniHelper->status()->statusEntrySize(), 1u);
  EXPECT_EQ(w.state->vfi2McIndexLists(), 1u);
  EXPECT_TRUE(h.vniSm(v10));
  // The layer-3 side withdraws its entry: the index, the member machine and the status entry go.
  w.l3Entries->vxlanL3StatusEntryDel(10);
  EXPECT_EQ(w.state->vfi2McIndexLists(), 0u);
  EXPECT_EQ(w.vniHelper->status()->statusEntrySize(), 0u);
  EXPECT_FALSE(h.vniSm(v10));
  EXPECT_EQ(w.calls, (Calls{"made 10", "gone 10"}));
}

TEST(VxlanHelperVniSmMap, removingBothDirectionsWithoutALayer3EntryRemovesEverything) {
  VniWorld w;
  w.vlanUp(10);
  w.make();
  w.mapVni(10, 5000);
  // Without a layer-3 answer no status entry would exist here. It is put in by hand so that the
  // zero below proves a removal and not merely that nothing was written.
  w.vniHelper->status()->statusEntryIs(
      OzoHelper::OzoHelperVniStatusEntry(v10, Vxlan::VniOrNone(5000), {}, 0));
  w.unmapVni(10);
  EXPECT_EQ(w.mapping->vlanMappings() + w.vniHelper->status()->statusEntrySize(), 0u);
}

TEST(VxlanHelperVniSmMap, removingOnlyTheVniToVlanDirectionKeepsTheEgressSide) {
  VniWorld w;
  w.vlanUp(10);
  KeldaL2::VxlanHelperVniSm& h = w.make();
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  // The entry keeps its VNI and changes its action. The mapping record goes together with the
  // slice map, while the egress translation, the status entry, the index and the member machine
  // stay.
  w.mapVni(10, 5000, OzoHelper::vlanVniMapRemoveVniToVlan);
  EXPECT_EQ(w.mapping->vlanMappings() + w.slice->vniMappingSize(), 0u);
  EXPECT_EQ(w.egrVfi->egrVlanXlateVxlanVfiConfigSize(), 1u);
  EXPECT_EQ(w.vniHelper->status()->statusEntrySize(), 1u);
  EXPECT_EQ(w.state->vfi2McIndexLists(), 1u);
  EXPECT_TRUE(h.vniSm(v10));
  // A second such removal finds no mapping record and changes nothing.
  h.handleVlanVniMap(v10);
  EXPECT_EQ(w.egrVfi->egrVlanXlateVxlanVfiConfigSize(), 1u);
}

TEST(VxlanHelperVniSmMap, aVniChangeLeavesOnlyTheNewVniInTheSliceMap) {
  VniWorld w;
  w.vlanUp(10);
  w.make();
  w.mapVni(10, 5000);
  // The slice map is keyed by VNI, so writing 6000 does not overwrite the entry of 5000. The old
  // one has to be deleted, or both VNIs would lead to VLAN 10. The records keyed by VLAN and VFI
  // are replaced in place.
  w.mapVni(10, 6000);
  EXPECT_EQ(w.slice->vniMappingSize(), 1u);
  EXPECT_EQ(w.slice->vniMapping(Vxlan::Vni(6000)), Bridging::VlanIdOrNone(10));
  EXPECT_EQ(w.egrVfi->egrVlanXlateVxlanVfiConfig(10).vni(), Vxlan::Vni(6000));
  EXPECT_EQ(w.mapping->vlanMapping(v10).vni(), Vxlan::Vni(6000));
}

TEST(VxlanHelperVniSmMap, anAddWithoutAVniRaisesTheRangeErrorAndWritesNothing) {
  VniWorld w;
  KeldaL2::VxlanHelperVniSm& h = w.make();
  w.vniHelper->config()->configEntryIs(
      OzoHelper::OzoHelperVniConfigEntry(v10, Vxlan::VniOrNone(), {}, OzoHelper::vlanVniMapAdd));
  // The notification's reactor contains the throw; a direct call shows it.
  try {
    h.handleVlanVniMap(v10);
    // Reached when the call returns without raising. Without it a handler that silently accepted
    // the empty VNI would pass.
    FAIL();
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(e.message(), "Vni::value < Vni::min or > Vni::max not allowed");
  }
  // The VNI is checked before the first write, so the error leaves no half-made mapping behind.
  EXPECT_EQ(
      w.mapping->vlanMappings() + w.slice->vniMappingSize() + w.egrVfi->egrVlanXlateVxlanVfiConfigSize(), 0u);
}

// A range error raised by a handler that a notification runs is contained by the pass; the trace names the
// reactor whose handler raised it and the error's text.
TEST(VxlanHelperVniSmMap, anErrorRaisedInsideANotificationIsTracedWithItsReactorAndText) {
  struct Case {
    char const* what;
    std::function<void(VniWorld&)> act;
    char const* traced;
  } const cases[] = {
      {"an entry without a VNI",
       [](VniWorld& w) {
         w.vniHelper->config()->configEntryIs(
             OzoHelper::OzoHelperVniConfigEntry(v10, Vxlan::VniOrNone(), {}, OzoHelper::vlanVniMapAdd));
       },
       "OzoHelper::OzoHelperVniSm::QitConfig on configEntry raised: Vni::value < Vni::min or > Vni::max not "
       "allowed"},
      {"a layer-3 status key that is no VLAN id", [](VniWorld& w) { w.l3Entry(4095, 4100, 5000); },
       "KeldaL2::VxlanHelperVniSm::QitReactVxlanL3StatusEntryDir on vxlanL3StatusEntry raised: VlanId::value "
       "< 1 or > 4094 not allowed"},
      {"a layer-3 status VNI above 16,777,216",
       [](VniWorld& w) {
         // The VLAN is mapped first because a layer-3 entry of an unconfigured VLAN is ignored.
         // 16777217 is one above the largest value VniOrNone takes. In the row before, 4095 is
         // likewise one above the largest VLAN id, 4094.
         w.mapVni(10, 5000);
         w.l3Entry(10, 4100, 16777217);
       },
       "KeldaL2::VxlanHelperVniSm::QitReactVxlanL3StatusEntryDir on vxlanL3StatusEntry raised: "
       "VniOrNone::value < 0 or > 16777216 not allowed"},
  };
  for (Case const& c : cases) {
    VniWorld w;
    w.vlanUp(10);
    w.make();
    // The sink and the trace level come after make(), so traces of the start-up do not count. The
    // level is set through a static call and would outlive the case, hence the switch back after
    // the action.
    Qit::CapturingTraceSink traces;
    Qit::TraceHandle::levelIs("QitNotification", 1, true);
    c.act(w);
    Qit::TraceHandle::levelIs("QitNotification", 1, false);
    // The comparison is with a list of exactly one message, so a second trace from another reactor
    // fails the case as well as a missing one.
    EXPECT_EQ(traces.messages("QitNotification"), std::vector<std::string>{c.traced}) << c.what;
  }
}

TEST(VxlanHelperVniSmMap, nothingHappensBeforeTheStartUp) {
  VniWorld w;
  w.vlanUp(10);
  KeldaL2::VxlanHelperVniSm& h = w.make();
  // make() hands back a started helper, so the flag is taken back to get the state before
  // start-up. The handlers are then expected to leave both changes alone.
  h.initializedIs(false);
  w.mapVni(10, 5000);
  w.l3Entry(10, 4100, 5000);
  EXPECT_EQ(w.mapping->vlanMappings() + w.state->vfi2McIndexLists(), 0u);
  EXPECT_TRUE(w.calls.empty());
}

TEST(VxlanHelperVniSmMap, aLayer3EntryOfAnUnconfiguredVlanIsIgnored) {
  VniWorld w;
  w.vlanUp(10);
  w.make();
  // VLAN 10 exists on the switch but has no entry in the VNI configuration. Its layer-3 answer
  // must leave neither an index nor a status entry.
  w.l3Entry(10, 4100, 5000);
  EXPECT_EQ(w.state->vfi2McIndexLists() + w.vniHelper->status()->statusEntrySize(), 0u);
  EXPECT_TRUE(w.calls.empty());
}

TEST(VxlanHelperVniSmMap, aVlanLosingItsStatusOrConfigurationLosesItsMemberMachineUntilBothAreBack) {
  VniWorld w;
  w.vlanUp(10, {"Port-Channel1"});
  KeldaL2::VxlanHelperVniSm& h = w.make();
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  w.phy->statusDel(v10);
  EXPECT_FALSE(h.vniSm(v10));
  EXPECT_EQ(w.vniHelper->status()->statusEntrySize(), 1u);
  // The returning status is enough to make a new machine: the mapping and the layer-3 answer were
  // kept, as the status entry count above shows, and need not be sent again.
  w.phy->statusIs(v10, new VlanPhyIntfStatusLib::VlanPhyIntfStatus(v10));
  EXPECT_TRUE(h.vniSm(v10));
  // The configuration goes: the member machine first tears down its LAGs, then goes.
  w.bridging->vlanConfigDel(v10);
  // The two losses differ. The first "gone 10", from the missing interface status, has no LAG
  // teardown before it; the second, from the missing configuration, has deleteAllLagsInVlan ahead
  // of it.
  EXPECT_EQ(w.calls, (Calls{"made 10", "gone 10", "made 10", "deleteAllLagsInVlan 10", "gone 10"}));
}

TEST(VxlanHelperVniSmMembership, aRemovedMemberReachesTheMemberMachineAndAnAddedOneDoesNot) {
  VniWorld w;
  w.vlanUp(10, {"Port-Channel1", "Ethernet1"});
  w.make();
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  Qit::Ptr<Bridging::VlanConfig> c = w.bridging->vlanConfig(v10);
  // Adding Ethernet2 leaves no trace in the record below. The removal of Port-Channel1 and the new
  // trunk entry of Ethernet1 do, in the order in which they are made here.
  c->intfIs(Nexo::IntfId("Ethernet2"), true);
  c->intfDel(Nexo::IntfId("Port-Channel1"));
  w.nativeVlans->trunkPortListIs(KeldaCentral::PortVlanKey(Nexo::IntfId("Ethernet1"), v10), true);
  EXPECT_EQ(w.calls, (Calls{"made 10", "deleteLagFromVlan 10 Port-Channel1", "handleIntf 10 Ethernet1"}));
}

TEST(VxlanHelperVniSmFrame, destroyingTheHelperCleansUpEveryVlanBeforeDroppingTheMachines) {
  VniWorld w;
  w.vlanUp(10);
  w.make();
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  // Letting go of the pointer destroys the helper. The LAG teardown has to come before "gone 10",
  // because it is a call on the member machine and needs it alive.
  w.h = nullptr;
  EXPECT_EQ(w.calls, (Calls{"made 10", "deleteAllLagsInVlan 10", "gone 10"}));
  // No reactor is left on the inputs.
  EXPECT_EQ(w.bridging->notifieeCount() + w.l3Entries->notifieeCount() + w.phy->notifieeCount(), 0u);
}

TEST(VxlanHelperVniSmMap, anUnknownActionStopsTheAgent) {
  VniWorld w;
  KeldaL2::VxlanHelperVniSm& h = w.make();
  // The reactors are muted so that writing the entry does not already run the handler. The direct
  // call below is then the one that meets the assertion, inside the macro that expects it.
  h.qitDoZombieReactors(true);
  w.vniHelper->config()->configEntryIs(OzoHelper::OzoHelperVniConfigEntry(
      v10, Vxlan::VniOrNone(5000), {}, static_cast<OzoHelper::VlanVniMapConfigAction>(7)));
  EXPECT_QIT_ASSERT(h.handleVlanVniMap(v10), "Unknown action VlanVniMapConfigAction(7)");
}

TEST(VxlanHelperVniSmFrame, makingTheHelperAZombieMutesItsReactorsNotTheMemberMachines) {
  VniWorld w;
  w.vlanUp(10);
  KeldaL2::VxlanHelperVniSm& h = w.make();
  h.qitDoZombieReactors(true);
  // VLAN 20 is not configured on the switch, yet an add would still write its mapping, as the
  // second half shows. The zero is therefore due to the muted reactors.
  w.mapVni(20, 5000);
  EXPECT_EQ(w.mapping->vlanMappings(), 0u);
  h.qitDoZombieReactors(false);
  // The VNI differs from the first attempt so that this write is a real change and raises a
  // notification.
  w.mapVni(20, 6000);
  EXPECT_EQ(w.mapping->vlanMappings(), 1u);
}

}  // namespace
