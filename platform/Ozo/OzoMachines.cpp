#include "Ozo/OzoParitySm.h"
#include "Ozo/StormControlDropSm.h"

QIT_DEFINE_PLAIN_TYPE(Ozo::StormControlDropSm, "Ozo::StormControlDropSm", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Ozo::OzoParitySm, "Ozo::OzoParitySm", "Qit::PtrInterface")
