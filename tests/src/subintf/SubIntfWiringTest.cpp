// The unicast agent's sub-interface factories: the holder, the helper and the machine they make are joined
// together, and a sub-interface written to the machine's records is programmed through the helper.
#include <gtest/gtest.h>

#include "src/subintf/helpers/SubIntfWorld.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastMachines.h"

namespace {

using namespace SubIntfTest;

TEST(SubIntfFactories, makeAHolderAHelperAndAMachineThatProgramsASubInterface) {
  // Supplies the host, the feature data, the translation doubles and the VT port status. The
  // world's own helper and holder take no part, since the factories make new ones.
  World w(false);
  KeldaL2::UnicastMachineFactories const& f = KeldaL2::unicastMachineFactories();
  // Fatal, because the factories are called below and an empty one could not be.
  ASSERT_TRUE(f.subIntfPortVT && f.subIntfOzoHelper && f.subIntf);
  // The agent is created by its type name and comes back under a more general type; the cast
  // yields null if it is something else, which the next check catches.
  Qit::Ptr<KeldaL2::UnicastAgent> agent(
      dynamic_cast<KeldaL2::UnicastAgent*>(w.host.createAgent("KeldaL2::UnicastAgent", "unicast").ptr()));
  ASSERT_TRUE(agent);
  agent->fcsdIs(w.fcsd);
  agent->ozoL3IntfTableIs(new OzoL3Intf::Table(Qit::Name("ozoL3IntfTable"), true));

  // The order follows the arguments: the helper takes the holder, and the machine takes the
  // helper.
  Qit::Ptr<KeldaL2::UnicastFeatureSmIf> const holder = f.subIntfPortVT(*agent, w.vt);
  // Given the world's own directories, so the doubles answer its writes and w.in() reads what it
  // wrote.
  Qit::Ptr<KeldaL2::SubIntfOzoHelperIf> const helper = f.subIntfOzoHelper(
      *agent, KeldaL2::SubIntfOzoHelperArgs{Qit::Name("subIntfHelper"), w.m.config, w.m.egrConfig, w.inverse,
                                            w.m.status, w.m.egrStatus, holder});
  Qit::Ptr<Interface::SubIntfConfigDir> config = new Interface::SubIntfConfigDir(Qit::Name("config"));
  Qit::Ptr<Interface::SubIntfStatusDir> status = new Interface::SubIntfStatusDir(Qit::Name("status"));
  Qit::Ptr<Interface::Hardware::SubIntfStatusDir> hw =
      new Interface::Hardware::SubIntfStatusDir(Qit::Name("hw"));
  Qit::Ptr<KeldaL2::SubIntfSmIf> const sm =
      f.subIntf(*agent, KeldaL2::SubIntfSmArgs{Qit::Ptr<Qit::PtrInterface>(w.fcsd.ptr()),
                                               status,
                                               config,
                                               {},
                                               {},
                                               hw,
                                               new Ozo::SubIntfIntVlanToTagMapStatusDir(Qit::Name("map")),
                                               agent->ozoL3IntfTable(),
                                               helper,
                                               {},
                                               Qit::Ptr<Qit::PtrInterface const>(w.fcsd.ptr())});
  ASSERT_TRUE(sm);
  helper->updateHwStatusIs(true);
  // Both directories are still empty, so what is programmed below comes from the writes that
  // follow and not from a replay at start.
  sm->initializedIs(true);

  // Port-Channel1 without members: ready on chips without VFI forwarding, with the ingress entry only.
  w.fcsd->portToLagDel(eth3);
  w.fcsd->portToLagDel(eth4);
  config->subIntfConfigIs(Interface::SubIntfConfig(Nexo::IntfId("Port-Channel1.100"), po1, 100));
  status->subIntfStatusIs(Interface::SubIntfStatus(Nexo::IntfId("Port-Channel1.100"), 1006));
  EXPECT_EQ(w.in(po1, 100), 1006);
  EXPECT_TRUE(hw->subIntfStatus(Nexo::IntfId("Port-Channel1.100")).programmed());
  sm->handleModule(KeldaCentral::ModuleInfo());  // a fabric module: nothing
  // The configuration stays; losing the internal VLAN is enough to remove the translation.
  status->subIntfStatusDel(Nexo::IntfId("Port-Channel1.100"));
  EXPECT_EQ(w.in(po1, 100), 0);
  // The hardware status record is deleted, not just marked as unprogrammed.
  EXPECT_EQ(hw->subIntfStatusSize(), 0u);
}

}  // namespace
