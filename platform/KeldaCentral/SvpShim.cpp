/*
 * Holds the Qit definitions for the shim's status entity and its edge entry value.
 */
#include "KeldaCentral/SvpShim.h"

QIT_DEFINE_VALUE_TYPE(KeldaCentral::EdgeVportStatusEntry, "KeldaCentral::EdgeVportStatusEntry", "")
QIT_DEFINE_TYPE_OF(KeldaCentral::SvpShimStatus, "KeldaCentral::SvpShimStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::SvpShimStatus)
