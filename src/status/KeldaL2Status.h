// The L2 status records: a snapshot of the command-ring table programming for an outside status client.
//
// Role on the road: the status client makes a `StatusRequest` and a `StatusResponse` (by type name or
// through their factories), sets `id` and `updatedTime`, and asks the command-ring manager to fill the
// response (`L2CmdRingManager::updateStatus`, also by name). The fill is the only writer of the other
// response attributes and of the counters child `StatusCmdRingPrgm`, which every fill replaces. The
// records travel to the client over the framework's attribute log (Qit/NboAttrLog.h) through their
// adapters (`T::QitNboAttrLogSa`): every change of an attached record is one message.
// Owns: the response owns its child (one counted reference; the child names it as parent). An adapter
// holds its record and its reactor on the record; the response's adapter holds the child's adapter.
// Invariants: attribute ids are fixed (258 up in declaration order on the entities, 2 up on the value)
// and are the ids of the log's messages; a setter given the stored value changes and notifies nothing
// (a NaN time always counts as a change).
#pragma once

#include <string>

#include "Qit/AttrLogEntity.h"
#include "Qit/Attributes.h"
#include "Qit/NboAttrLog.h"
#include "Qit/QitType.h"
#include "Qit/SequenceNumber.h"
#include "Qit/Value.h"

namespace KeldaL2 {

// The S-channel accelerator's command total and the part of it not yet completed. By type name a value is
// made empty (its list constructor takes only the empty list) and filled by its setters.
class StatusSchanAccel : public Qit::Value {
 public:
  static constexpr bool qitEmptyListOnly = true;
  // By name, a value of another type is refused by that value's own type check (naming its type).
  static constexpr bool qitValueTypeError = true;
#define KELDAL2_STATUS_SCHAN_ACCEL_ATTRS(A)    \
  A(SCALAR, totalCmds, TotalCmds, Qit::U64, 0) \
  A(SCALAR, pendingCmds, PendingCmds, Qit::U64, 0)
  QIT_VALUE(StatusSchanAccel, Qit::Value, "KeldaL2::StatusSchanAccel", KELDAL2_STATUS_SCHAN_ACCEL_ATTRS)
#undef KELDAL2_STATUS_SCHAN_ACCEL_ATTRS
};

// The pending and bulk-download counts of the command ring's tables (VLAN_XLATE and EGR_VLAN_XLATE summed
// over the modules).
class StatusCmdRingPrgm : public Qit::AttrLogEntity {
 public:
  // By name, a value of another type is refused by that value's own type check (naming its type).
  static constexpr bool qitValueTypeError = true;
#define KELDAL2_STATUS_CMD_RING_PRGM_ATTRS(A)                                \
  A(SCALAR, pendingVfis, PendingVfis, Qit::U64, 0)                           \
  A(SCALAR, pendingEgrVfis, PendingEgrVfis, Qit::U64, 0)                     \
  A(SCALAR, pendingSvps, PendingSvps, Qit::U64, 0)                           \
  A(SCALAR, pendingVlanXlates, PendingVlanXlates, Qit::U64, 0)               \
  A(SCALAR, pendingEgrVlanXlates, PendingEgrVlanXlates, Qit::U64, 0)         \
  A(SCALAR, pendingIvtaps, PendingIvtaps, Qit::U64, 0)                       \
  A(SCALAR, pendingEvtaps, PendingEvtaps, Qit::U64, 0)                       \
  A(SCALAR, downloadingVfis, DownloadingVfis, Qit::U64, 0)                   \
  A(SCALAR, downloadingEgrVfis, DownloadingEgrVfis, Qit::U64, 0)             \
  A(SCALAR, downloadingSvps, DownloadingSvps, Qit::U64, 0)                   \
  A(SCALAR, downloadingVlanXlates, DownloadingVlanXlates, Qit::U64, 0)       \
  A(SCALAR, downloadingEgrVlanXlates, DownloadingEgrVlanXlates, Qit::U64, 0) \
  A(SCALAR, downloadingIvtaps, DownloadingIvtaps, Qit::U64, 0)               \
  A(SCALAR, downloadingEvtaps, DownloadingEvtaps, Qit::U64, 0)
  QIT_DECLARE(StatusCmdRingPrgm, Qit::AttrLogEntity, "KeldaL2::StatusCmdRingPrgm",
              KELDAL2_STATUS_CMD_RING_PRGM_ATTRS)
  QIT_TYPE_RECORD()
  class QitNboAttrLogSa;

