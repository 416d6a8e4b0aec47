#include "Records/VxlanCounters.h"

QIT_DEFINE_TYPE_OF(Bridging::HwCapabilities, "Bridging::HwCapabilities", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Bridging::HwCapabilities)
QIT_DEFINE_TYPE_OF(Vxlan::VxlanHwCounter, "Vxlan::VxlanHwCounter", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Vxlan::VxlanHwCounter)
