/*
 * Turns finished command batches into completions at the engine and makes the bulk-read commands,
 * including the re-reads. When a batch is done, `handleCmdsResult` looks up the engine through the
 * completion anchor, works out whether the request failed and passes that with the transaction id
 * to `processCmdBatchCompletion`. If the engine has gone, the result is traced and dropped. The
 * two batch types differ in how they judge failure: one inspects its commands, the other asks its
 * table-read outcome. The rest gives by-name access and construction from argument lists, shared
 * by both batch types through templates.
 */
#include "mcast/KeldaL2McastSchanBatches.h"

#include <tuple>

#include "Blinklog/Blinklog.h"
#include "Qit/Trace.h"
#include "mcast/KeldaL2McastSchanCmds.h"
#include "mcast/KeldaL2McastSchanSm.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& trace() {
  // The handle is looked up by name on the first call and the reference kept, so later traces skip
  // the lookup.
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2McastSchanCmds");
  return handle;
}

// A batch made without an engine gets a null anchor, and its result is later dropped just as if
// the engine had gone.
Qit::Ptr<CompletionAnchor<NonUnicastSchanSm>> anchorOf(NonUnicastSchanSm* sm) {
  return sm != nullptr ? sm->completionAnchor() : nullptr;
}

}  // namespace

// ---- the single-entry batch ----

NonUcastSchanCmds::NonUcastSchanCmds(std::uint64_t const& transactionId, NonUnicastSchanSm* nonUcastSchanSm)
    : transactionId_(transactionId), engine_(anchorOf(nonUcastSchanSm)) {}

// A read skipped after an S-channel error at its address decoded no answer: the requester's bitmap was
// never read, so the request fails as a write or clear the chip refused does, and never reads as an empty
// entry.
bool NonUcastSchanCmds::cmdFailed() const {
  // Each command is tested both as a write or clear and as a read, since the two report failure
  // through different calls. A command that is neither type counts as no failure, and so does an
  // empty batch.
  for (std::uint32_t i = 0; i < cmdCount(); ++i) {
    auto const* c = dynamic_cast<MulticastSchanCmd const*>(cmd(i).ptr());
    if (c != nullptr && c->cmdFailed()) return true;
    auto const* get = dynamic_cast<MulticastEgressGetSchanCmd const*>(cmd(i).ptr());
    if (get != nullptr && get->cmdSkipped()) return true;
  }
  return false;
}

void NonUcastSchanCmds::handleCmdsResult() {
  QTRACE(trace(), 8,
         "NonUcastSchanCmds::"
             << "handleCmdsResult"
             << " transactionId " << transactionId_);
  BLINKLOG(8, "NonUcastSchanCmds::handleCmdsResult transactionId %llu",
           static_cast<unsigned long long>(transactionId_));
  // The engine is fetched once, when the result arrives, and not when the batch is built, because
  // it can go away while the commands are outstanding. The anchor yields null from then on, so
  // this test must come before any use of the pointer.
  NonUnicastSchanSm* sm = nonUcastSchanSm();
  if (sm == nullptr) {
    QTRACE(trace(), 3,
           "NonUcastSchanCmds::handleCmdsResult transactionId " << transactionId_
                                                                << ": engine gone, result dropped");
    return;
  }
  sm->processCmdBatchCompletion(transactionId_, cmdFailed());
}

// ---- the bulk-read batch ----

MulticastTblReadSchanCmds::MulticastTblReadSchanCmds(std::uint64_t const& transactionId,
                                                     NonUnicastSchanSm* nonUcastSchanSm)
    : transactionId_(transactionId), engine_(anchorOf(nonUcastSchanSm)) {}

void MulticastTblReadSchanCmds::handleCmdsResult() {
  // Tested ahead of the table outcome, so a batch without an engine leaves only the "engine gone"
  // trace, even when its table was not read.
  NonUnicastSchanSm* sm = nonUcastSchanSm();
  if (sm == nullptr) {
    QTRACE(trace(), 3,
           "MulticastTblReadSchanCmds::handleCmdsResult transactionId " << transactionId_
                                                                        << ": engine gone, result dropped");
    return;
  }
  // One failed entry was zeroed and the entries around it read again before this batch reports; a table
  // left unread is a failed read, never an empty table.
  if (tableUnread())
    QTRACE(
        trace(), 2,
        "MulticastTblReadSchanCmds::handleCmdsResult transactionId " << transactionId_ << ": table not read");
  // False covers both a fully read table and one with a single zeroed entry, so the engine cannot
  // tell these two apart from this flag.
  sm->processCmdBatchCompletion(transactionId_, tableUnread());
}

