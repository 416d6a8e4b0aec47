// The SVP keys and entries: the port-tag key's hash and order, the default tests, the text forms.
#include <gtest/gtest.h>

#include <string>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "svp/KeldaL2SvpTypes.h"
#include "vxlan/KeldaL2VfiParams.h"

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
  EXPECT_FALSE(!KeldaL2::VfiEdgeVportStatusEntry(PortTagKey(), KeldaCentral::VirtualPort(), false, true));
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

template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}

// The detail of the framework error `f` raises, as "<kind>: <detail>".
template <class F>
std::string refusal(F f) {
  try {
    f();
  } catch (Qit::OpNotSupportedException const& e) {
    return "not supported: " + e.detail();
  } catch (Qit::TypeException const& e) {
    return "type: " + e.detail();
  } catch (Qit::UnknownArgException const& e) {
    return "unknown argument: " + e.detail();
  } catch (Qit::ConstException const& e) {
    return "const: " + e.message();
  }
  return "(accepted)";
}

// By name, the two edge requests are built from their constructor's arguments (the trust is none of them)
// and only their four changeable attributes can be set.
TEST(SvpTypes, EdgeRequestsByNameTakeTheirConstructorArgumentsAndChangeOnlyTheirChangeableAttributes) {
  using Op = Qit::GenericIf::AttributeOp;
  using List = Qit::GenericIf::List;
  KeldaCentral::PortVlanKey const key(Nexo::IntfId("Ethernet3"), Bridging::VlanId(10));
  PortTagKey const tagKey(Nexo::IntfId("Ethernet3"), true);
  struct Case {
    char const* type;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;  // the constructor's, in order
    std::vector<char const*> fixed;              // refused by name
  };
  std::vector<Case> const cases = {
      {"KeldaL2::EdgeVportConfigEntry",
       {v(key), v(Qit::U8(8)), v(Qit::U16(1)), v(Qit::U8(2)), v(Qit::U8(3)), v(true), v(true), v(false)},
       {"portVlanKey", "classId", "srcModid", "srcPort", "peerLinkSvp"}},
      {"KeldaL2::VfiEdgeVportConfigEntry",
       {v(tagKey), v(KeldaCentral::VirtualPort(100)), v(Qit::U8(8)), v(Qit::U16(1)), v(Qit::U8(2)),
        v(Qit::U8(3)), v(true), v(true), v(false)},
       {"portTagKey", "virtualPort", "classId", "srcModid", "srcPort", "peerLinkSvp"}},
  };
  // Each type is made by its full name and by its short name alike.
  for (Case const& c : cases) {
    std::string const shortName = std::string(c.type).substr(9);
    for (std::string const& typeName : {std::string(c.type), shortName}) {
      SCOPED_TRACE(typeName);
      Qit::Ptr<Qit::GenericIf> g = Qit::QitType::newInstance(typeName, List(c.args));
      EXPECT_EQ(g->typeName(), c.type);
      auto op = [&](Qit::Ptr<Qit::GenericIf> const& h, char const* name, unsigned o,
                    Qit::Ptr<Qit::GenericIf> const& value = nullptr) {
        return h->attributeOp(Op(h->attributeId(name), o), nullptr, value);
      };
      EXPECT_EQ(op(g, "trustStatus", Op::read)->valueAs<KeldaCommon::Qos::PortTrustStatus>(),
                KeldaCommon::Qos::PortTrustStatus());
      EXPECT_EQ(op(g, "classId", Op::read)->valueAs<Qit::U16>(), 1);
      EXPECT_EQ(op(g, "srcPort", Op::read)->valueAs<Qit::U8>(), 3);
      EXPECT_TRUE(op(g, "ipv4Enabled", Op::read)->valueAs<bool>());
      // One argument more is refused naming the type, one alone naming the first missing one.
      std::vector<Qit::Ptr<Qit::GenericIf>> more = c.args;
      more.push_back(v(false));
      EXPECT_EQ(refusal([&] { Qit::QitType::newInstance(typeName, List(more)); }),
                "unknown argument: " + shortName);
      EXPECT_EQ(refusal([&] { Qit::QitType::newInstance(typeName, List({c.args[0]})); }),
                std::string("type: ") + (shortName == "EdgeVportConfigEntry" ? "cmlFlags" : "virtualPort"));
      // The changeable four are set on a writable handle; the others are refused.
      op(g, "cmlFlags", Op::set, v(Qit::U8(1)));
      op(g, "trustStatus", Op::set, v(KeldaCommon::Qos::PortTrustStatus(1, 2, 3, 4)));
      op(g, "ipv4Enabled", Op::set, v(false));
      op(g, "ipv6Enabled", Op::set, v(true));
      EXPECT_EQ(op(g, "cmlFlags", Op::read)->valueAs<Qit::U8>(), 1);
      EXPECT_EQ(op(g, "trustStatus", Op::read)->valueAs<KeldaCommon::Qos::PortTrustStatus>(),
                KeldaCommon::Qos::PortTrustStatus(1, 2, 3, 4));
      EXPECT_FALSE(op(g, "ipv4Enabled", Op::read)->valueAs<bool>());
      EXPECT_TRUE(op(g, "ipv6Enabled", Op::read)->valueAs<bool>());
      for (char const* name : c.fixed) {
        Qit::Ptr<Qit::GenericIf> const current = op(g, name, Op::read);
        EXPECT_EQ(refusal([&] { op(g, name, Op::set, current); }), std::string("not supported: ") + name);
      }
    }
  }
  // A read-only handle refuses even the changeable ones.
  Qit::Ptr<Qit::GenericIf> constant =
      Qit::genericIfValue(KeldaL2::EdgeVportConfigEntry(key, 8, 1, 2, 3, false, true, false), true);
  EXPECT_EQ(refusal([&] {
              constant->attributeOp(Op(constant->attributeId("cmlFlags"), Op::set), nullptr, v(Qit::U8(1)));
            }),
            "const: attempting to modify a const instance");
}

