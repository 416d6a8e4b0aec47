#include "common/KeldaL2L2xStagingConfig.h"

#include "common/KeldaL2TypeName.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2xStagingConfig, "KeldaL2::L2xStagingConfig", "Qit::PtrInterface")
// Registered under its short name as well: tools name it either way.
KELDAL2_TYPE_NAME(KeldaL2::L2xStagingConfig, "L2xStagingConfig", "Qit::PtrInterface")

Qit::Ptr<L2xStagingConfig> l2xStagingConfigFactory() { return new L2xStagingConfig(); }

Qit::Ptr<L2xStagingConfig> L2xStagingConfig::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "L2xStagingConfig", 0);
  return l2xStagingConfigFactory();
}

}  // namespace KeldaL2
