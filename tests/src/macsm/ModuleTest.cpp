// Chip modules coming and going: the shadow on the first module, one programmer per module, the staging
// reports, the software table cleaned of what only a removed module learned.
#include <gtest/gtest.h>

#include "MacSmWorld.h"
#include "mac/KeldaL2Hx4MacAddrHelper.h"
#include "mac/KeldaL2T2MacAddrHelper.h"
#include "support/ExpectAssert.h"

using namespace MacSmTest;

namespace {

using MacSmModuleTest = MacSmWorld;

// Modules are handed to the real state machine with `insert()` and `remove()`, and the tests read
// back the shadow, the programmers, the mask of inserted modules and the staging reports. A fresh
// state machine has its queue manager and event handler but no shadow, because the shadow takes
// its chip model from the first module inserted.
TEST_F(MacSmModuleTest, FreshStateMachine) {
  EXPECT_TRUE(sm->initialized());
  EXPECT_TRUE(sm->restarting());
  EXPECT_FALSE(sm->macTblShadow());
  EXPECT_TRUE(sm->macQueueMgr());
  EXPECT_TRUE(sm->l2ModEventSm());
  EXPECT_EQ(sm->macProgrammerSize(), 0u);
  EXPECT_EQ(std::string(sm->fwkType()->name()), "KeldaL2::MacAddrSm");
}

TEST_F(MacSmModuleTest, InsertionMakesShadowAndProgrammerAndReportsUnknown) {
  insert(3, 2);
  ASSERT_TRUE(sm->macTblShadow());
  EXPECT_EQ(sm->macTblShadow()->chipModel(), 2u);
  auto p3 = sm->macProgrammer(KeldaCentral::ModId(3));
  ASSERT_TRUE(p3);
  // The concrete class shows which programmer the chip model selects: model 2 gives the T2 one,
  // model 7 below the Hx4 one.
  EXPECT_TRUE(dynamic_cast<KeldaL2::KeldaT2SchanMacProgrammer*>(p3.ptr()));
  EXPECT_EQ(sm->macTblShadow()->modInserted(), bit(3));
  EXPECT_EQ(stage(3), KeldaL2::StagedModId::unknown);

  // A later module of another model keeps the first module's shadow.
  auto const shadow = sm->macTblShadow();
  insert(5, 7);
  EXPECT_EQ(sm->macTblShadow(), shadow);
  EXPECT_TRUE(
      dynamic_cast<KeldaL2::KeldaHx4SchanMacProgrammer*>(sm->macProgrammer(KeldaCentral::ModId(5)).ptr()));
  // One bit per module id: 8 for module 3 and 32 for module 5 make 40.
  EXPECT_EQ(sm->macTblShadow()->modInserted(), bit(3) | bit(5));
}

TEST_F(MacSmModuleTest, SimulationPicksSimulatedProgrammers) {
  // The flag is set before the insertions because the programmer's class is chosen when a module
  // arrives.
  sm->simulationIs(true);
  insert(1, 8);
  insert(2, 7);
  EXPECT_TRUE(
      dynamic_cast<KeldaL2::PseudoT2SchanMacProgrammer*>(sm->macProgrammer(KeldaCentral::ModId(1)).ptr()));
  EXPECT_TRUE(
      dynamic_cast<KeldaL2::PseudoHx4SchanMacProgrammer*>(sm->macProgrammer(KeldaCentral::ModId(2)).ptr()));
}

TEST_F(MacSmModuleTest, FabricModuleIsIgnored) {
  insert(4, 2, true);
  EXPECT_FALSE(sm->macTblShadow());
  EXPECT_EQ(sm->macProgrammerSize(), 0u);
  // Removal must ignore a fabric module too; otherwise a stage would be reported for a module that
  // had never been taken in.
  remove(4);
  EXPECT_EQ(staging->stagedModIdSize(), 0u);
}

TEST_F(MacSmModuleTest, UnsupportedModelStopsTheAgent) {
  insert(1, 2);
  for (bool simulation : {false, true}) {
    sm->simulationIs(simulation);
    // The model doubles as the module id, so none of these collides with module 1, which already
    // has a programmer.
    for (std::uint32_t model : {0u, 6u, 9u, 11u}) {
      KeldaCentral::ModuleInfo const info(KeldaCentral::ModId(model), KeldaCentral::ChipInfo(model, "chip"),
                                          1, 1);
      EXPECT_QIT_ASSERT(
          sm->handleModule(info, SchanAccel::Coprocessor("cop", model, SchanAccel::Fapmask(0)), true),
          "unsupported chipModel");
      // The refusal leaves no half-made programmer behind.
      EXPECT_FALSE(sm->macProgrammer(KeldaCentral::ModId(model)));
    }
  }
}

TEST_F(MacSmModuleTest, NoShadowRecordStopsTheAgent) {
  // This replaces the record given in the world's constructor before any module arrives, so the
  // first insertion, which has to make the shadow, finds none.
  sm->macAddrTblShadowIs(nullptr);
  EXPECT_QIT_ASSERT(insert(1, 2), "macAddrTblShadow()");
}

TEST_F(MacSmModuleTest, RemovalDropsProgrammerResetsCountersAndReportsUninitialized) {
  insert(3, 2);
  insert(5, 2);
  KeldaL2::L2ModCounters counters;
  // A count other than zero lets the comparison with default counters below prove that the removal
  // reset them.
  counters.totalEventsIs(7);
  sm->l2ModFifoIntake()->l2modCountersIs(KeldaCentral::ModId(5), counters);
  remove(5);
  EXPECT_FALSE(sm->macProgrammer(KeldaCentral::ModId(5)));
  EXPECT_TRUE(sm->macProgrammer(KeldaCentral::ModId(3)));
  EXPECT_EQ(sm->macTblShadow()->modInserted(), bit(3));
  EXPECT_EQ(sm->l2ModFifoIntake()->l2modCounters(KeldaCentral::ModId(5)), KeldaL2::L2ModCounters());
  EXPECT_EQ(stage(5), KeldaL2::StagedModId::uninitialized);
  // Module 3 keeps its programmer, its bit and its stage: a removal touches the state of the
  // removed module alone.
  EXPECT_EQ(stage(3), KeldaL2::StagedModId::unknown);
}

}  // namespace
