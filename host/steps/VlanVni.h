// The "vlanVni" and "vlanVniRemove" steps: a VLAN bridged into a VNI (1 to 16777215), and a VLAN bridged
// into none.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct VlanVniStep : VlanVniSpec {
  static constexpr char const* kKind = "vlanVni";
  static VlanVniStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct VlanVniRemoveStep : VlanVniSpec {  // its VLAN
  static constexpr char const* kKind = "vlanVniRemove";
  static VlanVniRemoveStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, VlanVniStep const& step);
void play(HarnessCall const& c, VlanVniRemoveStep const& step);

}  // namespace KeldaHost
