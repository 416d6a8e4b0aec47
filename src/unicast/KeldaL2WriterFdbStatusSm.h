// KeldaL2::WriterFdbStatusSm: the unicast agent's forwarding-database status writer.
//
// Role on the MAC road: the MAC address state machine and the forwarding library write the switch's hosts
// into the agent's `Bridging::Status`; this writer (the bridging library's `Bridging::WriterFdbStatusSm`)
// carries them into the shared-memory table "bridging/status" (`Quill::Bridging::Status`), where other
// processes read them. Its only own decision is its start: `handleInitialized` marks the base initialized,
// which brings the table to the status and makes the writer follow it.
//
// Borrows (counted, through the base) the status, read only, and the table, written. Owned by the unicast
// agent as `writerShim`, made when its mounts complete, after the reader of the bridging library has filled
// the status from the table. Invariant: a writer from `WriterFdbStatusSmIs` has its notification on and,
// with a status, is initialized.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/BridgingFdbStatusSm.h"

namespace KeldaL2 {

class WriterFdbStatusSm : public Bridging::WriterFdbStatusSm {
 public:
#define KELDA_L2_WRITER_FDB_STATUS_SM_ATTRS(A)                                    \
  A(OPERATION, handleInitialized, HandleInitialized)                              \
  A(NAMED_OP, hasNotificationActiveIs, HasNotificationActiveIs, ("active"), bool) \
  A(NAMED_OP, qitDoZombieReactors, QitDoZombieReactors, ("on"), bool)
  QIT_DECLARE(WriterFdbStatusSm, Bridging::WriterFdbStatusSm, "KeldaL2::WriterFdbStatusSm",
              KELDA_L2_WRITER_FDB_STATUS_SM_ATTRS)
#undef KELDA_L2_WRITER_FDB_STATUS_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The type's factory: builds the writer over the two tables and switches its notification on.
  static Qit::Ptr<WriterFdbStatusSm> WriterFdbStatusSmIs(
      Qit::Ptr<Bridging::Status const> const& status, Qit::Ptr<Quill::Bridging::Status> const& quillStatus);

  WriterFdbStatusSm(Qit::Ptr<Bridging::Status const> const& status,
                    Qit::Ptr<Quill::Bridging::Status> const& quillStatus);

  // The start: the base's `initializedIs(true)`, nothing else.
  void handleInitialized() override;
  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

 private:
  bool zombie_ = false;
};

}  // namespace KeldaL2
