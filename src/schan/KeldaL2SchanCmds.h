// The command batches of the MAC S-channel path, and the base of the machines that wait for a register
// read.
//
// Every S-channel command of this system travels in a batch: an ordered chain of commands that a module's
// command ring runs as one unit and hands back, once, when all of them are answered. The chip library's
// batch (KeldaCentral::SchanCmds) does the queueing and the parent/child counting of spawned re-read
// batches; these classes add the identity of the work a batch belongs to and one completion hook,
// `handleCmdsResult()`, which the ring's status machine (KeldaL2CmdRingStatusSm) calls once per finished
// batch:
//
//   KeldaL2SchanCmdsBase     re-reads of a bulk read's failed-entry recovery       nothing
//   KeldaL2SchanCmds         MAC inserts and deletes, memory and register writes   nothing (the MAC table
//                            (transaction id, MAC command, bulk-engine progress)   programmer follows them)
//   KeldaL2SchanTblReadCmds  one table-read request's bulk reads                   the reader's
//                                                                                  handleSchanResult(id,
//                                                                                  read)
//   KeldaL2SchanRegReadCmds  one register read for a waiting machine               its handleCmdsResult(mod,
//                                                                                  read)
//
// A batch owns its commands and its counted references (the MAC command; a register-read batch its
// response handler, which it keeps alive until it goes). It never owns the table reader: it reaches it
// through the reader's completion anchor, so a batch finishing after its reader went reports to nobody.
#pragma once

#include <cstdint>

#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/SchanCmds.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/ActivityManager.h"
#include "Qit/BlockAlloc.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "schan/KeldaL2SchanReflect.h"
#include "schan/KeldaL2TableReadSmIf.h"

namespace KeldaL2 {

class KeldaL2SchanCmdsBase : public KeldaCentral::SchanCmds {
  KELDA_SCHAN_REFLECT(KeldaCentral::SchanCmds, "KeldaL2::KeldaL2SchanCmdsBase", "handleCmdsResult")
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<KeldaL2SchanCmdsBase> qitConstruct(Qit::GenericIf::List const& args);

 public:
  // The ring has finished the batch.
  virtual void handleCmdsResult() {}
};

// One per MAC command and module on the MAC road, all alive at once while a burst of learns or a table
// download waits for its ring: cells come from the class's blocks (Qit::BlockAlloc); a larger subclass
// takes the heap.
class KeldaL2SchanCmds : public KeldaL2SchanCmdsBase, public Qit::BlockAlloc<KeldaL2SchanCmds> {
  KELDA_SCHAN_REFLECT(KeldaL2SchanCmdsBase, "KeldaL2::KeldaL2SchanCmds", "transactionId", "macCmd", "bulkOp",
                      "awaitingResp", "scheduledTime")
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<KeldaL2SchanCmds> qitConstruct(Qit::GenericIf::List const& args);

 public:
  explicit KeldaL2SchanCmds(std::uint64_t const& transactionId) : transactionId_(transactionId) {}
  KeldaL2SchanCmds(std::uint64_t const& transactionId, Qit::Ptr<Ozo::IndirectAccessMacCmd> const& macCmd)
      : transactionId_(transactionId), macCmd_(macCmd) {}
  ~KeldaL2SchanCmds() override;

  void handleCmdsResult() override {}

  std::uint64_t transactionId() const { return transactionId_; }
  Qit::Ptr<Ozo::IndirectAccessMacCmd> const& macCmd() const { return macCmd_; }
  bool bulkOp() const { return bulkOp_; }
  bool awaitingResp() const { return awaitingResp_; }
  double scheduledTime() const { return scheduledTime_; }

  virtual void macCmdIs(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd) {
    if (cmd != macCmd_) macCmd_ = cmd;
  }
  virtual void bulkOpIs(bool v) { bulkOp_ = v; }
  virtual void awaitingRespIs(bool v) { awaitingResp_ = v; }
  virtual void scheduledTimeIs(double const& v) { scheduledTime_ = v; }

 private:
  std::uint64_t const transactionId_;
  Qit::Ptr<Ozo::IndirectAccessMacCmd> macCmd_;
  bool bulkOp_ = false;
  bool awaitingResp_ = false;
  double scheduledTime_ = 0.0;
};

// What the bulk reads of one table read, and the re-reads they spawn, tell the read's batch. The first
// failed entry of the read is recovered (left zero, cleared, the rest of its range read again); a second
// one, in another range or in a re-read, leaves the table unread, and so does a read the chip did not run:
// a failing range is never walked entry by entry, cleared as it goes and then taken as an empty table.
class TableReadOutcome {
 public:
  virtual ~TableReadOutcome() = default;

  // A bulk read of the batch, or a re-read it spawned, ended without reading its entries.
  bool tableUnread() const { return tableUnread_; }
  void tableUnreadIs() { tableUnread_ = true; }
  // The failed entries recovered so far (at most one).
  std::uint32_t entriesRecovered() const { return entriesRecovered_; }
  void entriesRecoveredInc() { ++entriesRecovered_; }
  // True when a failed entry may still be recovered: none was, and the table is not unread.
  bool recoveryAllowed() const { return !tableUnread_ && entriesRecovered_ == 0; }

