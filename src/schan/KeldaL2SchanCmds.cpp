/*
 * Carries the results of finished S-channel batches to whoever waits for them. A table-read batch
 * tells its reader whether the table was read, and a register-read batch reduces its commands to
 * one flag for its handler; both do so in handleCmdsResult, which the ring status machine calls. A
 * table-read batch may outlive its reader, whereas a register-read batch holds a counted reference
 * to its handler. From a nested batch, tableReadOutcomeOf climbs to the table read it belongs to.
 * Factories build the batches, and in the by-name access each class passes unknown operations to
 * its parent.
 */
#include "schan/KeldaL2SchanCmds.h"

#include <tuple>

#include "KeldaCentral/SchanCmd.h"
#include "Qit/Trace.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "types/KeldaL2Types.h"

namespace KeldaL2 {

// Keeps the reader's completion anchor instead of the reader itself, so a reader that goes away
// while the batch is in flight is noticed at completion. A null reader is accepted and gives a
// null anchor.
KeldaL2SchanTblReadCmds::KeldaL2SchanTblReadCmds(std::uint64_t const& transactionId,
                                                 L2TableReadSmIf* l2TableReadSm, KeldaCentral::ModId modId)
    : transactionId_(transactionId),
      reader_(l2TableReadSm != nullptr ? l2TableReadSm->completionAnchor() : nullptr),
      modId_(modId) {}

// Reports an unread table as well, with false as the second argument, so the reader hears of the
// end of the transaction in both cases. Only a reader that has gone gets no call; the result is
// then traced and dropped.
void KeldaL2SchanTblReadCmds::handleCmdsResult() {
  L2TableReadSmIf* reader = l2TableReadSm();
  if (reader == nullptr) {
    QTRACE(typesTrace(), 3,
           "KeldaL2SchanTblReadCmds::handleCmdsResult modId " << modId_ << " transactionId " << transactionId_
                                                              << ": reader gone, result dropped");
    return;
  }
  // A local copy, so the id handed to the reader does not depend on this batch's member during the
  // call.
  std::uint64_t const id = transactionId_;
  if (tableUnread())
    QTRACE(typesTrace(), 3,
           "KeldaL2SchanTblReadCmds::handleCmdsResult modId " << modId_ << " transactionId " << transactionId_
                                                              << ": table not read");
  reader->handleSchanResult(id, !tableUnread());
}

// Finds the nearest batch that carries a table-read outcome, starting with the given one and going
// up through its parents. If table batch T spawned re-read batch A and A spawned B, a call with B
// tries B, then A, and returns T's outcome. It returns null for a null batch, for one that is not
// a KeldaCentral::SchanCmds, and when no ancestor has an outcome. The result points into the batch
// that was found and is valid only as long as that batch lives.
TableReadOutcome* tableReadOutcomeOf(SchanAccel::SchanCmds* batch) {
  auto* b = dynamic_cast<KeldaCentral::SchanCmds*>(batch);
  while (b != nullptr) {
    if (auto* outcome = dynamic_cast<TableReadOutcome*>(b)) return outcome;
    b = b->parentCmdBatch().ptr();
  }
  return nullptr;
}

void KeldaL2SchanRegReadCmds::handleCmdsResult() {
  // Read when every command of the batch had its answer without an error.
  bool readOk = cmdCount() != 0;
  // The flag starts as false for an empty batch, and no step sets it back to true. With three
  // commands of which the second failed, it turns false at the second and stays so through the
  // third.
  for (SchanAccel::SchanCmd* c = cmdHead(); c != nullptr; c = c->nextCmd()) {
    auto const* cmd = dynamic_cast<KeldaCentral::SchanCmd const*>(c);
    // A command of a foreign type counts as failed. The null test stands first so that error() and
    // responseReceived() are not called through a null pointer.
    if (cmd == nullptr || cmd->error() || !cmd->responseReceived()) readOk = false;
  }
  QTRACE(typesTrace(), 8, "KeldaL2SchanRegReadCmds::handleCmdsResult modId " << modId_ << " read " << readOk);
  // Without a handler the trace above is the only sign of the result.
  if (!cmdsRespHandlingSm_) return;
  // A counted reference of its own keeps the handler alive until the call returns, even if the
  // handler clears or replaces cmdsRespHandlingSm_ meanwhile.
  Qit::Ptr<KeldaL2BaseSm> const sm = cmdsRespHandlingSm_;
  sm->handleCmdsResult(modId_, readOk);
}

// [[gnu::hot]]: the MAC command road's per-command functions (docs/architecture.md, Conventions).
[[gnu::hot]] KeldaL2SchanCmds::~KeldaL2SchanCmds() = default;

Qit::Ptr<KeldaL2SchanCmdsBase> keldaL2SchanCmdsBaseFactory() { return new KeldaL2SchanCmdsBase; }

[[gnu::hot]] Qit::Ptr<KeldaL2SchanCmds> keldaL2SchanCmdsFactory(std::uint64_t const& transactionId) {
  return new KeldaL2SchanCmds(transactionId);
}

Qit::Ptr<KeldaL2SchanTblReadCmds> keldaL2SchanTblReadCmdsFactory(std::uint64_t const& transactionId,
                                                                 L2TableReadSmIf* l2TableReadSm,
                                                                 KeldaCentral::ModId modId) {
  return new KeldaL2SchanTblReadCmds(transactionId, l2TableReadSm, modId);
}

// Unlike the other derived batches this one takes no arguments: handler and module id are set
// afterwards. The handler has to be set before the batch completes, or the result reaches nobody.
Qit::Ptr<KeldaL2SchanRegReadCmds> keldaL2SchanRegReadCmdsFactory() { return new KeldaL2SchanRegReadCmds; }

}  // namespace KeldaL2

