// The forwarding library's interface VLAN-id data, shared by the layer-2 sub-agents: Ozo::OzoIntfVlanIdData
// holds the table of interface VLAN ids (IntfVlanId::Table, a named entity) that the agents give it through
// `tableIs`. The top agent makes the data at activation and gives it a table named "intfVlanIdTbl"; the
// multicast agent later replaces it with its own. The stand-in carries what the built subsystems use; the
// issues of the VLAN-id users add the table's contents and the data's child machine.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace IntfVlanId {

class Table : public Qit::Entity {
 public:
  QIT_DECLARE(Table, Qit::Entity, "IntfVlanId::Table", QIT_NO_ATTRS)
  explicit Table(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace IntfVlanId

namespace Ozo {

class OzoIntfVlanIdData : public Qit::Entity {
 public:
#define OZO_INTF_VLAN_ID_DATA_ATTRS(A) A(SCALAR, table, Table, ::Qit::Ptr<::IntfVlanId::Table>)
  QIT_DECLARE(OzoIntfVlanIdData, Qit::Entity, "Ozo::OzoIntfVlanIdData", OZO_INTF_VLAN_ID_DATA_ATTRS)
#undef OZO_INTF_VLAN_ID_DATA_ATTRS
  explicit OzoIntfVlanIdData(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Ozo
