// Qit::NboAttrLog: the framework's network-byte-order attribute log, an in-memory stand-in.
//
// An attribute log carries the changes of framework records to a peer as messages, one message per
// attribute change. This stand-in keeps both directions in memory: an `Out` collects the messages it is
// given as bytes (`bytes()`, `take()`), an `In` reads such bytes back, and a `Demuxer` hands each read
// message to the record adapter registered under the message's entity id.
//
// Message format (every number in network byte order):
//   frame      U32 length of what follows, then the message
//   header     U64 entity id, I32 attribute id, U8 payload flag, U32 payload length, U32 header code,
//              U8 trailing flag (22 bytes)
//   body       U8 transaction token 1, the payload, U8 transaction token 3
// Payload items: U64, U32 and U16 numbers, signed 32-bit attribute ids, doubles (their IEEE-754 bits as
// a U64), entity ids (U64) and strings (U32 length, then the bytes). Positions within a message
// (`In::position`) count from the payload's first byte, after the opening token.
//   transaction marker  a message of payload flag 2 (`transactionMarkerFlag`), payload length 8, whose
//              attribute id is the attribute of the transaction: U32 type (`TransactionType`), U32 count
//
// Transactions. A peer opens an incoming flow for one attribute of an entity with a begin marker; the
// demultiplexer keeps it as the entity's flow-in record (`FlowIn`) until an end or abort marker for that
// attribute closes it. While it is open, changes of that attribute are the peer's and are not written
// back. An adapter sends the abort markers its flow-out holds (`FlowOut::pendingAbortIs`) at its next
// flush.
//
// Entity ids. Each output log hands its adapters even ids (2, 4, ...). A log that carries a message channel
// (`Out::isMsgChannelIs`) gives a record's adapters one unified id, odd and the same on every such log of
// the process; the peer's messages for an odd id (the sync mode) reach the record's adapters under that id
// on every connection of the process. An adapter may hold a message-channel entry (`MsgChannel::Entry`),
// whose mode the reader sets (1 once the response's child was received, 3 once a sync mode was).
//
// Reading is of a peer's bytes: every length and every item is checked against the frame before it is
// used, and a frame that is short, overlong or malformed raises RangeException (nothing is read past the
// bytes given). The messages read before a bad one stay applied.
//
// Record adapters (`RecordAdapter`) are the records' side: one per record and output log, with the
// record's entity id on that log; a record has at most one adapter per output log (`Out::adapterFor`).
// An output log and the demultiplexer of the same connection's other direction know each other
// (`Out::demuxer`): an adapter attached on the log is registered there under its entity id, so the peer
// can write to the record, until it is detached (`RecordAdapter::detach`).
//
// A change of an attribute goes through the adapter's flag word (`Flag`): nothing while the adapter is
// not live or is muted, or while it stores a received value; a read-only adapter refuses the write
// (ConstException). A buffer-driven adapter writes at once when the log has room and it is not held, and
// otherwise remembers the change as a dirty bit of its flow-out; otherwise the framework decides
// (`prepareImmediateTransmission`: at once while the log has room). A later `flush` writes the dirty
// attributes in attribute-id order, with their values at that time. A flow-out made from a start id
// (`flowOutIs`) sends the record again from that attribute on; `doThis` sends the whole record (after
// the orphan message that announces a record, and after a child's announcement in sync mode 2).
//
// While an adapter applies a received message it sets its echo flag, so that the change it makes is not
// written back to the peer (the first change handler that runs clears it), and a second application on
// the same adapter meanwhile is refused. Messages read through a given input log (`Demuxer::readThrough`)
// change no record: each runs the attribute's change handler instead, so the record's own value goes back.
// Messages of ids the record's type does not handle go to the base handler: the sync mode (id 135, a U32)
// is kept on the adapter, any other message is passed over.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"

