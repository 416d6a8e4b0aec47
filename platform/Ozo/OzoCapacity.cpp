#include "Ozo/OzoCapacity.h"

QIT_DEFINE_TYPE(OzoCapacity::TableCapacity, "OzoCapacity::TableCapacity")
QIT_DEFINE_NEW_ENTITY(OzoCapacity::TableCapacity)
