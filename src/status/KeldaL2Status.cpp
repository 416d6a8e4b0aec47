/*
 * Keeps three status records (a request, a response and the response's counters child) in step
 * with a peer over the framework's attribute log. Going out, a reactor hands a record's change to
 * the adapter, and writeAttribute encodes the value. Coming in, readAttribute decodes a message
 * and sets the record inside apply. The response's adapter also looks after the child's adapter
 * through child_ and childSa_, which must follow the record's current child. A stream starts
 * either with attach, which announces the record, or with the peer's announcement, which reaches
 * the makers registered near the end.
 */
#include "status/KeldaL2Status.h"

#include "Qit/Dir.h"
#include "Qit/Exception.h"

namespace KeldaL2 {

using Qit::NboAttrLog::Demuxer;
using Qit::NboAttrLog::EntityId;
using Qit::NboAttrLog::In;
using Qit::NboAttrLog::MsgHeader;
using Qit::NboAttrLog::Out;

// The child was adopted with this response as its parent, so it is let go here, in the
// destructor's body, while the response's own members still exist.
StatusResponse::~StatusResponse() { cmdRingPrgmDel(); }

Qit::Ptr<StatusCmdRingPrgm> StatusResponse::cmdRingPrgmIs() {
  // Asking for the child counts as a change of the response even when it is there already; only making
  // one is heard by the notifiees.
  if (cmdRingPrgm_) {
    qitChanged();
    return cmdRingPrgm_;
  }
  // The child is stored before the notification goes out. Code that the notification starts may
  // read cmdRingPrgm(), as syncChild does, and would take a member that is still empty for a
  // deletion.
  cmdRingPrgm_ = newCmdRingPrgm();
  qitChanged();
  QIT_NOTIFY_(cmdRingPrgm, onCmdRingPrgm());
  return cmdRingPrgm_;
}

Qit::Ptr<StatusCmdRingPrgm> StatusResponse::newCmdRingPrgm() {
  Qit::Ptr<StatusCmdRingPrgm> child = new StatusCmdRingPrgm();
  // The adoption ties the child to this response. childAttrLogIs depends on it: it is given a
  // child and finds the response through the child's parent().
  Qit::AttrOps::adopt(child.ptr(), this);
  return child;
}

Qit::Ptr<StatusRequest> statusRequestFactory(Qit::Name const& name) { return new StatusRequest(name); }
Qit::Ptr<StatusResponse> statusResponseFactory(Qit::Name const& name) { return new StatusResponse(name); }

Qit::Ptr<Out> const& operator<<(Qit::Ptr<Out> const& out, StatusSchanAccel const& v) {
  // The order is part of the message format: readAttribute takes the total first and the pending
  // count second, as two U64 values, 16 bytes together.
  out->u64(v.totalCmds());
  out->u64(v.pendingCmds());
  return out;
}

namespace {

// The orphan message: the record's type name and name, and the adapter's entity id.
void writeOrphan(Out& out, char const* typeName, Qit::Name const& name, EntityId id) {
  // The type name must be one of the keys given to Demuxer::makerIs at the end of the code, since
  // it picks the maker on the receiving side. The maker then reads the rest in this order: name
  // first, entity id second.
  out.nextHeaderIs({Qit::NboAttrLog::orphanEntityId, Qit::NboAttrLog::orphanAttributeId, 1, 0, 0, 0});
  out.string(typeName);
  out.string(name);
  out.u64(id);
  out.messageEnd();
}

// The framework's attribute block: a list of attribute ids standing for the message's id.
constexpr Qit::AttributeId attributeBlockId = 144;

}  // namespace

// ---- reactors: each change of a watched record goes to its adapter ----

#define KELDAL2_STATUS_FORWARD_(kind, name, Name, ...) \
  void on##Name() override {                           \
    if (sa_) sa_->changed(Record::AttrId::name);       \
  }

