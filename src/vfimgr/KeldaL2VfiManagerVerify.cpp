// The VFI manager's self-check: its inputs, its records and the VFI and EGR_VFI shadows against one another.
#include <cstdio>
#include <string>

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "vfi/KeldaL2VfiTrace.h"
#include "vfimgr/KeldaL2VfiManager.h"

namespace KeldaL2 {

namespace {

// Checks the programmed VFIs in two passes over the configuration collection. The first compares
// each VfiConfig with its VfiStatus, then builds the VFI and EGR_VFI records that should have been
// posted and hands them to the table shadows. The second compares each VfiConfig with the layer-3
// flood indexes it came from and with the multicast index registration. Between the passes the
// collection sizes are compared, which also shows entries left over for VLANs that have no
// configuration. Mismatches are reported and the walk goes on, while assertions guard what the
// later steps depend on.
constexpr char const* kVerifySignature = "void KeldaL2::VfiManager::verifyState() const";

std::string num(unsigned long long v) { return std::to_string(v); }

}  // namespace

void VfiManager::verifyState() const {
  // The value texts are built by the caller before the test, so they cost the same whether or not
  // the check fails.
  auto const check = [this](bool failed, char const* text, std::string const& a, std::string const& b) {
    if (failed) reportVerifyFailure(fcsd(), kVerifySignature, text, a, b);
  };
  std::fputs("Verify VFI manager state\n", stderr);
  // Flushed before the first assertion, so the line is out even if one of them fires.
  std::fflush(stderr);
  QIT_ASSERT(cmdRingManager);
  auto const vfiTable = cmdRingManager->vfiTable();
  auto const egrVfiTable = cmdRingManager->egrVfiTable();
  QIT_ASSERT(vfiTable);
  QIT_ASSERT(egrVfiTable);
  // A collection that was not given counts as empty, here and in the counts further down.
  std::size_t const configs = vfiConfigDir() ? vfiConfigDir()->vfiConfigs() : 0;
  std::size_t const statuses = vfiStatusDir() ? vfiStatusDir()->vfiStatuss() : 0;
  check(configs != statuses, "Failed(vfiConfigDir()->vfiConfigs() != vfiStatusDir()->vfiStatuss() )",
        num(configs), num(statuses));

  if (vfiConfigDir()) {
    for (auto iter = vfiConfigDir()->vfiConfigIteratorConst(); iter; ++iter) {
      Bridging::VlanId const vlanId = iter.key();
      VfiConfig const config = iter.value();
      Vxlan::VniOrNone const vni = vlanToVni(vlanId);
      // The VLAN id is used directly as the bit number, since VFI = VLAN.
      QIT_ASSERT_TEXT(vfiBitmap() && vfiBitmap()->isBitSet(vlanId.value()),
                      "vfiBitmap()->isBitSet( vlanId )");
      bool const hasStatus = vfiStatusDir() && vfiStatusDir()->vfiStatusIteratorConst().isMemberOf(vlanId);
      QIT_ASSERT_TEXT(hasStatus, "!!status");
      VfiStatus const status = vfiStatusDir()->vfiStatus(vlanId);
      check(config.uucIndex() != status.uucIndex(), "Failed(config.uucIndex() != status.uucIndex() )",
            num(config.uucIndex()), num(status.uucIndex()));
      check(config.umcIndex() != status.umcIndex(), "Failed(config.umcIndex() != status.umcIndex() )",
            num(config.umcIndex()), num(status.umcIndex()));
      check(config.protocolPktIndex() != status.protocolPktIndex(),
            "Failed(config.protocolPktIndex() != status.protocolPktIndex() )", num(config.protocolPktIndex()),
            num(status.protocolPktIndex()));
      Topo const t = topoOf(vlanId);
      VfiParam expected;
      expected.entryIdIs(vlanId.value());
      // The flood and packet indexes come from the status, not the configuration. A configuration
      // that never reached the status is reported by the checks above, and the shadow is held
      // against what was last recorded as posted.
      expected.uucIndxIs(status.uucIndex());
      expected.umcIndxIs(status.umcIndex());
      expected.protocolPktIndexIs(status.protocolPktIndex());
      // The layer-3 interface and the membership profile both repeat the entry's own index: VLAN
      // 100 expects 100 in entryId, l3Iif and membershipProfilePtr.
      expected.l3IifIs(vlanId.value());
      expected.stgIs(t.stg);
      expected.vfiClassIdIs(t.classId);
      expected.membershipProfilePtrIs(vlanId.value());
      expected.vfiProfilePtrIs(t.profile);
      // Posted VFI records are always marked to be sent, so the expected one carries the same
      // mark.
      expected.programHwIs(true);
      EgrVfiParam egrExpected;
      egrExpected.entryIdIs(vlanId.value());
      egrExpected.stgIs(t.stg);
      // A VLAN without a VNI is reported and the remaining VLANs are still checked (its entries are then
      // expected without counters).
      if (vni.value() > Vxlan::Vni::max()) {
        check(true, "Failed(vlanToVni( vlanId ) <= Vni::max )", num(vni.value()), num(Vxlan::Vni::max()));
      } else {
        // Ingress counters belong to the VFI entry and egress counters to the EGR_VFI entry.
        // Without a counter the three fields keep their record defaults, which is then what the
        // shadow has to hold.
        if (hasFlexCounter(vni.vni(), FlexCounters::VniIngress_)) {
          auto const* info = counterInfo(vni.vni(), FlexCounters::VniIngress_);
          QIT_ASSERT_TEXT(info != nullptr, "vniFlxCntInfo");
          expected.flexCtrPoolIdIs(info->poolId());
          expected.flexCtrOffsetModeIs(info->offsetMode());
          expected.flexCtrBaseCounterIdxIs(info->baseCounterIdx());
        }
        if (hasFlexCounter(vni.vni(), FlexCounters::VniEgress_)) {
          auto const* info = counterInfo(vni.vni(), FlexCounters::VniEgress_);
          QIT_ASSERT_TEXT(info != nullptr, "vniFlxCntInfo");
          egrExpected.flexCtrPoolIdIs(info->poolId());
          egrExpected.flexCtrOffsetModeIs(info->offsetMode());
          egrExpected.flexCtrBaseCounterIdxIs(info->baseCounterIdx());
        }
      }
      // Called only after the counter fields are filled in, since each record is compared as a
      // whole entry.
      vfiTable->verify(expected);
      egrVfiTable->verify(egrExpected);
    }
  }

  std::size_t const uucCount = vfiL3Status() ? vfiL3Status()->vfiUucL3StatusEntrySize() : 0;
  std::size_t const umcCount = vfiL3Status() ? vfiL3Status()->vfiUmcL3StatusEntrySize() : 0;
  std::size_t const listCount = vfi2UucIndexListSize();
  QTRACE(vfiTrace(), 3,
         "verifyState"
             << " vfiVlanCount: " << configs);
  // Three comparisons link four counts, with the UUC count in each. With 5 configurations, 5 UUC,
  // 4 UMC and 5 listed indexes, only the middle one reports, 5 against 4.
  check(configs != uucCount, "Failed(vfiVlanCount != vfiUucL3StatusEntryCount )", num(configs),
        num(uucCount));
  check(uucCount != umcCount, "Failed(vfiUucL3StatusEntryCount != vfiUmcL3StatusEntryCount )", num(uucCount),
        num(umcCount));
  check(uucCount != listCount, "Failed(vfiUucL3StatusEntryCount != vfi2UucIndexListCount )", num(uucCount),
        num(listCount));

  if (!vfiConfigDir()) return;
  // Read once for the whole pass; it decides whether a VLAN may have different UUC and UMC flood
  // indexes.
  bool const vfiForwarding = KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding();
  for (auto iter = vfiConfigDir()->vfiConfigIteratorConst(); iter; ++iter) {
    Bridging::VlanId const vlanId = iter.key();
    // Without a layer-3 status both indexes are taken as 0, so a configuration with a nonzero
    // index is reported.
    KeldaCentral::McIndex const uucIndex = vfiL3Status() ? vfiL3Status()->vfiUucL3StatusEntry(vlanId) : 0;
    KeldaCentral::McIndex const umcIndex = vfiL3Status() ? vfiL3Status()->vfiUmcL3StatusEntry(vlanId) : 0;
    VfiConfig const config = iter.value();
    check(config.uucIndex() != uucIndex.value(),
          "Failed(vfiConfigDir()->vfiConfig( iter.key() ).uucIndex() != uucIndex.val() )",
          num(config.uucIndex()), valueToStrep(uucIndex));
    check(config.umcIndex() != umcIndex.value(),
          "Failed(vfiConfigDir()->vfiConfig( iter.key() ).umcIndex() != umcIndex.val() )",
          num(config.umcIndex()), valueToStrep(umcIndex));
    if (!vfiForwarding)
      check(uucIndex != umcIndex, "Failed(uucIndex != umcIndex )", valueToStrep(uucIndex),
            valueToStrep(umcIndex));
    // The directory is keyed by index and VLAN together, so the same index registered for another
    // VLAN does not count. The key uses the layer-3 index, not the configured one.
    bool const registered = l2McIndexDir() && l2McIndexDir()->vfiMcIndexIteratorConst().isMemberOf(
                                                  KeldaCentral::VfiMcIndex(uucIndex, vlanId));
    check(!registered, "Failed(l2McIndexDir()->vfiMcIndexIteratorConst().isMemberOf( vfiMc ) != true )", "0",
          "1");
    KeldaCentral::McIndex const listed = vfi2UucIndexList(vlanId.value());
    // Equal counts do not prove equal contents: if a VLAN's UUC index moved from 200 to 300 but
    // the list still holds 200, the sizes agree and only this comparison reports it.
    check(listed != uucIndex, "Failed(vfi2UucIndexList( iter.key().value() ) != uucIndex )",
          valueToStrep(listed), valueToStrep(uucIndex));
  }
}

}  // namespace KeldaL2
