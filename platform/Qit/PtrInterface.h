// The base of every counted framework object, and the notification machinery every framework type
// shares.
//
// A PtrInterface carries its own reference count (Ptr<T> adds and drops references). The count is
// updated with atomic read-modify-write operations only while
// VFPtrInterface::enableThreadSafePointers is set; otherwise with plain loads and stores (the system
// has one thread). When the last reference goes, an object that still has reactors attached first
// runs zeroReferencesIs(true), which tells each of them onZeroReferences() (such reactors hold weak
// references); if nobody took a new reference meanwhile, the object is destroyed.
//
// Notification. An object is a notifier: reactors (PtrInterface::NotifieeConst and the typed reactor
// bases that the attribute device generates) attach to it with notifierIs(). A generated setter first
// stores, then runs a notification pass (qitNotify): a snapshot of the attached reactors in attach order
// (an attribute-log stream adapter's reactor ahead of the others), each held by a counted reference for
// the pass, each called synchronously. A reactor is passed over when, since the pass began, it detached,
// was released by everyone but the snapshot, was made a zombie (qitDoZombieReactors(true)) or had its
// notification switched off. A reactor callback that throws is traced at level 1 on "QitNotification"
// (the reactor's class, the attribute's name, the error's text), reported to that reactor's
// onNotificationException(attributeId), and the pass goes on. Passes nest: a callback that sets an
// attribute runs a complete inner pass before the outer pass visits its next reactor.
// hasNotificationActiveIs(false) on a notifier stops its passes; on a reactor, delivery to that reactor.
//
// Ownership of reactors. A reactor may name an owner (the object it works for); an owner's
// qitDoZombieReactors(z) mutes (true) or revives (false) every reactor it owns, transitively.
#pragma once

#include <atomic>
#include <vector>

#include "Qit/Ptr.h"
#include "Qit/Types.h"

namespace Qit {

class VFPtrInterface {
 public:
  // While set, reference counts are changed atomically (for objects shared with other threads).
  static bool enableThreadSafePointers;

  virtual ~VFPtrInterface() = default;
};

struct QitLinks;
class QitType;

class PtrInterface : public VFPtrInterface {
 public:
  class NotifieeConst;
  class Notifiee;

  // Attribute ids of types derived directly from PtrInterface start here.
  static constexpr AttributeId qitAttrEnd = 130;
  // Attribute id reported to onNotificationException for a failure in onZeroReferences().
  static constexpr AttributeId qitZeroReferencesAttrId = 5;

  PtrInterface(PtrInterface const&) = delete;
  PtrInterface& operator=(PtrInterface const&) = delete;

  void newRef() const noexcept {
    if (enableThreadSafePointers)
      std::atomic_ref<U32>(refs_).fetch_add(1, std::memory_order_relaxed);
    else
      ++refs_;
  }
  void deleteRef() const {
    if (enableThreadSafePointers) {
      if (std::atomic_ref<U32>(refs_).fetch_sub(1, std::memory_order_acq_rel) == 1)
        const_cast<PtrInterface*>(this)->qitLastReferenceGone();
    } else if (--refs_ == 0) {
      const_cast<PtrInterface*>(this)->qitLastReferenceGone();
    }
  }
  U32 references() const noexcept { return std::atomic_ref<U32>(refs_).load(std::memory_order_relaxed); }

  bool hasNotificationActive() const noexcept { return (flags_ & kNotificationActive) != 0; }
  virtual void hasNotificationActiveIs(bool active);

  // Called when the last reference is gone and reactors are still attached: tells each of them
  // onZeroReferences().
  virtual void zeroReferencesIs(bool);
  // Mutes (true) or revives (false) the reactors this object owns, and theirs.
  virtual void qitDoZombieReactors(bool zombie);

  // The type record of the object's framework type (null for types without one).
  virtual QitType const* fwkType() const { return nullptr; }

  // The number of reactors attached to this object.
  U32 notifieeCount() const noexcept;

  // The object's number in the process's reference table (Qit/Reference.h): handed out on first use,
  // forgotten when the object goes.
  U64 qitReferenceNumber() const;

 protected:
  PtrInterface() noexcept = default;
  // Most objects have neither a reference number nor reactor links: then there is nothing to undo.
  virtual ~PtrInterface() {
    if ((flags_ & kReferenced) != 0 || links_ != nullptr) qitDropLinks();
  }

  // Called by generated mutators after a change (Entity counts it).
  void qitChanged() noexcept {}

