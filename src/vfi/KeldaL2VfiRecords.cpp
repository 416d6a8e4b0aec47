#include "vfi/KeldaL2VfiRecords.h"

#include "common/KeldaL2TypeName.h"

// The records and their collections are registered under their short names as well as their full ones.
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiConfig, "KeldaL2::VfiConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiStatus, "KeldaL2::VfiStatus", "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VfiConfigDir, "KeldaL2::VfiConfigDir", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VfiStatusDir, "KeldaL2::VfiStatusDir", "Qit::PtrInterface")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiConfig, "VfiConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiStatus, "VfiStatus", "")
KELDAL2_TYPE_NAME(KeldaL2::VfiConfigDir, "VfiConfigDir", "Qit::PtrInterface")
KELDAL2_TYPE_NAME(KeldaL2::VfiStatusDir, "VfiStatusDir", "Qit::PtrInterface")

namespace KeldaL2 {

Qit::Ptr<VfiConfigDir> vfiConfigDirFactory() { return new VfiConfigDir(); }

Qit::Ptr<VfiConfigDir> VfiConfigDir::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "VfiConfigDir", 0);
  return vfiConfigDirFactory();
}

}  // namespace KeldaL2
