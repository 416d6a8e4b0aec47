// Operations of the MAC address state machine whose bodies are not written yet. Each one only traces at
// level 0 that it did nothing; each leaves this file when its real body lands in a source of its own.
#include "Qit/Trace.h"
#include "mac/KeldaL2MacAddrSm.h"
#include "mac/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {
void unbuilt(char const* operation) { QTRACE(macTrace(), 0, operation << " not built: nothing done"); }
}  // namespace

void MacAddrSm::handleAgingEvent(MacEvent const&) { unbuilt("handleAgingEvent"); }
void MacAddrSm::flushVlanPort(std::int32_t, Nexo::IntfId const&) { unbuilt("flushVlanPort"); }
void MacAddrSm::flushVlan(std::uint16_t) { unbuilt("flushVlan"); }
void MacAddrSm::flushVlanLag(std::int32_t, Nexo::IntfId const&) { unbuilt("flushVlanLag"); }
void MacAddrSm::flushAll() { unbuilt("flushAll"); }
void MacAddrSm::syncMacTbl(std::uint64_t, bool) { unbuilt("syncMacTbl"); }
void MacAddrSm::handleParityEvent(Ozo::ParityEvent::Key) { unbuilt("handleParityEvent"); }
OzoTypes::TableAddStatus MacAddrSm::addMcastHost(Bridging::MacVlanPair const&, std::int64_t, std::uint32_t) {
  unbuilt("addMcastHost");
  return OzoTypes::TableAddStatus::tableAddSuccess;
}
void MacAddrSm::processModuleComplete() { unbuilt("processModuleComplete"); }
void MacAddrSm::mlagHostTableIs(Qit::Ptr<Qit::Entity const> const&) { unbuilt("mlagHostTableIs"); }
void MacAddrSm::reconcileMacTable(Qit::Ptr<Bridging::Config const> const&, Qit::Ptr<Qit::Entity const> const&,
                                  Qit::Ptr<Qit::Entity const> const&, Qit::Ptr<Qit::Entity> const&,
                                  Qit::Ptr<McastMacAddrStatus const> const&,
                                  Qit::Ptr<McastMacAddrStatus const> const&) {
  unbuilt("reconcileMacTable");
}

}  // namespace KeldaL2
