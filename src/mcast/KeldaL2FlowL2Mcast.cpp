/*
 * Registers the record type and makes new, empty, reference-counted records.
 */
#include "mcast/KeldaL2FlowL2Mcast.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::FlowL2Mcast, "FlowL2Mcast", "Qit::PtrInterface")

Qit::Ptr<FlowL2Mcast> flowL2McastFactory() { return new FlowL2Mcast; }

}  // namespace KeldaL2