// The key and the values whose attributes are all fixed at construction: by name each is made from its
// values and every attribute can be read, none set; the key offers `hash` as a function of no arguments.
TEST(SvpTypes, KeyAndFixedValuesAreReadOnlyByNameAndTheKeyHashesByName) {
  using Op = Qit::GenericIf::AttributeOp;
  using List = Qit::GenericIf::List;
  KeldaCentral::PortVlanKey const key(Nexo::IntfId("Ethernet3"), Bridging::VlanId(10));
  PortTagKey const tagKey(Nexo::IntfId("Ethernet3"), true);
  KeldaCentral::RemoteVtepKey const vtep =
      KeldaCentral::RemoteVtepKey::single(Nexo::IpAddr::fromHostOrder(0x0a000002));
  struct Case {
    char const* type;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::vector<char const*> fixed;
  };
  std::vector<Case> const cases = {
      {"KeldaL2::PortTagKey", {v(Nexo::IntfId("Ethernet3")), v(true)}, {"port", "tag"}},
      {"KeldaL2::EdgeVportStatusEntry",
       {v(key), v(KeldaCentral::VirtualPort(70)), v(true), v(false)},
       {"portVlanKey", "virtualPort", "ipv4Enabled", "ipv6Enabled"}},
      {"KeldaL2::VfiEdgeVportStatusEntry",
       {v(tagKey), v(KeldaCentral::VirtualPort(71)), v(false), v(true)},
       {"portTagKey", "virtualPort", "ipv4Enabled", "ipv6Enabled"}},
      {"KeldaL2::RemoteVtepConfigEntry",
       {v(vtep), v(Qit::U8(8)), v(Qit::U16(2)), v(Qit::U32(4)), v(Qit::U32(6))},
       {"remoteVtepKey", "cmlFlags", "classId", "dscpTableProfile", "defDscpProfile"}},
  };
  // Each type is made by its full name and by its short name alike.
  for (Case const& c : cases) {
    for (std::string const& typeName : {std::string(c.type), std::string(c.type).substr(9)}) {
      SCOPED_TRACE(typeName);
      Qit::Ptr<Qit::GenericIf> const g = Qit::QitType::newInstance(typeName, List(c.args));
      EXPECT_EQ(g->typeName(), c.type);
      for (std::size_t i = 0; i < c.fixed.size(); ++i) {
        char const* name = c.fixed[i];
        Qit::Ptr<Qit::GenericIf> const current =
            g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, nullptr);
        EXPECT_EQ(current->strRep(), c.args[i]->strRep()) << name;
        EXPECT_EQ(refusal([&] { g->attributeOp(Op(g->attributeId(name), Op::set), nullptr, current); }),
                  std::string("not supported: ") + name);
      }
    }
  }
  Qit::Ptr<Qit::GenericIf> const k = Qit::genericIfValue(tagKey);
  EXPECT_EQ(k->attributeId("hash"), 1);
  EXPECT_EQ(k->attributeOp(Op(k->attributeId("hash"), Op::read), nullptr, new List())->valueAs<Qit::U32>(),
            tagKey.hash());
  EXPECT_EQ(
      refusal([&] { k->attributeOp(Op(k->attributeId("hash"), Op::read), nullptr, new List({v(1u)})); }),
      "unknown argument: hash");
}

// A source virtual port's parameter record is built by its setters: by name the empty list only.
TEST(SvpTypes, TheSourceVpParameterRecordIsMadeFromTheEmptyListOnly) {
  using List = Qit::GenericIf::List;
  EXPECT_EQ(Qit::QitType::newInstance("KeldaL2::SourceVpParam", List())->strRep(),
            Qit::valueToStrep(KeldaL2::SourceVpParam()));
  EXPECT_EQ(refusal([] { Qit::QitType::newInstance("KeldaL2::SourceVpParam", List({v(Qit::U32(12))})); }),
            "unknown argument: SourceVpParam");
}

}  // namespace
