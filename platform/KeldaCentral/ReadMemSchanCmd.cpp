#include "KeldaCentral/ReadMemSchanCmd.h"

#include "KeldaCentral/ReadMemBulkSchanCmd.h"
#include "Qit/Trace.h"

namespace KeldaCentral {

namespace {
Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("KeldaCentralSchan"); }
}  // namespace

void ReadMemSchanCmd::handleError(SchanAccel::AccelErrorState const& error,
                                  Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  SchanCmd::handleError(error, batch);
  QTRACE(trace(), 8,
         "ReadMemSchanCmd::handleError chip " << error.fapId.value() << " failedAddr 0x" << std::hex
                                              << error.failedAddr);
  if (isFailedAddrValid(error.failedAddr)) handleCmdError(error.failedAddr);
}

void ReadMemBulkSchanCmd::handleError(SchanAccel::AccelErrorState const& error,
                                      Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  SchanCmd::handleError(error, batch);
  QTRACE(trace(), 8,
         "ReadMemBulkSchanCmd::handleError chip " << error.fapId.value() << " kind " << unsigned(error.kind)
                                                  << " failedAddr 0x" << std::hex << error.failedAddr);
  if (error.kind != SchanAccel::AccelErrorState::schanError) return;
  if (!isFailedAddrValid(error.failedAddr)) return;
  handleCmdError(error.failedAddr);
  Qit::Ptr<SchanCmds> spawned = maybeSpawnCmdBatch(error.failedAddr);
  if (!spawned || spawned->cmdCount() == 0) return;
  if (auto* parent = dynamic_cast<SchanCmds*>(batch.ptr())) {
    spawned->parentCmdBatchIs(parent);
    parent->numChildCmdBatchInc(1);
  }
  enqueueSpawnedCmds(spawned);
}

}  // namespace KeldaCentral
