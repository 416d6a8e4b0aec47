/*
 * Defines the type records of the two multicast tables and routes a capacity given by collection
 * name to the matching map.
 */
#include "Records/KeldaL2Mcast.h"

QIT_DEFINE_TYPE(KeldaL2::McastMacAddrStatus, "KeldaL2::McastMacAddrStatus")
QIT_DEFINE_NEW_ENTITY(KeldaL2::McastMacAddrStatus)
QIT_DEFINE_TYPE(KeldaL2::ModMcIdToPortBitmapDir, "KeldaL2::ModMcIdToPortBitmapDir")
QIT_DEFINE_NEW_ENTITY(KeldaL2::ModMcIdToPortBitmapDir)

namespace KeldaL2 {

void McastMacAddrStatus::collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) {
  // For another name the map keeps its capacity; the base table is told in either case.
  if (name == "mcastMacAddr") mcastMacAddr_.capacityIs(size);
  Quill::Table::collectionCapacityIs(name, size);
}

void ModMcIdToPortBitmapDir::collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) {
  // The text must equal the attribute name in the header, or the map is silently left unsized.
  if (name == "modMcIdToPortBitmap") modMcIdToPortBitmap_.capacityIs(size);
  Quill::Table::collectionCapacityIs(name, size);
}

}  // namespace KeldaL2
