#include "KeldaCentral/KeldaVTPortStatus.h"

QIT_DEFINE_TYPE_OF(KeldaCentral::KeldaVTPortStatus, "KeldaCentral::KeldaVTPortStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::KeldaVTPortStatus)
