/*
 * Defines the type records and new-entity definitions of the MLAG status and host table.
 */
#include "Records/Mlag.h"

QIT_DEFINE_TYPE(Mlag::Status, "Mlag::Status")
QIT_DEFINE_NEW_ENTITY(Mlag::Status)
QIT_DEFINE_TYPE(Mlag::HostTable, "Mlag::HostTable")
QIT_DEFINE_NEW_ENTITY(Mlag::HostTable)
