#include "Records/QuillBridgingStatus.h"

QIT_DEFINE_VALUE_TYPE(Quill::Bridging::HostKey, "Quill::Bridging::HostKey", "")
QIT_DEFINE_TYPE_OF(Quill::Bridging::Status, "Quill::Bridging::Status", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Quill::Bridging::Status)

namespace Quill::Bridging {

void Status::collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) {
  if (name == "quillFdbStatus") quillFdbStatus_.capacityIs(size);
  Quill::Table::collectionCapacityIs(name, size);
}

}  // namespace Quill::Bridging
