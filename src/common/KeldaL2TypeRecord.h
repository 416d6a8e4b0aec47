// The plug-in's earlier names for the framework's records of factory-made object types (Qit/QitType.h):
// KELDA_L2_PLAIN_TYPE_RECORD() is QIT_PLAIN_TYPE_RECORD(), KELDA_L2_DEFINE_PLAIN_TYPE(Class, name) is
// QIT_DEFINE_PLAIN_TYPE with the framework's reference-counted object as base. New code names the
// framework's macros, which also take the base.
#pragma once

#include "Qit/QitType.h"

#define KELDA_L2_PLAIN_TYPE_RECORD() QIT_PLAIN_TYPE_RECORD()
#define KELDA_L2_DEFINE_PLAIN_TYPE(Class, text) QIT_DEFINE_PLAIN_TYPE(Class, text, "Qit::PtrInterface")
