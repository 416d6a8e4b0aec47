// The forwarding library's interface VLAN-id data, shared by the layer-2 sub-agents: Ozo::OzoIntfVlanIdData
// holds the table of interface VLAN ids (IntfVlanId::Table, a named entity) that the agents give it through
// `tableIs`. The top agent makes the data at activation and gives it a table named "intfVlanIdTbl"; the
// multicast agent later replaces it with its own and has the data build its child machine
// (`intfVlanIdSmIs`: the machine that fills the table from the bridging configuration and the private-VLAN
// state). The stand-in carries what the built subsystems use: the machine keeps its inputs; the issues of
// the VLAN-id users add the table's contents.
#pragma once

#include "KeldaCommon/PrivateVlanLib.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Records/BridgingConfig.h"

namespace IntfVlanId {

class Table : public Qit::Entity {
 public:
  QIT_DECLARE(Table, Qit::Entity, "IntfVlanId::Table", QIT_NO_ATTRS)
  explicit Table(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

// The data's child machine: fills the table from the bridging configuration and the private-VLAN state.
class Sm : public Qit::PtrInterface {
 public:
#define INTF_VLAN_ID_SM_ATTRS(A)                                                              \
  A(SCALAR, bridgingConfig, BridgingConfig, ::Qit::Ptr<::Bridging::Config const>)             \
  A(SCALAR, privateVlanLibState, PrivateVlanLibState, ::Qit::Ptr<::PrivateVlanLib::LibState>) \
  A(SCALAR, table, Table, ::Qit::Ptr<::IntfVlanId::Table>)
  QIT_DECLARE(Sm, Qit::PtrInterface, "IntfVlanId::Sm", INTF_VLAN_ID_SM_ATTRS)
#undef INTF_VLAN_ID_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()
};

}  // namespace IntfVlanId

namespace Ozo {

class OzoIntfVlanIdData : public Qit::Entity {
 public:
#define OZO_INTF_VLAN_ID_DATA_ATTRS(A)                     \
  A(SCALAR, table, Table, ::Qit::Ptr<::IntfVlanId::Table>) \
  A(SCALAR, intfVlanIdSm, IntfVlanIdSm, ::Qit::Ptr<::IntfVlanId::Sm>)
  QIT_DECLARE(OzoIntfVlanIdData, Qit::Entity, "Ozo::OzoIntfVlanIdData", OZO_INTF_VLAN_ID_DATA_ATTRS)
#undef OZO_INTF_VLAN_ID_DATA_ATTRS
  explicit OzoIntfVlanIdData(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()

  // Builds the child machine on the inputs (the activity configuration is the loop's, unused here),
  // replacing the one there was.
  Qit::Ptr<IntfVlanId::Sm> intfVlanIdSmIs(Qit::Ptr<Qit::PtrInterface> const& activity,
                                          Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                                          Qit::Ptr<PrivateVlanLib::LibState> const& privateVlanLibState,
                                          Qit::Ptr<IntfVlanId::Table> const& table) {
    (void)activity;
    Qit::Ptr<IntfVlanId::Sm> sm = new IntfVlanId::Sm;
    sm->bridgingConfigIs(bridgingConfig);
    sm->privateVlanLibStateIs(privateVlanLibState);
    sm->tableIs(table);
    intfVlanIdSmIs(sm);
    return sm;
  }
};

}  // namespace Ozo
