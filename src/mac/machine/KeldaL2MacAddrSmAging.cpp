// The MAC address state machine's answers to entries leaving or damaged on the chips: the age and delete
// events of the FIFO batcher, and the repair of L2 entries that a parity error hit.
#include <string>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2HwLogMessages.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

// The host's table numbers of the L2 table in its parity reports: two of the table itself, one of its
// ECC-only view, and one the host never reports to the MAC hook.
constexpr std::uint32_t l2ParityTable = 3807, l2ParityTableAlt = 3818, l2ParityTableEcc = 3825,
                        l2ParityTableNotHere = 3819;

// MLAG states in which the peer's hosts keep an entry that aged out here.
bool peerHostsKept(std::uint32_t mlagState) { return mlagState == 3 || mlagState == 4; }

}  // namespace

// ---- age and delete events ----

bool MacAddrSm::keptForThePeersRemoteMac(MacEvent const& event, Mlag::HostEntry const& peer) const {
  // The peer names the entry "<tunnel interface>:<endpoint address>".
  std::string const text = peer.intf();
  std::string::size_type const colon = text.find(':');
  Nexo::IntfId const tunnel(text.substr(0, colon));
  std::string const endpoint = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  Qit::Ptr<Ozo::VXLAN::VlanVniMapShadow const> const map =
      remoteMacInfoDir() ? remoteMacInfoDir()->vlanVniMapShadow(tunnel) : nullptr;
  Nexo::IpAddr const recorded = vxlanL2State() ? vxlanL2State()->remoteVtepAddr(event.vpg()) : Nexo::IpAddr();
  Bridging::MacVlanPair const& host = event.host();
  QTRACE(macTrace(), 5,
         "handleAgingEvent"
             << " vlanVniMapShadow : " << (map ? map->name().stdString() : std::string("none")));
  if (!map || !remoteMacInfoDir()->tunnelIntfActive(tunnel) || !map->vlanVniMap(host.vlanId()).valid() ||
      endpoint != recorded.stringValue())
    return false;
  QTRACE(macTrace(), 5,
         "handleAgingEvent"
             << " macAddr: " << host.macAddr().stringValue() << " vlanId: " << host.vlanId().value()
             << " won't aging out because it is a peerLearnedRemoteMac entry");
  return true;
}

