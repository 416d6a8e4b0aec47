// The VLAN translation data model: the records' text forms and parse errors, the keys and enumerations,
// the collections' notification rules, the inverse configuration, the entry-id directory and the two
// operator messages.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/LogHandle.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "vlanxlate/KeldaL2HashTableEntryIdDir.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateLog.h"
#include "vlanxlate/KeldaL2VlanXlateParams.h"
#include "vlanxlate/KeldaL2VlanXlateRecords.h"
#include "vlanxlate/KeldaL2VlanXlateTypes.h"

namespace {

using Bridging::VlanId;
using KeldaCentral::PortVlanKey;
using namespace KeldaL2;

template <class F>
std::string errorOf(F f) {
  try {
    f();
  } catch (Qit::Exception const& e) {
    return e.what();
  }
  return "no error";
}

PortVlanKey key(char const* intf, std::uint32_t vlan) {
  return PortVlanKey(Nexo::IntfId(intf), VlanId(vlan));
}

// One record type's round trips: its default, a value with every attribute set away from its default, and
// that value written with its attributes in another order.
struct RoundTrip {
  char const* type;
  std::function<std::string()> defaultText;
  std::function<std::string()> fullText;
  std::function<bool(std::string const&)> defaultParses;  // the text parses to the default value
  std::function<bool(std::string const&)> fullParses;     // the text parses to the full value
  std::string reordered;                                  // the full value, attributes in another order
  std::string head;                                       // the text form's literal start
};

template <class T>
RoundTrip roundTrip(char const* type, T full, std::string reordered, std::string head) {
  return {type,
          [] { return Qit::valueToStrep(T()); },
          [full] { return Qit::valueToStrep(full); },
          [](std::string const& s) { return Qit::strepToValue<T>(Qit::String8(s)) == T(); },
          [full](std::string const& s) { return Qit::strepToValue<T>(Qit::String8(s)) == full; },
          std::move(reordered),
          std::move(head)};
}

IvtapParam fullIvtap() {
  IvtapParam p;
  p.entryIdIs(7);
  p.utOtagActionIs(1);
  p.sotOtagActionIs(2);
  p.dtOtagActionIs(5);
  p.dtItagActionIs(6);
  p.sotItagActionIs(3);
  p.sotIpriActionIs(4);
  p.deletionIs(true);
  p.programHwIs(true);
  return p;
}

EvtapParam fullEvtap() {
  EvtapParam p;
  p.entryIdIs(9);
  p.utOtagActionIs(1);
  p.sotOtagActionIs(2);
  p.sotItagActionIs(3);
  p.dtOtagActionIs(4);
  p.deletionIs(true);
  p.programHwIs(true);
  return p;
}

VlanXlateParam fullVlanXlate() {
  VlanXlateParam p;
  p.moduleIdIs(3);
  p.entryIdIs(100);
  p.entryTypeIs(vlanXlate_);
  p.deletionIs(true);
  p.programHwIs(true);
  p.lagIs(true);
  p.tgidIs(12);
  p.portIs(17);
  p.pvKeyIs(key("Ethernet3", 10));
  p.vlanIdIs(VlanId(10));
  p.outVlanValidIs(true);
  p.outVlanIdIs(200);
  p.svpValidIs(true);
  p.svpIs(4000);
  p.disableVlanChecksIs(true);
  p.tagActionProfilePtrIs(2);
  p.vlanSvpIs(true);
  p.vlanActionValidIs(true);
  p.sourceFieldIs(0x1ffff);
  p.ividTypeIs(true);
  return p;
}

VlanXlateVxlanDipParam fullDip() {
  VlanXlateVxlanDipParam p;
  p.moduleIdIs(1);
  p.entryIdIs(5);
  p.entryTypeIs(vxlanDip_);
  p.programHwIs(true);
  p.dipIs(Nexo::IpAddr::fromString("10.1.2.3"));
  return p;
}

TEST(VlanXlateRecords, everyRecordRoundTripsItsTextAndReadsAttributesInAnyOrder) {
  std::string const pvk = Qit::valueToStrep(key("Ethernet3", 10));
  std::string const pvk2 = Qit::valueToStrep(key("Port-Channel5", 20));
  RoundTrip const cases[] = {
      roundTrip("IvtapParam", fullIvtap(),
                "Value('KeldaL2::IvtapParam', ** {'programHw': True, 'sotIpriAction': 4, 'sotItagAction': 3, "
                "'dtItagAction': 6, 'dtOtagAction': 5, 'sotOtagAction': 2, 'utOtagAction': 1, 'entryId': 7, "
                "'deletion': True})",
                "Value('KeldaL2::IvtapParam', ** {'entryId': 7, 'utOtagAction': 1, 'sotOtagAction': 2, "
                "'dtOtagAction': 5, 'dtItagAction': 6, 'sotItagAction': 3, 'sotIpriAction': 4, 'deletion': "),
      roundTrip("EvtapParam", fullEvtap(),
                "Value('KeldaL2::EvtapParam', ** {'dtOtagAction': 4, 'sotItagAction': 3, 'entryId': 9, "
                "'utOtagAction': 1, 'sotOtagAction': 2, 'programHw': True, 'deletion': True})",
                "Value('KeldaL2::EvtapParam', ** {'entryId': 9, 'utOtagAction': 1, 'sotOtagAction': 2, "
                "'sotItagAction': 3, 'dtOtagAction': 4, 'deletion': "),
      roundTrip("VpVlanKey", VpVlanKey(4096, VlanId(100)),
                "Value('KeldaL2::VpVlanKey', ** {'vlanId': 100, 'vp': 4096})",
                "Value('KeldaL2::VpVlanKey', ** {'vp': 4096, 'vlanId': 100})"),
      roundTrip(
          "PortVlanXlateConfig", PortVlanXlateConfig(key("Ethernet3", 10), VlanId(200), true),
          "Value('KeldaL2::PortVlanXlateConfig', ** {'tunnel': True, 'outVlanId': 200, 'portVlanKey': " +
              pvk + "})",
          "Value('KeldaL2::PortVlanXlateConfig', ** {'portVlanKey': " + pvk +
              ", 'outVlanId': 200, "
              "'tunnel': True})"),
      roundTrip("VlanXlateSvpConfig", VlanXlateSvpConfig(key("Port-Channel5", 20), 4001, 65535),
                "Value('KeldaL2::VlanXlateSvpConfig', ** {'tgid': 65535, 'portVlanKey': " + pvk2 +
                    ", 'svp': 4001})",
                "Value('KeldaL2::VlanXlateSvpConfig', ** {'portVlanKey': " + pvk2 +
                    ", 'svp': 4001, 'tgid': 65535})"),
      roundTrip("PortVlanXlateStatus", PortVlanXlateStatus(key("Ethernet3", 10), true, 200, 4001),
                "Value('KeldaL2::PortVlanXlateStatus', ** {'svp': 4001, 'outVlanId': 200, 'hwProgramStatus': "
                "True, 'portVlanKey': " +
                    pvk + "})",
                "Value('KeldaL2::PortVlanXlateStatus', ** {'portVlanKey': " + pvk +
                    ", 'hwProgramStatus': True, 'outVlanId': 200, 'svp': 4001})"),
      roundTrip("VlanSvpConfig", VlanSvpConfig(VlanId(10), 7),
                "Value('KeldaL2::VlanSvpConfig', ** {'svp': 7, 'vlanId': 10})",
                "Value('KeldaL2::VlanSvpConfig', ** {'vlanId': 10, 'svp': 7})"),
      roundTrip("VlanSvpStatus", VlanSvpStatus(VlanId(10), 7, true),
                "Value('KeldaL2::VlanSvpStatus', ** {'status': True, 'svp': 7, 'vlanId': 10})",
                "Value('KeldaL2::VlanSvpStatus', ** {'vlanId': 10, 'svp': 7, 'status': True})"),
      roundTrip(
          "VlanXlateParamBase",
          [] {
            VlanXlateParamBase b;
            b.moduleIdIs(2);
            b.entryIdIs(33);
            b.entryTypeIs(vxlanDip_);
            b.deletionIs(true);
            b.programHwIs(true);
            return b;
          }(),
          "Value('KeldaL2::VlanXlateParamBase', ** {'programHw': True, 'deletion': True, 'entryType': "
          "'vxlanDip', 'entryId': 33, 'moduleId': 2})",
          "Value('KeldaL2::VlanXlateParamBase', ** {'moduleId': 2, 'entryId': 33, 'entryType': 'vxlanDip', "
          "'deletion': True, 'programHw': True})"),
      roundTrip(
          "VlanXlateParam", fullVlanXlate(),
          // Base attributes may follow the derived type's own.
          "Value('KeldaL2::VlanXlateParam', ** {'ividType': True, 'sourceField': 131071, "
          "'vlanActionValid': True, 'vlanSvp': True, 'tagActionProfilePtr': 2, 'disableVlanChecks': True, "
          "'svp': 4000, 'svpValid': True, 'outVlanId': 200, 'outVlanValid': True, 'vlanId': 10, 'pvKey': " +
              pvk +
              ", 'port': 17, 'tgid': 12, 'lag': True, 'programHw': True, 'deletion': True, 'entryType': "
              "'vlanXlate', 'entryId': 100, 'moduleId': 3})",
          "Value('KeldaL2::VlanXlateParam', ** {'moduleId': 3, 'entryId': 100, 'entryType': 'vlanXlate', "
          "'deletion': True, 'programHw': True, 'lag': True, 'tgid': 12, 'port': 17, 'pvKey': "),
      roundTrip("VlanXlateVxlanDipParam", fullDip(),
                "Value('KeldaL2::VlanXlateVxlanDipParam', ** {'dip': " + Qit::textOf(fullDip().dip()) +
                    ", 'programHw': True, 'entryType': 'vxlanDip', 'entryId': 5, 'moduleId': 1})",
                "Value('KeldaL2::VlanXlateVxlanDipParam', ** {'moduleId': 1, 'entryId': 5, 'entryType': "
                "'vxlanDip', 'deletion': False, 'programHw': True, 'dip': "),
  };
  for (RoundTrip const& c : cases) {
    SCOPED_TRACE(c.type);
    std::string const def = c.defaultText();
    std::string const full = c.fullText();
    EXPECT_EQ(full.rfind(c.head, 0), 0u) << full;
    EXPECT_EQ(def.substr(def.size() - 2), "})");
    EXPECT_TRUE(c.defaultParses(def));
    EXPECT_TRUE(c.defaultParses(std::string("Value('KeldaL2::") + c.type + "', ** {})"));
    EXPECT_TRUE(c.fullParses(full));
    EXPECT_TRUE(c.fullParses(c.reordered)) << c.reordered;
    EXPECT_NE(def, full);
  }
}

TEST(VlanXlateRecords, parseErrorsNameTheTypeAndTheAttribute) {
  struct Case {
    std::function<void()> parse;
    std::string error;
  } const cases[] = {
      {[] { Qit::strepToValue<IvtapParam>(Qit::String8("Value('KeldaL2::IvtapParam', ** {'entryId': 7")); },
       "premature end of value type IvtapParam"},
      {[] { Qit::strepToValue<VlanSvpStatus>(Qit::String8("Value('KeldaL2::VlanSvpStatus', ** {'svp': 1")); },
       "premature end of value type VlanSvpStatus"},
      {[] {
         Qit::strepToValue<EvtapParam>(Qit::String8("Value('KeldaL2::EvtapParam', ** {'sotIpriAction': 1})"));
       },
       "EvtapParam has no such attribute: sotIpriAction"},
      {[] { Qit::strepToValue<VpVlanKey>(Qit::String8("Value('KeldaL2::VpVlanKey', ** {'vni': 5})")); },
       "VpVlanKey has no such attribute: vni"},
      {[] {
         Qit::strepToValue<PortVlanXlateConfig>(
             Qit::String8("Value('KeldaL2::PortVlanXlateConfig', ** {'vlan': 5})"));
       },
       "PortVlanXlateConfig has no such attribute: vlan"},
      {[] {
         Qit::strepToValue<VlanXlateParamBase>(
             Qit::String8("Value('KeldaL2::VlanXlateParamBase', ** {'lag': True})"));
       },
       "VlanXlateParamBase has no such attribute: lag"},
      {[] { Qit::strepToValue<VlanSvpConfig>(Qit::String8("Value('KeldaL2::VlanSvpConfig', ** {}) x")); },
       "junk at column 39 deserializing Value('KeldaL2::VlanSvpConfig', ** {}) x"},
  };
  for (Case const& c : cases) EXPECT_EQ(errorOf(c.parse), c.error);
}

TEST(VlanXlateRecords, defaultsStandForAbsentAndEveryAttributeCounts) {
  PortVlanXlateConfig const none;
  EXPECT_TRUE(!none);
  EXPECT_EQ(none.portVlanKey(), PortVlanKey());
  EXPECT_EQ(none.outVlanId(), VlanId(1));
  EXPECT_FALSE(none.tunnel());
  EXPECT_FALSE(!PortVlanXlateConfig(PortVlanKey(), VlanId(1), true));
  EXPECT_TRUE(!VlanXlateSvpConfig());
  EXPECT_NE(VlanXlateSvpConfig(key("Ethernet1", 5), 7, 0), VlanXlateSvpConfig(key("Ethernet1", 5), 7, 3));
  EXPECT_NE(PortVlanXlateStatus(key("Ethernet1", 5), true, 0, 0),
            PortVlanXlateStatus(key("Ethernet1", 5), false, 0, 0));
  // A VLAN-SVP configuration of (VLAN 1, SVP 0) is the default: it reads as absent.
  EXPECT_EQ(VlanSvpConfig(VlanId(1), 0), VlanSvpConfig());
  VlanXlateParam const p;
  EXPECT_EQ(p.entryId(), KeldaCentral::noEntryId);
  EXPECT_EQ(p.vlanId(), VlanId(1));
  VlanXlateParam q;
  q.pvKeyIs(key("Ethernet1", 1));
  EXPECT_NE(p, q);
  q = p;
  q.programHwIs(true);
  EXPECT_NE(p, q);
}

TEST(VlanXlateRecords, reflectionNumbersDerivedAttributesFrom130AndRefusesArguments) {
  EXPECT_EQ(VlanXlateParam::qitAttributeId("moduleId"), 2);
  EXPECT_EQ(VlanXlateParam::qitAttributeId("programHw"), 6);
  EXPECT_EQ(VlanXlateParam::qitAttributeId("lag"), 130);
  EXPECT_EQ(VlanXlateParam::qitAttributeId("ividType"), 144);
  EXPECT_EQ(VlanXlateVxlanDipParam::qitAttributeId("dip"), 130);
  EXPECT_EQ(IvtapParam::qitAttributeId("sotIpriAction"), 8);
  Qit::QitType const* status = Qit::QitType::type("KeldaL2::PortVlanXlateStatus");
  ASSERT_NE(status, nullptr);
  Qit::GenericIf::List five;
  for (int i = 0; i < 5; ++i) five.itemIs(Qit::genericIfValue(Qit::U32(0)));
  EXPECT_EQ(errorOf([&] { status->newInstance(five); }),
            errorOf([] { Qit::GenericIf::throwUnknownArgException("PortVlanXlateStatus"); }));
  for (char const* name :
       {"KeldaL2::VpVlanKey", "KeldaL2::hwProgramStatusType", "KeldaL2::VlanXlateEntryType",
        "KeldaL2::PortVlanXlateConfigDir", "KeldaL2::HashTableEntryIdDir",
        "KeldaL2::PortVlanXlateInverseConfigDir", "KeldaL2::VlanXlateDipStatusDir"})
    EXPECT_NE(Qit::QitType::type(name), nullptr) << name;
}

// What a type's list constructor makes of `items`: the made value's text form, or the error it raises.
std::string madeFrom(char const* type, std::vector<Qit::Ptr<Qit::GenericIf>> const& items) {
  Qit::QitType const* t = Qit::QitType::type(type);
  if (t == nullptr) return "no type record";
  Qit::GenericIf::List list;
  for (auto const& i : items) list.itemIs(i);
  try {
    return t->newInstance(list)->strRep();
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

// The parameter records the command ring takes are built by their setters: by type name the empty list
// gives the default record and any element, the first or a full list of the record's own attributes, is
// refused naming the record.
TEST(VlanXlateRecords, theParameterRecordsAreMadeByNameFromTheEmptyListOnly) {
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  struct Case {
    char const* type;
    std::vector<Qit::Ptr<Qit::GenericIf>> items;
    std::string made;
  };
  Case const cases[] = {
      {"KeldaL2::VlanXlateParamBase", {}, Qit::valueToStrep(VlanXlateParamBase())},
      {"KeldaL2::VlanXlateParamBase", {v(Qit::U32(3))}, "unexpected argument for VlanXlateParamBase"},
      {"KeldaL2::VlanXlateParamBase",
       {v(Qit::U32(3)), v(KeldaCentral::EntryId(9)), v(vlanXlate_), v(true), v(false)},
       "unexpected argument for VlanXlateParamBase"},
      {"KeldaL2::VlanXlateParam", {}, Qit::valueToStrep(VlanXlateParam())},
      {"KeldaL2::VlanXlateParam", {v(true)}, "unexpected argument for VlanXlateParam"},
      {"KeldaL2::VlanXlateVxlanDipParam", {}, Qit::valueToStrep(VlanXlateVxlanDipParam())},
      {"KeldaL2::VlanXlateVxlanDipParam",
       {v(Nexo::IpAddr::fromHostOrder(0x0a010203))},
       "unexpected argument for VlanXlateVxlanDipParam"},
      {"KeldaL2::IvtapParam", {}, Qit::valueToStrep(IvtapParam())},
      {"KeldaL2::IvtapParam",
       {v(Qit::U32(5)), v(Qit::U8(1)), v(Qit::U8(2))},
       "unexpected argument for IvtapParam"},
      {"KeldaL2::EvtapParam", {}, Qit::valueToStrep(EvtapParam())},
      {"KeldaL2::EvtapParam", {v(Qit::U32(5))}, "unexpected argument for EvtapParam"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(madeFrom(c.type, c.items), c.made) << c.type << " of " << c.items.size();
}

TEST(VpVlanKey, hashesOneAtATimeAndOrdersByVpFirst) {
  struct Case {
    Qit::U32 vp;
    std::uint32_t vlan;
    Qit::U32 hash;
  } const cases[] = {
      {0, 1, 0x20e9c0b3u}, {1, 1, 0xb705057cu}, {4096, 100, 0xa1d21edau}, {1, 4094, 0x2a2f0844u}};
  for (Case const& c : cases)
    EXPECT_EQ(VpVlanKey(c.vp, VlanId(c.vlan)).hash(), c.hash) << c.vp << "/" << c.vlan;
  EXPECT_EQ(VpVlanKey().hash(), 0x20e9c0b3u);
  EXPECT_LT(VpVlanKey(1, VlanId(4094)), VpVlanKey(2, VlanId(1)));
  EXPECT_LT(VpVlanKey(7, VlanId(10)), VpVlanKey(7, VlanId(11)));
  EXPECT_GE(VpVlanKey(7, VlanId(11)), VpVlanKey(7, VlanId(11)));
  EXPECT_NE(VpVlanKey(7, VlanId(10)), VpVlanKey(7, VlanId(11)));
  EXPECT_EQ(Qit::strepToValue<VpVlanKey>(Qit::String8("Value('KeldaL2::VpVlanKey', ** {'vlanId': 9})")),
            VpVlanKey(0, VlanId(9)));
}

// By name a key offers `hash` as a function of no arguments, and its attributes and the records' can be
// read, not written.
TEST(VpVlanKey, byNameItsHashIsAFunctionAndItsAttributesAndTheRecordsAreReadOnly) {
  using Op = Qit::GenericIf::AttributeOp;
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIfValue(VpVlanKey(1, VlanId(1)));
  Qit::AttributeId const hash = g->attributeId("hash");
  Qit::Ptr<Qit::GenericIf> const none = new Qit::GenericIf::List();
  EXPECT_EQ(g->attributeOp(Op(hash, Op::read), nullptr, none)->valueAs<Qit::U32>(), 0xb705057cu);
  Qit::Ptr<Qit::GenericIf::List> const one = new Qit::GenericIf::List();
  one->itemIs(Qit::genericIfValue(Qit::U32(1)));
  EXPECT_EQ(errorOf([&] { g->attributeOp(Op(hash, Op::read), nullptr, one); }),
            errorOf([] { Qit::GenericIf::throwUnknownArgException("hash"); }));
  EXPECT_EQ(errorOf([&] { g->attributeOp(Op(hash, Op::set), nullptr, none); }),
            errorOf([] { Qit::GenericIf::throwOpNotSupportedException("hash", Op::set, false); }));
  EXPECT_EQ(g->attributeId("vp"), 2);
  EXPECT_EQ(g->attributeId("vlanId"), 3);
  EXPECT_EQ(g->attributeOp(Op(2, Op::read), nullptr, nullptr)->valueAs<Qit::U32>(), 1u);
  EXPECT_EQ(errorOf([&] { g->attributeOp(Op(2, Op::set), nullptr, Qit::genericIfValue(Qit::U32(5))); }),
            errorOf([] { Qit::GenericIf::throwOpNotSupportedException("vp", Op::set, false); }));
  std::vector<Qit::Member> members;
  VpVlanKey::qitMembers(members);
  EXPECT_EQ(members, (std::vector<Qit::Member>{{"hash", 1}, {"vp", 2}, {"vlanId", 3}}));

  struct Case {
    Qit::Ptr<Qit::GenericIf> record;
    char const* attribute;
  } const cases[] = {
      {Qit::genericIfValue(PortVlanXlateConfig()), "tunnel"},
      {Qit::genericIfValue(VlanXlateSvpConfig()), "svp"},
      {Qit::genericIfValue(PortVlanXlateStatus()), "hwProgramStatus"},
      {Qit::genericIfValue(VlanSvpConfig()), "svp"},
      {Qit::genericIfValue(VlanSvpStatus()), "status"},
  };
  for (Case const& c : cases) {
    Qit::AttributeId const id = c.record->attributeId(c.attribute);
    EXPECT_TRUE(c.record->attributeOp(Op(id, Op::read), nullptr, nullptr)) << c.record->typeName();
    EXPECT_EQ(errorOf([&] { c.record->attributeOp(Op(id, Op::set), nullptr, Qit::genericIfValue(true)); }),
              errorOf([&] { Qit::GenericIf::throwOpNotSupportedException(c.attribute, Op::set, false); }))
        << c.record->typeName();
  }
}

TEST(VlanXlateEnums, namesNumbersAndTheUnnamed) {
  EXPECT_EQ(hwProgramStatusType(), vlanXlateSuccess_);
  EXPECT_EQ(stringValue(vlanXlateEgrPortToPgIdfull_), "vlanXlateEgrPortToPgIdfull");
  EXPECT_EQ(stringValue(static_cast<hwProgramStatusType>(3)), "hwProgramStatusType(3)");
  EXPECT_EQ(Qit::valueToStrep(static_cast<hwProgramStatusType>(3)), "'hwProgramStatusType(3)'");
  EXPECT_NE(errorOf([] { Qit::strepToValue<hwProgramStatusType>(Qit::String8("'hwProgramStatusType(3)'")); }),
            "no error");
  EXPECT_EQ(errorOf([] { hwProgramStatusTypeInstance(3); }), "hwProgramStatusType");
  EXPECT_EQ(errorOf([] {
              Qit::strepToValue<VlanXlateParamBase>(Qit::String8(
                  "Value('KeldaL2::VlanXlateParamBase', ** {'entryType': 'VlanXlateEntryType(7)'})"));
            }),
            "entryType: VlanXlateEntryType");
  EXPECT_EQ(hwProgramStatusTypeInstance(Qit::String8("vlanXlateFailure")), vlanXlateFailure_);
  EXPECT_EQ(stringValue(static_cast<VlanXlateEntryType>(7)), "VlanXlateEntryType(7)");
  EXPECT_EQ(VlanXlateEntryTypeInstance(2), vxlanDip_);
}

struct ConfigReactor : PortVlanXlateConfigDir::NotifieeConst {
  explicit ConfigReactor(Qit::Ptr<PortVlanXlateConfigDir const> const& d) { notifierIs(d); }
  void onPortVlanXlateConfig(PortVlanKey const& k) override {
    keys.push_back(k);
    seen.push_back(notifier()->portVlanXlateConfig(k));
    if (then) then(k);
  }
  std::vector<PortVlanKey> keys;
  std::vector<PortVlanXlateConfig> seen;
  std::function<void(PortVlanKey const&)> then;
};

TEST(VlanXlateCollections, equalWritesAreSilentAndChangesAndDeletesNotifyOnce) {
  Qit::Ptr<PortVlanXlateConfigDir> dir = new PortVlanXlateConfigDir("portVlanXlateConfigDir");
  Qit::Ptr<ConfigReactor> r = new ConfigReactor(dir);
  PortVlanKey const k = key("Ethernet1", 10);
  dir->portVlanXlateConfigIs(PortVlanXlateConfig(k, VlanId(20), false));
  dir->portVlanXlateConfigIs(PortVlanXlateConfig(k, VlanId(20), false));
  EXPECT_EQ(r->keys.size(), 1u);
  dir->portVlanXlateConfigIs(PortVlanXlateConfig(k, VlanId(20), true));  // tunnel alone
  EXPECT_EQ(r->keys.size(), 2u);
  EXPECT_EQ(dir->portVlanXlateConfig(key("Ethernet1", 11)), PortVlanXlateConfig());  // default key, not asked
  EXPECT_EQ(dir->portVlanXlateConfigDel(key("Ethernet1", 11)), PortVlanXlateConfig());
  EXPECT_EQ(r->keys.size(), 2u);
  EXPECT_EQ(dir->portVlanXlateConfigDel(k), PortVlanXlateConfig(k, VlanId(20), true));
  ASSERT_EQ(r->keys.size(), 3u);
  EXPECT_TRUE(!r->seen.back());  // the handler sees the key gone
  // Delete-all: one notification per member, each after its removal.
  dir->portVlanXlateConfigIs(PortVlanXlateConfig(key("Ethernet1", 1), VlanId(2), false));
  dir->portVlanXlateConfigIs(PortVlanXlateConfig(key("Ethernet2", 1), VlanId(2), false));
  dir->portVlanXlateConfigIs(PortVlanXlateConfig(key("Ethernet3", 1), VlanId(2), false));
  r->keys.clear();
  r->seen.clear();
  dir->portVlanXlateConfigDelAll();
  EXPECT_EQ(r->keys.size(), 3u);
  for (auto const& s : r->seen) EXPECT_TRUE(!s);
  EXPECT_EQ(dir->portVlanXlateConfigSize(), 0u);
}

TEST(VlanXlateCollections, aStatusWrittenInsideTheReactorIsReadableWhenTheWriteReturns) {
  Qit::Ptr<PortVlanXlateConfigDir> config = new PortVlanXlateConfigDir("config");
  Qit::Ptr<PortVlanXlateStatusDir> status = new PortVlanXlateStatusDir("status");
  Qit::Ptr<ConfigReactor> first = new ConfigReactor(config);
  Qit::Ptr<ConfigReactor> second = new ConfigReactor(config);
  first->then = [&](PortVlanKey const& k) {
    PortVlanXlateConfig const c = config->portVlanXlateConfig(k);
    if (!c)
      status->portVlanXlateStatusDel(k);
    else
      status->portVlanXlateStatusIs(PortVlanXlateStatus(k, true, c.outVlanId().value(), 0));
    throw std::runtime_error("after the status");  // contained: the next reactor still runs
  };
  PortVlanKey const k = key("Port-Channel5", 30);
  config->portVlanXlateConfigIs(PortVlanXlateConfig(k, VlanId(300), false));
  EXPECT_EQ(status->portVlanXlateStatus(k), PortVlanXlateStatus(k, true, 300, 0));
  EXPECT_EQ(second->keys.size(), 1u);  // registration order, and past the throwing reactor
  config->portVlanXlateConfigDel(k);
  EXPECT_FALSE(status->portVlanXlateStatusIteratorConst().isMemberOf(k));
}

TEST(VlanXlateCollections, flagCollectionsReadFalseForMissingKeysAndReturnWhatTheyRemove) {
  Qit::Ptr<VlanXlateSvpVlanStatusDir> svpVlan = new VlanXlateSvpVlanStatusDir("svpVlan");
  EXPECT_FALSE(svpVlan->vlanXlateSvpVlanStatus(VpVlanKey(5, VlanId(10))));
  svpVlan->vlanXlateSvpVlanStatusIs(VpVlanKey(5, VlanId(10)), true);
  svpVlan->vlanXlateSvpVlanStatusIs(VpVlanKey(5, VlanId(11)), true);
  EXPECT_EQ(svpVlan->vlanXlateSvpVlanStatusSize(), 2u);
  EXPECT_TRUE(svpVlan->vlanXlateSvpVlanStatusDel(VpVlanKey(5, VlanId(10))));
  EXPECT_FALSE(svpVlan->vlanXlateSvpVlanStatusDel(VpVlanKey(5, VlanId(10))));

  struct DipReactor : VlanXlateDipConfigDir::NotifieeConst {
    void onVlanXlateDipConfig(Nexo::IpAddr) override { ++calls; }
    int calls = 0;
  };
  Qit::Ptr<VlanXlateDipConfigDir> dips = new VlanXlateDipConfigDir("dips");
  Qit::Ptr<DipReactor> r = new DipReactor();
  r->notifierIs(dips);
  Nexo::IpAddr const a = Nexo::IpAddr::fromString("10.0.0.1");
  dips->vlanXlateDipConfigIs(a, true);
  dips->vlanXlateDipConfigIs(a, true);
  EXPECT_EQ(r->calls, 1);
  EXPECT_FALSE(dips->vlanXlateDipConfigDel(Nexo::IpAddr::fromString("10.0.0.2")));
  EXPECT_EQ(r->calls, 1);
  EXPECT_TRUE(dips->vlanXlateDipConfigDel(a));
  EXPECT_EQ(r->calls, 2);
}

TEST(VlanXlateInverseConfig, entitiesComeOnceStayWhenEmptiedAndTheirVlansAreNotAnnounced) {
  struct Reactor : PortVlanXlateInverseConfigDir::NotifieeConst {
    void onPortVlanXlateInverseConfig(PortVlanKey const&) override { ++calls; }
    int calls = 0;
  };
  Qit::Ptr<PortVlanXlateInverseConfigDir> dir = new PortVlanXlateInverseConfigDir("inverse");
  Qit::Ptr<Reactor> r = new Reactor();
  r->notifierIs(dir);
  PortVlanKey const k = key("Ethernet1", 100);
  Qit::Ptr<PortVlanXlateInverseConfig> e = dir->portVlanXlateInverseConfigIs(k);
  EXPECT_EQ(e->portVlanKey(), k);
  EXPECT_EQ(r->calls, 1);
  e->oldVlanIdIs(VlanId(10), true);
  dir->portVlanXlateInverseConfig(k)->oldVlanIdIs(VlanId(20), true);
  EXPECT_EQ(dir->portVlanXlateInverseConfigIs(k), e);  // the same entity, unannounced
  EXPECT_EQ(r->calls, 1);
  EXPECT_EQ(e->oldVlanIdSize(), 2u);
  e->oldVlanIdIs(VlanId(10), false);  // a member still
  EXPECT_TRUE(e->oldVlanIdIteratorConst().isMemberOf(VlanId(10)));
  EXPECT_FALSE(e->oldVlanIdDel(VlanId(10)));
  EXPECT_TRUE(e->oldVlanIdDel(VlanId(20)));
  EXPECT_EQ(e->oldVlanIdSize(), 0u);
  EXPECT_EQ(dir->portVlanXlateInverseConfig(k), e);  // emptied, still there
  EXPECT_EQ(r->calls, 1);
  EXPECT_EQ(dir->portVlanXlateInverseConfigDel(key("Ethernet9", 1)), nullptr);
  EXPECT_EQ(r->calls, 1);
  EXPECT_EQ(dir->portVlanXlateInverseConfigDel(k), e);
  EXPECT_EQ(r->calls, 2);
  e->oldVlanIdIs(VlanId(30), true);  // still usable through the reference
  // Destroying the collection announces each entity it still holds.
  dir->portVlanXlateInverseConfigIs(key("Ethernet2", 100));
  dir->portVlanXlateInverseConfigIs(key("Ethernet3", 100));
  r->calls = 0;
  r->isWeakReferenceIs(true);  // so that dropping the collection destroys it
  dir = nullptr;
  EXPECT_EQ(r->calls, 2);
}

TEST(HashTableEntryIdDir, missingModulesReadMinusOneAndWritesReplaceInPlace) {
  Qit::Ptr<HashTableEntryIdDir> d = hashTableEntryIdDirFactory();
  KeldaCentral::EntryId const none = KeldaCentral::noEntryId;
  EXPECT_EQ(d->entryId(3), none);
  EXPECT_EQ(d->entryIdSize(), 0u);
  d->entryIdIs(3, 100);
  EXPECT_EQ(d->entryId(3), 100u);
  d->entryIdIs(3, 200);
  EXPECT_EQ(d->entryIdSize(), 1u);
  EXPECT_EQ(d->entryId(3), 200u);
  EXPECT_EQ(d->entryIdDel(3), 200u);
  EXPECT_EQ(d->entryIdDel(3), none);
  for (unsigned m : {0u, 1u, 5u}) d->entryIdIs(m, m + 10);
  auto it = d->entryIdIteratorConst();
  KeldaCentral::EntryId const first = it.value();
  EXPECT_EQ(d->entryIdDel(it), first);
  EXPECT_EQ(d->entryIdSize(), 2u);
  d->entryIdDelAll();
  EXPECT_EQ(d->entryIdSize(), 0u);
  // By name: read by module (-1 when absent); made only from an empty list.
  d->entryIdIs(4, 77);
  auto g = Qit::genericIf(d);
  auto read = [&](unsigned m) {
    return g
        ->attributeOp(Qit::GenericIf::AttributeOp{HashTableEntryIdDir::AttrId::entryId,
                                                  Qit::GenericIf::AttributeOp::read},
                      Qit::genericIfValue(KeldaCentral::ModId(m)), nullptr)
        ->template valueAs<KeldaCentral::EntryId>();
  };
  EXPECT_EQ(read(4), 77u);
  EXPECT_EQ(read(5), none);
  Qit::QitType const* t = Qit::QitType::type("KeldaL2::HashTableEntryIdDir");
  ASSERT_NE(t, nullptr);
  EXPECT_NO_THROW(t->newInstance(Qit::GenericIf::List()));
  Qit::GenericIf::List one;
  one.itemIs(Qit::genericIfValue(Qit::U32(1)));
  EXPECT_EQ(errorOf([&] { t->newInstance(one); }),
            errorOf([] { Qit::GenericIf::throwUnknownArgException("HashTableEntryIdDir"); }));
}

TEST(VlanXlateLog, theTwoMessagesAndTheTraceFacility) {
  auto const& full = vlanXlateResourceFullLog();
  EXPECT_EQ(full.name(), "KELDA_VLANXLATE_RESOURCE_FULL");
  EXPECT_EQ(full.severity(), 3);
  EXPECT_EQ(full.format(), "Hardware resources are insufficient to add %s");
  EXPECT_EQ(full.explanation(),
            "The specified entry could not be programmed due to insufficient hardware resources. Traffic "
            "forwarding will not happen on the specified entry.");
  EXPECT_EQ(
      full.recommendedAction(),
      "Reconfigure the network to reduce the number of entries in the hardware table like vlan mappings, "
      "edge vlan-port pairs or vlan-vni mappings.");
  auto const& egress = egressVlanTranslationFullLog();
  EXPECT_EQ(egress.name(), "KELDA_EGRESS_VLAN_TRANSLATION_FULL");
  EXPECT_EQ(egress.severity(), 3);
  EXPECT_EQ(egress.recommendedAction(),
            "The platform supports egress VLAN translation only upto 127 ports per chip");
  for (auto const* h : {&full, &egress}) {
    EXPECT_EQ(h->minimumInterval(), 0.0);
    EXPECT_EQ(h->rateInterval(), 1.0);
    EXPECT_EQ(h->flags(), 0u);
  }
  Qit::CapturingLogSink logs;
  Qit::log(egressVlanTranslationFullLog(), "Module: ", 3, "Port: ", 17);
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(
      logs.records[0].text,
      "Hardware resources are insufficient to program all egress VLAN translation operations (Module: , 3, "
      "Port: , 17)");
  EXPECT_EQ(&VlanXlate::_defaultTraceHandle(), &VlanXlate::_defaultTraceHandle());
  EXPECT_STREQ(VlanXlate::_defaultTraceHandle().component(), "KeldaL2VlanXlate");
}

}  // namespace