// ---- the bulk-read command ----

MulticastBulkReadSchanCmd::MulticastBulkReadSchanCmd(std::uint32_t hver, BulkReadFields const& fields,
                                                     McastChipProgrammerSchanIf* programmer)
    : ReadMemBulkSchanCmd(fields), programmer_(programmer) {
  // The header version is not part of `BulkReadFields`, so it is set separately once the base
  // class has been built.
  hverIs(hver);
}

// Makes the command for a smaller range when a slice is read again. Only the DMA address, start
// and count are new; header version, command mask, chip model, memory id, module, DMA image,
// accelerator and programmer are taken from this command. Overriding it keeps re-reads of this
// same type, so they still carry the programmer.
Qit::Ptr<ReadMemBulkSchanCmd> MulticastBulkReadSchanCmd::getReadMemBulkSchanCmd(std::uint32_t dmaAddr,
                                                                                std::uint32_t pos,
                                                                                std::uint32_t count) const {
  QTRACE(trace(), 8,
         "MulticastBulkReadSchanCmd::"
             << "getReadMemBulkSchanCmd"
             << " to issue bulk-read cmd from index " << pos << " to " << pos + count - 1);
  // The last index is inclusive, hence the minus one: `pos` 2048 with `count` 100 is logged as
  // 2048 to 2147.
  BLINKLOG(8, "MulticastBulkReadSchanCmd::getReadMemBulkSchanCmd to issue bulk-read cmd from index %u to %u",
           pos, pos + count - 1);
  return new MulticastBulkReadSchanCmd(hver(), cmdmask(), dmaAddr, pos, count, chipModel(), memId(), modId(),
                                       dmabuf(), schanAccelSm(), programmer_);
}

// ---- factories ----

Qit::Ptr<NonUcastSchanCmds> nonUcastSchanCmdsFactory(std::uint64_t const& transactionId,
                                                     NonUnicastSchanSm* nonUcastSchanSm) {
  return new NonUcastSchanCmds(transactionId, nonUcastSchanSm);
}

Qit::Ptr<MulticastTblReadSchanCmds> multicastTblReadSchanCmdsFactory(std::uint64_t const& transactionId,
                                                                     NonUnicastSchanSm* nonUcastSchanSm) {
  return new MulticastTblReadSchanCmds(transactionId, nonUcastSchanSm);
}

Qit::Ptr<MulticastBulkReadSchanCmd> multicastBulkReadSchanCmdFactory(
    std::uint32_t hver, SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr, std::uint32_t pos,
    std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId, KeldaCentral::ModId modId,
    std::uint8_t* dmabuf, KeldaCentral::SchanAccelSmBase* schanAccelSm,
    McastChipProgrammerSchanIf* programmer) {
  return new MulticastBulkReadSchanCmd(hver, cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf,
                                       schanAccelSm, programmer);
}

Qit::Ptr<MulticastBulkReadSchanCmd> multicastBulkReadSchanCmdFactory(std::uint32_t hver,
                                                                     BulkReadFields const& fields,
                                                                     McastChipProgrammerSchanIf* programmer) {
  return new MulticastBulkReadSchanCmd(hver, fields, programmer);
}

// ---- by-name access ----

