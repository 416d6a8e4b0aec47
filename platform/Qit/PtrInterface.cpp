#include "Qit/PtrInterface.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "Qit/Assert.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"

namespace Qit {

bool VFPtrInterface::enableThreadSafePointers = false;

void throwNullValidPtr() { throwRangeException("null ValidPtr"); }

namespace {

// One running notification pass: its snapshot. A reactor that detaches or dies during the pass is
// cleared from every running snapshot of its notifier, so the pass never calls it.
struct Pass {
  PtrInterface::NotifieeConst** items;
  std::size_t count;
  Pass* next;
};

TraceHandle& notificationTrace() {
  static TraceHandle h("QitNotification", false);
  return h;
}

// The name of an object's class, as the source spells it.
std::string className(std::type_info const& type) {
  int status = 0;
  char* const plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string const name = status == 0 && plain ? plain : type.name();
  std::free(plain);
  return name;
}

// Says, at level 1, which reactor's handler raised the error a pass is handling and what it said: the pass
// contains the error, so this line is all the operator learns of it.
void traceContained(PtrInterface const& notifier, AttributeId id,
                    PtrInterface::NotifieeConst const& reactor) {
  if (notificationTrace().quietAt(1)) return;
  std::string what = "an error of no known kind";
  try {
    throw;
  } catch (std::exception const& e) {
    what = e.what();
  } catch (...) {
  }
  std::string attribute = "attribute " + std::to_string(id);
  if (QitType const* type = notifier.fwkType()) {
    for (Member const& m : type->members()) {
      if (m.id == id) attribute = m.name;
    }
  }
  QTRACE(notificationTrace(), 1, className(typeid(reactor)) << " on " << attribute << " raised: " << what);
}

}  // namespace

struct QitLinks {
  std::vector<PtrInterface::NotifieeConst*> reactors;  // attached, in attach order (stream adapters first)
  std::vector<PtrInterface::NotifieeConst*> owned;     // reactors this object owns
  Pass* passes = nullptr;                              // running passes over `reactors`

