// The host bridging library's machines between a `Bridging::Status` and its shared-memory copy
// `Quill::Bridging::Status` (stand-ins of the library's writer and reader).
//
// `Bridging::WriterFdbStatusSm` keeps the table in step with the status: while it is initialized and its
// notification is active, every host added, changed or removed in any FID of the status is written to (or
// removed from) the table at once, and a FID that goes takes its hosts with it. It watches the status
// through one reactor and each FID through one reactor of its collection `fdbStatus` (keyed by FID). It is
// made with its notification off.
// Becoming initialized (`initializedIs(true)`, which a subclass's `handleInitialized` does) brings the
// table to the status's hosts: missing hosts are written, hosts the status lacks removed. Switching the
// notification on for the first time, with a status, runs the start hook `handleInitialized`, which does
// nothing in the base; a subclass decides when the writer starts. Owns its reactors; borrows (counted)
// the status and the table. A full table (Kimbo::Exception) leaves that host out and goes on.
//
// `Bridging::readerFdbStatusSmFactory(status, table)` copies every host of the table into the status
// (making the FID records it needs) when it is made, so a status starts with what the table holds; the
// returned reader does nothing more and may be dropped at once.
#pragma once

#include <map>

#include "Qit/Attributes.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/BridgingStatus.h"
#include "Records/QuillBridgingStatus.h"

namespace Bridging {

using Fid = Qit::U16;

class WriterFdbStatusSm : public Qit::PtrInterface {
 public:
  class StatusReactor;
  class FdbReactor;

#define BRIDGING_WRITER_FDB_STATUS_SM_ATTRS(A) A(OPERATION, initialized, Initialized)
  QIT_DECLARE(WriterFdbStatusSm, Qit::PtrInterface, "Bridging::WriterFdbStatusSm",
              BRIDGING_WRITER_FDB_STATUS_SM_ATTRS)
#undef BRIDGING_WRITER_FDB_STATUS_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  WriterFdbStatusSm(Qit::Ptr<Status const> const& status,
                    Qit::Ptr<Quill::Bridging::Status> const& quillStatus);

  Qit::Ptr<Status const> const& status() const { return status_; }
  Qit::Ptr<Quill::Bridging::Status> const& quillStatus() const { return quillStatus_; }

  // The FID reactors: one per FID of the status while the writer runs.
  Qit::U32 fdbStatusSize() const { return static_cast<Qit::U32>(fdbStatus_.size()); }
  bool fdbStatusHas(Fid fid) const { return fdbStatus_.count(fid) != 0; }

  bool initialized() const { return initialized_; }
  // true: the table is brought to the status and the writer follows it from now on.
  virtual void initializedIs(bool initialized);
  // The start hook (see the header comment); nothing in the base.
  virtual void handleInitialized() {}

  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  // Starts following one FID record (its hosts written at once); the same FID again re-points it.
  virtual void fdbStatusIs(Qit::Ptr<FdbStatus const> const& fdb);
  // Stops following the FID; its hosts leave the table.
  virtual void fdbStatusDel(Fid fid);
  // Writes the FID's hosts again from the status.
  virtual void fdbStatusNotify(Fid fid);
  virtual void statusIs(Qit::Ptr<Status const> const& status);
  virtual void statusDel();

  // One host of a FID from the status to the table (removed when the status lacks it).
  void handleHost(Fid fid, Nexo::EthAddr const& mac);
  // A FID of the status changed (added, replaced or removed).
  void handleFid(Fid fid);

 protected:
  ~WriterFdbStatusSm() override;

 private:
  bool running() const { return initialized_ && hasNotificationActive() && status_ && quillStatus_; }
  void resync();
  void removeFidHosts(Fid fid, FdbStatus const* keep);

  Qit::Ptr<Status const> status_;
  Qit::Ptr<Quill::Bridging::Status> quillStatus_;
  Qit::Ptr<StatusReactor> statusReactor_;
  std::map<Fid, Qit::Ptr<FdbReactor>> fdbStatus_;
  bool initialized_ = false;
  bool started_ = false;
};

class ReaderFdbStatusSm : public Qit::PtrInterface {
 public:
  QIT_PLAIN_TYPE_RECORD()
  ReaderFdbStatusSm(Qit::Ptr<Status> const& status,
                    Qit::Ptr<Quill::Bridging::Status const> const& quillStatus);
  // Hosts copied from the table when the reader was made.
  Qit::U32 hostsRead() const { return hostsRead_; }

 private:
  Qit::U32 hostsRead_ = 0;
};

Qit::Ptr<ReaderFdbStatusSm> readerFdbStatusSmFactory(
    Qit::Ptr<Status> const& status, Qit::Ptr<Quill::Bridging::Status const> const& quillStatus);

}  // namespace Bridging