namespace {

// The by-name members of a batch that reports to the engine: its transaction id and the engine, both
// read only.
template <class Batch>
Qit::Ptr<Qit::GenericIf> engineBatchOp(Batch* b, Qit::GenericIf::AttributeOp const& op,
                                       Qit::GenericIf const* i, Qit::GenericIf const* v, bool c) {
  using namespace Reflect;
  // Turns the attribute id into an offset within the batch's own members. The case numbers must
  // follow the order of the names given to `KELDA_SCHAN_REFLECT` in the class: offset 0 is
  // `transactionId`, offset 1 is `nonUcastSchanSm`. Swapping the names without swapping the cases
  // would return the wrong member.
  switch (op.id - Batch::qitReflectFirst) {
    case 0:
      return constructorMember("transactionId", op, i, c, [&] { return b->transactionId(); });
    case 1:
      // Goes through the anchor on each access, so the same batch can show its engine at first and
      // null later.
      return constructorMember("nonUcastSchanSm", op, i, c, [&] { return b->nonUcastSchanSm(); });
    default:
      // Other ids go to the parent class along with the value `v`, which the two members above
      // leave unused because they cannot be set.
      return parentOp<KeldaL2SchanCmdsBase>(b, op, i, v, c);
  }
}

// Such a batch made from its argument list (transaction id, engine) by its factory.
template <class Batch, Qit::Ptr<Batch> (*factory)(std::uint64_t const&, NonUnicastSchanSm*)>
Qit::Ptr<Batch> engineBatchFromList(Qit::GenericIf::List const& args, char const* type) {
  // The type name and the expected count of two go along with the list; the index and name in each
  // `at` call below must match the order of the factory's parameters.
  Qit::Reflect::ListArgs const a(args, type, 2);
  return factory(a.at<std::uint64_t>(0, "transactionId"), a.at<NonUnicastSchanSm*>(1, "nonUcastSchanSm"));
}

}  // namespace

Qit::Ptr<Qit::GenericIf> NonUcastSchanCmds::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                         Qit::GenericIf const* i, Qit::GenericIf const* v,
                                                         bool c) {
  // The type of `this` selects the template instance, so offsets are counted from this class's own
  // `qitReflectFirst`.
  return engineBatchOp(this, op, i, v, c);
}

Qit::Ptr<Qit::GenericIf> MulticastTblReadSchanCmds::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                                 Qit::GenericIf const* i,
                                                                 Qit::GenericIf const* v, bool c) {
  return engineBatchOp(this, op, i, v, c);
}

KELDA_SCHAN_REFLECT_OP(MulticastBulkReadSchanCmd, KELDA_MULTICAST_BULK_READ_SCHAN_CMD_FIELDS)

Qit::Ptr<NonUcastSchanCmds> NonUcastSchanCmds::qitConstruct(Qit::GenericIf::List const& args) {
  return engineBatchFromList<NonUcastSchanCmds, &nonUcastSchanCmdsFactory>(args, "NonUcastSchanCmds");
}

Qit::Ptr<MulticastTblReadSchanCmds> MulticastTblReadSchanCmds::qitConstruct(
    Qit::GenericIf::List const& args) {
  return engineBatchFromList<MulticastTblReadSchanCmds, &multicastTblReadSchanCmdsFactory>(
      args, "MulticastTblReadSchanCmds");
}

// Read in the list's order: a missing or ill-typed argument is reported as the first one that is.
Qit::Ptr<MulticastBulkReadSchanCmd> MulticastBulkReadSchanCmd::qitConstruct(
    Qit::GenericIf::List const& args) {
  // The members stand in the order of the entries in `KELDA_MULTICAST_BULK_READ_SCHAN_CMD_FIELDS`:
  // header version, the bulk read's fields as one group, then the programmer. An entry added to
  // that list needs a member at the same place here.
  struct Arguments {
    std::uint32_t hver;
    BulkReadFields fields;
    McastChipProgrammerSchanIf* programmer;
  };
  auto const a = Reflect::listArguments<MulticastBulkReadSchanCmd, Arguments>(args);
  return multicastBulkReadSchanCmdFactory(a.hver, a.fields, a.programmer);
}

}  // namespace KeldaL2

// The third name in each entry has to agree with the C++ base class: the two batches name
// `KeldaL2SchanCmdsBase`, the command `ReadMemBulkSchanCmd`.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::NonUcastSchanCmds, "KeldaL2::NonUcastSchanCmds",
                      "KeldaL2::KeldaL2SchanCmdsBase")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastTblReadSchanCmds, "KeldaL2::MulticastTblReadSchanCmds",
                      "KeldaL2::KeldaL2SchanCmdsBase")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastBulkReadSchanCmd, "KeldaL2::MulticastBulkReadSchanCmd",
                      "KeldaL2::ReadMemBulkSchanCmd")
