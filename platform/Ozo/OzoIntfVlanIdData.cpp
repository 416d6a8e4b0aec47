/*
 * Registers the Qit types of the interface VLAN-id table, its holder and the child machine.
 */
#include "Ozo/OzoIntfVlanIdData.h"

QIT_DEFINE_TYPE(IntfVlanId::Table, "IntfVlanId::Table")
QIT_DEFINE_NEW_ENTITY(IntfVlanId::Table)
QIT_DEFINE_TYPE(Ozo::OzoIntfVlanIdData, "Ozo::OzoIntfVlanIdData")
QIT_DEFINE_NEW_ENTITY(Ozo::OzoIntfVlanIdData)
QIT_DEFINE_PLAIN_TYPE(IntfVlanId::Sm, "IntfVlanId::Sm", "Qit::PtrInterface")