  StatusCmdRingPrgm() : Qit::AttrLogEntity(Qit::Name()) {}
  // Public: the response makes its child by name too (instantiating `cmdRingPrgm` from an empty list).
  ~StatusCmdRingPrgm() override = default;
};

class StatusRequest : public Qit::AttrLogEntity {
 public:
  // By name, a value of another type is refused by that value's own type check (naming its type).
  static constexpr bool qitValueTypeError = true;
// `idInc(delta)` returns the new id (modulo 2^64), tells `onId` only when it changed and advances the
// record's increment count, not its change count.
#define KELDAL2_STATUS_REQUEST_ATTRS(A) A(SEQNUM, id, Id, Qit::U64, 0)
  QIT_DECLARE(StatusRequest, Qit::AttrLogEntity, "KeldaL2::StatusRequest", KELDAL2_STATUS_REQUEST_ATTRS)
  QIT_TYPE_RECORD()
  class QitNboAttrLogSa;

  explicit StatusRequest(Qit::Name const& name) : Qit::AttrLogEntity(name) {}
  // Made by type name from a list of one argument, its name.
  static Qit::Ptr<StatusRequest> qitConstruct(Qit::GenericIf::List const& args);

 protected:
  ~StatusRequest() override = default;
};

class StatusResponse : public Qit::AttrLogEntity {
 public:
  // By name, a value of another type is refused by that value's own type check (naming its type).
  static constexpr bool qitValueTypeError = true;
#define KELDAL2_STATUS_RESPONSE_ATTRS(A)                       \
  A(SCALAR, id, Id, Qit::U64, 0)                               \
  A(SCALAR, updatedTime, UpdatedTime, double, 0.0)             \
  A(SCALAR, numCmdRings, NumCmdRings, Qit::U32, 0)             \
  A(SCALAR, numCopsAttached, NumCopsAttached, Qit::U32, 0)     \
  A(SCALAR, schanAccel, SchanAccel, KeldaL2::StatusSchanAccel) \
  A(CHILD, cmdRingPrgm, CmdRingPrgm, KeldaL2::StatusCmdRingPrgm)
  QIT_DECLARE(StatusResponse, Qit::AttrLogEntity, "KeldaL2::StatusResponse", KELDAL2_STATUS_RESPONSE_ATTRS)
  // The type's record: the child attribute streamed on a log gives the child its own adapter there,
  // through the response's adapter on that log.
  class _Type : public Qit::QitType {
   public:
    using Qit::QitType::QitType;
    Qit::Ptr<Qit::Entity> newEntity(Qit::Name const& name, Qit::Dir* dir) const override;
    void childAttrLogIs(Qit::Ptr<Qit::QitAttr const> attr, Qit::Ptr<Qit::PtrInterface> child,
                        Qit::Ptr<Qit::NboAttrLog::Out> out) const override;
  };
  static _Type const& _fwkType();
  Qit::QitType const* fwkType() const override { return &_fwkType(); }
  class QitNboAttrLogSa;

  explicit StatusResponse(Qit::Name const& name) : Qit::AttrLogEntity(name) {}
  // The child, made with `newCmdRingPrgm()`, stored and told (`onCmdRingPrgm`) when there is none.
  Qit::Ptr<StatusCmdRingPrgm> cmdRingPrgmIs();
  // A fresh counters child with every count 0, parented to this response; neither stored nor told.
  Qit::Ptr<StatusCmdRingPrgm> newCmdRingPrgm();
  // Made by type name from a list of one argument, its name.
  static Qit::Ptr<StatusResponse> qitConstruct(Qit::GenericIf::List const& args);

 protected:
  // The child goes first, as cmdRingPrgmDel() removes it (its watchers hear it).
  ~StatusResponse() override;
};

Qit::Ptr<StatusRequest> statusRequestFactory(Qit::Name const& name);
Qit::Ptr<StatusResponse> statusResponseFactory(Qit::Name const& name);

// ---- attribute-log adapters ----

// The adapter of a status record on one output log. Every change of the record is written as one message
// under the adapter's entity id (or marked dirty while the log has no room), as its flag word says;
// received messages are applied to the record without being written back. A record has one adapter per
// log: attaching it again returns the adapter it has, with the flag word given. Its reactor sits ahead of
// the record's other reactors, so the log hears a change first. `detach` takes it off the connection's
// demultiplexer.
template <class T>
class StatusAttrLogSa : public Qit::NboAttrLog::RecordAdapter {
 public:
  // The record (none once a weak adapter's record is gone).
  T* record() const { return record_; }
  // A weak adapter (flag word bit 0x40) holds no reference to its record.
  void holdsRecordIs(bool holds) { hold_ = holds ? record_ : nullptr; }
  static Qit::Ptr<typename T::QitNboAttrLogSa> detach(Qit::Ptr<T> const& record,
                                                      Qit::Ptr<Qit::NboAttrLog::Out> const& out) {
    if (!record || !out) return nullptr;
    return static_cast<typename T::QitNboAttrLogSa*>(RecordAdapter::detach(record.ptr(), *out).ptr());
  }
  // The record's adapter on the same message channel as `other`, or none.
  static Qit::Ptr<typename T::QitNboAttrLogSa> forMsgChannel(Qit::Ptr<T> const& record,
                                                             Qit::NboAttrLog::RecordAdapter const* other) {
    if (!record) return nullptr;
    return dynamic_cast<typename T::QitNboAttrLogSa*>(lookupForMsgChannel(record.ptr(), other));
  }

