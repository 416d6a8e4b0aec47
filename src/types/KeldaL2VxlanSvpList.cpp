#include "types/KeldaL2VxlanSvpList.h"

#include "Qit/GenericIf.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanSvpList, "KeldaL2::VxlanSvpList", "Qit::PtrInterface")

namespace KeldaL2 {

Qit::Ptr<VxlanSvpList> VxlanSvpList::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const checked(args, "VxlanSvpList", 0);
  (void)checked;
  return vxlanSvpListFactory();
}

Qit::Ptr<VxlanSvpList> vxlanSvpListFactory() { return new VxlanSvpList; }

}  // namespace KeldaL2