namespace Qit::NboAttrLog {

using EntityId = U64;

struct MsgHeader {
  EntityId entityId = 0;
  I32 attributeId = 0;
  U8 payloadFlag = 0;
  U32 payloadLength = 0;
  U32 code = 0;
  U8 trailingFlag = 0;
  static constexpr std::size_t bytes = 22;
};

// Transaction tokens around a payload.
constexpr U8 transactBegin = 1;
constexpr U8 transactEnd = 3;
// The entity id and attribute id of the message that announces a record without a parent on the log.
constexpr EntityId orphanEntityId = 1;
constexpr I32 orphanAttributeId = 136;
// The framework's sync-mode message.
constexpr I32 syncModeAttributeId = 135;
// The payload flag of a transaction marker, and the marker's types.
constexpr U8 transactionMarkerFlag = 2;
enum class TransactionType : U32 { begin = 0, abort = 1, end = 2 };

// The bits of an adapter's flag word that the log reads.
namespace Flag {
constexpr U32 readOnly = 0x4;           // a write must first make the adapter writable, or is refused
constexpr U32 readOnlyProxy = 0x8;      // the peer may write only what a read-only proxy takes
constexpr U32 echo = 0x10;              // the change being applied from the peer: not written back
constexpr U32 muteChild = 0x20;         // a child adapter muted by its parent
constexpr U32 weak = 0x40;              // the adapter holds no reference to its record
constexpr U32 mute = 0x100;             // nothing is written
constexpr U32 receiving = 0x2000;       // a received value is being stored: the handlers do nothing
constexpr U32 bufferDriven = 0x100000;  // the adapter decides from the log's room (clear: the framework)
constexpr U32 flushing = 0x400000;      // a flush runs: a buffer-driven handler writes at once
constexpr U32 quietChild = 0x2000000;   // an existing child adapter attached again is not announced
constexpr U32 live = 0x4000000;         // clear: nothing is written
constexpr U32 hold = 0x8000000;         // buffer-driven: defer even when the log has room
// The flag word of a new adapter, and the bits a child adapter does not take from its parent's (the
// flushing flag belongs to the parent's flush).
constexpr U32 standard = live | bufferDriven;
// The bits that say how the record's changes reach the log: all but the state of one application or
// flush.
constexpr U32 notificationBitMask = ~(echo | muteChild | 0x800 | 0x1000 | receiving | flushing);
constexpr U32 notInherited = ~notificationBitMask | 0x400;
}  // namespace Flag

class Demuxer;
class RecordAdapter;

}  // namespace Qit::NboAttrLog

namespace Qit::MsgChannel {

// A message channel's entry for one adapter (the channel's constrainer keeps it): the mode the reader sets
// as the peer's messages arrive.
class Entry : public PtrInterface {
 public:
  U32 mode() const { return mode_; }
  void modeIs(U32 m) { mode_ = m; }

 private:
  U32 mode_ = 0;
};

}  // namespace Qit::MsgChannel

namespace Qit::NboAttrLog {

class Out : public PtrInterface {
 public:
  // `capacity`: the bytes the log holds before it has no room (0: unbounded).
  explicit Out(std::size_t capacity = 0) : capacity_(capacity) {}

  // Whether a message can be taken now.
  bool hasSufficientBuffer() const { return capacity_ == 0 || bytes_.size() + kRoomPerMessage <= capacity_; }
  void capacityIs(std::size_t c) { capacity_ = c; }

  // One message: its header, then the payload items, then end.
  void nextHeaderIs(MsgHeader const& h);
  void u64(U64 v);
  void u32(U32 v);
  void u16(U16 v);
  void i32(I32 v);
  void seconds(double v);
  void string(std::string const& s);
  void messageEnd();

  // The entity id of a new adapter of `record` on this log: even ids from 2 (1 is the orphan message's),
  // passing over those the connection's demultiplexer holds; on a message channel the record's unified
  // id (odd, one per record in the process, passing over the ids every demultiplexer holds), or an id of
  // the log's own where the connection's peer holds the record's unified id for another entity.
  EntityId newEntityId(PtrInterface const* record);
  // Whether the log carries a message channel, and the peer's name (in errors).
  bool isMsgChannel() const { return msgChannel_; }
  void isMsgChannelIs(bool m) { msgChannel_ = m; }
  std::string const& peerName() const { return peerName_; }
  void peerNameIs(std::string const& n) { peerName_ = n; }

  std::vector<U8> const& bytes() const { return bytes_; }
  std::vector<U8> take();
  std::size_t messages() const { return messages_; }

  // The adapter of `record` on this log, or none.
  RecordAdapter* adapterFor(PtrInterface const* record) const;
  // The demultiplexer of the connection's other direction, or none.
  Demuxer* demuxer() const { return demuxer_; }

