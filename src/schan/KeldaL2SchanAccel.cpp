#include "schan/KeldaL2SchanAccel.h"

#include "Qit/Assert.h"
#include "Qit/Entity.h"
#include "Qit/Trace.h"
#include "schan/KeldaL2SchanCmds.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2SchanAccel");
  return handle;
}

// The ring's name: the prefix and the module, so that the modules' rings are told apart.
Qit::String8 accelName(Qit::String8 const& prefix, KeldaCentral::ModuleInfo const& modInfo) {
  return prefix + "-" + modInfo.modId().stringValue();
}

}  // namespace

KeldaL2CmdRingStatusSm::KeldaL2CmdRingStatusSm(Qit::Ptr<SchanAccel::CmdRingConfig> const& cmdRingConfig,
                                               Qit::Ptr<SchanAccel::CmdRingStatus> const& cmdRingStatus)
    : CmdRingStatusSmBase(cmdRingConfig, cmdRingStatus) {}

KeldaL2CmdRingStatusSm::~KeldaL2CmdRingStatusSm() { qitDoZombieReactors(true); }

void KeldaL2CmdRingStatusSm::cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) {
  QTRACE(trace(), 8, "KeldaL2CmdRingStatusSm::cmdRingStatusResponse");
  QIT_ASSERT(cmds);
  auto* batch = dynamic_cast<KeldaL2SchanCmdsBase*>(cmds.ptr());
  QIT_ASSERT(batch != nullptr);
  batch->handleCmdsResult();
}

KeldaL2SchanAccelSm::KeldaL2SchanAccelSm(KeldaCentral::ModuleInfo const& modInfo,
                                         SchanAccel::Coprocessor const& cop,
                                         KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                                         Qit::Ptr<Qit::PtrInterface> const& macTblShadow)
    : SchanAccelSmBase(modInfo, cop, accelIdx, accelName(prefix, modInfo)),
      prefix_(prefix),
      macTblShadow_(macTblShadow) {}

KeldaL2SchanAccelSm::~KeldaL2SchanAccelSm() {
  qitDoZombieReactors(true);
  cleanup();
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

}  // namespace KeldaL2

// Registered by name; made only by their factories, from the arguments a name cannot carry.
QIT_DEFINE_TYPE(KeldaL2::KeldaL2SchanAccelSm, "KeldaL2::KeldaL2SchanAccelSm")
QIT_DEFINE_TYPE(KeldaL2::KeldaL2CmdRingStatusSm, "KeldaL2::KeldaL2CmdRingStatusSm")

Qit::Ptr<Qit::Entity> KeldaL2::KeldaL2SchanAccelSm::_Type::newEntity(Qit::Name const& name,
                                                                     Qit::Dir* dir) const {
  return QitType::newEntity(name, dir);
}
Qit::Ptr<Qit::Entity> KeldaL2::KeldaL2CmdRingStatusSm::_Type::newEntity(Qit::Name const& name,
                                                                        Qit::Dir* dir) const {
  return QitType::newEntity(name, dir);
}