// The adapter holds the reactor, and the reactor points back with the plain pointer sa_. The
// adapter's destructor therefore clears sa_ before it takes the reactor off the record, so that a
// late callback finds null and not a dying adapter. The two hasNotificationActiveIs call each
// other: each stores its own new state first, and the early return on an equal state ends the
// round. wasRegistered_ keeps a reactor that was out of the record's list before switching off
// from being put in when it is switched on again.
#define KELDAL2_STATUS_REACTOR_(Type, LIST)                                                      \
  class Type::QitNboAttrLogSa::Reactor : public Type::Notifiee {                                 \
   public:                                                                                       \
    using Record = Type;                                                                         \
    explicit Reactor(Type::QitNboAttrLogSa* sa) : sa_(sa) {                                      \
      isStreamAdapterIs(true);                                                                   \
      isWeakReferenceIs(true);                                                                   \
    }                                                                                            \
    LIST(KELDAL2_STATUS_FORWARD_)                                                                \
    void onNotificationException(Qit::AttributeId id) override {                                 \
      if (sa_) sa_->notificationFailed(id);                                                      \
    }                                                                                            \
    void onZeroReferences() override {                                                           \
      if (sa_) sa_->recordUnreferenced();                                                        \
      hasNotificationActiveIs(false);                                                            \
      notifierIs(nullptr); /* the record goes */                                                 \
    }                                                                                            \
    /* Off: out of the record's list (remembering whether it was in); on: back in if it was. */  \
    void hasNotificationActiveIs(bool on) override {                                             \
      if (on == hasNotificationActive()) return;                                                 \
      if (!on) {                                                                                 \
        wasRegistered_ = isRegisteredNotifiee();                                                 \
        isRegisteredNotifieeIs(false);                                                           \
      } else if (wasRegistered_) {                                                               \
        isRegisteredNotifieeIs(true);                                                            \
      }                                                                                          \
      Type::Notifiee::hasNotificationActiveIs(on);                                               \
      if (sa_ && !qitZombie()) sa_->hasNotificationActiveIs(on);                                 \
    }                                                                                            \
    void qitDoZombieReactors(bool zombie) override {                                             \
      if (zombie == qitZombie()) return;                                                         \
      if (qitNotifier()) hasNotificationActiveIs(!zombie);                                       \
      Type::Notifiee::qitDoZombieReactors(zombie);                                               \
    }                                                                                            \
    Type::QitNboAttrLogSa* sa_;                                                                  \
    bool wasRegistered_ = true;                                                                  \
  };                                                                                             \
  Type::QitNboAttrLogSa::QitNboAttrLogSa(Qit::Ptr<Type> const& record, Qit::Ptr<Out> const& out, \
                                         EntityId id)                                            \
      : StatusAttrLogSa<Type>(record, out, id), reactor_(new Reactor(this)) {                    \
    reactor_->notifierIs(record);                                                                \
  }                                                                                              \
  Type::QitNboAttrLogSa::~QitNboAttrLogSa() {                                                    \
    reactor_->sa_ = nullptr;                                                                     \
    reactor_->notifierIs(nullptr);                                                               \
  }                                                                                              \
  void Type::QitNboAttrLogSa::hasNotificationActiveIs(bool on) {                                 \
    if (on == hasNotificationActive()) return;                                                   \
    RecordAdapter::hasNotificationActiveIs(on);                                                  \
    reactor_->hasNotificationActiveIs(on);                                                       \
  }                                                                                              \
  void Type::QitNboAttrLogSa::qitDoZombieReactors(bool zombie) {                                 \
    reactor_->qitDoZombieReactors(zombie);                                                       \
    RecordAdapter::qitDoZombieReactors(zombie);                                                  \
  }

// The attribute table passed in decides what is forwarded: each row becomes one handler override
// that gives the attribute's id to the adapter's changed. An attribute without a row gets no
// handler here.
KELDAL2_STATUS_REACTOR_(StatusRequest, KELDAL2_STATUS_REQUEST_ATTRS)
KELDAL2_STATUS_REACTOR_(StatusResponse, KELDAL2_STATUS_RESPONSE_ATTRS)
KELDAL2_STATUS_REACTOR_(StatusCmdRingPrgm, KELDAL2_STATUS_CMD_RING_PRGM_ATTRS)

// ---- the request ----

struct StatusLogAccess {
  template <class Sa, class T>
  static Qit::Ptr<Sa> make(Qit::Ptr<T> const& r, Qit::Ptr<Out> const& out, EntityId id) {
    return new Sa(r, out, id);
  }
  template <class T, class Sa>
  static Qit::Ptr<Qit::NboAttrLog::RecordAdapter> adapter(Qit::Ptr<T> const& r, Qit::Ptr<Out> const& out,
                                                          EntityId id) {
    // The result is widened to the base adapter type, so that makers of different records share
    // one signature.
    return make<Sa>(r, out, id);
  }
};

