#include "Records/FabricIntfStatus.h"

QIT_DEFINE_TYPE_OF(Interface::FabricIntfStatusDir, "Interface::FabricIntfStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Interface::FabricIntfStatusDir)
