#include "KeldaCentral/PortTabWriteRequestDir.h"

QIT_DEFINE_TYPE(KeldaCentral::PortTabWriteRequestDir, "KeldaCentral::PortTabWriteRequestDir")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::PortTabWriteRequestDir)