namespace {

// The adapter `record` has on `out` already, if any.
template <class Sa, class T>
Sa* present(Qit::Ptr<T> const& record, Qit::Ptr<Out> const& out) {
  // A null record or stream is an error here, not "no adapter yet". Both attach functions call
  // this first, so made can use the two pointers without checking them.
  if (!record || !out) Qit::throwRangeException("null ValidPtr");
  // The cast gives null both when the record has no adapter on this stream and when the one found
  // is of another type.
  return dynamic_cast<Sa*>(Qit::NboAttrLog::RecordAdapter::lookup(record.ptr(), out.ptr()));
}

// A new adapter of `record` on `out` with the flag word `flags` and the message-channel entry `entry`,
// registered with the connection's demultiplexer so that the peer's messages reach it.
template <class Sa, class T>
Qit::Ptr<Sa> made(Qit::Ptr<T> const& record, Qit::Ptr<Out> const& out, Qit::U32 flags,
                  Qit::Ptr<Qit::MsgChannel::Entry> const& entry = nullptr) {
  // The entity id comes from this side's stream, unlike in readChild and makeFromLog, where the
  // peer has chosen it. Flags, record ownership and channel entry are set before the adapter is
  // registered, so a message from the peer cannot reach a half-prepared one. With the weak flag
  // the adapter does not hold the record. A stream without a demultiplexer gets an adapter that is
  // not registered.
  Qit::Ptr<Sa> sa = StatusLogAccess::make<Sa>(record, out, out->newEntityId(record.ptr()));
  sa->flagsIs(flags);
  sa->holdsRecordIs((flags & Qit::NboAttrLog::Flag::weak) == 0);
  sa->msgChannelEntryIs(entry);
  if (Demuxer* d = out->demuxer()) d->adapterIs(sa->entityId(), sa);
  return sa;
}

}  // namespace

template <class T>
void StatusAttrLogSa<T>::readSyncMode(In& in) {
  // The mode is taken off the stream even when it is then ignored because readingGiven() holds;
  // otherwise the read position would stay in front of it. Mode 1 goes further than the others:
  // for a record that sits in a directory it ends the echo and marks the directory entry.
  Qit::U32 const mode = in.nextU32();
  if (readingGiven()) return;
  syncModeWalk(mode);
  if (Qit::MsgChannel::Entry* e = msgChannelEntry()) e->modeIs(3);
  if (mode != 1) return;
  auto* const dir = dynamic_cast<Qit::Dir*>(record_->parent());
  if (!dir) return;
  echoDel();
  // The directory is asked again for the name and the pointers are compared, because another
  // record may stand under that name by now; its sync state must not be changed for this one.
  if (dir->entry(record_->name()).ptr() == record_) dir->entrySyncStateIs(record_->name(), 3);
}

namespace {

// Attaching again to the adapter a record has on a log takes only the notification bits of the flags
// given: the adapter's state bits (echo, muted child, receiving, flushing) stay its own.
void takeNotificationBits(Qit::NboAttrLog::RecordAdapter& sa, Qit::U32 flags) {
  using Qit::NboAttrLog::Flag::notificationBitMask;
  // The two masks split the word. If the mask were 0xF00, flags of 0x123 and given flags of 0x4FF
  // would make 0x423: the 4 is taken from the caller, the 23 stays the adapter's.
  sa.flagsIs((sa.flags() & ~notificationBitMask) | (flags & notificationBitMask));
}

}  // namespace

Qit::Ptr<StatusRequest::QitNboAttrLogSa> StatusRequest::QitNboAttrLogSa::attach(
    Qit::Ptr<StatusRequest> const& record, Qit::Ptr<Out> const& out, Qit::U32 flags,
    Qit::Ptr<Qit::MsgChannel::Entry> const& entry) {
  // A second attach to the same stream is not an error. It updates the notification bits and
  // returns the existing adapter; the entry argument is ignored, and the record is neither
  // announced nor sent again.
  if (QitNboAttrLogSa* sa = present<QitNboAttrLogSa>(record, out)) {
    takeNotificationBits(*sa, flags);
    return sa;
  }
  Qit::Ptr<QitNboAttrLogSa> sa = made<QitNboAttrLogSa>(record, out, flags, entry);
  // The announcement has to come before doThis: later messages name the record by entity id alone,
  // and this is the message that tells the peer which record the id stands for.
  writeOrphan(*out, "KeldaL2::StatusRequest", record->name(), sa->entityId());
  sa->doThis();
  return sa;
}

void StatusRequest::QitNboAttrLogSa::writeAttribute(Qit::AttributeId id) {
  if (id == StatusRequest::AttrId::id) writeU64(id, record_->id());
}

