/*
 * Defines the five remote MAC entity types declared in the header, one pair of macros per class.
 */
#include "Ozo/OzoVxlanRemoteMac.h"

// VniEntry has no pair here because it is a Qit::Value declared through QIT_VALUE, not an entity.
QIT_DEFINE_TYPE(Ozo::VXLAN::VlanVniMapShadow, "Ozo::VXLAN::VlanVniMapShadow")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::VlanVniMapShadow)
QIT_DEFINE_TYPE(Ozo::VXLAN::RemoteMacInfoDir, "Ozo::VXLAN::RemoteMacInfoDir")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::RemoteMacInfoDir)
QIT_DEFINE_TYPE(Ozo::VXLAN::OzoVniInfo, "Ozo::VXLAN::OzoVniInfo")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::OzoVniInfo)
QIT_DEFINE_TYPE(Ozo::VXLAN::VtepEvent, "Ozo::VXLAN::VtepEvent")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::VtepEvent)
QIT_DEFINE_TYPE(Ozo::VXLAN::RemoteMacInfoTable, "Ozo::VXLAN::RemoteMacInfoTable")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::RemoteMacInfoTable)
