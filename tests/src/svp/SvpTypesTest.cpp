// The SVP keys and entries: the port-tag key's hash and order, the default tests, the text forms.
#include <gtest/gtest.h>

#include <string>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "svp/KeldaL2SvpTypes.h"

namespace {

using KeldaL2::PortTagKey;

TEST(SvpTypes, PortTagKeyHashesNineBytesAndOrdersNativeFirst) {
  // The empty port is eight zero bytes.
  EXPECT_EQ(PortTagKey(Nexo::IntfId(), false).hash(), 0u);
  EXPECT_EQ(PortTagKey(Nexo::IntfId(), true).hash(), 307143837u);
  EXPECT_EQ(PortTagKey(Nexo::IntfId(), true).hash(), 0x124EA49Du);
  PortTagKey const native(Nexo::IntfId("Ethernet3"), false);
  PortTagKey const tagged(Nexo::IntfId("Ethernet3"), true);
  EXPECT_LT(native, tagged);
  EXPECT_FALSE(tagged < native);
  EXPECT_LE(native, native);
  EXPECT_NE(native.hash(), tagged.hash());
  EXPECT_LT(PortTagKey(Nexo::IntfId("Ethernet3"), true), PortTagKey(Nexo::IntfId("Ethernet4"), false));
}

TEST(SvpTypes, DefaultsAreTold) {
  EXPECT_TRUE(!KeldaL2::EdgeVportStatusEntry());
  EXPECT_TRUE(!KeldaL2::VfiEdgeVportConfigEntry());
  EXPECT_EQ(KeldaL2::VfiEdgeVportStatusEntry().virtualPort().vpIndex(), 65535);
  EXPECT_EQ(KeldaL2::RemoteVtepConfigEntry().remoteVtepKey().kind(), 1);
  KeldaL2::VfiEdgeVportStatusEntry s;
  s.ipv6EnabledIs(true);
  EXPECT_FALSE(!s);
  // Requests built without trust; two that differ only in trust or peer link are different requests.
  KeldaCentral::PortVlanKey const key(Nexo::IntfId("Ethernet3"), Bridging::VlanId(10));
  KeldaL2::EdgeVportConfigEntry a(key, 8, 1, 0, 3, false, true, false);
  KeldaL2::EdgeVportConfigEntry b = a;
  EXPECT_EQ(a.trustStatus(), KeldaCommon::Qos::PortTrustStatus());
  b.trustStatusIs(KeldaCommon::Qos::PortTrustStatus(1, 2, 3, 4));
  EXPECT_NE(a, b);
  EXPECT_NE(a, KeldaL2::EdgeVportConfigEntry(key, 8, 1, 0, 3, true, true, false));
}

TEST(SvpTypes, VfiEdgeStatusTextNestsItsKey) {
  KeldaL2::VfiEdgeVportStatusEntry const s(PortTagKey(Nexo::IntfId("Ethernet3"), true), 100, true, false);
  std::string const text = Qit::valueToStrep(s);
  EXPECT_EQ(
      text,
      "Value('KeldaL2::VfiEdgeVportStatusEntry', ** {'portTagKey': Value('KeldaL2::PortTagKey', ** {'port': "
      "'Ethernet3', 'tag': True}), 'virtualPort': 100, 'ipv4Enabled': True, 'ipv6Enabled': False})");
  EXPECT_EQ(Qit::strepToValue<KeldaL2::VfiEdgeVportStatusEntry>(text), s);
  EXPECT_EQ(Qit::strepToValue<PortTagKey>("Value('KeldaL2::PortTagKey', ** {})"), PortTagKey());
  try {
    Qit::strepToValue<PortTagKey>("Value('KeldaL2::PortTagKey', ** {'vlan': 3})");
    ADD_FAILURE();
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(std::string(e.what()), "PortTagKey has no such attribute: vlan");
  }
}

}  // namespace
