/*
 * Turns record changes into framed big-endian messages and applies messages read from bytes to
 * records. On the way out, an adapter's changed() writes a change, keeps it as a dirty bit for
 * flush(), or drops it; a message is opened in Out, filled with items and closed. On the way in,
 * Demuxer::read steps an In through the bytes, finds the adapter by entity id and calls
 * received(), which sets the flags that keep the peer's change from being echoed. Process-wide
 * tables of makers, adapters by record and demultiplexers, plus a shared id counter, link the
 * connections.
 */
#include "Qit/NboAttrLog.h"

#include <algorithm>
#include <cstring>

#include "Qit/Assert.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"

namespace Qit::NboAttrLog {

namespace {

// Appends the low bytes of x, most significant first; bits above the given width are dropped.
// Attribute id 258 (0x102) in 4 bytes becomes 00 00 01 02.
void putBe(std::vector<U8>& v, U64 x, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) v.push_back(static_cast<U8>(x >> (8 * i)));
}

// Has no bounds check of its own, so the caller must have shown that the bytes are there. The
// bytes 00 00 01 02 give 258 again.
U64 getBe(U8 const* p, int bytes) {
  U64 x = 0;
  for (int i = 0; i < bytes; ++i) x = x << 8 | p[i];
  return x;
}

std::map<std::string, Demuxer::Maker>& makers() {
  // Made on first use and never deleted, so it serves callers that run during static
  // initialization or at process exit.
  static auto* m = new std::map<std::string, Demuxer::Maker>;
  return *m;
}

// Every record's adapters, in the order they were made (not counted: each adapter leaves in its
// destructor).
std::map<PtrInterface const*, std::vector<RecordAdapter*>>& adaptersOf() {
  static auto* m = new std::map<PtrInterface const*, std::vector<RecordAdapter*>>;
  return *m;
}

std::vector<Demuxer*>& demuxers() {
  static auto* v = new std::vector<Demuxer*>;
  return *v;
}

// The result refers into the table, so it must not be kept across the making or destruction of an
// adapter of this record.
std::vector<RecordAdapter*> const& recordAdapters(PtrInterface const* record) {
  static std::vector<RecordAdapter*> const none;
  auto it = adaptersOf().find(record);
  return it == adaptersOf().end() ? none : it->second;
}

bool heldAnywhere(EntityId id) {
  for (Demuxer const* d : demuxers())
    if (d->adapter(id)) return true;
  return false;
}

// Starts at 3 because 1 is the orphan message's id, and moves by 2 to stay odd. The low bit is
// what tells a process-wide id from an even one local to a log.
EntityId nextUnifiedId = 3;

}  // namespace

// ---- Out ----

void Out::nextHeaderIs(MsgHeader const& h) {
  QIT_ASSERT_TEXT(!open_, "a message is open");
  open_ = true;
  // The message is built apart from bytes_ because its frame length comes first and is known only
  // at messageEnd.
  msg_.clear();
  putBe(msg_, h.entityId, 8);
  putBe(msg_, static_cast<U32>(h.attributeId), 4);
  putBe(msg_, h.payloadFlag, 1);
  // Taken from the caller as given, not counted from the items. For payload flags 0 and 2,
  // In::nextMessage refuses a length that differs from the real payload.
  putBe(msg_, h.payloadLength, 4);
  putBe(msg_, h.code, 4);
  putBe(msg_, h.trailingFlag, 1);
  msg_.push_back(transactBegin);
}

void Out::u64(U64 v) { putBe(msg_, v, 8); }
void Out::u32(U32 v) { putBe(msg_, v, 4); }
void Out::u16(U16 v) { putBe(msg_, v, 2); }
void Out::i32(I32 v) { putBe(msg_, static_cast<U32>(v), 4); }
void Out::seconds(double v) {
  U64 bits;
  // Copies the bit pattern, not the numeric value: 1.0 goes out as 3F F0 followed by six zero
  // bytes.
  std::memcpy(&bits, &v, sizeof bits);
  putBe(msg_, bits, 8);
}
void Out::string(std::string const& s) {
  putBe(msg_, s.size(), 4);
  msg_.insert(msg_.end(), s.begin(), s.end());
}

