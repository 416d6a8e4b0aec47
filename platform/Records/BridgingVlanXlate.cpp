#include "Records/BridgingVlanXlate.h"

QIT_DEFINE_VALUE_TYPE(Bridging::VlanXlateKey, "Bridging::VlanXlateKey", "")
QIT_DEFINE_VALUE_TYPE(Bridging::VlanXlateMapping, "Bridging::VlanXlateMapping", "")
QIT_DEFINE_TYPE(Bridging::VlanXlateStatusDir, "Bridging::VlanXlateStatusDir")
QIT_DEFINE_NEW_ENTITY(Bridging::VlanXlateStatusDir)