 private:
  friend class RecordAdapter;
  friend class Demuxer;
  static constexpr std::size_t kRoomPerMessage = 64;
  std::size_t capacity_;
  std::vector<U8> bytes_;
  std::vector<U8> msg_;
  bool open_ = false;
  std::size_t messages_ = 0;
  EntityId nextEntityId_ = 2;
  Demuxer* demuxer_ = nullptr;
  bool msgChannel_ = false;
  std::string peerName_;
};

// Reads the messages of a byte buffer; each read is checked against the current message.
class In {
 public:
  In(U8 const* data, std::size_t size) : data_(data), size_(size) {}
  // Starts the next message (false at the end of the bytes): reads its frame, header and first token.
  bool nextMessage(MsgHeader* h);
  U64 nextU64();
  U32 nextU32();
  U16 nextU16();
  I32 nextInt();
  double nextSeconds();
  std::string nextString();
  // The next entity id without moving past it.
  EntityId peekEntityId() const;
  // Ends the message: the closing token must be the frame's last byte.
  void messageEnd();
  // Passes over the rest of the message (its last byte must be the closing token).
  void skipMessage();
  // Passes over the rest of the payload, up to the closing token.
  void skipPayload();
  // The read position within the current payload, the payload's size, and a move of the read position
  // (beyond the payload: RangeException).
  std::size_t position() const { return pos_ - payloadStart_; }
  std::size_t payloadSize() const { return msgEnd_ - 1 - payloadStart_; }
  void positionIs(std::size_t p);

 private:
  void need(std::size_t n) const;
  U8 const* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::size_t msgEnd_ = 0;
  std::size_t payloadStart_ = 0;
};

// The pending output of one adapter: the dirty word (bit id - 257 marks attribute `id` as waiting), the
// attribute the flow stands at, and whether the last flush was blocked there for want of room.
class FlowOut {
 public:
  // Marks every one of the record's attributes (those of `mask`) whose id is at least `start`: 258 or
  // less marks them all (the whole record goes out again), 0x7FFFFFFF none.
  FlowOut(U32 mask, AttributeId start);
  U32 dirtyWord() const { return dirty_; }
  bool dirty(AttributeId id) const { return (dirty_ >> (id - 257) & 1) != 0; }
  void dirtyIs(AttributeId id, bool d);
  bool hasDirtyAttributes() const { return (dirty_ & mask_) != 0; }
  AttributeId attrId() const { return attrId_; }
  void attrIdIs(AttributeId id) { attrId_ = id; }
  bool blocked() const { return blocked_; }
  void blockedIs(bool b) { blocked_ = b; }
  // Outgoing transactions to abort: the next flush sends an abort marker for each, in order.
  std::vector<AttributeId> const& pendingAborts() const { return aborts_; }
  void pendingAbortIs(AttributeId id) { aborts_.push_back(id); }
  void pendingAbortDel(AttributeId id);

  static constexpr AttributeId startNone = 0x7FFFFFFF;

 private:
  U32 mask_;
  U32 dirty_ = 0;
  AttributeId attrId_ = 0;
  bool blocked_ = false;
  std::vector<AttributeId> aborts_;
};

// An entity's incoming flow: the attribute whose transaction the peer has opened. `handlingTransaction`:
// the transaction has ended; the record goes once no message application holds it.
class FlowIn {
 public:
  AttributeId aid() const { return aid_; }
  void aidIs(AttributeId id) { aid_ = id; }
  bool handlingTransaction() const { return handling_; }
  void handlingTransactionIs(bool h) { handling_ = h; }

 private:
  friend class Demuxer;
  AttributeId aid_ = 0;
  bool handling_ = false;
  U32 held_ = 0;
};

// A record's side of one log: its entity id, its flag word, its flow-out (the dirty bits). The record's
// type supplies `writeAttribute` (one message for an attribute, from the record's current value) and
// `readAttribute` (apply one received attribute).
class RecordAdapter : public PtrInterface {
 public:
  EntityId entityId() const { return entityId_; }
  Out* out() const { return out_.ptr(); }
  U32 flags() const { return flags_; }
  // A new flag word; an adapter the framework arbitrates always has a flow-out.
  void flagsIs(U32 flags);
  // The pending output (none until a change waits or a resync starts) and its dirty word.
  FlowOut* flowOut() const { return flow_.get(); }
  U32 dirtyWord() const { return flow_ ? flow_->dirtyWord() : 0; }
  // A new flow-out from attribute `start` on (FlowOut), in place of any earlier one; the next flushes
  // write the marked attributes.
  FlowOut& flowOutIs(AttributeId start);
  bool echo() const { return (flags_ & Flag::echo) != 0; }
  U32 syncMode() const { return syncMode_; }
  // A new sync mode (the framework's, or the peer's through `syncModeWalk`).
  virtual void syncModeIs(U32 mode) { syncMode_ = mode; }
  // Whether the id is the record's unified id of the message channels; the adapter's message-channel
  // entry (none off a channel); the demultiplexer of its connection (none without one).
  bool hasUnifiedEntityId() const { return unified_; }
  MsgChannel::Entry* msgChannelEntry() const { return entry_.ptr(); }
  void msgChannelEntryIs(Ptr<MsgChannel::Entry> const& e) { entry_ = e; }
  Demuxer* streamDemuxer() const { return out_ ? out_->demuxer() : nullptr; }
  // A transaction marker of the peer for attribute `id`: a begin opens the entity's incoming flow for it
  // (unless a received value is being stored), an end or abort of that attribute closes it.
  virtual void handleAttrTransaction(AttributeId id, TransactionType type, U32 count);
  // Writes a transaction marker for attribute `id` under this adapter's entity id.
  void sendTransactionMarker(AttributeId id, TransactionType type, U32 count);