void Out::messageEnd() {
  QIT_ASSERT_TEXT(open_, "a message is open");
  msg_.push_back(transactEnd);
  // The length covers header, both tokens and payload, but not itself. A U32 message has 22 + 1 +
  // 4 + 1 = 28, so bytes_ grows by 32.
  putBe(bytes_, msg_.size(), 4);
  bytes_.insert(bytes_.end(), msg_.begin(), msg_.end());
  open_ = false;
  ++messages_;
}

// The first record to reach a channel gets 3 and the counter moves to 5; on a second channel the
// same record gets 3 again while its first adapter lives. If that second peer already holds 3, the
// code falls through to an even id.
EntityId Out::newEntityId(PtrInterface const* record) {
  if (msgChannel_) {
    EntityId unified = 0;
    for (RecordAdapter const* a : recordAdapters(record))
      if (a->hasUnifiedEntityId()) unified = a->entityId();
    if (unified == 0) {
      while (heldAnywhere(nextUnifiedId)) nextUnifiedId += 2;
      unified = nextUnifiedId;
      nextUnifiedId += 2;
    }
    // The record's unified id, unless the peer of this connection holds it for another entity: then an id
    // of this log's own.
    if (!demuxer_ || !demuxer_->adapter(unified)) return unified;
  }
  while (demuxer_ && demuxer_->adapter(nextEntityId_)) nextEntityId_ += 2;
  EntityId const id = nextEntityId_;
  nextEntityId_ += 2;
  return id;
}

RecordAdapter* Out::adapterFor(PtrInterface const* record) const {
  for (RecordAdapter* a : recordAdapters(record))
    if (a->out() == this) return a;
  return nullptr;
}

std::vector<U8> Out::take() {
  std::vector<U8> b;
  // Emptying bytes_ gives a bounded log its room back. The message under construction and the
  // running message count are untouched.
  b.swap(bytes_);
  return b;
}

// ---- In ----

void In::need(std::size_t n) const {
  // Written as a subtraction so that a huge n cannot overflow; it relies on pos_ not passing
  // msgEnd_. The closing token counts as readable here, so an item may swallow it, and messageEnd
  // then refuses the message.
  if (n > msgEnd_ - pos_) throwRangeException("attribute log message too short");
}

bool In::nextMessage(MsgHeader* h) {
  // The previous message must have been finished by messageEnd or skipMessage, which leave the
  // position at the next frame.
  if (pos_ == size_) return false;
  if (size_ - pos_ < 4) throwRangeException("attribute log frame too short");
  U64 const len = getBe(data_ + pos_, 4);
  pos_ += 4;
  if (len > size_ - pos_) throwRangeException("attribute log frame beyond the bytes read");
  msgEnd_ = pos_ + static_cast<std::size_t>(len);
  // The smallest message is 22 header bytes and two tokens, 24 in all. This one test covers the
  // fixed-offset reads below.
  need(MsgHeader::bytes + 2);
  U8 const* p = data_ + pos_;
  h->entityId = getBe(p, 8);
  h->attributeId = static_cast<I32>(static_cast<U32>(getBe(p + 8, 4)));
  h->payloadFlag = p[12];
  h->payloadLength = static_cast<U32>(getBe(p + 13, 4));
  h->code = static_cast<U32>(getBe(p + 17, 4));
  h->trailingFlag = p[21];
  pos_ += MsgHeader::bytes;
  if (data_[pos_] != transactBegin) throwRangeException("attribute log message without its opening token");
  ++pos_;
  payloadStart_ = pos_;
  // A fixed-size payload's length must be what the message holds (the rest is the closing token).
  if ((h->payloadFlag == 0 || h->payloadFlag == transactionMarkerFlag) &&
      h->payloadLength != msgEnd_ - pos_ - 1)
    throwRangeException("attribute log payload length does not match the message");
  // The test above ties the declared length to the frame: a U32 message of 28 leaves 28 - 23 - 1 =
  // 4. This one then leaves exactly the two U32 that Demuxer::read takes from a marker. Other
  // flags, such as the 1 of writeSeconds, are not held to their declared length.
  if (h->payloadFlag == transactionMarkerFlag && h->payloadLength != 8)
    throwRangeException("attribute log transaction marker of payload length " +
                        std::to_string(h->payloadLength));
  return true;
}

U64 In::nextU64() {
  need(8);
  U64 const v = getBe(data_ + pos_, 8);
  pos_ += 8;
  return v;
}

