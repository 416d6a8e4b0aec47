#include "types/KeldaL2KeldaPortStatus.h"

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "common/KeldaL2TypeName.h"

namespace KeldaL2 {

void KeldaPortStatus::qitReinstantiate(Nexo::IntfId const& intfName) const {
  if (intfName == this->intfName()) return;
  Qit::throwNameInUseException(Qit::reinstantiateError(Qit::quoted(name()), "_intfName",
                                                       Qit::quoted(intfName.stringValue()),
                                                       Qit::quoted(this->intfName().stringValue())));
}

Qit::Ptr<KeldaPortStatus> KeldaPortStatusDir::portStatusIs(Nexo::IntfId const& intfName,
                                                           KeldaCentral::KeldaModPort portId) {
  Qit::Ptr<KeldaPortStatus> member = newPortStatus(portId, intfName);
  if (!member) Qit::throwRangeException("null ValidPtr");
  return member;
}

// The members outlive a container only through other holders: they lose their parent. The observers of a
// container that is going away are not called back (they would reach an object in destruction).
KeldaPortStatusDir::~KeldaPortStatusDir() {
  for (auto it = portStatusIteratorConst(); it; ++it) Qit::AttrOps::setParent(it.value().ptr(), nullptr);
}

}  // namespace KeldaL2

QIT_DEFINE_TYPE_OF(KeldaL2::KeldaPortStatus, "KeldaL2::KeldaPortStatus", "OzoTypes::OzoPortStatus")

Qit::String8 KeldaL2::KeldaPortStatus::attributeString(Qit::AttributeId id) const {
  if (id == AttrId::portId) return "portId";
  return OzoTypes::OzoPortStatus::attributeString(id);
}

// A port status record is made only by its collection, from an interface id and a port.
Qit::Ptr<Qit::Entity> KeldaL2::KeldaPortStatus::_Type::newEntity(Qit::Name const& name, Qit::Dir* dir) const {
  return Qit::QitType::newEntity(name, dir);
}

QIT_DEFINE_TYPE_OF(KeldaL2::KeldaPortStatusDir, "KeldaL2::KeldaPortStatusDir", "Qit::Entity")

Qit::String8 KeldaL2::KeldaPortStatusDir::attributeString(Qit::AttributeId id) const {
  if (id == AttrId::portStatus) return "portStatus";
  return Qit::Entity::attributeString(id);
}
QIT_DEFINE_NEW_ENTITY(KeldaL2::KeldaPortStatusDir)

// Both types are registered under their short names as well (tools name them either way); the directory is
// made by either.
KELDAL2_TYPE_NAME(KeldaL2::KeldaPortStatus, "KeldaPortStatus", "OzoTypes::OzoPortStatus")
KELDAL2_TYPE_NAME(KeldaL2::KeldaPortStatusDir, "KeldaPortStatusDir", "Qit::Entity")
