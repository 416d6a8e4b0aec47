#include "Records/FastServerFailover.h"

QIT_DEFINE_TYPE_OF(FastServerFailover::Hardware::Status, "FastServerFailover::Hardware::Status",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(FastServerFailover::Hardware::Status)
