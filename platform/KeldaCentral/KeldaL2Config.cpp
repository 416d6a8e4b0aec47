#include "KeldaCentral/KeldaL2Config.h"

QIT_DEFINE_TYPE(KeldaCentral::KeldaL2Config, "KeldaCentral::KeldaL2Config")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::KeldaL2Config)
