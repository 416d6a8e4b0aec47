/*
 * Turns a readable FIFO descriptor into a single read by the intake. Bringing up the queue machine
 * makes the descriptor object, records the watch in a process-wide map, attaches the intake's
 * descriptor number and puts a callback machine on top. A report then passes through the reactor
 * and handleReadable() to readMacEvents(). Both machines reach the intake through its anchor and
 * have to test for null before using it. Teardown detaches the reactor first, then removes the map
 * entry and takes the number out of the descriptor object.
 */
#include "schan/KeldaL2AsyncEventHandler.h"

#include <cstdlib>
#include <map>

#include "Qit/ActivityManager.h"
#include "Qit/Entity.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "schan/KeldaL2L2ModFifo.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2EventSm");
  return handle;
}

}  // namespace

// ---- L2CallbackSm ----------------------------------------------------------------------------------------

L2CallbackSm::QitFileDesc::QitFileDesc(Qit::Ptr<Qit::FileDescriptor> const& fd, L2CallbackSm* owner)
    : Notifiee(owner), l2CallbackSm_(owner) {
  notifierIs(fd);
}

void L2CallbackSm::QitFileDesc::onReadableCount() {
  // The owner pointer is cleared when the callback machine drops the reactor or is destroyed, so a
  // late report on a reactor still held elsewhere ends here.
  if (qitZombie() || l2CallbackSm_ == nullptr) return;
  l2CallbackSm_->handleReadable();
}

namespace {

Qit::Ptr<Qit::GenericIf> intakeByName(L2ModFifoIntakeIf* intake) {
  return intake != nullptr ? intake->ownerIf(false) : nullptr;
}

}  // namespace

Qit::Ptr<Qit::GenericIf> L2CallbackSm::byNameMacAddrSmHelper() const {
  return intakeByName(macAddrSmHelper());
}

Qit::Ptr<Qit::GenericIf> KeldaL2EventQueueSm::byNameMacAddrSmHelper() const {
  return intakeByName(macAddrSmHelper());
}

void KeldaL2EventQueueSm::byNameMacAddrSmHelperIs(Qit::GenericIf const* value) {
  // A null value, an object of another type and an owner without an intake all end in the same
  // type error. The intake therefore cannot be cleared by name; macAddrSmHelperIs(nullptr) does
  // that.
  auto* const owner = value != nullptr ? dynamic_cast<L2ModFifoIntakeOwnerIf*>(value->obj()) : nullptr;
  L2ModFifoIntakeIf* const intake = owner != nullptr ? owner->fifoIntake() : nullptr;
  if (intake == nullptr) Qit::GenericIf::throwTypeException("macAddrSmHelper");
  macAddrSmHelperIs(intake);
}

Qit::Ptr<Qit::GenericIf> KeldaL2EventQueueSm::byNameVxlanL2State() const {
  return Qit::Reflect::wrap(vxlanL2State_, false);
}

void KeldaL2EventQueueSm::byNameVxlanL2StateIs(Qit::GenericIf const* value) {
  vxlanL2StateIs(Qit::Reflect::namedArg<Qit::Ptr<VxlanL2StateIf const>>(value, "vxlanL2State"));
}

L2CallbackSm::L2CallbackSm(Qit::Ptr<Qit::FileDescriptor> const& fileDesc, L2ModFifoIntakeIf* macAddrSmHelper)
    : helper_(macAddrSmHelper != nullptr ? macAddrSmHelper->completionAnchor() : nullptr) {
  if (fileDesc) reactor_ = newFileDesc(fileDesc);
}

L2CallbackSm::~L2CallbackSm() {
  qitDoZombieReactors(true);
  if (reactor_) {
    // The reactor is counted and fileDescReactor() hands it out, so it may outlive this object;
    // its raw back pointer has to be cleared here.
    reactor_->l2CallbackSmIs(nullptr);
    reactor_->notifierIs(nullptr);
  }
}

void L2CallbackSm::handleReadable() {
  L2ModFifoIntakeIf* helper = macAddrSmHelper();
  if (helper == nullptr) {
    QTRACE(trace(), 3, "L2CallbackSm::handleReadable no FIFO intake: nothing read");
    return;
  }
  helper->readMacEvents();
}

Qit::Ptr<Qit::FileDescriptor> L2CallbackSm::fileDesc() const {
  if (!reactor_) return nullptr;
  return reactor_->notifier();
}

Qit::Ptr<L2CallbackSm::QitFileDesc> L2CallbackSm::newFileDesc(Qit::Ptr<Qit::FileDescriptor> const& fd) {
  return new QitFileDesc(fd, this);
}