  // The adapter of `record` for `out`: the one on `out`; with no log, one with a unified id on a message
  // channel; otherwise the adapter that `out`'s demultiplexer holds under an odd id of the record's
  // (none when `out` has no demultiplexer). None when nothing matches.
  static RecordAdapter* lookup(PtrInterface const* record, Out const* out);
  // The record's adapter on the same message channel as `other`: an odd id on a message-channel log, not
  // `other`, and the same entry as `other` (or `other` without one and a unified id). None otherwise.
  static RecordAdapter* lookupForMsgChannel(PtrInterface const* record, RecordAdapter const* other);

  // A change of attribute `id` (the record's notification): written now, marked dirty, or nothing, as
  // the flag word says.
  void changed(AttributeId id);
  // Writes the dirty attributes from `from` up in id order while the log has room, with the flushing flag
  // set; returns the id at which the next flush resumes (where it was blocked, or the next id when the
  // log filled), or 0 when the record is done, which drops the flow-out of a buffer-driven adapter.
  virtual AttributeId flush(AttributeId from = 0);
  // The framework's continuation after announcing a record: the whole record is sent.
  void doThis();
  // Applies one received message's payload for attribute `id`, with the echo flag set meanwhile (one
  // already running: InternalException "entity reactor is already active"), and the entity's flow-in
  // record held. A read-only proxy takes only what `readOnlyRemoteOk` allows (otherwise
  // InternalException "write-update from readonly proxy: <full name> peerName: <peer>", nothing read).
  // Read through a given input log (`given`), the value is read and dropped, and the attribute's change
  // handler runs instead.
  void received(AttributeId id, In& in, Demuxer& demuxer, bool given = false);
  // Takes the adapter of `record` on `out` off the demultiplexer of the connection, so that the peer's
  // messages no longer reach it, and returns it; none when `out` has no demultiplexer or the record no
  // adapter there. The adapter goes when its last reference goes.
  static Ptr<RecordAdapter> detach(PtrInterface const* record, Out& out);

 protected:
  // `record`: the record this adapter writes, known to `out` as long as the adapter lives.
  RecordAdapter(PtrInterface const* record, Ptr<Out> const& out, EntityId id);
  ~RecordAdapter() override;
  // The first attribute id and the number of the record's own attributes (bit id - 257 of the dirty word).
  virtual AttributeId firstAttributeId() const = 0;
  virtual U32 dirtyMask() const = 0;
  virtual void writeAttribute(AttributeId id) = 0;
  // Applies attribute `id` read from `in`; false for an id the type does not handle (the base handler's).
  virtual bool readAttribute(AttributeId id, In& in, Demuxer& demuxer) = 0;
  // The framework's handling of a message the type does not handle.
  void readBaseMessage(AttributeId id, In& in);
  // Applies a value read for attribute `id` with `set`, or, read through a given input log, runs the
  // attribute's change handler instead.
  template <class Set>
  void apply(AttributeId id, Set&& set) {
    if (given_) {
      changed(id);
    } else {
      set();
    }
  }
  bool readingGiven() const { return given_; }
  // Sets the echo flag again while a message is applied, for a second change of the record that the
  // peer's message makes (the first change handler cleared it).
  void echoAgain() {
    if (applying_ && !given_) flags_ |= Flag::echo;
  }
  // The name of attribute `id` and the record's full name, in errors.
  virtual std::string attributeName(AttributeId id) const { return std::to_string(id); }
  virtual std::string recordFullName() const { return {}; }
  // Whether a read-only proxy takes the peer's message of `id`: only the framework's sync mode, which
  // writes no attribute of the record.
  static bool readOnlyRemoteOk(AttributeId id) { return id == syncModeAttributeId; }
  // The peer's sync mode for this adapter's entity id: with an odd id, every adapter of the record held
  // under that id by a demultiplexer of the process takes it (with its receiving flag set meanwhile).
  void syncModeWalk(U32 mode);
  // Clears the echo flag (the reader's, when the record's directory entry takes the sync state).
  void echoDel() { flags_ &= ~Flag::echo; }
  // The record's notification to this adapter failed on attribute `id` (traced).
  void notificationFailed(AttributeId id) const;
  // The record a weak adapter watches has lost its last reference: the adapter forgets it, the peer no
  // longer reaches it, and it writes nothing more.
  virtual void recordUnreferenced();
  // Taken off the demultiplexer `d` (the response takes its child's adapter off too).
  virtual void detached(Demuxer&) {}
  // While a received message for `id` is being applied.
  // The peer's own change of `id`: the message being applied, or the open incoming flow of the entity.
  bool handlingFlowInFor(AttributeId id) const;
  // Writes the record's child attribute `id` holding `child`: the record type's `childAttrLogIs` with the
  // attribute, the child and this log.
  void streamChildAttr(AttributeId id, Ptr<PtrInterface> const& child);
  // One U64 / U32 / double message of attribute `id` from this adapter.
  void writeU64(AttributeId id, U64 v);
  void writeU32(AttributeId id, U32 v);
  void writeSeconds(AttributeId id, double v);

