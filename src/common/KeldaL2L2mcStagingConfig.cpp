#include "common/KeldaL2L2mcStagingConfig.h"

#include "common/KeldaL2TypeName.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2mcStagingConfig, "KeldaL2::L2mcStagingConfig", "Qit::PtrInterface")
// Registered under its short name as well: tools name it either way.
KELDAL2_TYPE_NAME(KeldaL2::L2mcStagingConfig, "L2mcStagingConfig", "Qit::PtrInterface")

Qit::Ptr<L2mcStagingConfig> l2mcStagingConfigFactory() { return new L2mcStagingConfig(); }

Qit::Ptr<L2mcStagingConfig> L2mcStagingConfig::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "L2mcStagingConfig", 0);
  return l2mcStagingConfigFactory();
}

}  // namespace KeldaL2