namespace KeldaL2 {

// ---- by-name access ------------------------------------------------------------------------------------

Qit::Ptr<Qit::GenericIf> KeldaL2SchanCmdsBase::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                            Qit::GenericIf const* i, Qit::GenericIf const* v,
                                                            bool c) {
  using namespace Reflect;
  // The difference is the position within this class's own names. Reading "bulkOp" on a
  // register-read batch matches no case in that class, moves up to KeldaL2SchanCmds and is case 2
  // there.
  switch (op.id - qitReflectFirst) {
    case 0:
      callArgs("handleCmdsResult", op, i, v, {});
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      // A virtual call, so on a derived batch the by-name operation runs that class's completion,
      // with the same effects as a real one.
      handleCmdsResult();
      return nullptr;
    default:
      return parentOp<KeldaCentral::SchanCmds>(this, op, i, v, c);
  }
}

Qit::Ptr<Qit::GenericIf> KeldaL2SchanCmds::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                        Qit::GenericIf const* i, Qit::GenericIf const* v,
                                                        bool c) {
  using namespace Reflect;
  switch (op.id - qitReflectFirst) {
    case 0:
      return constructorMember("transactionId", op, i, c, [&] { return transactionId_; });
    case 1:
      // A plain read hands out a KeldaMacAddrCmd under its own type, so that the caller sees that
      // class's members and not just those of Ozo::IndirectAccessMacCmd. A null command, a command
      // of another type, an indexed access and a write all go on to the general case below.
      if (op.op == Qit::GenericIf::AttributeOp::read && i == nullptr) {
        if (auto* cmd = dynamic_cast<KeldaMacAddrCmd*>(macCmd_.ptr()))
          return Qit::genericIf(Qit::Ptr<KeldaMacAddrCmd>(cmd), c);
      }
      return reference<Ozo::IndirectAccessMacCmd>(
          "macCmd", op, i, v, c, [&] { return macCmd_; },
          [&](Qit::Ptr<Ozo::IndirectAccessMacCmd> const& m) { macCmdIs(m); });
    case 2:
      // By-name writes go through the setter and not straight to the member, so anything the
      // setter does besides storing the value also happens here. The two cases below do the same.
      return readWrite<bool>(
          "bulkOp", op, i, v, c, [&] { return bulkOp_; }, [&](bool b) { bulkOpIs(b); });
    case 3:
      return readWrite<bool>(
          "awaitingResp", op, i, v, c, [&] { return awaitingResp_; }, [&](bool b) { awaitingRespIs(b); });
    case 4:
      return readWrite<double>(
          "scheduledTime", op, i, v, c, [&] { return scheduledTime_; },
          [&](double t) { scheduledTimeIs(t); });
    default:
      return parentOp<KeldaL2SchanCmdsBase>(this, op, i, v, c);
  }
}

Qit::Ptr<Qit::GenericIf> KeldaL2SchanTblReadCmds::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                               Qit::GenericIf const* i,
                                                               Qit::GenericIf const* v, bool c) {
  using namespace Reflect;
  switch (op.id - qitReflectFirst) {
    case 0:
      return constructorMember("transactionId", op, i, c, [&] { return transactionId_; });
    case 1:
      // Goes through the accessor and not the stored anchor, so a reader that has gone reads as
      // null.
      return constructorMember("l2TableReadSm", op, i, c, [&] { return l2TableReadSm(); });
    case 2:
      return constructorMember("modId", op, i, c, [&] { return modId_; });
    default:
      return parentOp<KeldaL2SchanCmdsBase>(this, op, i, v, c);
  }
}

