/*
 * Holds the Qit type and new-entity definitions of the VLAN topology record.
 */
#include "KeldaCentral/VlanToTopoDir.h"

QIT_DEFINE_TYPE_OF(KeldaVlanTopo::VlanToTopoDir, "KeldaVlanTopo::VlanToTopoDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaVlanTopo::VlanToTopoDir)
