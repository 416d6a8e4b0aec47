/*
 * Supplies the out-of-line type definitions for the topology and VLAN status classes, with one
 * macro family for each kind of type: entities, plain pointer types and a single value type. There
 * is no logic here, as the constructors and accessors are inline in the header.
 */
#include "Topology/TopologyLibrary.h"

// An entity takes two macros, its type and its new-entity hook; a plain type takes one.
QIT_DEFINE_TYPE_OF(Topology::Library::LibState, "Topology::Library::LibState", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Topology::Library::LibState)
QIT_DEFINE_PLAIN_TYPE(Topology::Library::LibSm, "Topology::Library::LibSm", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Topology::Library::TopologyStatusLibSm, "Topology::Library::TopologyStatusLibSm",
                      "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(VlanStatusLib::LibSm, "VlanStatusLib::LibSm", "Qit::PtrInterface")
QIT_DEFINE_VALUE_TYPE(VlanPhyIntfStatusLib::VlanPhyIntf, "VlanPhyIntfStatusLib::VlanPhyIntf", "")
QIT_DEFINE_PLAIN_TYPE(VlanPhyIntfStatusLib::VlanPhyIntfStatus, "VlanPhyIntfStatusLib::VlanPhyIntfStatus",
                      "Qit::PtrInterface")
QIT_DEFINE_TYPE_OF(VlanPhyIntfStatusLib::VlanPhyIntfStatusDir, "VlanPhyIntfStatusLib::VlanPhyIntfStatusDir",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(VlanPhyIntfStatusLib::VlanPhyIntfStatusDir)
QIT_DEFINE_PLAIN_TYPE(VlanPhyIntfStatusLib::LibHwLagSm, "VlanPhyIntfStatusLib::LibHwLagSm",
                      "Qit::PtrInterface")
