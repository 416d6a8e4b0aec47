#include "Records/SubIntf.h"

#include "Qit/GenericIf.h"

QIT_DEFINE_VALUE_TYPE(Interface::SubIntfConfig, "Interface::SubIntfConfig", "")
QIT_DEFINE_TYPE_OF(Interface::SubIntfConfigDir, "Interface::SubIntfConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Interface::SubIntfConfigDir)
QIT_DEFINE_VALUE_TYPE(Interface::SubIntfStatus, "Interface::SubIntfStatus", "")
QIT_DEFINE_TYPE_OF(Interface::SubIntfStatusDir, "Interface::SubIntfStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Interface::SubIntfStatusDir)
QIT_DEFINE_VALUE_TYPE(Interface::Hardware::SubIntfStatus, "Interface::Hardware::SubIntfStatus", "")
QIT_DEFINE_TYPE_OF(Interface::Hardware::SubIntfStatusDir, "Interface::Hardware::SubIntfStatusDir",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Interface::Hardware::SubIntfStatusDir)
QIT_DEFINE_TYPE(Pseudowire::Status, "Pseudowire::Status")
QIT_DEFINE_NEW_ENTITY(Pseudowire::Status)
QIT_DEFINE_TYPE(OzoPw::PwHwStatus, "OzoPw::PwHwStatus")
QIT_DEFINE_NEW_ENTITY(OzoPw::PwHwStatus)
