/*
 * Defines the type records of the RIB's host value, host tables and source entry, and passes a
 * capacity given by collection name on to the host map.
 */
#include "Records/L2Rib.h"

QIT_DEFINE_VALUE_TYPE(L2Rib::Host, "L2Rib::Host", "")
QIT_DEFINE_TYPE_OF(L2Rib::HostInput, "L2Rib::HostInput", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(L2Rib::HostInput)
QIT_DEFINE_TYPE_OF(L2Rib::HostOutput, "L2Rib::HostOutput", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(L2Rib::HostOutput)
QIT_DEFINE_TYPE_OF(L2Rib::SourceDirEntry, "L2Rib::SourceDirEntry", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(L2Rib::SourceDirEntry)

namespace L2Rib {

void HostInput::collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) {
  // Only "host" sizes the map; the base table gets every name and size.
  if (name == "host") host_.capacityIs(size);
  Quill::Table::collectionCapacityIs(name, size);
}

void HostOutput::collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) {
  // The output's collection is also named "host", but each table sizes its own map.
  if (name == "host") host_.capacityIs(size);
  Quill::Table::collectionCapacityIs(name, size);
}

}  // namespace L2Rib
