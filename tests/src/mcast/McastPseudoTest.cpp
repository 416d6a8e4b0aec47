// The simulated twins a test harness builds by type name: the group-table size initializer and the module
// programmer over its own shadow, driven through their attributes as a harness drives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastPseudo.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;
using KeldaCentral::ModId;

void clearCount() {
  setenv("SIMULATION_VMID", "1", 1);
  try {
    MaxL2MulticastGroupsAllDel();
  } catch (Qit::AssertionFailure const&) {
    // not set
  }
  unsetenv("SIMULATION_VMID");
}

class McastPseudo : public ::testing::Test {
 protected:
  void SetUp() override { clearCount(); }
  void TearDown() override { clearCount(); }
};

std::string rangeError(auto f) {
  try {
    f();
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(no error)";
}

TEST_F(McastPseudo, initializerSetsAndClearsTheGroupCountOnceAtConstruction) {
  auto set64 = pseudoL2McInitializerFactory("size64", 64);
  EXPECT_EQ(MaxL2MulticastGroupsAll(), 64u);
  EXPECT_TRUE(set64->initialized());
  EXPECT_NO_THROW(McastId(63));
  EXPECT_EQ(rangeError([] { McastId(64); }), "McastId::value < McastId::min or > McastId::max not allowed");
  set64->handleInitialized();  // acted already: only traces
  EXPECT_EQ(MaxL2MulticastGroupsAll(), 64u);

  setenv("SIMULATION_VMID", "1", 1);
  // Made by name from its list, as a harness does.
  auto clear = Qit::QitType::newInstance(
      "KeldaL2::PseudoL2McInitializer",
      Qit::GenericIf::List({Qit::genericIfValue(Qit::Name("clear")), Qit::genericIfValue(Qit::U32(0))}));
  unsetenv("SIMULATION_VMID");
  ASSERT_TRUE(clear);
  EXPECT_QIT_ASSERT(MaxL2MulticastGroupsAll(), "multicastGroupIdMax");
  auto set32 = pseudoL2McInitializerFactory("size32", 32);
  EXPECT_EQ(MaxL2MulticastGroupsAll(), 32u);
  set64 = nullptr;  // destroying an initializer leaves the count alone
  EXPECT_EQ(MaxL2MulticastGroupsAll(), 32u);

  // Acting again needs `initialized` cleared, and a non-zero size only while no count is set.
  set32->initializedIs(false);
  EXPECT_QIT_ASSERT(set32->handleInitialized(), "!multicastGroupIdMax");
}

KeldaCentral::ModuleInfo module(Qit::U32 id, Qit::U32 model) {
  KeldaCentral::ModuleInfo m(ModId(id), KeldaCentral::ChipInfo(model, "chip"), 1, 1);
  m.keldaIntfToPortId["Ethernet1"] = {Qit::U16(id), 1};
  return m;
}

Qit::Ptr<SingleChipBitmap const> ports(std::vector<Qit::U32> const& list) {
  Kest::PerUnitBitmap b;
  for (Qit::U32 p : list) b.bitSet(p);
  return singleChipBitmapFactory(b);
}

class OpWatcher : public PseudoMcastChipProgrammer::NotifieeConst {
 public:
  explicit OpWatcher(Qit::Ptr<PseudoMcastChipProgrammer const> const& p) : p_(p) { notifierIs(p); }
  // The operation has run when the reactors hear of the new value.
  void onOpId() override { seen.push_back(p_->isHwShadowEntryValid(p_->mcastId())); }
  std::vector<bool> seen;

 private:
  Qit::Ptr<PseudoMcastChipProgrammer const> p_;
};

TEST_F(McastPseudo, simulatedProgrammerAppliesOneShadowOperationPerNewOpId) {
  MaxL2MulticastGroupsAllIs(1024);
  SchanAccel::Coprocessor const cop("cop", 9, SchanAccel::Fapmask(1u));
  auto p = pseudoMcastChipProgrammerFactory(module(1, 2), cop, 64);
  EXPECT_TRUE(p->initialized());
  EXPECT_EQ(p->hwShadowSize(), 64u * 16);
  EXPECT_EQ(p->dmaBaseAddr(), 0u);
  EXPECT_EQ(p->hwShadowGenIdPtr(), nullptr);
  EXPECT_EQ(p->bufU64(), Qit::U64(reinterpret_cast<std::uintptr_t>(p->hwShadowPtr())));
  EXPECT_FALSE(p->isHwShadowEntryValid(McastId(63)));
  EXPECT_TRUE(p->getShadowedUnitBitmap(McastId(63)).empty());
  Qit::Ptr<OpWatcher> w = new OpWatcher(p);

  auto a = ports({1, 2});
  p->mcastIdIs(McastId(5));
  p->scBmpIs(a);
  p->completedIs(false);
  EXPECT_TRUE(w->seen.empty());  // inputs alone do nothing
  p->opIdIs(1);                  // write phase: stored, still invalid
  EXPECT_FALSE(p->isHwShadowEntryValid(McastId(5)));
  EXPECT_TRUE(p->getShadowedUnitBitmap(McastId(5)) == a->bmp());
  p->opIdIs(1);  // the same id: nothing
  p->scBmpIs(ports({3}));
  p->completedIs(true);
  p->opIdIs(2);  // an acknowledgement of another bitmap leaves the entry
  EXPECT_FALSE(p->isHwShadowEntryValid(McastId(5)));
  p->scBmpIs(a);
  p->opIdIs(3);  // the acknowledgement of the stored bitmap makes it valid
  EXPECT_TRUE(p->isHwShadowEntryValid(McastId(5)));
  EXPECT_EQ(w->seen, (std::vector<bool>{false, false, true}));

  p->handleInitialized();  // attached already: the entries stay
  EXPECT_TRUE(p->isHwShadowEntryValid(McastId(5)));
  // A second programmer of the same coprocessor maps the same memory, and zeroes it.
  auto twin = pseudoMcastChipProgrammerFactory(module(2, 2), cop, 64);
  EXPECT_EQ(twin->bufU64(), p->bufU64());
  EXPECT_FALSE(p->isHwShadowEntryValid(McastId(5)));
  DmaMem::BlockInfo info;
  EXPECT_TRUE(DmaMem::blockInfo("PseudoL2mcHwShadow9", &info));
  EXPECT_QIT_ASSERT(p->isHwShadowEntryValid(McastId(64)), "mcastId < size");
}

TEST_F(McastPseudo, simulatedProgrammerIsMadeByNameFromItsList) {
  MaxL2MulticastGroupsAllIs(1024);
  auto made = Qit::QitType::newInstance(
      "PseudoMcastChipProgrammer",
      Qit::GenericIf::List({Qit::genericIfValue(module(3, 7)),
                            Qit::genericIfValue(SchanAccel::Coprocessor("cop", 4, SchanAccel::Fapmask(1u))),
                            Qit::genericIfValue(Qit::U32(16))}));
  ASSERT_TRUE(made);
  Qit::QitType const* record = Qit::QitType::type("PseudoMcastChipProgrammer");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->baseName(), "KeldaL2::McastChipProgrammer");
  EXPECT_EQ(made->typeName(), "PseudoMcastChipProgrammer");
  EXPECT_EQ(Qit::QitType::type("KeldaL2::PseudoMcastChipProgrammer"), nullptr);
  // Any other list is refused, naming the type.
  try {
    Qit::QitType::newInstance(
        "PseudoMcastChipProgrammer",
        Qit::GenericIf::List({Qit::genericIfValue(module(3, 7)),
                              Qit::genericIfValue(SchanAccel::Coprocessor("cop", 4, SchanAccel::Fapmask(1u))),
                              Qit::genericIfValue(Qit::U32(16)), Qit::genericIfValue(Qit::U32(16))}));
    ADD_FAILURE() << "a fourth argument taken";
  } catch (Qit::UnknownArgException const& e) {
    EXPECT_EQ(e.message(), "unexpected argument for PseudoMcastChipProgrammer");
  }
}

TEST_F(McastPseudo, simulatedProgrammerReadsByNameNameTheGroup) {
  MaxL2MulticastGroupsAllIs(1024);
  auto const p = pseudoMcastChipProgrammerFactory(
      module(1, 2), SchanAccel::Coprocessor("cop", 9, SchanAccel::Fapmask(1u)), 64);
  for (char const* op : {"isHwShadowEntryValid", "getShadowedUnitBitmap"})
    TestSupport::expectRefusalsByName(Qit::genericIf(p), op, {"mcastId"});
}

}  // namespace