bool StatusRequest::QitNboAttrLogSa::readAttribute(Qit::AttributeId id, In& in, Demuxer&) {
  if (id == Qit::NboAttrLog::syncModeAttributeId) {
    readSyncMode(in);
    return true;
  }
  if (id != StatusRequest::AttrId::id) return false;
  // The value is read before apply is entered, so the payload is consumed whatever apply makes of
  // the setter. The other attribute readers keep the same order.
  Qit::U64 const v = in.nextU64();
  apply(id, [&] { record_->idIs(v); });
  return true;
}

// ---- the counters child ----

void StatusCmdRingPrgm::QitNboAttrLogSa::writeAttribute(Qit::AttributeId id) {
  // The cases come from the attribute table, one per row, and each counter goes out as a U64.
  // readAttribute below expands the same table, so a new row extends both directions at once,
  // provided that the record has a getter `name` and a setter `nameIs` that suit a U64.
  switch (id) {
#define KELDAL2_STATUS_WRITE_U64_(kind, name, Name, ...) \
  case StatusCmdRingPrgm::AttrId::name:                  \
    writeU64(id, record_->name());                       \
    return;
    KELDAL2_STATUS_CMD_RING_PRGM_ATTRS(KELDAL2_STATUS_WRITE_U64_)
    default:
      return;
  }
}