  void dropFromPasses(PtrInterface::NotifieeConst* r) {
    for (Pass* p = passes; p; p = p->next)
      for (std::size_t i = 0; i < p->count; ++i)
        if (p->items[i] == r) p->items[i] = nullptr;
  }
};

QitLinks& PtrInterface::qitLinks() const {
  if (!links_) links_ = new QitLinks;
  return *links_;
}

void PtrInterface::qitDropLinks() noexcept {
  if (flags_ & kReferenced) qitForgetReference();
  if (!links_) return;
  // Reactors still attached hold no reference to us (they are weak): unlink them.
  for (NotifieeConst* r : links_->reactors) {
    r->linked_ = false;
    r->notifier_ = nullptr;
    r->holdsRef_ = false;
  }
  for (NotifieeConst* r : links_->owned) r->owner_ = nullptr;
  for (Pass* p = links_->passes; p; p = p->next) p->count = 0;
  flags_ &= ~kHasReactors;
  delete links_;
  links_ = nullptr;
}

void PtrInterface::hasNotificationActiveIs(bool active) {
  if (active)
    flags_ |= kNotificationActive;
  else
    flags_ &= ~kNotificationActive;
}

U32 PtrInterface::notifieeCount() const noexcept {
  return links_ ? static_cast<U32>(links_->reactors.size()) : 0;
}

void PtrInterface::qitLastReferenceGone() {
  if (links_ && !links_->reactors.empty()) {
    std::atomic_ref<U32> const refs(refs_);
    refs.store(1, std::memory_order_relaxed);  // keeps us alive while the reactors hear of it
    zeroReferencesIs(true);
    U32 left = refs.load(std::memory_order_relaxed) - 1;
    refs.store(left, std::memory_order_relaxed);
    if (left != 0) return;  // a reactor took a new reference
  }
  delete this;
}

void PtrInterface::zeroReferencesIs(bool) {
  qitNotify<NotifieeConst>(qitZeroReferencesAttrId, [](NotifieeConst& n) { n.onZeroReferences(); });
}

void PtrInterface::qitDoZombieReactors(bool zombie) {
  if (!links_) return;
  std::vector<NotifieeConst*> owned = links_->owned;
  for (NotifieeConst* r : owned) r->qitDoZombieReactors(zombie);
}

void PtrInterface::qitRunPass(AttributeId id, PassCall call, void* ctx) const {
  QitLinks* links = links_;
  std::size_t const n = links->reactors.size();
  if (n == 0) return;
  // The snapshot (`items`, cleared where a reactor goes) and the reactors the pass counts (`held`, null
  // where a reactor nobody counts is not counted by the pass either; released after the pass). Most
  // notifiers have a reactor or two: their pass lives on the stack.
  constexpr std::size_t kInline = 8;
  NotifieeConst* inlineSlots[2 * kInline];
  std::unique_ptr<NotifieeConst*[]> heapSlots;
  NotifieeConst** items = inlineSlots;
  if (n > kInline) {
    heapSlots.reset(new NotifieeConst*[2 * n]);
    items = heapSlots.get();
  }
  NotifieeConst** const held = items + (n > kInline ? n : kInline);
  NotifieeConst* const* const from = links->reactors.data();
  for (std::size_t i = 0; i < n; ++i) {
    NotifieeConst* r = from[i];
    items[i] = r;
    if (r->references() > 0) {
      r->newRef();
      held[i] = r;
    } else {
      held[i] = nullptr;
    }
  }
  bool const selfHeld = references() > 0;
  if (selfHeld) newRef();
  Pass pass{items, n, links->passes};
  links->passes = &pass;

  // A broken invariant is not a reactor's failure: it ends the pass and reaches the caller (in the agent the
  // assertion handler has already stopped the process; in tests it must reach the test).
  std::exception_ptr broken;
  for (std::size_t i = 0; i < pass.count; ++i) {
    NotifieeConst* r = pass.items[i];
    if (!r) continue;
    if (held[i] && r->references() == 1) continue;  // released by everyone but this pass
    if (!r->qitDeliverable(this)) continue;
    try {
      call(ctx, r);
    } catch (AssertionFailure const&) {
      broken = std::current_exception();
      break;
    } catch (...) {
      try {
        traceContained(*this, id, *r);
      } catch (...) {
      }
      try {
        r->onNotificationException(id);
      } catch (...) {
      }
    }
  }

  // Unhook the pass (the object may have had its links rebuilt meanwhile only by destruction, which
  // cannot happen while we hold a reference).
  if (links_) {
    Pass** pp = &links_->passes;
    while (*pp && *pp != &pass) pp = &(*pp)->next;
    if (*pp) *pp = pass.next;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (held[i]) held[i]->deleteRef();
  if (selfHeld) deleteRef();
  if (broken) std::rethrow_exception(broken);
}

// ---- NotifieeConst ----

void const* PtrInterface::NotifieeConst::qitNotifieeTag() noexcept {
  static char const tag = 0;
  return &tag;
}

PtrInterface::NotifieeConst::NotifieeConst(PtrInterface* owner) { qitOwnerIs(owner); }

PtrInterface::NotifieeConst::~NotifieeConst() {
  qitOwnerIs(nullptr);
  PtrInterface const* old = notifier_;
  bool held = holdsRef_;
  qitUnlink();
  notifier_ = nullptr;
  holdsRef_ = false;
  if (held && old) old->deleteRef();
}

void PtrInterface::NotifieeConst::qitOwnerIs(PtrInterface* owner) {
  if (owner == owner_) return;
  if (owner_ && owner_->links_) {
    auto& v = owner_->links_->owned;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  owner_ = owner;
  if (owner_) owner_->qitLinks().owned.push_back(this);
}

void PtrInterface::NotifieeConst::qitLink() {
  if (linked_ || !notifier_ || !registered_) return;
  auto& v = notifier_->qitLinks().reactors;
  if (streamAdapter_)
    v.insert(v.begin(), this);
  else
    v.push_back(this);
  notifier_->flags_ |= kHasReactors;
  linked_ = true;
}

void PtrInterface::NotifieeConst::qitUnlink() {
  if (!linked_) return;
  linked_ = false;
  QitLinks* links = notifier_->links_;
  if (!links) return;
  auto& v = links->reactors;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (v.empty()) notifier_->flags_ &= ~kHasReactors;
  links->dropFromPasses(this);
}

void PtrInterface::NotifieeConst::qitAttach(PtrInterface const* notifier) {
  if (notifier == notifier_) return;
  PtrInterface const* old = notifier_;
  bool oldHeld = holdsRef_;
  qitUnlink();
  notifier_ = notifier;
  holdsRef_ = false;
  if (notifier_) {
    if (!weak_) {
      notifier_->newRef();
      holdsRef_ = true;
    }
    qitLink();
  }
  if (oldHeld && old) old->deleteRef();
}

void PtrInterface::NotifieeConst::notifierIs(Ptr<PtrInterface const> const& notifier) {
  qitAttach(notifier.ptr());
}

void PtrInterface::NotifieeConst::isRegisteredNotifieeIs(bool registered) {
  if (registered == registered_) return;
  registered_ = registered;
  if (registered)
    qitLink();
  else
    qitUnlink();
}

void PtrInterface::NotifieeConst::isWeakReferenceIs(bool weak) {
  if (weak == weak_) return;
  weak_ = weak;
  if (!notifier_) return;
  if (weak && holdsRef_) {
    holdsRef_ = false;
    notifier_->deleteRef();  // may destroy the notifier, which then unlinks us
  } else if (!weak && !holdsRef_) {
    notifier_->newRef();
    holdsRef_ = true;
  }
}

void PtrInterface::NotifieeConst::qitDoZombieReactors(bool zombie) {
  zombie_ = zombie;
  PtrInterface::qitDoZombieReactors(zombie);
}

}  // namespace Qit
