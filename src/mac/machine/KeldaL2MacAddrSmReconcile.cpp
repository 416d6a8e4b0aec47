// The MAC address state machine's reconciliation after an agent restart: the MAC table shadow kept in DMA
// memory is compared with the learned hosts of the bridging status and with what is wanted (static
// configuration, the MLAG peer's hosts, VXLAN VLAN mappings, published multicast MAC entries); wanted
// entries are confirmed or programmed again, the others removed, and the forwarding library's MAC table
// gets the hosts that stay.
#include <cmath>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "Qit/Trace.h"
#include "Quill/Kimbo.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

// Confirms each record of a multicast MAC table that the shadow holds and adds the others; any error of
// the shared-memory table (a corruption or another of its exceptions) ends its walk. Returns how many were
// added.
std::uint16_t reconcileMcastTable(MacAddrSm& sm, Qit::Ptr<McastMacAddrStatus const> const& table) {
  std::uint16_t added = 0;
  if (!table) return added;
  try {
    for (auto it = table->mcastMacAddrIteratorConst(); it; ++it) {
      McastMacAddrInfo const info = it.value();
      bool const present = sm.macTblShadow()->validateEntry(info.key());
      QTRACE(macTrace(), 8,
             "reconcileMacTable"
                 << " entry: " << info.key() << " mcastId: " << info.mcastId() << " foundInHwShadow: "
                 << (present ? 1 : 0) << " bitmap " << sm.macTblShadow()->macEntry(info.key()).bitmap());
      if (present) continue;
      std::int64_t mcId = info.mcastId();
      sm.addMcastHost(info.key(), mcId, info.classId());
      ++added;
    }
  } catch (Kimbo::Exception const& e) {
    const_cast<McastMacAddrStatus*>(table.ptr())->corruptionDetected(e.msg());
  }
  return added;
}

}  // namespace

