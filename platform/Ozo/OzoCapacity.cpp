/*
 * Defines the framework's type records for the table capacity entity and its two value types.
 */
#include "Ozo/OzoCapacity.h"

QIT_DEFINE_TYPE(OzoCapacity::TableCapacity, "OzoCapacity::TableCapacity")
QIT_DEFINE_NEW_ENTITY(OzoCapacity::TableCapacity)
QIT_DEFINE_VALUE_TYPE(OzoCapacity::TableKey, "OzoCapacity::TableKey", "")
QIT_DEFINE_VALUE_TYPE(OzoCapacity::TableEntry, "OzoCapacity::TableEntry", "")