U32 In::nextU32() {
  need(4);
  U32 const v = static_cast<U32>(getBe(data_ + pos_, 4));
  pos_ += 4;
  return v;
}

U16 In::nextU16() {
  need(2);
  U16 const v = static_cast<U16>(getBe(data_ + pos_, 2));
  pos_ += 2;
  return v;
}

// The cast through 32 bits restores the sign: FF FF FF FF reads as -1.
I32 In::nextInt() { return static_cast<I32>(nextU32()); }

void In::positionIs(std::size_t p) {
  // A position equal to the payload size is allowed; it stands on the closing token, where
  // messageEnd expects to be.
  if (p > payloadSize()) throwRangeException("attribute log position beyond the message");
  pos_ = payloadStart_ + p;
}

// Stops on the last byte rather than after it, so that messageEnd can still check the closing
// token.
void In::skipPayload() { pos_ = msgEnd_ - 1; }

double In::nextSeconds() {
  U64 const bits = nextU64();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string In::nextString() {
  U32 const n = nextU32();
  // Checked before the string is built, so a false length raises the range error instead of
  // causing a large allocation or a read past the message.
  need(n);
  std::string s(reinterpret_cast<char const*>(data_ + pos_), n);
  pos_ += n;
  return s;
}

void In::skipMessage() {
  // An equal position means that earlier reads have already consumed the closing token.
  if (msgEnd_ == pos_ || data_[msgEnd_ - 1] != transactEnd)
    throwRangeException("attribute log message not closed where its frame ends");
  pos_ = msgEnd_;
}

EntityId In::peekEntityId() const {
  need(8);
  return getBe(data_ + pos_, 8);
}

void In::messageEnd() {
  // Exactly one byte must remain, so a handler that read too little or too much is caught here,
  // before the next frame is read.
  if (msgEnd_ - pos_ != 1 || data_[pos_] != transactEnd)
    throwRangeException("attribute log message not closed where its frame ends");
  pos_ = msgEnd_;
}

// ---- RecordAdapter ----

namespace {

// Puts bits of a flag word back as they were on every way out of a scope.
class FlagsRestore {
 public:
  FlagsRestore(U32& flags, U32 bits) : flags_(flags), bits_(bits), saved_(flags & bits) {}
  // Only the chosen bits go back; other bits changed within the scope keep their new values. With
  // bits 0x10, a scope that sets 0x10 and 0x100 leaves 0x100 set.
  ~FlagsRestore() { flags_ = (flags_ & ~bits_) | saved_; }
  FlagsRestore(FlagsRestore const&) = delete;
  FlagsRestore& operator=(FlagsRestore const&) = delete;

 private:
  U32& flags_;
  U32 bits_;
  U32 saved_;
};

}  // namespace

// Whether the id is unified is settled here, from the log's channel state at this moment; turning
// the channel on or off later does not alter it.
RecordAdapter::RecordAdapter(PtrInterface const* record, Ptr<Out> const& out, EntityId id)
    : record_(record), out_(out), entityId_(id), unified_(out && out->isMsgChannel() && (id & 1) != 0) {
  adaptersOf()[record_].push_back(this);
}

RecordAdapter::~RecordAdapter() {
  // A null record means recordUnreferenced has already taken this adapter out of the table.
  if (!record_) return;
  auto it = adaptersOf().find(record_);
  if (it == adaptersOf().end()) return;
  std::erase(it->second, this);
  if (it->second.empty()) adaptersOf().erase(it);
}

RecordAdapter* RecordAdapter::lookup(PtrInterface const* record, Out const* out) {
  for (RecordAdapter* s : recordAdapters(record)) {
    if (s->out() == out) return s;
    if (!out) {
      if (s->unified_ && s->out_ && s->out_->isMsgChannel()) return s;
      continue;
    }
    if ((s->entityId_ & 1) == 0) continue;
    Demuxer* const d = out->demuxer();
    if (!d) return nullptr;
    Ptr<RecordAdapter> const held = d->adapter(s->entityId_);
    // The number alone proves nothing, since this connection may hold it for another record. The
    // raw pointer returned relies on the reference kept in the demultiplexer's map.
    if (held && held->record_ == record) return held.ptr();
  }
  return nullptr;
}

RecordAdapter* RecordAdapter::lookupForMsgChannel(PtrInterface const* record, RecordAdapter const* other) {
  MsgChannel::Entry const* const entry = other ? other->entry_.ptr() : nullptr;
  for (RecordAdapter* s : recordAdapters(record)) {
    if ((s->entityId_ & 1) == 0 || !s->out_ || !s->out_->isMsgChannel() || s == other) continue;
    // When other is null or has no entry, a candidate matches if it has no entry either or if its
    // id is unified; the earliest made wins.
    if (s->entry_.ptr() == entry || (!entry && s->unified_)) return s;
  }
  return nullptr;
}

void FlowOut::pendingAbortDel(AttributeId id) {
  // Removes one occurrence only, so an attribute queued twice gets two abort markers from flush.
  auto it = std::find(aborts_.begin(), aborts_.end(), id);
  if (it != aborts_.end()) aborts_.erase(it);
}

bool RecordAdapter::handlingFlowInFor(AttributeId id) const {
  // Reading through a given log must send the record's value back, so nothing counts as the peer's
  // change then.
  if (given_) return false;
  if (applying_ && flowInId_ == id) return true;
  Demuxer* const d = streamDemuxer();
  FlowIn const* const f = d ? d->flowIn(entityId_) : nullptr;
  return f && f->aid() == id && !f->handlingTransaction();
}

void RecordAdapter::handleAttrTransaction(AttributeId id, TransactionType type, U32) {
  Demuxer* const d = streamDemuxer();
  if (!d) return;
  FlowIn* const f = d->flowIn(entityId_);
  if (type == TransactionType::begin) {
    // A begin while a flow is open is ignored and the first attribute stays. After begin 258 and
    // begin 259, an end for 259 closes nothing, while an end for 258 closes the flow.
    if (!f && (flags_ & Flag::receiving) == 0) d->flowInIs(entityId_).aidIs(id);
    return;
  }
  if (f && f->aid() == id) d->flowInEnd(entityId_);
}

void RecordAdapter::sendTransactionMarker(AttributeId id, TransactionType type, U32 count) {
  out_->nextHeaderIs({entityId_, id, transactionMarkerFlag, 8, 0, 0});
  out_->u32(static_cast<U32>(type));
  out_->u32(count);
  out_->messageEnd();
}

void RecordAdapter::syncModeWalk(U32 mode) {
  // An even id belongs to one log, so the same number elsewhere names something unrelated.
  if ((entityId_ & 1) == 0) return;
  for (Demuxer* d : demuxers()) {
    Ptr<RecordAdapter> const a = d->adapter(entityId_);
    // Another connection may use this odd number for a different record.
    if (!a || a->record_ != record_) continue;
    // With the receiving flag set, changed() returns at once, so storing the mode writes nothing.
    // Being declared after the reference a, this guard runs its restore while the adapter is still
    // held.
    FlagsRestore const keep(a->flags_, Flag::receiving);
    a->flags_ |= Flag::receiving;
    a->syncModeIs(mode);
  }
}

FlowOut::FlowOut(U32 mask, AttributeId start) : mask_(mask) {
  // Bit 0 stands for 257, and the bound of 32 keeps the shift within the word. Mask 0x0E covers
  // 258 to 260; with start 259 the dirty word becomes 0x0C.
  for (AttributeId id = 258; id - 257 < 32 && (mask >> (id - 257)) != 0; ++id)
    if (id >= start) dirtyIs(id, true);
}

void FlowOut::dirtyIs(AttributeId id, bool d) {
  // The id must lie in 257 to 288 for the shift to be valid. Marking an attribute outside the mask
  // has no effect.
  U32 const bit = U32(1) << (id - 257);
  dirty_ = d ? (dirty_ | (bit & mask_)) : (dirty_ & ~bit);
}

FlowOut& RecordAdapter::flowOutIs(AttributeId start) {
  // Replaces the earlier flow-out with its dirty bits and queued aborts, so references to the old
  // one must not be used afterwards.
  flow_ = std::make_unique<FlowOut>(dirtyMask(), start);
  return *flow_;
}

void RecordAdapter::flagsIs(U32 flags) {
  flags_ = flags;
  if ((flags_ & Flag::bufferDriven) == 0 && !flow_) flowOutIs(FlowOut::startNone);
}

void RecordAdapter::notificationFailed(AttributeId id) const {
  QTRACE(TraceHandle::handle("QitNboAttrLog"), 1,
         "entity " << entityId_ << ": notification of attribute " << attributeName(id) << " failed");
}

void RecordAdapter::recordUnreferenced() {
  if (!record_) return;
  // Compares the pointer because the id may by now belong to another adapter, which must stay
  // registered.
  if (Demuxer* d = streamDemuxer(); d && d->adapter(entityId_).ptr() == this) d->adapterDel(entityId_);
  auto it = adaptersOf().find(record_);
  if (it != adaptersOf().end()) {
    std::erase(it->second, this);
    if (it->second.empty()) adaptersOf().erase(it);
  }
  // The null record is what makes changed, flush and doThis return at once from here on, and the
  // destructor leave the table alone.
  record_ = nullptr;
  flow_.reset();
}

// The tests run in order: storing a received value, the peer's open flow, mute, echo or not live,
// read-only, and last the room in the log. Moving the read-only test up would make a muted adapter
// or an echoed change throw.
void RecordAdapter::changed(AttributeId id) {
  if (!record_ || (flags_ & Flag::receiving) != 0) return;
  if ((flags_ & Flag::echo) == 0 && handlingFlowInFor(id)) return;
  if ((flags_ & (Flag::mute | Flag::muteChild | Flag::echo)) != 0 || (flags_ & Flag::live) == 0 || !out_) {
    // Echo covers a single change: the first one clears it, and a second during the same message
    // is judged afresh unless echoAgain was called.
    flags_ &= ~Flag::echo;  // the change this adapter is applying from the peer, or one not to write
    return;
  }
  struct EchoClear {
    U32& flags;
    ~EchoClear() { flags &= ~Flag::echo; }
  } const echoClear{flags_};
  if (flags_ & Flag::readOnly) {
    // No adapter here can be made writable: the write is refused (the record's notification reports it to
    // the adapter's reactor, so it is traced here).
    std::string const what = "attribute " + attributeName(id) + " of entity " + std::to_string(entityId_) +
                             " is read only on this log";
    QTRACE(TraceHandle::handle("QitNboAttrLog"), 1, what << ": change not written");
    throw ConstException(what);
  }
  // Room means 64 free bytes, whatever the message's real size. With capacity 100, 36 bytes held
  // leaves room (36 + 64 = 100) and 37 does not.
  bool const room = out_->hasSufficientBuffer();
  if ((flags_ & Flag::bufferDriven) == 0) {
    // The framework decides (it writes at once while the log has room); the flow-out is always there.
    if (!flow_) flowOutIs(FlowOut::startNone);
    bool const now = room;
    // A change written now also clears an older dirty bit, since the message carries the current
    // value; without room the bit is set for flush.
    flow_->dirtyIs(id, !now);
    if (now) writeAttribute(id);
    return;
  }
  // During a flush neither hold nor room is asked about here, because flush has already tested the
  // room before calling.
  if ((flags_ & Flag::flushing) != 0 || (room && (flags_ & Flag::hold) == 0)) {
    writeAttribute(id);
    return;
  }
  if (!flow_) flowOutIs(FlowOut::startNone);
  flow_->attrIdIs(id);
  flow_->dirtyIs(id, true);
}

AttributeId RecordAdapter::flush(AttributeId from) {
  if (!flow_ || !record_) return 0;
  // Restored on every exit, including the ConstException that changed() throws for a read-only
  // adapter.
  FlagsRestore const keep(flags_, Flag::flushing);
  flags_ |= Flag::flushing;
  flow_->blockedIs(false);
  // Aborts go out before the values and without a room test.
  while (!flow_->pendingAborts().empty()) {
    AttributeId const id = flow_->pendingAborts().front();
    sendTransactionMarker(id, TransactionType::abort, 0);
    flow_->pendingAbortDel(id);
  }
  AttributeId const first = firstAttributeId();
  // Finds the highest attribute in the mask: 0x0E from 258 steps to 259 and 260, then stops as no
  // higher bit is left.
  AttributeId last = first;
  while (last - 257 < 31 && (dirtyMask() >> (last + 1 - 257)) != 0) ++last;
  for (AttributeId id = std::max(from, first); id <= last; ++id) {
    flow_->attrIdIs(id);
    if (!flow_->dirty(id)) continue;
    if (!out_->hasSufficientBuffer()) {
      flow_->blockedIs(true);
      return id;  // the same attribute is tried again next time
    }
    // Cleared before the call because changed() may set the bit again; clearing it afterwards
    // would lose that change.
    flow_->dirtyIs(id, false);
    changed(id);
    if (!flow_) return 0;  // the handler dropped it
    // Here the attribute has been written, so the next flush resumes one further on, and blocked
    // stays false.
    if (id != last && !out_->hasSufficientBuffer()) return id + 1;
  }
  // Dirty bits below the starting id may remain, and they keep the flow-out alive.
  if (!flow_->hasDirtyAttributes() && (flags_ & Flag::bufferDriven) != 0) flow_.reset();
  return 0;
}

void RecordAdapter::doThis() {
  if (!record_) return;
  flowOutIs(firstAttributeId());
  // Whatever does not fit stays marked in the flow-out for a later flush.
  flush();
}

void RecordAdapter::streamChildAttr(AttributeId id, Ptr<PtrInterface> const& child) {
  QitType const* const type = record_ ? record_->fwkType() : nullptr;
  if (type) type->childAttrLogIs(new QitAttr(Member{attributeName(id), id}), child, out_);
}

void RecordAdapter::received(AttributeId id, In& in, Demuxer& demuxer, bool given) {
  // Tested before any guard is made, so a refused call leaves the flags of the running application
  // alone.
  if (applying_ || (flags_ & Flag::echo) != 0) throwInternalException("entity reactor is already active");
  // Echo is clear at this point, so the guard clears it on exit even if no change handler ran.
  // Left set, it would swallow the next local change.
  FlagsRestore const keep(flags_, Flag::echo);
  // No adapter here can be made writable: a read-only proxy takes only what it may take as it is.
  if (!given && (flags_ & Flag::readOnlyProxy) != 0 && !readOnlyRemoteOk(id))
    throwInternalException("write-update from readonly proxy: " + recordFullName() +
                           " peerName: " + (out_ ? out_->peerName() : std::string()));
  // Keeps the flow-in record from being erased if its transaction ends while this message is
  // applied.
  Demuxer::FlowInHold const hold(demuxer, entityId_);
  applying_ = true;
  given_ = given;
  flowInId_ = id;
  // Not set for a given log, where the change handler has to write instead of staying silent.
  if (!given) flags_ |= Flag::echo;
  struct Done {
    RecordAdapter& a;
    ~Done() {
      a.applying_ = false;
      a.given_ = false;
      a.flowInId_ = 0;
    }
  } const done{*this};
  if (!readAttribute(id, in, demuxer)) readBaseMessage(id, in);
}

Ptr<RecordAdapter> RecordAdapter::detach(PtrInterface const* record, Out& out) {
  Demuxer* const d = out.demuxer();
  if (!d) return nullptr;
  // Holding a reference keeps the adapter alive once the map entry is erased, for detached() and
  // for the caller.
  Ptr<RecordAdapter> const a = lookup(record, &out);
  if (!a) return nullptr;
  d->adapterDel(a->entityId_);
  a->detached(*d);
  return a;
}

void RecordAdapter::readBaseMessage(AttributeId id, In& in) {
  QTRACE(TraceHandle::handle("QitNboAttrLog"), 5,
         "entity " << entityId_ << ": attribute " << id << " not handled, message passed over");
  in.skipPayload();
}

void RecordAdapter::writeU64(AttributeId id, U64 v) {
  out_->nextHeaderIs({entityId_, id, 0, 8, 0, 0});
  out_->u64(v);
  out_->messageEnd();
}

void RecordAdapter::writeU32(AttributeId id, U32 v) {
  out_->nextHeaderIs({entityId_, id, 0, 4, 0, 0});
  out_->u32(v);
  out_->messageEnd();
}

void RecordAdapter::writeSeconds(AttributeId id, double v) {
  // Flag 1 goes with a declared length of 0, although 8 bytes follow; nextMessage compares lengths
  // for flags 0 and 2 only.
  out_->nextHeaderIs({entityId_, id, 1, 0, 0, 0});
  out_->seconds(v);
  out_->messageEnd();
}

// ---- Demuxer ----

Demuxer::Demuxer(Ptr<Out> const& reverse) : reverse_(reverse) {
  if (reverse_) reverse_->demuxer_ = this;
  demuxers().push_back(this);
}

Demuxer::~Demuxer() {
  std::erase(demuxers(), this);
  // A later demultiplexer may have taken over the log, and its link must survive this one's end.
  if (reverse_ && reverse_->demuxer_ == this) reverse_->demuxer_ = nullptr;
}

std::vector<Demuxer*> const& Demuxer::all() { return demuxers(); }

FlowIn* Demuxer::flowIn(EntityId id) {
  auto it = flowIns_.find(id);
  return it == flowIns_.end() ? nullptr : &it->second;
}

FlowIn& Demuxer::flowInIs(EntityId id) { return flowIns_[id]; }

void Demuxer::flowInEnd(EntityId id) {
  auto it = flowIns_.find(id);
  if (it == flowIns_.end()) return;
  // If a message application still holds the record, it is only marked as ended here and erased
  // when the last hold is released.
  it->second.handling_ = true;
  if (it->second.held_ == 0) flowIns_.erase(it);
}

Demuxer::FlowInHold::FlowInHold(Demuxer& d, EntityId id) : d_(d), id_(id), held_(d.flowInHeld(id, true)) {}

Demuxer::FlowInHold::~FlowInHold() {
  // A flow opened after this hold was made was never counted by it; releasing that one would wrap
  // its zero count.
  if (held_) d_.flowInHeld(id_, false);
}

bool Demuxer::flowInHeld(EntityId id, bool hold) {
  auto it = flowIns_.find(id);
  if (it == flowIns_.end()) return false;
  FlowIn& f = it->second;
  if (hold) {
    ++f.held_;
  } else if (--f.held_ == 0 && f.handling_) {
    flowIns_.erase(it);
  }
  return true;
}

void Demuxer::makerIs(std::string const& typeName, Maker maker) { makers()[typeName] = maker; }

Ptr<RecordAdapter> Demuxer::adapter(EntityId id) const {
  auto it = adapters_.find(id);
  return it == adapters_.end() ? nullptr : it->second;
}

void Demuxer::read(U8 const* data, std::size_t size, bool given) {
  struct State {
    U32& state;
    U32 const saved;
    // Puts back the previous state rather than 0, so a read started within another read leaves the
    // outer state right, also on an exception.
    ~State() { state = saved; }
  } const keep{state_, state_};
  state_ = given ? 2 : 1;
  In in(data, size);
  MsgHeader h;
  while (in.nextMessage(&h)) {
    if (h.payloadFlag == transactionMarkerFlag) {
      U32 const type = in.nextU32();
      U32 const count = in.nextU32();
      // The marker is checked to its end before it acts, so a malformed one opens or closes no
      // flow.
      in.messageEnd();
      if (type > static_cast<U32>(TransactionType::end))
        throwRangeException("attribute log transaction marker of unknown type " + std::to_string(type));
      Ptr<RecordAdapter> const a = adapter(h.entityId);
      if (a && !given) a->handleAttrTransaction(h.attributeId, static_cast<TransactionType>(type), count);
      continue;
    }
    if (h.entityId == orphanEntityId && h.attributeId == orphanAttributeId && given) {
      in.skipMessage();
      continue;
    }
    if (h.entityId == orphanEntityId && h.attributeId == orphanAttributeId) {
      std::string const type = in.nextString();
      auto it = makers().find(type);
      if (it == makers().end()) throwRangeException("attribute log announces an unknown type " + type);
      EntityId announced = 0;
      // The maker must not register the adapter under the announced id itself, or the test below
      // finds it in use and throws.
      Ptr<RecordAdapter> a = it->second(in, reverse_, &announced);
      in.messageEnd();
      if (announced == orphanEntityId) throwRangeException("attribute log announces entity id 1");
      if (adapter(announced))
        throwRangeException("attribute log announces entity id " + std::to_string(announced) + ", in use");
      // Registered only after the message has closed properly and the id has proved usable.
      adapterIs(announced, a);
      continue;
    }
    // The local reference keeps the adapter alive through received(), even if the message takes it
    // off this demultiplexer.
    Ptr<RecordAdapter> const a = adapter(h.entityId);
    if (!a) {
      // Not ours (or gone): its payload is passed over.
      in.skipMessage();
      continue;
    }
    a->received(h.attributeId, in, *this, given);
    in.messageEnd();
  }
}

}  // namespace Qit::NboAttrLog
