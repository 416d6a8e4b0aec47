// The host LAG library's recirculation status ("lag/recirc/status"): for each feature that uses a
// recirculation channel, the port-channel that carries it (`featureToLag`; a feature without one reads as
// the empty interface). Feature 1 is VXLAN routing.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/Nexo.h"

namespace Lag::Recirc {

using RecircFeature = std::uint32_t;
inline constexpr RecircFeature recircFeatureVxlanRouting = 1;

class RecircFeatureStatus : public Qit::Entity {
 public:
#define LAG_RECIRC_FEATURE_STATUS_ATTRS(A) \
  A(COLL, featureToLag, FeatureToLag, ::Qit::RbTreeMap, ::Lag::Recirc::RecircFeature, ::Nexo::IntfId)
  QIT_DECLARE(RecircFeatureStatus, Qit::Entity, "Lag::Recirc::RecircFeatureStatus",
              LAG_RECIRC_FEATURE_STATUS_ATTRS)
#undef LAG_RECIRC_FEATURE_STATUS_ATTRS
  explicit RecircFeatureStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Lag::Recirc
