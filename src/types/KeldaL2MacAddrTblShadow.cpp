#include "types/KeldaL2MacAddrTblShadow.h"

namespace KeldaL2 {

Qit::Ptr<MacAddrTblShadow> macAddrTblShadowFactory(Qit::Name const& name) {
  return new MacAddrTblShadow(name);
}

}  // namespace KeldaL2

QIT_DEFINE_TYPE(KeldaL2::MacAddrTblShadow, "KeldaL2::MacAddrTblShadow")

Qit::Ptr<Qit::Entity> KeldaL2::MacAddrTblShadow::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  return KeldaL2::macAddrTblShadowFactory(name);
}
