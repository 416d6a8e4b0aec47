/*
 * Routes finished command batches to their own completion code and gives a module's S-channel
 * accelerator its chip-specific parts. The accelerator makes the ring status machine in
 * createCmdRingStatusSm, and finished batches reach that machine in onCmdBatchDone. From there a
 * plain MAC command batch goes straight to cmdRingStatusResponse, which runs the batch's
 * handleCmdsResult, while other batches go to the base class's report. Coprocessor changes take a
 * separate path, through the base and then an optional hook. The by-name operations at the end
 * lead to the same methods.
 */
#include "schan/KeldaL2SchanAccel.h"

#include <type_traits>
#include <typeinfo>

#include "Qit/Assert.h"
#include "Qit/Entity.h"
#include "Qit/Trace.h"
#include "schan/KeldaL2ColdTrace.h"
#include "schan/KeldaL2SchanCmds.h"

namespace KeldaL2 {

namespace {

inline Qit::TraceHandle& trace() {
  // The handle is looked up by name once, on the first call, and later calls return the same
  // reference. As a function-local static it does not depend on the initialization order of source
  // files.
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2SchanAccel");
  return handle;
}

// The MAC command batch reports through the chip library's batch report, which it does not change: the
// plain ones may skip it (onCmdBatchDone).
static_assert(
    std::is_same_v<decltype(&KeldaL2SchanCmds::cmdRingStatusResponse),
                   void (KeldaCentral::SchanCmds::*)(Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> const&)>);

}  // namespace

KeldaL2CmdRingStatusSm::KeldaL2CmdRingStatusSm(Qit::Ptr<SchanAccel::CmdRingConfig> const& cmdRingConfig,
                                               Qit::Ptr<SchanAccel::CmdRingStatus> const& cmdRingStatus)
    : CmdRingStatusSmBase(cmdRingConfig, cmdRingStatus) {}

KeldaL2CmdRingStatusSm::~KeldaL2CmdRingStatusSm() { qitDoZombieReactors(true); }

// The report of a MAC command batch of the exact type: its completion hook is its own class's, called without
// the vtable. Inline where the type has been told.
[[gnu::always_inline]] inline void KeldaL2CmdRingStatusSm::cmdRingStatusResponse(KeldaL2SchanCmds& macBatch) {
  KELDA_QTRACE(trace(), 8, "KeldaL2CmdRingStatusSm::cmdRingStatusResponse");
  macBatch.KeldaL2SchanCmds::handleCmdsResult();
}

// [[gnu::hot]]: the MAC command road's per-command functions (docs/architecture.md, Conventions).
[[gnu::hot]] void KeldaL2CmdRingStatusSm::cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) {
  // The MAC road's batch (one per command) is told by its exact type; any other by the full cast.
  SchanAccel::SchanCmds* const finished = cmds.ptr();
  // The null test has to come first, because typeid on a dereferenced null pointer throws
  // std::bad_typeid. The comparison accepts the exact class only: a KeldaL2SchanRegReadCmds
  // derives from KeldaL2SchanCmds but has another typeid, so it goes on to the virtual call below,
  // where its own handleCmdsResult runs. A dynamic_cast in this place would accept it and bypass
  // that override.
  if (finished != nullptr && typeid(*finished) == typeid(KeldaL2SchanCmds)) {
    cmdRingStatusResponse(*static_cast<KeldaL2SchanCmds*>(finished));
    return;
  }
  KELDA_QTRACE(trace(), 8, "KeldaL2CmdRingStatusSm::cmdRingStatusResponse");
  QIT_ASSERT(cmds);
  // The cast gives null for a batch outside the KeldaL2SchanCmdsBase family, which has no
  // handleCmdsResult to call; the assertion states that no such batch may arrive here.
  KeldaL2SchanCmdsBase* const batch = dynamic_cast<KeldaL2SchanCmdsBase*>(finished);
  QIT_ASSERT(batch != nullptr);
  batch->handleCmdsResult();
}

// A plain MAC command batch is reported here, without the chip library's report around it.
[[gnu::hot]] void KeldaL2CmdRingStatusSm::onCmdBatchDone(Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  SchanAccel::SchanCmds* const finished = batch.ptr();
  if (typeid(*finished) == typeid(KeldaL2SchanCmds)) {
    auto* const macBatch = static_cast<KeldaL2SchanCmds*>(finished);
    // All three conditions must hold. With one spawned batch the child count is 1, the first test
    // fails, and the batch falls through to the base call at the end.
    if (macBatch->numChildCmdBatch() == 0 && !macBatch->parentCmdBatch() && !namesTable(*macBatch)) {
      // The argument is a reference to the exact class, so this picks the private overload and the
      // type is not tested a second time.
      cmdRingStatusResponse(*macBatch);
      return;
    }
  }
  CmdRingStatusSmBase::onCmdBatchDone(batch);
}

KeldaL2SchanAccelSm::KeldaL2SchanAccelSm(KeldaCentral::ModuleInfo const& modInfo,
                                         SchanAccel::Coprocessor const& cop,
                                         KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                                         Qit::Ptr<Qit::PtrInterface> const& macTblShadow)
    : SchanAccelSmBase(modInfo, cop, accelIdx, prefix), macTblShadow_(macTblShadow) {}

KeldaL2SchanAccelSm::~KeldaL2SchanAccelSm() {
  // Cleared first, so that a coprocessor change reported during the teardown below finds no hook
  // and ends early in handleAttachedCoprocessor.
  attachHook_ = nullptr;
  qitDoZombieReactors(true);
  // Runs while the object is still a KeldaL2SchanAccelSm; after this body, virtual calls reach
  // only the base's versions.
  cleanup();
}