  // Runs one notification pass over the reactors attached to this object that are of reactor type N
  // (or derived from it), calling call(N&) on each. `id` goes to onNotificationException on a throw.
  template <class N, class F>
  void qitNotify(AttributeId id, F const& call) const {
    // Most notifiers have nobody attached: their pass ends here, before the pass's frame is built.
    if ((flags_ & kPassReady) != kPassReady) return;
    struct Ctx {
      F const* f;
    } ctx{&call};
    qitRunPass(
        id,
        [](void* c, NotifieeConst* r) {
          if (N* n = qitReactorAs<N>(r)) (*static_cast<Ctx*>(c)->f)(*n);
        },
        &ctx);
  }

  template <class N>
  static N* qitReactorAs(NotifieeConst* r);

 private:
  friend class NotifieeConst;
  static constexpr U32 kNotificationActive = 1;
  static constexpr U32 kZombie = 2;
  static constexpr U32 kReferenced = 4;
  // Set while at least one reactor is attached (links_->reactors is not empty).
  static constexpr U32 kHasReactors = 8;
  static constexpr U32 kPassReady = kNotificationActive | kHasReactors;

  using PassCall = void (*)(void*, NotifieeConst*);
  void qitRunPass(AttributeId id, PassCall call, void* ctx) const;
  void qitLastReferenceGone();
  // Forgets the reference number and unlinks the reactors still attached (the destructor's rare part).
  void qitDropLinks() noexcept;
  void qitForgetReference() noexcept;
  QitLinks& qitLinks() const;

  // The count, a plain word: changed in place by one instruction, and through std::atomic_ref while
  // thread-safe pointers are on.
  alignas(std::atomic_ref<U32>::required_alignment) mutable U32 refs_ = 0;
  mutable U32 flags_ = kNotificationActive;
  mutable QitLinks* links_ = nullptr;
};

// The root reactor base. Typed reactor bases (T::NotifieeConst) derive from it, directly or through
// their base type's reactor base.
class PtrInterface::NotifieeConst : public PtrInterface {
 public:
  static void const* qitNotifieeTag() noexcept;
  // The object this reactor watches (null when none).
  PtrInterface const* qitNotifier() const noexcept { return notifier_; }
  // Attaches to `notifier` without notifying: first detaches from the previous notifier; a registered
  // reactor joins the end of the new notifier's list. The same notifier again changes nothing.
  virtual void notifierIs(Ptr<PtrInterface const> const& notifier);

  bool isRegisteredNotifiee() const noexcept { return registered_; }
  // false unlinks the reactor from its notifier's list, true links it again (at the end).
  virtual void isRegisteredNotifieeIs(bool registered);
  bool isWeakReference() const noexcept { return weak_; }
  // A weak reactor holds no counted reference to its notifier.
  void isWeakReferenceIs(bool weak);
  // The reactor of an attribute-log stream adapter: it is linked at the front of its notifier's list, so
  // that a change reaches every attached log (the latest attached first) before any other reactor. Set it
  // before attaching.
  bool isStreamAdapter() const noexcept { return streamAdapter_; }
  void isStreamAdapterIs(bool streamAdapter) noexcept { streamAdapter_ = streamAdapter; }

  virtual void onNotificationException(AttributeId) {}
  virtual void onZeroReferences() {}

  void qitDoZombieReactors(bool zombie) override;
  bool qitZombie() const noexcept { return zombie_; }

  PtrInterface* qitOwner() const noexcept { return owner_; }
  // Names the object whose qitDoZombieReactors() also mutes this reactor (null: none).
  void qitOwnerIs(PtrInterface* owner);

 protected:
  explicit NotifieeConst(PtrInterface* owner = nullptr);
  ~NotifieeConst() override;

  // Attaches to `notifier` (raw form of notifierIs for the typed reactor bases).
  void qitAttach(PtrInterface const* notifier);
  // Tag of the typed reactor base that attached this reactor; lets a pass skip the dynamic cast.
  void const* qitTag_ = nullptr;

 private:
  friend class PtrInterface;
  void qitLink();
  void qitUnlink();
  bool qitDeliverable(PtrInterface const* from) const noexcept {
    return linked_ && notifier_ == from && !zombie_ && hasNotificationActive();
  }

  PtrInterface const* notifier_ = nullptr;
  PtrInterface* owner_ = nullptr;
  bool registered_ = true;
  bool weak_ = false;
  bool streamAdapter_ = false;
  bool zombie_ = false;
  bool linked_ = false;
  bool holdsRef_ = false;
};

// A reactor that may change what it watches.
class PtrInterface::Notifiee : public PtrInterface::NotifieeConst {
 protected:
  using NotifieeConst::NotifieeConst;
};

template <class N>
N* PtrInterface::qitReactorAs(NotifieeConst* r) {
  if (r->qitTag_ == N::qitNotifieeTag()) return static_cast<N*>(r);
  return dynamic_cast<N*>(r);
}

}  // namespace Qit