 protected:
  StatusAttrLogSa(Qit::Ptr<T> const& record, Qit::Ptr<Qit::NboAttrLog::Out> const& out,
                  Qit::NboAttrLog::EntityId id)
      : RecordAdapter(record.ptr(), out, id), record_(record.ptr()), hold_(record) {}
  Qit::AttributeId firstAttributeId() const override { return Qit::Entity::qitAttrEnd; }
  std::string attributeName(Qit::AttributeId id) const override { return record_->attributeString(id); }
  std::string recordFullName() const override { return record_->fullName(); }
  // The peer's sync mode: taken by the record's adapters under an odd id across the process; the
  // message-channel entry goes to mode 3; sync mode 1 marks the record's entry in its directory.
  void readSyncMode(Qit::NboAttrLog::In& in);
  void recordUnreferenced() override {
    RecordAdapter::recordUnreferenced();
    record_ = nullptr;
    hold_ = nullptr;
  }
  T* record_;
  Qit::Ptr<T> hold_;
};

class StatusRequest::QitNboAttrLogSa : public StatusAttrLogSa<StatusRequest> {
 public:
  // The adapter of `record` on `out`: the one it has (its flag word now `flags`), or a new one, which
  // announces the record on the log (its orphan message) and sends the whole record; `entry` is its
  // message-channel entry (none off a channel). No log: RangeException "null ValidPtr".
  static Qit::Ptr<QitNboAttrLogSa> attach(Qit::Ptr<StatusRequest> const& record,
                                          Qit::Ptr<Qit::NboAttrLog::Out> const& out,
                                          Qit::U32 flags = Qit::NboAttrLog::Flag::standard,
                                          Qit::Ptr<Qit::MsgChannel::Entry> const& entry = nullptr);
  ~QitNboAttrLogSa() override;
  // Notification on or off, and muted as a zombie or revived: the adapter and its reactor on the record
  // move together.
  void hasNotificationActiveIs(bool on) override;
  void qitDoZombieReactors(bool zombie) override;

 protected:
  Qit::U32 dirtyMask() const override { return 0x2; }
  void writeAttribute(Qit::AttributeId id) override;
  bool readAttribute(Qit::AttributeId id, Qit::NboAttrLog::In& in, Qit::NboAttrLog::Demuxer& d) override;

 private:
  friend struct StatusLogAccess;
  class Reactor;
  QitNboAttrLogSa(Qit::Ptr<StatusRequest> const& record, Qit::Ptr<Qit::NboAttrLog::Out> const& out,
                  Qit::NboAttrLog::EntityId id);
  Qit::Ptr<Reactor> reactor_;
};

class StatusCmdRingPrgm::QitNboAttrLogSa : public StatusAttrLogSa<StatusCmdRingPrgm> {
 public:
  ~QitNboAttrLogSa() override;
  // Notification on or off, and muted as a zombie or revived: the adapter and its reactor on the record
  // move together.
  void hasNotificationActiveIs(bool on) override;
  void qitDoZombieReactors(bool zombie) override;

 protected:
  Qit::U32 dirtyMask() const override { return 0x7FFE; }
  void writeAttribute(Qit::AttributeId id) override;
  bool readAttribute(Qit::AttributeId id, Qit::NboAttrLog::In& in, Qit::NboAttrLog::Demuxer& d) override;

