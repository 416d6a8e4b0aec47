// The forwarding library's VXLAN records a feature agent makes: each made by type name under its name.
#include <gtest/gtest.h>

#include "Ozo/OzoVxlanRecords.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/QitType.h"

namespace {

TEST(OzoVxlanRecords, eachIsMadeByTypeNameAsAnEntityOfThatType) {
  char const* const types[] = {
      "Ozo::VXLAN::OzoVxlanInfo",       "Ozo::VXLAN::VtepConfigDir",      "Ozo::VXLAN::VtepStatusDir",
      "Ozo::VXLAN::VtepGroupConfigDir", "Ozo::VXLAN::VtepGroupStatusDir", "Ozo::VXLAN::RemoteMacInfoDir",
      "Ozo::VXLAN::OzoVniInfo",         "Ozo::VXLAN::VtepEvent",          "Ozo::VXLAN::RemoteMacInfoTable",
  };
  for (char const* type : types) {
    SCOPED_TRACE(type);
    auto const made = Qit::QitType::newEntity(type, "record", nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "record");
    ASSERT_TRUE(made->fwkType());
    EXPECT_EQ(made->fwkType()->name(), type);
  }
}

}  // namespace
