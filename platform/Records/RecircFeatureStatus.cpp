#include "Records/RecircFeatureStatus.h"

QIT_DEFINE_TYPE_OF(Lag::Recirc::RecircFeatureStatus, "Lag::Recirc::RecircFeatureStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Lag::Recirc::RecircFeatureStatus)
