#include "Qit/Dir.h"

namespace Qit {

QIT_DEFINE_TYPE(Qit::Dir, "Qit::Dir")
QIT_DEFINE_NEW_ENTITY(Qit::Dir)

Ptr<Entity> Dir::entityIs(Name const& name, String8 const& typeName) {
  if (Ptr<Entity> existing = entity(name)) {
    QitType const* t = existing->fwkType();
    String8 current = t ? t->name() : String8("<unknown>");
    if (current != typeName)
      throwNameInUseException(reinstantiateError(name, "_typeName", typeName, current));
    return existing;
  }
  Ptr<Entity> child = QitType::newEntity(typeName, name, this);
  if (!child) throwRangeException("null ValidPtr");
  entityIs(name, child);
  return child;
}

}  // namespace Qit