 private:
  friend class StatusResponse::QitNboAttrLogSa;
  friend struct StatusLogAccess;
  class Reactor;
  QitNboAttrLogSa(Qit::Ptr<StatusCmdRingPrgm> const& record, Qit::Ptr<Qit::NboAttrLog::Out> const& out,
                  Qit::NboAttrLog::EntityId id);
  Qit::Ptr<Reactor> reactor_;
};

class StatusResponse::QitNboAttrLogSa : public StatusAttrLogSa<StatusResponse> {
 public:
  static Qit::Ptr<QitNboAttrLogSa> attach(Qit::Ptr<StatusResponse> const& record,
                                          Qit::Ptr<Qit::NboAttrLog::Out> const& out,
                                          Qit::U32 flags = Qit::NboAttrLog::Flag::standard,
                                          Qit::Ptr<Qit::MsgChannel::Entry> const& entry = nullptr);
  ~QitNboAttrLogSa() override;
  // Notification on or off, and muted as a zombie or revived: the adapter and its reactor on the record
  // move together.
  void hasNotificationActiveIs(bool on) override;
  void qitDoZombieReactors(bool zombie) override;
  // The adapter of the current child on this log (none without a child).
  Qit::Ptr<StatusCmdRingPrgm::QitNboAttrLogSa> const& childAdapter() const { return childSa_; }
  // The adapter of `child` on `out` (this adapter's log), which becomes the child this adapter follows:
  // the one the child has there, its notification bits now those of `bits` (returned as it is when it is
  // then quiet), or a new one with the flag word `bits` and the message-channel entry `entry`; the child
  // is then announced. `count` is the framework's (unused here). None without a child.
  Qit::Ptr<StatusCmdRingPrgm::QitNboAttrLogSa> cmdRingPrgmNboAttrLogAdapterIs(
      Qit::U32 bits, Qit::Ptr<StatusCmdRingPrgm> const& child, Qit::U32 count,
      Qit::Ptr<Qit::NboAttrLog::Out> const& out, Qit::Ptr<Qit::MsgChannel::Entry> const& entry);

  // The child's header code in its announcement.
  static constexpr Qit::U32 childAnnouncementCode = 151;
  // The response's waiting attributes, then (once they are out) its child's.
  Qit::AttributeId flush(Qit::AttributeId from = 0) override;
  // A begin on the child attribute opens the incoming flow (not while a received value is stored) and
  // mutes the child's adapter until the peer's child is adopted; an end marks the flow's transaction.
  void handleAttrTransaction(Qit::AttributeId id, Qit::NboAttrLog::TransactionType type,
                             Qit::U32 count) override;
  // A new sync mode; set by the peer, it begins (sync mode 2) or ends the child attribute's transaction.
  void syncModeIs(Qit::U32 mode) override;

 protected:
  Qit::U32 dirtyMask() const override { return 0x7E; }
  void writeAttribute(Qit::AttributeId id) override;
  bool readAttribute(Qit::AttributeId id, Qit::NboAttrLog::In& in, Qit::NboAttrLog::Demuxer& d) override;

 private:
  friend struct StatusLogAccess;
  class Reactor;
  QitNboAttrLogSa(Qit::Ptr<StatusResponse> const& record, Qit::Ptr<Qit::NboAttrLog::Out> const& out,
                  Qit::NboAttrLog::EntityId id);
  // Writes the child attribute: the child's deletion when there is none, otherwise the child streamed
  // through the type record (its adapter attached or given the response's notification bits again, and
  // the child announced, unless the existing adapter is quiet); in sync mode 2 or during a flush the
  // child's counters follow.
  void syncChild();
  void announceChild();
  void dropChild(Qit::NboAttrLog::Demuxer* d);
  void detached(Qit::NboAttrLog::Demuxer& d) override;
  // While the peer's message is applied on a connection that is being read: the child attribute's
  // transaction, begun in sync mode 2 and ended otherwise.
  void childTransactionForSyncMode();
  // Received: the child announced under `childId`, the child's deletion, the attribute block.
  void readChild(Qit::NboAttrLog::EntityId childId, Qit::NboAttrLog::Demuxer& d);
  void readChildDeletion(Qit::NboAttrLog::Demuxer& d);
  bool readAttributeBlock(Qit::AttributeId id, Qit::NboAttrLog::In& in, Qit::NboAttrLog::Demuxer& d);
  Qit::Ptr<Reactor> reactor_;
  Qit::Ptr<StatusCmdRingPrgm> child_;
  Qit::Ptr<StatusCmdRingPrgm::QitNboAttrLogSa> childSa_;
};

// The log's value form of StatusSchanAccel: totalCmds, then pendingCmds.
Qit::Ptr<Qit::NboAttrLog::Out> const& operator<<(Qit::Ptr<Qit::NboAttrLog::Out> const& out,
                                                 StatusSchanAccel const& v);

}  // namespace KeldaL2