void MacAddrSm::reconcileMacTable(Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                                  Qit::Ptr<Qit::Entity const> const& mlagHostTableRecord,
                                  Qit::Ptr<Qit::Entity const> const& vxlanConfigDir,
                                  Qit::Ptr<Qit::Entity> const& macTableRecord,
                                  Qit::Ptr<McastMacAddrStatus const> const& mcastMacAddrStatus,
                                  Qit::Ptr<McastMacAddrStatus const> const& vfiMcastMacAddrStatus) {
  (void)vxlanConfigDir;  // VXLAN-mapped VLANs are read from the layer-3 VXLAN configuration
  QTRACE(macTrace(), 5, "reconcileMacTable");
  QIT_ASSERT_TEXT(macTblShadow(), "macTblShadow()");
  if (!bridgingStatus()) {
    // Nothing was published to reconcile with: every kept entry stays stale and the sweep takes it.
    QTRACE(macTrace(), 0, "reconcileMacTable without the bridging status");
    return;
  }
  auto const* mlagHostTable = dynamic_cast<Mlag::HostTable const*>(mlagHostTableRecord.ptr());
  auto* macTable = dynamic_cast<OzoTypes::MacTable*>(macTableRecord.ptr());
  // A missing input removes nothing on its account: its check is skipped, and a missing MAC table is
  // only not filled.
  if (!bridgingConfig || !mlagHostTable || !macTable)
    QTRACE(macTrace(), 0,
           "reconcileMacTable without" << (bridgingConfig ? "" : " bridgingConfig")
                                       << (mlagHostTable ? "" : " mlagHostTable")
                                       << (macTable ? "" : " macTable"));
  Qit::Ptr<Bridging::Status> const status = bridgingStatus();
  MacTblShadow& shadow = *macTblShadow();

  // Phase 1: before the L2 table staging completes, the shadow's unicast entries are published as learned
  // hosts, so that a restart with an empty bridging status starts from what the chips hold.
  if (!l2xStagingConfig() || !l2xStagingConfig()->stagingComplete()) {
    double const now = Qit::now();
    if (shadow.lastAgingRuntime() == 0)
      shadow.lastAgingRuntimeIs(static_cast<std::uint32_t>(std::floor(now)));
    for (auto it = shadow.tbl()->macEntryIteratorConst(); it; ++it) {
      MacEntry const& entry = it.value();
      if (entry.key().macAddr().isMulticast()) continue;
      Qit::Ptr<Bridging::FdbStatus> const fdb = status->newFdbStatus(entry.key().vlanId().value());
      if (fdb->learnedHost(entry.key().macAddr()).macAddr() == entry.key().macAddr()) continue;
      bool const isStatic = entry.staticEntry() != 0;
      Bridging::LearnedHost host;
      host.macAddrIs(entry.key().macAddr());
      host.intfIs(entry.intfId());
      host.moveCountIs(isStatic ? 0 : 1);
      host.lastMoveTimeIs(isStatic ? 0.0 : now);
      host.entryTypeIs(entry.entryType());
      fdb->learnedHostIs(host);
    }
  }

  // Phase 2: the published unicast hosts, VLAN by VLAN.
  bool const vfiForwarding = KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding();
  std::vector<std::uint16_t> vlans;
  for (auto it = status->fdbStatusIteratorConst(); it; ++it) vlans.push_back(it.key());
  for (std::uint16_t const vlanNumber : vlans) {
    Qit::Ptr<Bridging::FdbStatus> const fdb = status->fdbStatus(vlanNumber);
    if (!fdb) continue;
    std::uint16_t count = 0;
    std::vector<Bridging::LearnedHost> hosts;
    for (auto it = fdb->learnedHostIteratorConst(); it; ++it) hosts.push_back(it.value());
    for (Bridging::LearnedHost const& learned : hosts) {
      Nexo::EthAddr const mac = learned.macAddr();
      Bridging::MacVlanPair const key(mac, Bridging::VlanId::unchecked(vlanNumber));
      Bridging::EntryType const type = learned.entryType();
      Nexo::IntfId const& intf = learned.intf();
      std::string const macText = mac.stringValue();

      bool const vlanInRange = vlanNumber >= Bridging::VlanId::min() && vlanNumber <= Bridging::VlanId::max();
      if (!vfiForwarding && vxlanL3Config() && vlanInRange &&
          vxlanL3Config()->vlanMapping(Bridging::VlanId(vlanNumber))) {
        QTRACE(macTrace(), 5,
               "reconcileMacTable"
                   << " Vxlan entry " << key << ", removing it ");
        BLINKLOG(5, "reconcileMacTable Vxlan entry %s vlan %u, removing it", macText, vlanNumber);
        fdb->learnedHostDel(mac);
        continue;
      }
      if (type == Bridging::configuredStaticMac && bridgingConfig) {
        Qit::Ptr<Bridging::FdbConfig> const fdbConfig = bridgingConfig->fdbConfig(vlanNumber);
        if (!fdbConfig || !(fdbConfig->configuredHost(mac).macAddr() == mac)) {
          QTRACE(macTrace(), 5,
                 "reconcileMacTable"
                     << " static entry: " << key << " isn't found in fdbConfig. So removing it");
          BLINKLOG(5, "reconcileMacTable static mac %s vlan %u isn't found in fdbConfig. So removing it",
                   macText, vlanNumber);
          fdb->learnedHostDel(mac);
          removeHost(key, Bridging::configuredStaticMac);
          continue;
        }
      } else if (Bridging::isEntryTypePeer(type) && mlagHostTable) {
        Mlag::HostEntryKey const peerKey(Bridging::VlanId::unchecked(vlanNumber), mac);
        if (!(mlagHostTable->hostEntry(peerKey).key() == peerKey)) {
          QTRACE(macTrace(), 5,
                 "reconcileMacTable"
                     << " mlag entry: " << key << " isn't found in mlagHostTable. So removing it");
          BLINKLOG(
              5, "reconcileMacTable mlag entry mac: %s vlan %u isn't found in mlagHostTable. So removing it",
              macText, vlanNumber);
          fdb->learnedHostDel(mac);
          removeHost(key, type);
          continue;
        }
      }

      bool const present = shadow.validateEntry(key);
      QTRACE(macTrace(), 8,
             "reconcileMacTable"
                 << " entry: " << key << " intf: " << intf.stringValue() << " entryType: " << type
                 << " foundInHwShadow: " << (present ? 1 : 0) << " bitmap "
                 << (present ? shadow.macEntry(key).bitmap() : 0));
      bool kept = present;
      if (!present) {
        if (type == Bridging::configuredStaticMac || type == Bridging::configuredSecureMac ||
            type == Bridging::configuredRemoteMac) {
          kept = addHost(key, intf, 0, false, type) == OzoTypes::TableAddStatus::tableAddSuccess;
          if (!kept) fdb->learnedHostDel(mac);
        } else {
          removeHost(key, type == Bridging::learnedRemoteMac ? Bridging::learnedRemoteMac
                                                             : Bridging::learnedDynamicMac);
          fdb->learnedHostDel(mac);
        }
      }
      // The forwarding library starts from the hosts that stay: found in the shadow, or programmed again.
      if (kept && macTable) macTable->macEntryIs(OzoTypes::MacAddressTableEntry(key, intf, type));
      ++count;
    }
    QTRACE(macTrace(), 3, "Vlan " << vlanNumber << ": Added " << count << " macEntries from fdbStatus");
  }

  // Phase 3: the multicast MAC entries that the group manager published.
  std::uint16_t mcastCount = reconcileMcastTable(*this, mcastMacAddrStatus);
  mcastCount = static_cast<std::uint16_t>(mcastCount + reconcileMcastTable(*this, vfiMcastMacAddrStatus));
  QTRACE(macTrace(), 3, "Added " << mcastCount << " mcast macEntries from Hivedb");
}

}  // namespace KeldaL2
