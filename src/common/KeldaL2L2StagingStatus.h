// KeldaL2::L2StagingStatus: what the warm-restart staging machine decided from the staging reports.
//
// One record per agent, made by the top agent at activation and shared by counted pointer with the staging
// machine (its only writer), the MAC address machine and the multicast agent (readers, and through them the
// table reader and the multicast reactor, which react to the candidate and recovery sets). Not mounted.
//
//   l2xCandidateModId          chips reported `unknown` while L2X staging was open: reference candidates
//   l2xReferenceModId          the chip elected as the reference of the L2X recovery (64: none)
//   recoveredMcastId           multicast groups of which an entry was found in a read-back L2X table
//   l2xStagingComplete         L2X staging is complete
//   l2mcShadowRecoveringModId  chips whose L2MC shadow recovery is pending
//   l2mcStagingComplete        L2MC staging is complete
//
// The sets hold only `true` (a key is removed, never set false); a lookup of an absent key reads false. The
// machine keeps the elected reference out of the candidate set, and sets the two completion flags once.
#pragma once

#include "KeldaCentral/ModId.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class L2StagingStatus : public Qit::PtrInterface {
 public:
#define KELDA_L2_STAGING_STATUS_ATTRS(A)                                                                     \
  A(COLL, l2xCandidateModId, L2xCandidateModId, ::Qit::HashMap, ::KeldaCentral::ModId, bool)                 \
  A(SCALAR, l2xReferenceModId, L2xReferenceModId, ::KeldaCentral::ModId, 64)                                 \
  A(COLL, recoveredMcastId, RecoveredMcastId, ::Qit::HashMap, ::Qit::I64, bool)                              \
  A(SCALAR, l2xStagingComplete, L2xStagingComplete, bool, false)                                             \
  A(COLL, l2mcShadowRecoveringModId, L2mcShadowRecoveringModId, ::Qit::HashMap, ::KeldaCentral::ModId, bool) \
  A(SCALAR, l2mcStagingComplete, L2mcStagingComplete, bool, false)
  QIT_DECLARE(L2StagingStatus, Qit::PtrInterface, "KeldaL2::L2StagingStatus", KELDA_L2_STAGING_STATUS_ATTRS)
#undef KELDA_L2_STAGING_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  L2StagingStatus() = default;
};

// A fresh record: empty sets, no reference, nothing complete.
Qit::Ptr<L2StagingStatus> l2StagingStatusFactory();

}  // namespace KeldaL2