void L2CallbackSm::fileDescIs(Qit::Ptr<Qit::FileDescriptor> const& fd) {
  // Compares object identity, not names. Null while nothing is watched also counts as equal and
  // returns here.
  if (fd == fileDesc()) return;
  if (!fd) {
    fileDescDel();
    return;
  }
  if (reactor_) {
    // The existing reactor is moved to the new descriptor object, so holders of fileDescReactor()
    // keep a working one.
    reactor_->notifierIs(fd);
  } else {
    reactor_ = newFileDesc(fd);
  }
  // This immediate read belongs to the setter; the constructor makes its reactor without calling
  // handleReadable() itself.
  if (!reactor_->qitZombie()) handleReadable();
}

Qit::Ptr<Qit::FileDescriptor> L2CallbackSm::fileDescDel() {
  // Moving the reactor out first makes fileDesc() answer null during the rest of the teardown, and
  // makes a second call return null.
  Qit::Ptr<QitFileDesc> r = std::move(reactor_);
  if (!r) return nullptr;
  // Taken before notifierIs(nullptr) below, after which the reactor could no longer say what it
  // watched.
  Qit::Ptr<Qit::FileDescriptor> watched = r->notifier();
  r->qitDoZombieReactors(true);
  r->l2CallbackSmIs(nullptr);
  r->hasNotificationActiveIs(false);
  r->notifierIs(nullptr);
  return watched;
}

Qit::Ptr<L2CallbackSm> L2CallbackSmIs(Qit::Ptr<Qit::FileDescriptor> const& fileDesc,
                                      L2ModFifoIntakeIf* macAddrSmHelper) {
  return new L2CallbackSm(fileDesc, macAddrSmHelper);
}

// ---- KeldaL2EventQueueSm ---------------------------------------------------------------------------------

KeldaL2EventQueueSm::KeldaL2EventQueueSm(Qit::Ptr<Qit::PtrInterface const> const& acsd,
                                         Qit::Ptr<Ozo::OzoEventQueue> const& eventQueue,
                                         Qit::Ptr<Qit::PtrInterface const> const& portStatusDir)
    : EventQueueSm(acsd, eventQueue, portStatusDir) {}

KeldaL2EventQueueSm::~KeldaL2EventQueueSm() {
  hwStop();
  qitDoZombieReactors(true);
  // The callback machine is counted and may be held elsewhere, so dropping the reference alone
  // might leave its reactor attached. It is detached before fileDescDel() strips the descriptor
  // object.
  if (callbackSm_) callbackSm_->fileDescDel();
  fileDescDel();
  callbackSm_ = nullptr;
}

Qit::Ptr<Qit::FileDescriptor> KeldaL2EventQueueSm::newFileDesc(Qit::Name const& name) const {
  return new Qit::FileDescriptor(name);
}

Qit::Ptr<Qit::FileDescriptor> KeldaL2EventQueueSm::fileDescNew(Qit::Name const& name) {
  if (fileDesc_) Qit::throwNameInUseException("fileDesc");
  fileDesc_ = newFileDesc(name);
  return fileDesc_;
}

Qit::Ptr<Qit::FileDescriptor> KeldaL2EventQueueSm::fileDescIs(Qit::Name const& name) {
  if (fileDesc_ && fileDesc_->name() == name) return fileDesc_;
  // This also ends the FIFO watch record. The replacement starts without a descriptor number;
  // attachFifo() is what gives it one.
  fileDescDel();
  return fileDescNew(name);
}

namespace {

// The machines watching an intake's FIFO descriptor, by the intake's anchor.
std::map<void const*, KeldaL2EventQueueSm const*>& fifoWatchers() {
  static std::map<void const*, KeldaL2EventQueueSm const*> watchers;
  return watchers;
}

}  // namespace

bool KeldaL2EventQueueSm::fifoWatched(L2ModFifoIntakeIf const* helper) {
  return helper != nullptr && fifoWatchers().count(helper->completionAnchor().ptr()) != 0;
}

Qit::Ptr<Qit::FileDescriptor> KeldaL2EventQueueSm::fileDescDel() {
  if (watched_ != nullptr) {
    auto const it = fifoWatchers().find(watched_);
    // The entry is erased only if it is still this machine's. If a second machine ran hwInit() for
    // the same intake, the map names that one, and its entry must survive the removal of the
    // first.
    if (it != fifoWatchers().end() && it->second == this) fifoWatchers().erase(it);
    watched_ = nullptr;
  }
  Qit::Ptr<Qit::FileDescriptor> old = std::move(fileDesc_);
  if (old) {
    old->notifyOnReadableIs(false);
    old->descriptorIs(-1);
  }
  return old;
}

