// The host's topology and VLAN status libraries as a feature agent finds them: their records made by type
// name, their machines registered under their own names.
#include <gtest/gtest.h>

#include "Qit/QitType.h"
#include "Topology/TopologyLibrary.h"

namespace {

TEST(TopologyLibrary, recordsAreMadeByTypeNameAndMachinesAreRegistered) {
  struct Case {
    char const* type;
    char const* base;
  } const cases[] = {
      {"Topology::Library::LibState", "Qit::Entity"},
      {"VlanPhyIntfStatusLib::VlanPhyIntfStatusDir", "Qit::Entity"},
      {"Topology::Library::LibSm", "Qit::PtrInterface"},
      {"Topology::Library::TopologyStatusLibSm", "Qit::PtrInterface"},
      {"VlanStatusLib::LibSm", "Qit::PtrInterface"},
      {"VlanPhyIntfStatusLib::LibHwLagSm", "Qit::PtrInterface"},
  };
  for (auto const& c : cases) {
    Qit::QitType const* t = Qit::QitType::type(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->baseName(), c.base) << c.type;
  }
  auto const state = Qit::QitType::newEntity("Topology::Library::LibState", "topoLibState", nullptr);
  ASSERT_TRUE(dynamic_cast<Topology::Library::LibState*>(state.ptr()));
  EXPECT_EQ(state->name(), "topoLibState");
  auto const dir =
      Qit::QitType::newEntity("VlanPhyIntfStatusLib::VlanPhyIntfStatusDir", "vlanPhyIntfStatusDir", nullptr);
  ASSERT_TRUE(dynamic_cast<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir*>(dir.ptr()));
  EXPECT_EQ(dir->name(), "vlanPhyIntfStatusDir");
}

}  // namespace