bool StatusCmdRingPrgm::QitNboAttrLogSa::readAttribute(Qit::AttributeId id, In& in, Demuxer&) {
  switch (id) {
    case Qit::NboAttrLog::syncModeAttributeId:
      readSyncMode(in);
      return true;
#define KELDAL2_STATUS_READ_U64_(kind, name, Name, ...) \
  case StatusCmdRingPrgm::AttrId::name: {               \
    Qit::U64 const v = in.nextU64();                    \
    apply(id, [&] { record_->name##Is(v); });           \
    return true;                                        \
  }
      KELDAL2_STATUS_CMD_RING_PRGM_ATTRS(KELDAL2_STATUS_READ_U64_)
    default:
      return false;
  }
}

// ---- the response ----

Qit::Ptr<StatusResponse::QitNboAttrLogSa> StatusResponse::QitNboAttrLogSa::attach(
    Qit::Ptr<StatusResponse> const& record, Qit::Ptr<Out> const& out, Qit::U32 flags,
    Qit::Ptr<Qit::MsgChannel::Entry> const& entry) {
  if (QitNboAttrLogSa* sa = present<QitNboAttrLogSa>(record, out)) {
    takeNotificationBits(*sa, flags);
    return sa;
  }
  Qit::Ptr<QitNboAttrLogSa> sa = made<QitNboAttrLogSa>(record, out, flags, entry);
  // Opens or closes the child's transaction for the sync mode the adapter starts with. Later
  // changes of the mode do the same through syncModeIs.
  sa->childTransactionForSyncMode();
  writeOrphan(*out, "KeldaL2::StatusResponse", record->name(), sa->entityId());
  sa->doThis();
  return sa;
}

void StatusResponse::QitNboAttrLogSa::writeAttribute(Qit::AttributeId id) {
  using Id = StatusResponse::AttrId;
  switch (id) {
    case Id::id:
      return writeU64(id, record_->id());
    case Id::updatedTime:
      return writeSeconds(id, record_->updatedTime());
    case Id::numCmdRings:
      return writeU32(id, record_->numCmdRings());
    case Id::numCopsAttached:
      return writeU32(id, record_->numCopsAttached());
    case Id::schanAccel: {
      Qit::Ptr<Out> const o(out());
      // Both counters travel in one message, and the reader fills a whole StatusSchanAccel before
      // it sets it, so the peer does not see a new total beside an old pending count.
      o->nextHeaderIs({entityId(), id, 1, 0, 0, 0});
      o << record_->schanAccel();
      o->messageEnd();
      return;
    }
    case Id::cmdRingPrgm:
      return syncChild();
    default:
      return;
  }
}

void StatusResponse::QitNboAttrLogSa::syncChild() {
  Qit::Ptr<StatusCmdRingPrgm> const current = record_->cmdRingPrgm();
  Out& o = *out();
  if (!current) {
    // The negated attribute id means deletion: 263 announces a child, -263 removes it. The message
    // has no payload. It is written first; then the local adapter is dropped, which sends nothing
    // itself.
    o.nextHeaderIs({entityId(), -static_cast<Qit::I32>(StatusResponse::AttrId::cmdRingPrgm), 0, 0, 0, 0});
    o.messageEnd();
    dropChild(o.demuxer());
    return;
  }
  // A child written again (the record sent anew) keeps its adapter; a quiet one is not announced again
  // and sends nothing.
  bool const again = current == child_ && childSa_;
  // `again` had to be worked out before this call, since attaching a child through
  // cmdRingPrgmNboAttrLogAdapterIs overwrites child_ and childSa_. If they do not name the current
  // child afterwards, there is no adapter to send from and the function stops.
  streamChildAttr(StatusResponse::AttrId::cmdRingPrgm, current);
  if (current != child_ || !childSa_) return;
  if (again && (childSa_->flags() & Qit::NboAttrLog::Flag::quietChild) != 0) return;
  // The child's contents follow only in sync mode 2 or during a flush; otherwise the announcement
  // is all that goes out from here.
  if (syncMode() == 2 || (flags() & Qit::NboAttrLog::Flag::flushing) != 0) childSa_->doThis();
}

Qit::Ptr<StatusCmdRingPrgm::QitNboAttrLogSa> StatusResponse::QitNboAttrLogSa::cmdRingPrgmNboAttrLogAdapterIs(
    Qit::U32 bits, Qit::Ptr<StatusCmdRingPrgm> const& child, Qit::U32, Qit::Ptr<Out> const& out,
    Qit::Ptr<Qit::MsgChannel::Entry> const& entry) {
  if (!child) return nullptr;
  Qit::Ptr<StatusCmdRingPrgm::QitNboAttrLogSa> sa = present<StatusCmdRingPrgm::QitNboAttrLogSa>(child, out);
  // dropChild clears both child_ and childSa_, so the new child is stored after it, and childSa_
  // is filled just below. The old adapter has to leave first, because once childSa_ is overwritten
  // nothing here could find its registration.
  if (child != child_) {
    // Another child: the old one's adapter leaves the connection (its deletion went out when it went).
    dropChild(out->demuxer());
    child_ = child;
  }
  if (sa) {
    childSa_ = sa;
    takeNotificationBits(*sa, bits);
    // A quiet child already known on this stream gets its new notification bits but no second
    // announcement.
    if ((sa->flags() & Qit::NboAttrLog::Flag::quietChild) != 0) return sa;
  } else {
    childSa_ = sa = made<StatusCmdRingPrgm::QitNboAttrLogSa>(child, out, bits, entry);
  }
  announceChild();
  return sa;
}

void StatusResponse::_Type::childAttrLogIs(Qit::Ptr<Qit::QitAttr const> attr,
                                           Qit::Ptr<Qit::PtrInterface> child, Qit::Ptr<Out> out) const {
  // Only the counters child is handled here; other attributes go to the base type. The way to the
  // adapter runs from the child to its parent response, and from there to the adapter that
  // response has on `out`. If a step finds nothing, the call ends without effect.
  if (!attr || attr->name() != "cmdRingPrgm") return Qit::QitType::childAttrLogIs(attr, child, out);
  auto* const entity = dynamic_cast<Qit::Entity*>(child.ptr());
  auto* const response = entity ? dynamic_cast<StatusResponse*>(entity->parent()) : nullptr;
  if (!response || !out) return;
  auto* const sa =
      dynamic_cast<QitNboAttrLogSa*>(Qit::NboAttrLog::RecordAdapter::lookup(response, out.ptr()));
  if (!sa) return;
  // The child gets just the response's notification bits, less 0x400. State bits such as receiving
  // or flushing describe the response's own stream and are masked out.
  sa->cmdRingPrgmNboAttrLogAdapterIs(sa->flags() & Qit::NboAttrLog::Flag::notificationBitMask & ~0x400u,
                                     dynamic_cast<StatusCmdRingPrgm*>(child.ptr()), 1, sa->out(),
                                     sa->msgChannelEntry());
}

void StatusResponse::QitNboAttrLogSa::announceChild() {
  Out& o = *out();
  // Sent under the response's entity id, with the child's id as the payload; the peer's readChild
  // takes it from there. childSa_ must be set before this is called.
  o.nextHeaderIs({entityId(), StatusResponse::AttrId::cmdRingPrgm, 1, 0, childAnnouncementCode, 0});
  o.u64(childSa_->entityId());
  o.messageEnd();
}

Qit::AttributeId StatusResponse::QitNboAttrLogSa::flush(Qit::AttributeId from) {
  Qit::AttributeId const next = StatusAttrLogSa<StatusResponse>::flush(from);
  // The child is flushed only when the response's own flush returns 0. Any other result goes back
  // to the caller with the child untouched.
  if (next == 0 && childSa_) childSa_->flush();
  return next;
}

void StatusResponse::QitNboAttrLogSa::dropChild(Demuxer* d) {
  // The registration is deleted only if the id still leads to this very adapter; another adapter
  // registered under that id stays. A null demultiplexer skips this step, and calling with no
  // child does nothing. The pointers are cleared last because the entity id is read through
  // childSa_.
  if (d && childSa_ && d->adapter(childSa_->entityId()) == childSa_) d->adapterDel(childSa_->entityId());
  childSa_ = nullptr;
  child_ = nullptr;
}

void StatusResponse::QitNboAttrLogSa::detached(Demuxer& d) {
  // Unlike dropChild, this takes away the registration alone: child_ and childSa_ stay, so the
  // response still knows its child after leaving the connection.
  if (childSa_ && d.adapter(childSa_->entityId()) == childSa_) d.adapterDel(childSa_->entityId());
}

bool StatusResponse::QitNboAttrLogSa::readAttribute(Qit::AttributeId id, In& in, Demuxer& d) {
  using Id = StatusResponse::AttrId;
  switch (id) {
    case Id::id: {
      Qit::U64 const v = in.nextU64();
      apply(id, [&] { record_->idIs(v); });
      return true;
    }
    case Id::updatedTime: {
      double const v = in.nextSeconds();
      apply(id, [&] { record_->updatedTimeIs(v); });
      return true;
    }
    case Id::numCmdRings: {
      Qit::U32 const v = in.nextU32();
      apply(id, [&] { record_->numCmdRingsIs(v); });
      return true;
    }
    case Id::numCopsAttached: {
      Qit::U32 const v = in.nextU32();
      apply(id, [&] { record_->numCopsAttachedIs(v); });
      return true;
    }
    case Id::schanAccel: {
      StatusSchanAccel v;
      v.totalCmdsIs(in.nextU64());
      v.pendingCmdsIs(in.nextU64());
      apply(id, [&] { record_->schanAccelIs(v); });
      return true;
    }
    case Id::cmdRingPrgm:
      // While readingGiven() holds, the peer's child is not taken over. Its payload is passed over
      // and the attribute goes to changed, the same call the reactor makes for a local change.
      if (readingGiven()) {
        in.skipPayload();
        changed(Id::cmdRingPrgm);
      } else {
        readChild(in.nextU64(), d);
      }
      return true;
    case -static_cast<Qit::AttributeId>(Id::cmdRingPrgm):
      apply(Id::cmdRingPrgm, [&] { readChildDeletion(d); });
      return true;
    case attributeBlockId:
    case -attributeBlockId:
      return readAttributeBlock(id, in, d);
    case Qit::NboAttrLog::syncModeAttributeId:
      readSyncMode(in);
      return true;
    default:
      return false;
  }
}

void StatusResponse::QitNboAttrLogSa::readChild(EntityId childId, Demuxer& d) {
  // The child's entity id, read from this message; it must name nothing else on the connection. The child
  // the peer announces again is adopted: its adapter is no longer muted.
  if (childSa_ && childSa_->entityId() == childId) {
    childSa_->flagsIs(childSa_->flags() & ~Qit::NboAttrLog::Flag::muteChild);
    if (Qit::MsgChannel::Entry* e = msgChannelEntry()) e->modeIs(1);
    return;
  }
  // The id is checked before anything is altered, so a refused announcement leaves the current
  // child and its adapter as they were. Without the check, registering the child could displace
  // another adapter of the connection.
  if (childId == Qit::NboAttrLog::orphanEntityId || childId == entityId() || d.adapter(childId))
    Qit::throwRangeException("attribute log: child entity id " + std::to_string(childId) + " in use");
  // Each change of the record made here is the peer's: the echo flag keeps it off the log.
  if (record_->cmdRingPrgm()) {
    // Taking over a new child makes two changes to the record, a deletion and a creation. The old
    // adapter goes first, so it is no longer registered when the record drops the child; the echo
    // is renewed in between so that the creation counts as the peer's change too.
    dropChild(&d);
    record_->cmdRingPrgmDel();
    echoAgain();
  }
  child_ = record_->cmdRingPrgmIs();
  // Built directly and not through made, which would draw a fresh id: the peer's later messages
  // carry childId, so the adapter must be registered under exactly that. It takes over the
  // response's flags except those marked as not inherited.
  childSa_ = new StatusCmdRingPrgm::QitNboAttrLogSa(child_, out(), childId);
  childSa_->flagsIs(flags() & ~Qit::NboAttrLog::Flag::notInherited);
  childSa_->msgChannelEntryIs(msgChannelEntry());
  d.adapterIs(childId, childSa_);
  if (Qit::MsgChannel::Entry* e = msgChannelEntry()) e->modeIs(1);
}

void StatusResponse::QitNboAttrLogSa::handleAttrTransaction(Qit::AttributeId id,
                                                            Qit::NboAttrLog::TransactionType type,
                                                            Qit::U32 count) {
  using Qit::NboAttrLog::TransactionType;
  constexpr Qit::AttributeId child = StatusResponse::AttrId::cmdRingPrgm;
  if (Demuxer* d = streamDemuxer()) {
    // A begin opens an incoming flow for the attribute if there is none and the adapter is not
    // already receiving. An end marks the flow as handling its transaction, but only if it carries
    // the same attribute id; the end of another attribute leaves it alone.
    if (Qit::NboAttrLog::FlowIn* f = d->flowIn(entityId())) {
      if (type == TransactionType::end && f->aid() == id) f->handlingTransactionIs(true);
    } else if ((flags() & Qit::NboAttrLog::Flag::receiving) == 0 && type == TransactionType::begin) {
      d->flowInIs(entityId()).aidIs(id);
    }
  }
  // From the begin of the child's transaction its adapter is muted. readChild lifts this when the
  // peer announces the same child again.
  if (id == child && type == TransactionType::begin && childSa_)
    childSa_->flagsIs(childSa_->flags() | Qit::NboAttrLog::Flag::muteChild);
  RecordAdapter::handleAttrTransaction(id, type, count);
}

void StatusResponse::QitNboAttrLogSa::syncModeIs(Qit::U32 mode) {
  // The base class must store the mode first, because childTransactionForSyncMode reads it back
  // through syncMode().
  RecordAdapter::syncModeIs(mode);
  childTransactionForSyncMode();
}

void StatusResponse::QitNboAttrLogSa::childTransactionForSyncMode() {
  using Qit::NboAttrLog::TransactionType;
  Demuxer const* const d = streamDemuxer();
  // Nothing happens without a demultiplexer, in a demultiplexer state above 1, or when the echo is
  // off. Otherwise mode 2 begins the child's transaction and any other mode ends it.
  if (!d || d->state() > 1 || !echo()) return;
  handleAttrTransaction(StatusResponse::AttrId::cmdRingPrgm,
                        syncMode() == 2 ? TransactionType::begin : TransactionType::end, 0);
}

void StatusResponse::QitNboAttrLogSa::readChildDeletion(Demuxer& d) {
  // The adapter goes before the record's child, so child_ and childSa_ are already empty when the
  // record reports the deletion.
  dropChild(&d);
  record_->cmdRingPrgmDel();
}

// The attribute block: U16 block length L1 and U16 child offset L2 (positions in the payload), then
// attribute ids up to L1. The first id naming the child (263, or -263 for its deletion) stands for the
// message; a positive message id is followed by a U32, passed over. For 263, a non-zero L2 is where the
// child's entity id stands. Both offsets are the peer's: each is checked against the message first.
bool StatusResponse::QitNboAttrLogSa::readAttributeBlock(Qit::AttributeId id, In& in, Demuxer& d) {
  constexpr Qit::AttributeId child = StatusResponse::AttrId::cmdRingPrgm;
  std::size_t const start = in.position();
  std::size_t const l1 = in.nextU16();
  std::size_t const l2 = in.nextU16();
  // L1 counts the two U16 values themselves, so 4 is the smallest block, one without ids. With
  // start 0, an L1 of 8 holds one id, in bytes 4 to 7.
  if (l1 < 4 || start + l1 > in.payloadSize())
    Qit::throwRangeException("attribute log: attribute block length " + std::to_string(l1) +
                             " outside the message");
  Qit::AttributeId msgId = id;
  while (in.position() - start < l1) {
    // An id takes four bytes. With an L1 of 10, one id that is not the child's leaves two bytes,
    // and reading on would run past the block.
    if (start + l1 - in.position() < 4)
      Qit::throwRangeException("attribute log: attribute id across the end of the attribute block");
    Qit::AttributeId const a = in.nextInt();
    if (a == child || a == -child) {
      msgId = a;
      break;
    }
  }
  // The loop may stop at the child's id with more ids behind it, so the position is set to the
  // block's end. For start 0, L1 8 and id 263, the U32 is bytes 8 to 11, and with L2 0 the child's
  // entity id is bytes 12 to 19. An L2 of 20 would move it to bytes 20 to 27 and need a payload of
  // at least 28.
  in.positionIs(start + l1);
  if (msgId > 0) in.nextU32();
  if (msgId == child) {
    if (l2 != 0) {
      if (l2 < 4 || start + l2 + 8 > in.payloadSize())
        Qit::throwRangeException("attribute log: child offset " + std::to_string(l2) +
                                 " outside the message");
      in.positionIs(start + l2);
    }
    EntityId const childId = in.nextU64();
    apply(child, [&] { readChild(childId, d); });
  } else if (msgId == -child) {
    apply(child, [&] { readChildDeletion(d); });
  } else {
    return false;  // a block without the child: the base handler's
  }
  // L2 may have moved the position anywhere in the payload, so whatever is left is passed over and
  // the next message starts at its header.
  in.skipPayload();
  return true;
}

// ---- records announced by the peer ----

namespace {

template <class T, class Sa, Qit::Ptr<T> (*factory)(Qit::Name const&)>
Qit::Ptr<Qit::NboAttrLog::RecordAdapter> makeFromLog(In& in, Qit::Ptr<Out> const& reverse,
                                                     EntityId* announced) {
  // Reads what writeOrphan wrote after the type name, in the same order. The record is new, and
  // its adapter gets the id chosen by the peer, which is also handed back through `announced`. No
  // orphan message is written in return.
  Qit::Name const name(in.nextString());
  *announced = in.nextU64();
  return StatusLogAccess::adapter<T, Sa>(factory(name), reverse, *announced);
}

}  // namespace

namespace {

// The lambda runs during static initialisation, for its effect alone; the variable just gives it a
// place to run. The keys must match the type names passed to writeOrphan, or an announced record
// finds no maker.
[[maybe_unused]] bool const registered = [] {
  Demuxer::makerIs("KeldaL2::StatusRequest",
                   &makeFromLog<StatusRequest, StatusRequest::QitNboAttrLogSa, &statusRequestFactory>);
  Demuxer::makerIs("KeldaL2::StatusResponse",
                   &makeFromLog<StatusResponse, StatusResponse::QitNboAttrLogSa, &statusResponseFactory>);
  // A counters record announced alone belongs to no response; its name section is empty.
  Demuxer::makerIs("KeldaL2::StatusCmdRingPrgm",
                   [](In& in, Qit::Ptr<Out> const& reverse, EntityId* announced) {
                     // The name is of no use here but must still be read, since the entity id
                     // stands behind it.
                     in.nextString();
                     *announced = in.nextU64();
                     return StatusLogAccess::adapter<StatusCmdRingPrgm, StatusCmdRingPrgm::QitNboAttrLogSa>(
                         new StatusCmdRingPrgm, reverse, *announced);
                   });
  return true;
}();

}  // namespace

// ---- list construction: from the record's name ----

Qit::Ptr<StatusRequest> StatusRequest::qitConstruct(Qit::GenericIf::List const& args) {
  // The list may hold one argument, the record's name. A second one is the unknown-argument error
  // naming "StatusRequest"; a missing or ill-typed one is the type error naming "name".
  Qit::Reflect::ListArgs const a(args, "StatusRequest", 1);
  return statusRequestFactory(a.at<Qit::Name>(0, "name"));
}

Qit::Ptr<StatusResponse> StatusResponse::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "StatusResponse", 1);
  return statusResponseFactory(a.at<Qit::Name>(0, "name"));
}

}  // namespace KeldaL2

QIT_DEFINE_TYPE_OF(KeldaL2::StatusRequest, "KeldaL2::StatusRequest", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::StatusRequest)
QIT_DEFINE_TYPE_OF(KeldaL2::StatusResponse, "KeldaL2::StatusResponse", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::StatusResponse)
QIT_DEFINE_TYPE_OF(KeldaL2::StatusCmdRingPrgm, "KeldaL2::StatusCmdRingPrgm", "Qit::Entity")
// The counters exist only as a response's child.
Qit::Ptr<Qit::Entity> KeldaL2::StatusCmdRingPrgm::_Type::newEntity(Qit::Name const& name,
                                                                   Qit::Dir* dir) const {
  // Creates no counters record itself but passes the request to the base type. Counters come from
  // cmdRingPrgmIs or from a peer's announcement.
  return Qit::QitType::newEntity(name, dir);
}
QIT_DEFINE_VALUE_TYPE(KeldaL2::StatusSchanAccel, "KeldaL2::StatusSchanAccel", "")