void MacAddrSm::handleAgingEvent(MacEvent const& event) {
  Bridging::MacVlanPair const& host = event.host();
  std::string const mac = host.macAddr().stringValue();
  std::uint16_t const vlan = host.vlanId().value();
  QTRACE(macTrace(), 8,
         "handleAgingEvent"
             << " macAddr: " << mac << " vlanId: " << vlan << " mod: " << event.unit().value()
             << " tblIndex: " << event.tblIndex() << " keyType " << unsigned(event.keyType()));
  BLINKLOG(8, "handleAgingEvent mac %s vlan %u mod %u", mac, vlan, event.unit().value());
  if (!macTblShadow()) {
    // Events come from modules, and the first module makes the shadow; nothing to age before it.
    QTRACE(macTrace(), 0, "handleAgingEvent before the MAC table shadow " << mac << " vlan " << vlan);
    return;
  }

  MacEntry const stored = macTblShadow()->macEntry(host);
  if (!(stored.key() == host) || stored.keyType() != event.keyType()) {
    QTRACE(macTrace(), 8,
           "handleAgingEvent"
               << " Entry not in software, remove from hw");
    BLINKLOG(8, "handleAgingEvent mac %s vlan %u not in software, remove from hw", mac, vlan);
    doRemoveHost(host, getMacBridgingType(event));
    return;
  }

  // The module that reported the event is the one that no longer holds or learns the entry.
  MacEvent reported = event;
  reported.modIdIs(event.unit());
  bool agedOut = macTblShadow()->entryAged(reported);

  if (agedOut && mlagStatus() && mlagHostTable() && peerHostsKept(mlagStatus()->mlagState())) {
    Mlag::HostEntry const peer =
        mlagHostTable()->hostEntry(Mlag::HostEntryKey(host.vlanId(), host.macAddr()));
    if (peer.entryType() == Bridging::peerDynamicMac) {
      Nexo::IntfId const peerIntf(peer.intf());
      if (intfExist(peerIntf) && peerIntf == event.port()) {
        QTRACE(macTrace(), 5,
               "handleAgingEvent"
                   << " macAddr: " << mac << " vlanId: " << vlan
                   << " won't aging out because it is a peerDynamic entry");
        agedOut = false;
      }
    } else if (peer.entryType() == Bridging::peerLearnedRemoteMac && !(peer == Mlag::HostEntry())) {
      agedOut = !keptForThePeersRemoteMac(event, peer);
    }
  }
  if (nonAgingMacStatus() && nonAgingMacStatus()->nonAgingMac(host)) {
    QTRACE(macTrace(), 5,
           "handleAgingEvent"
               << " macAddr: " << mac << " vlanId: " << vlan
               << " won't age out because it is a non aging mac entry");
    agedOut = false;
  }
  if (bridgingStatus()) {
    Qit::Ptr<Bridging::FdbStatus> const fdb = bridgingStatus()->fdbStatus(vlan);
    if (fdb) {
      Bridging::LearnedHost const learned = fdb->learnedHost(host.macAddr());
      if (learned.macAddr() == host.macAddr() && Bridging::isEntryTypeController(learned.entryType())) {
        QTRACE(macTrace(), 5,
               "handleAgingEvent"
                   << " macAddr: " << mac << " vlanId: " << vlan
                   << " won't aging out because it is an entry from a controller");
        return;
      }
    }
  }

  if (agedOut) {
    removeHost(host, Bridging::learnedDynamicMac);
    return;
  }
  if (static_cast<std::uint32_t>(event.eventType()) == Ozo::OzoEvent::ozoEventMacDelete &&
      !(event.port() == Nexo::IntfId()) && event.portType() == Ozo::OzoEvent::ozoPortTypePortChannel) {
    // The bulk delete took the entry from this module although the port-channel still has it elsewhere:
    // programmed again on the port-channel's modules.
    addHost(host, event.port(), 0, false, Bridging::learnedDynamicMac);
  }
}

// ---- parity repair ----

void MacAddrSm::handleParityEvent(Ozo::ParityEvent::Key key) {
  if (key.tableId == l2ParityTableNotHere) {
    // The host's parity machinery never hands this table to the MAC hook; nothing of ours to repair.
    QTRACE(macTrace(), 0, "handleParityEvent unexpected table " << key.tableId << " modId " << key.modId);
    return;
  }
  if (key.tableId != l2ParityTable && key.tableId != l2ParityTableAlt && key.tableId != l2ParityTableEcc)
    return;
  if (key.modId >= KeldaCentral::ModId::null()) return;
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer = macProgrammer(KeldaCentral::ModId(key.modId));
  if (!programmer) return;
  QIT_ASSERT_TEXT(L2MemRegInfo::memRegParam(programmer->chipModel(), l2Entry), "l2EntryMemInfo");
  L2MemRegId const memory = key.tableId == l2ParityTableEcc ? l2EntryEccOnly : l2Entry;
  QTRACE(macTrace(), 8, "handleParityEvent hashIndex " << key.entryIndex << " modId " << key.modId);
  BLINKLOG(8, "handleParityEvent hashIndex %u modId %u", key.entryIndex, key.modId);
  programmer->correctL2EntryParityError(key.entryIndex, static_cast<std::uint32_t>(memory));
  if (fcsd() && fcsd()->parityEvent(key).logCorrection)
    logParityCorrected(programmer->chipName(), static_cast<int>(key.tableId),
                       static_cast<int>(key.entryIndex));
}

}  // namespace KeldaL2
