#include "types/KeldaL2VxlanInfo.h"

#include <sstream>

#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace KeldaL2 {

VxlanInfo::VxlanInfo(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  Qit::parseValueText("KeldaL2::VxlanInfo", pos, end, [&](Qit::String8 const& name) {
    if (name == "vfi") {
      Qit::readValue(pos, end, &vfi_);
    } else if (name == "vp") {
      Qit::readValue(pos, end, &vp_);
    } else {
      return false;
    }
    return true;
  });
}

std::vector<reflect::Row<VxlanInfo>> const& VxlanInfo::qitRows() {
  using V = VxlanInfo;
  static std::vector<reflect::Row<V>> const rows = {
      {"vfi", 2, reflect::reader<V>([](V& v) { return v.vfi(); }), nullptr},
      {"vp", 3, reflect::reader<V>([](V& v) { return v.vp(); }), nullptr},
  };
  return rows;
}

std::ostream& operator<<(std::ostream& os, VxlanInfo const& v) {
  return os << "Value('KeldaL2::VxlanInfo', ** {'vfi': " << v.vfi() << ", 'vp': " << v.vp() << "})";
}

Qit::String8 valueToStrep(VxlanInfo const& v) {
  std::ostringstream os;
  os << v;
  return Qit::String8(os.str());
}

VxlanInfo VxlanInfo::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "VxlanInfo", 2);
  if (a.size() == 0) return VxlanInfo();
  std::uint16_t const vfi = a.at<std::uint16_t>(0, "vfi");
  return VxlanInfo(vfi, a.at<std::uint16_t>(1, "vp"));
}

}  // namespace KeldaL2

QIT_DEFINE_VALUE_TYPE(KeldaL2::VxlanInfo, "KeldaL2::VxlanInfo", "")