Qit::Ptr<Qit::GenericIf> KeldaL2SchanRegReadCmds::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                               Qit::GenericIf const* i,
                                                               Qit::GenericIf const* v, bool c) {
  using namespace Reflect;
  switch (op.id - qitReflectFirst) {
    case 0:
      // This makes the handler settable by name, which a batch built by qitConstruct needs, as its
      // argument list is empty.
      return reference<KeldaL2BaseSm>(
          "cmdsRespHandlingSm", op, i, v, c, [&] { return cmdsRespHandlingSm_; },
          [&](Qit::Ptr<KeldaL2BaseSm> const& sm) { cmdsRespHandlingSmIs(sm); });
    case 1:
      return readWrite<KeldaCentral::ModId>(
          "modId", op, i, v, c, [&] { return modId_; }, [&](KeldaCentral::ModId m) { modIdIs(m); });
    default:
      return parentOp<KeldaL2SchanCmds>(this, op, i, v, c);
  }
}

Qit::Ptr<KeldaL2SchanCmdsBase> KeldaL2SchanCmdsBase::qitConstruct(Qit::GenericIf::List const& args) {
  // Nothing reads this object afterwards; it is built only to hold the list against the expected
  // count of 0.
  Qit::Reflect::ListArgs const a(args, "KeldaL2SchanCmdsBase", 0);
  return keldaL2SchanCmdsBaseFactory();
}

Qit::Ptr<KeldaL2SchanCmds> KeldaL2SchanCmds::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "KeldaL2SchanCmds", 1);
  return keldaL2SchanCmdsFactory(a.at<std::uint64_t>(0, "transactionId"));
}

Qit::Ptr<KeldaL2SchanTblReadCmds> KeldaL2SchanTblReadCmds::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "KeldaL2SchanTblReadCmds", 3);
  // Braced initialization evaluates its elements from left to right, so the arguments are
  // converted in list order: with bad values at 0 and 2, position 0 is met first. A direct call to
  // the factory would leave that order open.
  return std::apply(keldaL2SchanTblReadCmdsFactory, std::tuple{a.at<std::uint64_t>(0, "transactionId"),
                                                               a.at<L2TableReadSmIf*>(1, "l2TableReadSm"),
                                                               a.at<KeldaCentral::ModId>(2, "modId")});
}

Qit::Ptr<Qit::GenericIf> KeldaL2BaseSm::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                     Qit::GenericIf const* i, Qit::GenericIf const* v,
                                                     bool c) {
  using namespace Reflect;
  switch (op.id - qitReflectFirst) {
    case 0: {
      auto const args = callArgs("handleCmdsResult", op, i, v, {"modId", "readOk"});
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      // The indexes follow the name list passed to callArgs above: 0 is modId, 1 is readOk. Both
      // lists have to change together.
      handleCmdsResult(args[0]->valueAs<KeldaCentral::ModId>(), args[1]->valueAs<bool>());
      return nullptr;
    }
    case 1:
      return reference<Qit::ActivityConfig>(
          "qitFwkActivity", op, i, v, c, [&] { return qitFwkActivity_; },
          [&](Qit::Ptr<Qit::ActivityConfig> const& config) { qitFwkActivityIs(config); });
    case 2: {
      auto const args = callArgs("hasNotificationActiveIs", op, i, v, {"active"});
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      hasNotificationActiveIs(args[0]->valueAs<bool>());
      return nullptr;
    }
    case 3: {
      auto const args = callArgs("qitDoZombieReactors", op, i, v, {"on"});
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      qitDoZombieReactors(args[0]->valueAs<bool>());
      return nullptr;
    }
    default:
      return parentOp<Qit::PtrInterface>(this, op, i, v, c);
  }
}

Qit::Ptr<KeldaL2SchanRegReadCmds> KeldaL2SchanRegReadCmds::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "KeldaL2SchanRegReadCmds", 0);
  return keldaL2SchanRegReadCmdsFactory();
}

}  // namespace KeldaL2

// For the four batch classes the parent named here is the class that the default branch of
// qitReflectOp passes to. A class that gets another base needs both changed, or its type record
// and its by-name lookup disagree.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2SchanCmdsBase, "KeldaL2::KeldaL2SchanCmdsBase",
                      "KeldaCentral::SchanCmds")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2SchanCmds, "KeldaL2::KeldaL2SchanCmds", "KeldaL2::KeldaL2SchanCmdsBase")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2SchanTblReadCmds, "KeldaL2::KeldaL2SchanTblReadCmds",
                      "KeldaL2::KeldaL2SchanCmdsBase")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2SchanRegReadCmds, "KeldaL2::KeldaL2SchanRegReadCmds",
                      "KeldaL2::KeldaL2SchanCmds")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2BaseSm, "KeldaL2::KeldaL2BaseSm", "")
