/*
 * Defines the type records of the snooping, IPv6 and VLAN interface status types, with a
 * new-entity definition for each named entity.
 */
#include "Records/IgmpSnooping.h"

// The group and VLAN records are built from a MAC or a VLAN id, not from an entity name, so they
// take the plain form without a new-entity definition.
QIT_DEFINE_PLAIN_TYPE(Bridging::IgmpSnooping::EthGroupStatus, "Bridging::IgmpSnooping::EthGroupStatus",
                      "Qit::PtrInterface")

QIT_DEFINE_PLAIN_TYPE(Bridging::IgmpSnooping::VlanStatus, "Bridging::IgmpSnooping::VlanStatus",
                      "Qit::PtrInterface")
QIT_DEFINE_TYPE(Bridging::IgmpSnooping::Status, "Bridging::IgmpSnooping::Status")
QIT_DEFINE_NEW_ENTITY(Bridging::IgmpSnooping::Status)
QIT_DEFINE_TYPE(Bridging::IgmpSnooping::HwConfig, "Bridging::IgmpSnooping::HwConfig")
QIT_DEFINE_NEW_ENTITY(Bridging::IgmpSnooping::HwConfig)
QIT_DEFINE_TYPE(Ip6::Status, "Ip6::Status")
QIT_DEFINE_NEW_ENTITY(Ip6::Status)
QIT_DEFINE_TYPE(Interface::VlanIntfStatusDir, "Interface::VlanIntfStatusDir")
QIT_DEFINE_NEW_ENTITY(Interface::VlanIntfStatusDir)
