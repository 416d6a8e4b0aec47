// The multicast agent's chip hooks and the end of the multicast side's warm restart.
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcastagent/KeldaL2MulticastAgent.h"

namespace KeldaL2 {

#define KELDA_MCAST_AGENT_TRACE(text) QTRACE(multicastAgentTrace(), 5, text)

void MulticastAgent::postHandleModuleInsertion(KeldaCentral::ModuleInfo const& modInfo,
                                               SchanAccel::Coprocessor const& cop) {
  KELDA_MCAST_AGENT_TRACE("MulticastAgent::postHandleModuleInsertion modId " << modInfo.modId());
  if (KeldaL2McastHelper* const helper = mcastHelper()) helper->handleModule(modInfo, cop, true);
  // The MLAG status machine, with the chip model and ports per module of the first switch chip.
  if (!mlagStatusSm() && !modInfo.isFabric()) {
    KELDA_MCAST_AGENT_TRACE("MulticastAgent::postHandleModuleInsertion instantiating mlagStatusSm ");
    if (mlagHelper()) {
      mlagHelper()->chipModelIs(modInfo.chipInfo.chipModel);
      if (!KeldaCentral::keldaAttributes()->hasChip(modInfo.chipInfo)) {
        KELDA_MCAST_AGENT_TRACE("MulticastAgent::postHandleModuleInsertion no chip attributes for "
                                << modInfo.chipInfo << ": ports per module 0");
      }
      mlagHelper()->maxPortsPerModuleIs(
          KeldaCentral::keldaAttributes()->chip(modInfo.chipInfo)->portsPerChip());
    }
    mlagStatusSmIs(mlagHelper());
  }
  if (mlagHelper()) mlagHelper()->handleModule(modInfo, cop, true);
}

void MulticastAgent::postHandleModuleDeletion(KeldaCentral::ModuleInfo const& modInfo,
                                              SchanAccel::Coprocessor const& cop) {
  KELDA_MCAST_AGENT_TRACE("MulticastAgent::postHandleModuleDeletion modId " << modInfo.modId());
  if (KeldaL2McastHelper* const helper = mcastHelper()) helper->handleModule(modInfo, cop, false);
  if (mlagHelper()) mlagHelper()->handleModule(modInfo, cop, false);
}

void MulticastAgent::handleParityEvent(Ozo::ParityEvent::Key const& key) {
  // The egress mask table's events are the MLAG helper's; the L2MC table's are repaired by the unicast
  // agent's road.
  if (key.tableId != egrMaskParityTableId || !mlagHelper()) return;
  mlagHelper()->handleParityEvent(key);
}

void MulticastAgent::processModuleComplete() {
  KELDA_MCAST_AGENT_TRACE("MulticastAgent::processModuleComplete");
  if (l2mcStagingConfig()) l2mcStagingConfig()->allPreInitModulesRcvdIs(true);
  modulesCompleteIs(true);
}

void MulticastAgent::modulesCompleteIs(bool complete) {
  if (complete == modulesComplete_) return;
  modulesComplete_ = complete;
  handleModulesComplete();
}

void MulticastAgent::l2mcStagingCompleteIs(bool complete) {
  if (complete == l2mcStagingComplete_) return;
  l2mcStagingComplete_ = complete;
  handleModulesComplete();
}

void MulticastAgent::handleModulesComplete() {
  if (!modulesComplete_ || !l2mcStagingComplete_) {
    KELDA_MCAST_AGENT_TRACE("MulticastAgent::handleModulesComplete: modulesComplete: "
                            << (modulesComplete_ ? 1 : 0)
                            << " l2mcStagingComplete: " << (l2mcStagingComplete_ ? 1 : 0));
    return;
  }
  KELDA_MCAST_AGENT_TRACE("MulticastAgent::handleModulesComplete");
  KeldaL2McastHelper* const helper = mcastHelper();
  QIT_ASSERT(helper);
  QIT_ASSERT(multicastSm());

  // The group ids the L2 table recovery found in multicast MAC entries are in use. An id outside the id
  // space (a corrupt recovered entry) names no group: it is skipped, so that the rest of the sequence runs.
  if (l2StagingStatus()) {
    for (auto it = l2StagingStatus()->recoveredMcastIdIteratorConst(); it; ++it) {
      long long const id = it.key();
      if (id < 0 || id >= static_cast<long long>(MaxL2MulticastGroupsAll())) {
        KELDA_MCAST_AGENT_TRACE("MulticastAgent::handleModulesComplete: recovered mcastId "
                                << id << " out of range (max " << MaxL2MulticastGroupsAll() << "), skipped");
        continue;
      }
      helper->setL2mcIndexInHwShadow(McastId(id));
    }
  }

  // The groups rebuilt from the chips' shadows before the multicast machine asks for its groups.
  if (helper->switchModIdSize() != 0) {
    QIT_ASSERT_TEXT(!multicastSm()->initialized(), "!multicastSm()->initialized()");
    helper->recoverMcastGroupFromHwShadow();
  }

  if (!multicastSm()->initialized()) {
    helper->multicastSmIsStartingIs(true);
    if (!KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding()) multicastSm()->initializedIs(true);
    helper->multicastSmIsStartingIs(false);
    helper->reconcileMcastEntries();
    helper->maybeClearRecoveredMcastGroups();
  }

  if (mlagHelper()) mlagHelper()->processModuleComplete();
  if (scmd() && scmd()->l2mcStagingConfig()) scmd()->l2mcStagingConfig()->stagingCompleteIs(true);
}

}  // namespace KeldaL2
