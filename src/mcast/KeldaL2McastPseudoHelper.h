// KeldaL2::PseudoMcastHelper: the multicast group manager of a test run without switch chips.
//
// Role: a test harness builds it by type name ("KeldaL2::PseudoMcastHelper") or through
// `pseudoMcastHelperFactory`, with the group manager's four arguments, and puts it where the multicast base
// and the multicast reactor use a group manager; nothing in the agent makes one. All the group logic is the
// group manager's own (id pool, pending records, the shadow compare that picks the modules to write, the
// completion handling, the publication of multicast MAC entries, warm-restart recovery), with three changes:
//   - a write or clear request handed to a module is recorded in the module engine's table of outstanding
//     requests (`requestIs`) and sent nowhere, so that the test completes it when and how it chooses
//     (`PseudoSchanReqCompletionSm`);
//   - the request time-out, stored apart from the group manager's, starts at 0.0 (never over time) instead
//     of 10.0 seconds;
//   - every change of `recoverMcastGroupOpId` runs the warm-restart group recovery at once.
// Read-back and bulk-read requests take the group manager's own road.
//
// Owns what the group manager owns; borrows the common multicast data it may be pointed at (`scmd`, read by
// nothing in the system) and never owns the requests it records (the engines' tables do).
//
// Invariant: a recorded request's module has a programmer with an engine (the callers drew the request's
// transaction id from that engine); a missing one is a broken invariant.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/QitType.h"
#include "Qit/Trigger.h"
#include "Qit/Types.h"
#include "mcast/KeldaL2McastHelper.h"

namespace KeldaL2 {

class KeldaL2CommonMulticastData;

class PseudoMcastHelper : public KeldaL2McastHelper {
 public:
#define KELDAL2_PSEUDO_MCAST_HELPER_ATTRS(A)                              \
  A(SCALAR, scmd, Scmd, ::KeldaL2::KeldaL2CommonMulticastData*, nullptr)  \
  A(TRIGGER, recoverMcastGroupOpId, RecoverMcastGroupOpId, ::Qit::U32, 0) \
  A(OPERATION, handleRecoverMcastGroupOpId, HandleRecoverMcastGroupOpId)
  QIT_DECLARE(PseudoMcastHelper, KeldaL2McastHelper, "KeldaL2::PseudoMcastHelper",
              KELDAL2_PSEUDO_MCAST_HELPER_ATTRS)
#undef KELDAL2_PSEUDO_MCAST_HELPER_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `name`, `intfToBitmapPosition`, `platformHelper` and `dataFactory`.
  static Qit::Ptr<PseudoMcastHelper> qitConstruct(Qit::GenericIf::List const& args);

  // The group manager's construction; the three attributes at their initial values.
  PseudoMcastHelper(Qit::Name const& name, Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
                    Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
                    Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory);
  ~PseudoMcastHelper() override;

  // "scmd", "recoverMcastGroupOpId", "handleRecoverMcastGroupOpId"; every other id is the group manager's.
  Qit::String8 attributeString(Qit::AttributeId id) const override;

  // The request time-out, kept apart from the group manager's own (which stays 10.0 and is never read):
  // 0.0 at first, so an engine set up with it never marks a request over time. A change notifies the
  // group manager's `onRequestTimeout()`; by name "requestTimeout" reaches this value.
  double const& requestTimeout() const noexcept override { return requestTimeout_; }

  // Runs the group manager's warm-restart recovery from the modules' shadows and the group-index shadow.
  void handleRecoverMcastGroupOpId();

  // Records a write of `bmp` to group `mcastId` of module `modId` (status `failed` until completed) in the
  // module engine's outstanding requests under `transactionId`; nothing is sent and nothing traced.
  void addPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId, McastId const& mcastId,
                           Qit::Ptr<SingleChipBitmap const> const& bmp) override;
  // Records a clear of entry `index` of module `modId` the same way.
  void addClearPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                long long const& index) override;
  void requestTimeoutIs(Qit::Arg<double> seconds) override;

 private:
  double requestTimeout_ = 0.0;
};

Qit::Ptr<PseudoMcastHelper> pseudoMcastHelperFactory(
    Qit::Name const& name, Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
    Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
    Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory);

}  // namespace KeldaL2
