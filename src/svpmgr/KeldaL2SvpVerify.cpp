// The SVP manager's self-check (requests, results, bitmap and SOURCE_VP shadow against one another) and
// its usage report ("VXLAN_SVP_USAGE").
#include <cstdio>
#include <string>

#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "common/KeldaL2FdWrite.h"
#include "svpmgr/KeldaL2SvpManager.h"
#include "vfi/KeldaL2VfiTrace.h"

namespace KeldaL2 {

namespace {

constexpr char const* kVerifySignature = "void KeldaL2::SvpManager::verifyState() const";

std::string num(unsigned long long v) { return std::to_string(v); }
void put(Qit::U32 fd, std::string const& text) { writeAllFd(static_cast<int>(fd), text); }
void heading(char const* text) {
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void SvpManager::showVirtualPorts(Qit::U32 socket, bool) {
  bool const vfi = vfiForwarding();
  put(socket, "Usage statistics\n");
  put(socket, "----------------\n");
  put(socket, Qit::format("SVP table size: %d\n", svpTableSize()));
  Qit::U32 edge = 0, vteps = 0, groups = 0, vlans = 0;
  if (auto const& st = svpStatus()) {
    for (auto it = st->edgeVportStatusIteratorConst(); it; ++it)
      if (it.value().virtualPort().vpIndex() != kInvalidSvp) ++edge;
    for (auto it = st->remoteVtepStatusIteratorConst(); it; ++it) {
      if (it.value().virtualPort().vpIndex() == kInvalidSvp) continue;
      if (it.key().kind() == KeldaCentral::RemoteVtepKey::singleVtep)
        ++vteps;
      else
        ++groups;
    }
    for (auto it = st->vlanVportStatusIteratorConst(); it; ++it)
      if (it.value().vpIndex() != kInvalidSvp) ++vlans;
  }
  if (!vfi) put(socket, Qit::format("  Edge SVPs: %d\n", edge));
  put(socket, Qit::format("  VTEPs: %d\n", vteps));
  put(socket, Qit::format("  VTEP_GROUPs: %d\n", groups));
  if (!vfi) put(socket, Qit::format("  Routable VLANs: %d\n", vlans));
  Qit::U32 const reserved = vfi ? 4 : 3;
  put(socket, Qit::format("  Reserved: %d\n", reserved));
  Qit::U32 const used = edge + vteps + groups + vlans + reserved;
  put(socket, Qit::format("Total used: %d\n", used));
  Qit::U32 const actual = svpBitmap() ? svpBitmap()->numBitsInSetState() : 0;
  if (actual != used) put(socket, Qit::format("SVP usage mismatch: Actual %d, presumed %d\n", actual, used));
  put(socket, "\nAlloc statistics\n");
  put(socket, "----------------\n");
  put(socket, Qit::format("SVP alloc requests: %d\n", svpAllocRequests()));
  put(socket, Qit::format("SVP free requests: %d\n", svpFreeRequests()));
  put(socket, Qit::format("SVP alloc failures: %d\n", svpAllocFailures()));
}

void SvpManager::showEdgeVports(Qit::U32, bool) const {}
void SvpManager::showRemoteVteps(Qit::U32, bool) const {}

void SvpManager::verifyState() const {
  auto const check = [this](bool failed, char const* text, std::string const& a, std::string const& b) {
    if (failed) reportVerifyFailure(fcsd(), kVerifySignature, text, a, b);
  };
  heading("Verify Source_VP manager state");
  QIT_ASSERT(cmdRingManager);
  auto const table = cmdRingManager->sourceVpTable();
  QIT_ASSERT(table);
  QIT_ASSERT(svpConfig() && svpStatus());
  SvpConfig const& config = *svpConfig();
  SvpStatus const& status = *svpStatus();
  std::size_t const edgeVpCnt = config.edgeVportConfigs();
  std::size_t const vtepCnt = config.remoteVtepConfigs();
  std::size_t const vlanVpCnt = config.vlanVportConfigs();
  bool const vfi = vfiForwarding();
  // A bit or an entry exists only for an index of the table: a result holding 65535 (none) has neither,
  // and its missing result is reported by the check before.
  auto const inTable = [this, &table](Qit::U32 index) {
    return index < svpTableSize() && index < table->maxEntries() && svpBitmap() &&
           index < svpBitmap()->size();
  };
  auto const bitOf = [this, &inTable](Qit::U32 index) {
    return inTable(index) && svpBitmap()->isBitSet(index);
  };

  // Default entries.
  Trust const ts = globalTrust(false);
  SourceVpParam entry1 = sourceVpParam(networkDefaultFields(1));
  if (hasFlexCounter(Nexo::IpAddr())) {
    auto const* info = vtepCounterInfo(Nexo::IpAddr());
    QIT_ASSERT_TEXT(info != nullptr, "vtepFlxCntInfo");
    entry1.flexCtrPoolIdIs(info->poolId());
    entry1.flexCtrOffsetModeIs(info->offsetMode());
    entry1.flexCtrBaseCounterIdxIs(info->baseCounterIdx());
  }
  table->verify(entry1);
  if (vfi) table->verify(sourceVpParam(accessDefaultFields()));
  table->verify(sourceVpParam(networkDefaultFields(3)));

  heading("  Verify Source_VP edgeVportConfig");
  check(edgeVpCnt != status.edgeVportStatuss(), "Failed(edgeVpCnt != svpStatus()->edgeVportStatuss() )",
        num(edgeVpCnt), num(status.edgeVportStatuss()));
  for (auto it = config.edgeVportConfigIteratorConst(); it; ++it) {
    EdgeVportConfigEntry const req = it.value();
    EdgeVportStatusEntry const evs = status.edgeVportStatus(it.key());
    check(!evs, "Failed(!!evs != true )", num(!!evs ? 1 : 0), "1");
    Qit::U32 const index = evs.virtualPort().vpIndex();
    check(!bitOf(index), "Failed(svpBitmap()->isBitSet( evs.virtualPort().vpIndex() ) != true )",
          num(bitOf(index)), "1");
    if (!inTable(index)) continue;
    Trust trust;
    if (auto const& q = qosTrustStatus()) trust = q->portTrustStatus(it.key().intfId());
    table->verify(sourceVpParam(edgeFields(index, it.key().vlanId().value(), req, evs.ipv4Enabled(),
                                           evs.ipv6Enabled(), trust, true)));
  }

  heading("  Verify Source_VP vfiEdgeVportConfig");
  bool const anyVfiEdge = config.vfiEdgeVportConfigs() > 0;
  check(vfi != anyVfiEdge,
        "Failed(aggrChipAttributes->vfiForwarding() != ( svpConfig()->vfiEdgeVportConfigs() > 0 ) )",
        num(vfi), num(anyVfiEdge));
  for (auto it = config.vfiEdgeVportConfigIteratorConst(); it; ++it) {
    VfiEdgeVportConfigEntry const req = it.value();
    VfiEdgeVportStatusEntry const evs = status.vfiEdgeVportStatus(it.key());
    check(!evs, "Failed(!!evs != true )", num(!!evs ? 1 : 0), "1");
    Qit::U32 const index = evs.virtualPort().vpIndex();
    if (!inTable(index)) continue;
    table->verify(
        sourceVpParam(edgeFields(index, 0, req, evs.ipv4Enabled(), evs.ipv6Enabled(), Trust(), false)));
  }

  heading("  Verify Source_VP remoteVtepConfig");
  check(vtepCnt != status.remoteVtepStatuss(), "Failed(vtepCnt != svpStatus()->remoteVtepStatuss() )",
        num(vtepCnt), num(status.remoteVtepStatuss()));
  for (auto it = config.remoteVtepConfigIteratorConst(); it; ++it) {
    RemoteVtepConfigEntry const req = it.value();
    KeldaCentral::RemoteVtepStatusEntry const rvs = status.remoteVtepStatus(it.key());
    check(!rvs, "Failed(!!rvs != true )", num(!!rvs ? 1 : 0), "1");
    Qit::U32 const index = rvs.virtualPort().vpIndex();
    check(!bitOf(index), "Failed(svpBitmap()->isBitSet( rvs.virtualPort().vpIndex() ) != true )",
          num(bitOf(index)), "1");
    if (!inTable(index)) continue;
    Nexo::IpAddr const a = it.key().vtepAddr();
    SourceVpParam expected = sourceVpParam(vtepFields(index, req, ts));
    if (hasFlexCounter(a)) {
      auto const* info = vtepCounterInfo(a);
      QIT_ASSERT_TEXT(info != nullptr, "vtepFlxCntInfo");
      expected.flexCtrPoolIdIs(info->poolId());
      expected.flexCtrOffsetModeIs(info->offsetMode());
      expected.flexCtrBaseCounterIdxIs(info->baseCounterIdx());
    }
    table->verify(expected);
  }

  heading("  Verify Source_VP vlanVportConfig");
  check(vlanVpCnt != status.vlanVportStatuss(), "Failed(vlanVpCnt != svpStatus()->vlanVportStatuss() )",
        num(vlanVpCnt), num(status.vlanVportStatuss()));
  for (auto it = config.vlanVportConfigIteratorConst(); it; ++it) {
    Qit::U32 const vp = status.vlanVportStatus(it.key()).vpIndex();
    bool const valid = vp != kInvalidSvp;
    check(!valid, "Failed(( vp.vpIndex() != KeldaCentral::VirtualPort::invalidVirtualPort() ) != true )",
          num(valid), "1");
    check(!bitOf(vp), "Failed(svpBitmap()->isBitSet( vp.vpIndex() ) != true )", num(bitOf(vp)), "1");
    if (!inTable(vp)) continue;
    table->verify(sourceVpParam(vlanFields(vp, it.key())));
  }

  std::size_t const expectedBits = edgeVpCnt + vtepCnt + vlanVpCnt + (vfi ? 4 : 3);
  std::size_t const bits = svpBitmap() ? svpBitmap()->numBitsInSetState() : 0;
  check(expectedBits != bits,
        vfi ? "Failed(( edgeVpCnt + vtepCnt + vlanVpCnt ) + 4 != svpBitmap()->numBitsInSetState() )"
            : "Failed(( edgeVpCnt + vtepCnt + vlanVpCnt ) + 3 != svpBitmap()->numBitsInSetState() )",
        num(expectedBits), num(bits));
}

}  // namespace KeldaL2