void KeldaL2EventQueueSm::hwInit() {
  QTRACE(trace(), 8, "KeldaL2EventQueueSm::hwInit");
  L2ModFifoIntakeIf* helper = macAddrSmHelper();
  // Has to come before attachFifo(), whose l2FileDesc() call may open the descriptor and must
  // already know which mode applies.
  if (std::getenv("SIMULATION_VMID") != nullptr && helper != nullptr) helper->l2modSimulationIs(true);
  fileDescNew("KeldaL2Callback");
  if (helper == nullptr) {
    QTRACE(trace(), 0, "KeldaL2EventQueueSm::hwInit no FIFO intake: no descriptor");
    return;
  }
  // Kept apart from helper_, so fileDescDel() still finds the right map entry after
  // macAddrSmHelperIs() has switched to another intake.
  watched_ = helper_.ptr();
  fifoWatchers()[watched_] = this;
  attachFifo(helper);
  fileDesc_->notifyOnReadableIs(true);
  callbackSmIs(L2CallbackSmIs(fileDesc_, helper));
  helper->clearModuleInfo();
}

KeldaL2EventQueueSm::FifoOpenRetry::FifoOpenRetry(KeldaL2EventQueueSm* o)
    : NotifieeConst(Qit::activityManager()->clock()), owner(o) {}

void KeldaL2EventQueueSm::attachFifo(L2ModFifoIntakeIf* helper) {
  int const fd = helper->l2FileDesc();
  // A negative number is stored too. A later retry fills in the same object, so the reactor built
  // on it need not be rebuilt.
  fileDesc_->descriptorIs(fd);
  if (fd < 0) {
    QTRACE(trace(), 0,
           "KeldaL2EventQueueSm no FIFO descriptor yet: retrying in " << l2ModFifoOpenRetrySeconds << " s");
    fifoOpenRetry_.timeMinIs(Qit::now() + l2ModFifoOpenRetrySeconds);
  }
}

void KeldaL2EventQueueSm::handleFifoOpenRetry() {
  L2ModFifoIntakeIf* helper = macAddrSmHelper();
  // Returning here ends the retry chain, because only attachFifo() arms the next deadline.
  if (helper == nullptr || !fileDesc_) return;
  attachFifo(helper);
}

void KeldaL2EventQueueSm::hwCleanup() {
  QTRACE(trace(), 8, "virtual void KeldaL2::KeldaL2EventQueueSm::hwCleanup()");
}

void KeldaL2EventQueueSm::handleModule(KeldaCentral::ModuleInfo const& modInfo,
                                       SchanAccel::Coprocessor const&, bool inserted) {
  QTRACE(trace(), 5,
         "handleModule"
             << " modId : " << modInfo.modId() << (inserted ? " inserted" : " removed"));
  if (modInfo.isFabric()) {
    QTRACE(trace(), 5,
           "handleModule"
               << " ignoring fabric module " << modInfo.modId());
    return;
  }
  L2ModFifoIntakeIf* helper = macAddrSmHelper();
  if (helper != nullptr) helper->handleModuleInfo(modInfo, inserted);
}

Qit::Ptr<KeldaL2EventQueueSm> KeldaL2EventQueueSmIs(Qit::Ptr<Qit::PtrInterface const> const& acsd,
                                                    Qit::Ptr<Ozo::OzoEventQueue> const& eventQueue,
                                                    Qit::Ptr<Qit::PtrInterface const> const& portStatusDir) {
  return new KeldaL2EventQueueSm(acsd, eventQueue, portStatusDir);
}

}  // namespace KeldaL2

// Registered by name; made only by their factories, from the arguments a name cannot carry.
QIT_DEFINE_TYPE_OF(KeldaL2::KeldaL2EventQueueSm, "KeldaL2::KeldaL2EventQueueSm", "Ozo::EventQueueSm")
QIT_DEFINE_TYPE_OF(KeldaL2::L2CallbackSm, "KeldaL2::L2CallbackSm", "Qit::PtrInterface")

Qit::Ptr<Qit::Entity> KeldaL2::KeldaL2EventQueueSm::_Type::newEntity(Qit::Name const& name,
                                                                     Qit::Dir* dir) const {
  // The qualified call bypasses virtual dispatch; a plain newEntity() would call this same
  // function again.
  return QitType::newEntity(name, dir);
}
Qit::Ptr<Qit::Entity> KeldaL2::L2CallbackSm::_Type::newEntity(Qit::Name const& name, Qit::Dir* dir) const {
  return QitType::newEntity(name, dir);
}
