#include "Ozo/OzoMacTable.h"

QIT_DEFINE_TYPE(OzoTypes::MacTable, "OzoTypes::MacTable")
QIT_DEFINE_NEW_ENTITY(OzoTypes::MacTable)