 private:
  PtrInterface const* record_;
  Ptr<Out> out_;
  EntityId entityId_;
  std::unique_ptr<FlowOut> flow_;
  Ptr<MsgChannel::Entry> entry_;
  U32 flags_ = Flag::standard;
  U32 syncMode_ = 0;
  bool unified_ = false;
  bool applying_ = false;
  bool given_ = false;
  AttributeId flowInId_ = 0;
};

// The input side of one connection: the adapters of the records read from it by entity id, the output
// log of the opposite direction (where records made from the log get their adapter), and the makers of
// records announced by an orphan message, by type name.
class Demuxer {
 public:
  // A maker reads the rest of an orphan message (after the type name) and returns the new record's
  // adapter on `reverse` under the announced entity id.
  using Maker = Ptr<RecordAdapter> (*)(In& in, Ptr<Out> const& reverse, EntityId* announced);

  // `reverse` is the connection's output log; it knows this demultiplexer while both live.
  explicit Demuxer(Ptr<Out> const& reverse);
  ~Demuxer();
  Demuxer(Demuxer const&) = delete;
  Demuxer& operator=(Demuxer const&) = delete;
  static void makerIs(std::string const& typeName, Maker maker);

  Ptr<Out> const& reverse() const { return reverse_; }
  void adapterIs(EntityId id, Ptr<RecordAdapter> const& a) { adapters_[id] = a; }
  void adapterDel(EntityId id) { adapters_.erase(id); }
  Ptr<RecordAdapter> adapter(EntityId id) const;
  std::size_t adapters() const { return adapters_.size(); }
  // Every demultiplexer of the process, in the order they were made.
  static std::vector<Demuxer*> const& all();
  // 0 between reads, 1 while reading, 2 while reading through a given input.
  U32 state() const { return state_; }

  // The incoming-flow record of an entity (none when no flow is open), a new one, and the end of one: it
  // goes now, or when the message application that holds it ends.
  FlowIn* flowIn(EntityId id);
  FlowIn& flowInIs(EntityId id);
  void flowInEnd(EntityId id);
  // Holds the entity's flow-in record, if it has one, while it lives.
  class FlowInHold {
   public:
    FlowInHold(Demuxer& d, EntityId id);
    ~FlowInHold();
    FlowInHold(FlowInHold const&) = delete;
    FlowInHold& operator=(FlowInHold const&) = delete;

   private:
    Demuxer& d_;
    EntityId id_;
    bool held_;
  };

  // Reads and applies every message of the bytes; a bad message raises RangeException and leaves the
  // messages before it applied. A message for an unknown entity id is skipped; an orphan message that
  // announces an entity id in use is refused (RangeException); a transaction marker goes to its adapter's
  // `handleAttrTransaction` (an unknown type is the range error).
  void read(U8 const* data, std::size_t size) { read(data, size, false); }
  // Reads the messages through a given input log: no record changes, each message runs its attribute's
  // change handler on the adapter instead (orphan messages and transaction markers are passed over).
  void readThrough(U8 const* data, std::size_t size) { read(data, size, true); }

 private:
  void read(U8 const* data, std::size_t size, bool given);
  // Holds (or releases) the entity's flow-in record; false when it has none.
  bool flowInHeld(EntityId id, bool hold);
  Ptr<Out> reverse_;
  std::map<EntityId, Ptr<RecordAdapter>> adapters_;
  std::map<EntityId, FlowIn> flowIns_;
  U32 state_ = 0;
};

}  // namespace Qit::NboAttrLog
