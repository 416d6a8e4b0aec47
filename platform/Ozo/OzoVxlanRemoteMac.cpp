#include "Ozo/OzoVxlanRemoteMac.h"

QIT_DEFINE_TYPE(Ozo::VXLAN::VlanVniMapShadow, "Ozo::VXLAN::VlanVniMapShadow")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::VlanVniMapShadow)
QIT_DEFINE_TYPE(Ozo::VXLAN::RemoteMacInfoDir, "Ozo::VXLAN::RemoteMacInfoDir")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::RemoteMacInfoDir)