 private:
  bool tableUnread_ = false;
  std::uint32_t entriesRecovered_ = 0;
};

// The batch's outcome record, found from the batch a bulk read runs in: the batch itself, or the batch a
// re-read's batch was spawned from; null outside a table read.
TableReadOutcome* tableReadOutcomeOf(SchanAccel::SchanCmds* batch);

class KeldaL2SchanTblReadCmds : public KeldaL2SchanCmdsBase, public TableReadOutcome {
  KELDA_SCHAN_REFLECT(KeldaL2SchanCmdsBase, "KeldaL2::KeldaL2SchanTblReadCmds", "transactionId",
                      "l2TableReadSm", "modId")
  QIT_PLAIN_TYPE_RECORD()
  // Its own list constructor: the base's would build a plain base batch.
  static Qit::Ptr<KeldaL2SchanTblReadCmds> qitConstruct(Qit::GenericIf::List const& args);

 public:
  KeldaL2SchanTblReadCmds(std::uint64_t const& transactionId, L2TableReadSmIf* l2TableReadSm,
                          KeldaCentral::ModId modId);

  void handleCmdsResult() override;

  std::uint64_t transactionId() const { return transactionId_; }
  // The reader, or null when it has gone.
  L2TableReadSmIf* l2TableReadSm() const { return reader_ ? reader_->target() : nullptr; }
  KeldaCentral::ModId modId() const { return modId_; }

 private:
  std::uint64_t const transactionId_;
  Qit::Ptr<L2TableReadSmIf::Anchor> reader_;
  KeldaCentral::ModId const modId_;
};

// The base of the machines that receive a register-read batch's completion. Like every state machine of
// the framework it names the activity configuration its reactors run under (`qitFwkActivity`; empty: the
// activity manager's own).
class KeldaL2BaseSm : public Qit::PtrInterface {
  KELDA_SCHAN_REFLECT(Qit::PtrInterface, "KeldaL2::KeldaL2BaseSm", "handleCmdsResult", "qitFwkActivity",
                      "hasNotificationActiveIs", "qitDoZombieReactors")
  QIT_PLAIN_TYPE_RECORD()

 public:
  // The register-read batch of module `modId` has finished; `readOk` false: the chip gave no value (an
  // error answer, a lost completion, no coprocessor), and the register holder holds none.
  virtual void handleCmdsResult(KeldaCentral::ModId modId, bool readOk) {
    (void)modId;
    (void)readOk;
  }

  Qit::Ptr<Qit::ActivityConfig> const& qitFwkActivity() const { return qitFwkActivity_; }
  void qitFwkActivityIs(Qit::Ptr<Qit::ActivityConfig> const& config) { qitFwkActivity_ = config; }

 protected:
  KeldaL2BaseSm() = default;
  ~KeldaL2BaseSm() override { qitDoZombieReactors(true); }

 private:
  Qit::Ptr<Qit::ActivityConfig> qitFwkActivity_;
};

class KeldaL2SchanRegReadCmds : public KeldaL2SchanCmds {
  KELDA_SCHAN_REFLECT(KeldaL2SchanCmds, "KeldaL2::KeldaL2SchanRegReadCmds", "cmdsRespHandlingSm", "modId")
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<KeldaL2SchanRegReadCmds> qitConstruct(Qit::GenericIf::List const& args);

 public:
  KeldaL2SchanRegReadCmds() : KeldaL2SchanCmds(0) {}

  void handleCmdsResult() override;

  Qit::Ptr<KeldaL2BaseSm> const& cmdsRespHandlingSm() const { return cmdsRespHandlingSm_; }
  void cmdsRespHandlingSmIs(Qit::Ptr<KeldaL2BaseSm> const& sm) {
    if (sm != cmdsRespHandlingSm_) cmdsRespHandlingSm_ = sm;
  }
  KeldaCentral::ModId modId() const { return modId_; }
  void modIdIs(KeldaCentral::ModId m) { modId_ = m; }

 private:
  Qit::Ptr<KeldaL2BaseSm> cmdsRespHandlingSm_;
  KeldaCentral::ModId modId_;
};

Qit::Ptr<KeldaL2SchanCmdsBase> keldaL2SchanCmdsBaseFactory();
Qit::Ptr<KeldaL2SchanCmds> keldaL2SchanCmdsFactory(std::uint64_t const& transactionId);
// The batch of one MAC command's insert or delete, made with its MAC command. Inline: a programmer makes
// one per MAC command and module, and queues its one command into it at once.
inline Qit::Ptr<KeldaL2SchanCmds> keldaL2SchanCmdsFactory(std::uint64_t const& transactionId,
                                                          Qit::Ptr<Ozo::IndirectAccessMacCmd> const& macCmd) {
  return new KeldaL2SchanCmds(transactionId, macCmd);
}
Qit::Ptr<KeldaL2SchanTblReadCmds> keldaL2SchanTblReadCmdsFactory(std::uint64_t const& transactionId,
                                                                 L2TableReadSmIf* l2TableReadSm,
                                                                 KeldaCentral::ModId modId);
Qit::Ptr<KeldaL2SchanRegReadCmds> keldaL2SchanRegReadCmdsFactory();

}  // namespace KeldaL2
