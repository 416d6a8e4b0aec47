#include "Records/BridgingVlanStatus.h"

QIT_DEFINE_ENUM_TYPE(Bridging::VlanPortMode, "Bridging::VlanPortMode", "")
QIT_DEFINE_VALUE_TYPE(Bridging::VlanPortStatus, "Bridging::VlanPortStatus", "")
QIT_DEFINE_PLAIN_TYPE(Bridging::VlanStatus, "Bridging::VlanStatus", "Qit::PtrInterface")
QIT_DEFINE_TYPE(Bridging::VlanStatusDir, "Bridging::VlanStatusDir")
QIT_DEFINE_NEW_ENTITY(Bridging::VlanStatusDir)
