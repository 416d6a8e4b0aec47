/*
 * Registers the VTEP helper's Qit type and its creation as a named entity.
 */
#include "Ozo/OzoHelperVtep.h"

QIT_DEFINE_TYPE_OF(OzoHelper::OzoHelperVtep, "OzoHelper::OzoHelperVtep", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(OzoHelper::OzoHelperVtep)
