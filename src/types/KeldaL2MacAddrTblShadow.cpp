/*
 * Lets the framework build the MAC table record by name and name its collection. Construction from
 * an argument list and by the type object both end in `macAddrTblShadowFactory`.
 */
#include "types/KeldaL2MacAddrTblShadow.h"

namespace KeldaL2 {

Qit::Ptr<MacAddrTblShadow> macAddrTblShadowFactory(Qit::Name const& name) {
  // The destructor is protected, so the record is held through a Ptr from the start.
  return new MacAddrTblShadow(name);
}

Qit::Ptr<MacAddrTblShadow> MacAddrTblShadow::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "MacAddrTblShadow", 1);
  return macAddrTblShadowFactory(a.at<Qit::Name>(0, "name"));
}

Qit::String8 MacAddrTblShadow::attributeString(Qit::AttributeId id) const {
  if (id == AttrId::macEntry) return "macEntry";
  return Qit::Entity::attributeString(id);
}

}  // namespace KeldaL2

QIT_DEFINE_TYPE_OF(KeldaL2::MacAddrTblShadow, "KeldaL2::MacAddrTblShadow", "Qit::Entity")

Qit::Ptr<Qit::Entity> KeldaL2::MacAddrTblShadow::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  return KeldaL2::macAddrTblShadowFactory(name);
}