// Lets the base take in the change first, then tells the hook whether copName is among the
// attached coprocessors at that point. Without a hook it stops after the base, since calling an
// empty std::function throws std::bad_function_call.
void KeldaL2SchanAccelSm::handleAttachedCoprocessor(Qit::String8 const& copName) {
  SchanAccelSmBase::handleAttachedCoprocessor(copName);
  if (!attachHook_) return;
  // Assigning to attachHook_ destroys the callable it held, captures included, so the one that
  // runs has to be this local copy.
  AttachHook const hook = attachHook_;  // the hook may replace itself
  hook(attachedCoprocessor()->hasCoprocessor(copName));
}

Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> KeldaL2SchanAccelSm::createCmdRingStatusSm() {
  QTRACE(trace(), 8, "KeldaL2SchanAccelSm::createCmdRingStatusSm");
  return KeldaL2CmdRingStatusSmIs(cmdRingConfig(), cmdRingStatus());
}

Qit::Ptr<KeldaCentral::SchanErrorHelper> KeldaL2SchanAccelSm::getSchanErrorHelper() const {
  QTRACE(trace(), 8, "KeldaL2SchanAccelSm::getSchanErrorHelper");
  return KeldaCentral::schanErrorHelperFactory();
}

Qit::Ptr<KeldaL2SchanAccelSm> KeldaL2SchanAccelSmIs(KeldaCentral::ModuleInfo const& modInfo,
                                                    SchanAccel::Coprocessor const& cop,
                                                    KeldaCentral::AccelIndex accelIdx,
                                                    Qit::String8 const& prefix,
                                                    Qit::Ptr<Qit::PtrInterface> const& macTblShadow) {
  return new KeldaL2SchanAccelSm(modInfo, cop, accelIdx, prefix, macTblShadow);
}

Qit::Ptr<KeldaL2CmdRingStatusSm> KeldaL2CmdRingStatusSmIs(
    Qit::Ptr<SchanAccel::CmdRingConfig> const& cmdRingConfig,
    Qit::Ptr<SchanAccel::CmdRingStatus> const& cmdRingStatus) {
  return new KeldaL2CmdRingStatusSm(cmdRingConfig, cmdRingStatus);
}

// ---- by-name access ------------------------------------------------------------------------------------

Qit::Ptr<Qit::GenericIf> KeldaL2CmdRingStatusSm::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                              Qit::GenericIf const* i,
                                                              Qit::GenericIf const* v, bool c) {
  using namespace Reflect;
  // Slots count from zero in the order of the names given to KELDA_SCHAN_REFLECT in the class. An
  // id that belongs to a parent matches no case and is passed up.
  switch (op.id - qitReflectFirst) {
    case 0: {
      auto const args = callArgs("cmdRingStatusResponse", op, i, v, {"cmds"});
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      cmdRingStatusResponse(objectOf<SchanAccel::SchanCmds>(args[0], "cmds"));
      return nullptr;
    }
    default:
      return parentOp<KeldaCentral::CmdRingStatusSmBase>(this, op, i, v, c);
  }
}

Qit::Ptr<Qit::GenericIf> KeldaL2SchanAccelSm::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                           Qit::GenericIf const* i, Qit::GenericIf const* v,
                                                           bool c) {
  using namespace Reflect;
  // The case numbers must stay in step with the name list in the class: "createCmdRingStatusSm" is
  // the second name and therefore case 1. Inserting a name in the middle shifts every later case.
  switch (op.id - qitReflectFirst) {
    case 0:
      noIndex("macTblShadow", i);
      // The shadow is fixed at construction, so a read is the one operation that gets past this
      // test.
      if (op.op != Qit::GenericIf::AttributeOp::read)
        Qit::GenericIf::throwOpNotSupportedException("macTblShadow", op.op, false);
      return targetIf(macTblShadow_, c);
    case 1:
      callArgs("createCmdRingStatusSm", op, i, v, {});
      return targetIf(createCmdRingStatusSm(), c);
    case 2:
      callArgs("cmdRingSize", op, i, v, {});
      return Qit::genericIfValue(cmdRingSize(), c);
    case 3:
      callArgs("getSchanErrorHelper", op, i, v, {});
      return targetIf(getSchanErrorHelper(), c);
    default:
      return parentOp<KeldaCentral::SchanAccelSmBase>(this, op, i, v, c);
  }
}

}  // namespace KeldaL2

// Registered by name; made only by their factories, from the arguments a name cannot carry.
QIT_DEFINE_TYPE_OF(KeldaL2::KeldaL2SchanAccelSm, "KeldaL2::KeldaL2SchanAccelSm",
                   "KeldaCentral::SchanAccelSmBase")
QIT_DEFINE_TYPE_OF(KeldaL2::KeldaL2CmdRingStatusSm, "KeldaL2::KeldaL2CmdRingStatusSm",
                   "KeldaCentral::CmdRingStatusSmBase")

Qit::Ptr<Qit::Entity> KeldaL2::KeldaL2SchanAccelSm::_Type::newEntity(Qit::Name const& name,
                                                                     Qit::Dir* dir) const {
  return QitType::newEntity(name, dir);
}
Qit::Ptr<Qit::Entity> KeldaL2::KeldaL2CmdRingStatusSm::_Type::newEntity(Qit::Name const& name,
                                                                        Qit::Dir* dir) const {
  return QitType::newEntity(name, dir);
}
