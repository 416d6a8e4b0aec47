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

// Mine (interface resolution, commands, hosts, learning), until their bodies land.
bool MacAddrSm::intfExist(Nexo::IntfId const&) const {
  unbuilt("intfExist");
  return false;
}
bool MacAddrSm::getKeldaPort(Nexo::IntfId const&, PortType&, KeldaCentral::KeldaPortId&,
                             KeldaCentral::KeldaLag&) const {
  unbuilt("getKeldaPort");
  return false;
}
Qit::Ptr<KeldaMacAddrCmd> MacAddrSm::keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType, Ozo::MacEntryKey const&,
                                                       Nexo::IntfId const&, Bridging::EntryType, std::int64_t,
                                                       std::uint32_t, std::uint64_t, VxlanInfo) {
  unbuilt("keldaMacAddrCmdIs");
  return nullptr;
}
Qit::Ptr<KeldaMacAddrCmd> MacAddrSm::keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const&,
                                                              Nexo::IntfId const&) {
  unbuilt("keldaMacAddrCleanupCmdIs");
  return nullptr;
}
std::uint8_t MacAddrSm::hwTypeForMacEntry(VxlanInfo const&, Nexo::EthAddr const&, Nexo::IntfId const&) const {
  unbuilt("hwTypeForMacEntry");
  return 0;
}
OzoTypes::TableAddStatus MacAddrSm::addHost(Bridging::MacVlanPair const&, Nexo::IntfId const&, std::uint16_t,
                                            bool, Bridging::EntryType) {
  unbuilt("addHost");
  return OzoTypes::TableAddStatus::tableAddSuccess;
}
void MacAddrSm::removeHost(Bridging::MacVlanPair const&, Bridging::EntryType) { unbuilt("removeHost"); }
void MacAddrSm::doRemoveHost(Bridging::MacVlanPair const&, Bridging::EntryType) { unbuilt("doRemoveHost"); }
void MacAddrSm::handleLearningEvent(MacEvent const&) { unbuilt("handleLearningEvent"); }
void MacAddrSm::newMacEventIs(KeldaCentral::ModId, MacEvent const&) { unbuilt("newMacEventIs"); }
std::uint16_t MacAddrSm::vlanSvp(Bridging::VlanId) const {
  unbuilt("vlanSvp");
  return 0xffff;
}
bool MacAddrSm::switchIntfNativeVlan(Nexo::IntfId const&, Bridging::VlanId*) const {
  unbuilt("switchIntfNativeVlan");
  return false;
}
Bridging::EntryType getMacBridgingType(MacEntry const&) { return Bridging::learnedDynamicMac; }

}  // namespace KeldaL2
