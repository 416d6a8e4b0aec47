// The egress VLAN translation data model: its keys, records and collections.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2EgrVlanXlateParams.h"
#include "vlanxlate/KeldaL2EgrVlanXlateTypes.h"

namespace {

using Bridging::VlanId;
using KeldaCentral::PortVlanKey;
using namespace KeldaL2;

// Runs `f` and turns its outcome into text: the message of a Qit::Exception, or "no error" when
// nothing was thrown. An exception of another type isn't caught here and ends the test. Callers
// that only need some refusal compare against "no error"; callers that pin the wording compare the
// message itself.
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

// Checks the text form of T in both directions. `full` should hold non-default values, since a
// field that the parser dropped would otherwise compare equal unnoticed. `reordered` gives the
// same attributes in another order, and `head` is the start of the expected text, which may stop
// short of the end.
template <class T>
void roundTrips(T const& full, std::string const& reordered, std::string const& head) {
  std::string const text = Qit::valueToStrep(full);
  // rfind with position 0 can only match at the very start, so this is a "starts with" test. It
  // lets a caller pass either the complete text or just a prefix.
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  EXPECT_EQ(Qit::strepToValue<T>(Qit::String8(text)), full);
  EXPECT_EQ(Qit::strepToValue<T>(Qit::String8(reordered)), full) << reordered;
  // The default value must survive too, because its fields may print differently from set ones,
  // for instance a VLAN that was never given.
  EXPECT_EQ(Qit::strepToValue<T>(Qit::String8(Qit::valueToStrep(T()))), T());
  // Text after the closing parenthesis must raise an error. A parser that stopped at the end of
  // the value would accept " more" silently.
  EXPECT_NE(errorOf([&] { Qit::strepToValue<T>(Qit::String8(text + " more")); }), "no error");
}

TEST(EgrVlanXlateTypes, everyKeyAndRecordRoundTripsItsText) {
  // The nested key's text is produced rather than spelled out, so the expectations below pin the
  // outer records without also fixing how PortVlanKey prints.
  std::string const pvk = Qit::valueToStrep(key("Ethernet3", 10));
  roundTrips(DvpVlanKey(5, VlanId(100)), "Value('KeldaL2::DvpVlanKey', ** {'vlanId': 100, 'dvp': 5})",
             "Value('KeldaL2::DvpVlanKey', ** {'dvp': 5, 'vlanId': 100})");
  roundTrips(DvpVfiKey(5, 7), "Value('KeldaL2::DvpVfiKey', ** {'vfi': 7, 'dvp': 5})",
             "Value('KeldaL2::DvpVfiKey', ** {'dvp': 5, 'vfi': 7})");
  EgrPortVlanXlateConfig config(key("Ethernet3", 10), VlanId(20), true);
  // The constructor takes no dropTag and leaves it false. Setting it here makes all four
  // attributes non-default, so losing dropTag in either direction shows up as an inequality.
  config.dropTagIs(true);
  roundTrips(config,
             "Value('KeldaL2::EgrPortVlanXlateConfig', ** {'dropTag': True, 'tunnel': True, 'outVlanId': 20, "
             "'portVlanKey': " +
                 pvk + "})",
             "Value('KeldaL2::EgrPortVlanXlateConfig', ** {'portVlanKey': " + pvk +
                 ", 'outVlanId': 20, 'tunnel': True, 'dropTag': True})");
  roundTrips(EgrPortVlanXlateStatus(key("Ethernet3", 10), vlanXlateFailure_, 20),
             "Value('KeldaL2::EgrPortVlanXlateStatus', ** {'outVlanId': 20, 'hwProgramStatus': "
             "'vlanXlateFailure', 'portVlanKey': " +
                 pvk + "})",
             "Value('KeldaL2::EgrPortVlanXlateStatus', ** {'portVlanKey': " + pvk +
                 ", 'hwProgramStatus': 'vlanXlateFailure', 'outVlanId': 20})");
  roundTrips(EgrVxlanVlanXlateStatus(key("Ethernet3", 10), true, 20, 4001),
             "Value('KeldaL2::EgrVxlanVlanXlateStatus', ** {'svp': 4001, 'outVlanId': 20, 'hwProgramStatus': "
             "True, 'portVlanKey': " +
                 pvk + "})",
             "Value('KeldaL2::EgrVxlanVlanXlateStatus', ** {'portVlanKey': " + pvk +
                 ", 'hwProgramStatus': True, 'outVlanId': 20, 'svp': 4001})");
  // The head stops right after "'vni': ", so the way a Vni prints is left open, while the
  // reordered text shows that the bare number 10010 is accepted for it.
  roundTrips(EgrVlanXlateVxlanVfiConfig(10, Vxlan::Vni(10010)),
             "Value('KeldaL2::EgrVlanXlateVxlanVfiConfig', ** {'vni': 10010, 'vfi': 10})",
             "Value('KeldaL2::EgrVlanXlateVxlanVfiConfig', ** {'vfi': 10, 'vni': ");
  roundTrips(EgrVlanXlateVxlanVfiStatus(10, true),
             "Value('KeldaL2::EgrVlanXlateVxlanVfiStatus', ** {'status': True, 'vfi': 10})",
             "Value('KeldaL2::EgrVlanXlateVxlanVfiStatus', ** {'vfi': 10, 'status': True})");
}

// A parse error must carry the short type name, and for an unknown attribute its name as well. The
// attributes chosen belong to sibling records: `vni` is no part of DvpVfiKey, and `svp` is found
// in the VXLAN status but not in the port status.
TEST(EgrVlanXlateTypes, parseErrorsNameTheTypeAndTheAttribute) {
  struct Case {
    std::function<void()> parse;
    std::string error;
  } const cases[] = {
      {[] { Qit::strepToValue<DvpVlanKey>(Qit::String8("Value('KeldaL2::DvpVlanKey', ** {'dvp': 5")); },
       "premature end of value type DvpVlanKey"},
      {[] { Qit::strepToValue<DvpVfiKey>(Qit::String8("Value('KeldaL2::DvpVfiKey', ** {'vni': 5})")); },
       "DvpVfiKey has no such attribute: vni"},
      {[] {
         Qit::strepToValue<EgrPortVlanXlateStatus>(
             Qit::String8("Value('KeldaL2::EgrPortVlanXlateStatus', ** {'svp': 5})"));
       },
       "EgrPortVlanXlateStatus has no such attribute: svp"},
      {[] {
         Qit::strepToValue<EgrVlanXlateVxlanVfiConfig>(
             Qit::String8("Value('KeldaL2::EgrVlanXlateVxlanVfiConfig', ** {'vfi': 10"));
       },
       "premature end of value type EgrVlanXlateVxlanVfiConfig"},
  };
  for (Case const& c : cases) EXPECT_EQ(errorOf(c.parse), c.error);
  // The same text with its closing brackets parses, and the unnamed `vni` keeps its default. The
  // error in the last case therefore comes from the cut-off text, not from the absent attribute.
  EXPECT_EQ(Qit::strepToValue<EgrVlanXlateVxlanVfiConfig>(
                Qit::String8("Value('KeldaL2::EgrVlanXlateVxlanVfiConfig', ** {'vfi': 10})")),
            EgrVlanXlateVxlanVfiConfig(10, Vxlan::Vni()));
}

// A value without a name prints as type and number, but that form doesn't parse back. Text is thus
// a lossless form for the named kinds only, and a stray number can't enter through it.
TEST(EgrVlanXlateTypes, theEntryKindParsesByNameOnly) {
  EXPECT_EQ(stringValue(vlanXlateVfi), "vlanXlateVfi");
  EXPECT_EQ(static_cast<Qit::U32>(vlanXlateVfi), 12u);
  EXPECT_EQ(stringValue(static_cast<EgrVlanXlateType>(4)), "EgrVlanXlateType(4)");
  EXPECT_EQ(Qit::strepToValue<EgrVlanXlateType>(Qit::String8("'vxlanVfi'")), vxlanVfi);
  EXPECT_NE(errorOf([] { Qit::strepToValue<EgrVlanXlateType>(Qit::String8("'EgrVlanXlateType(4)'")); }),
            "no error");
  // The refusal must also hold when the kind is an attribute inside a record, where it is parsed
  // as part of a larger value.
  EXPECT_NE(errorOf([] {
              Qit::strepToValue<EgrVlanXlateParamBase>(Qit::String8(
                  "Value('KeldaL2::EgrVlanXlateParamBase', ** {'entryType': 'EgrVlanXlateType(3)'})"));
            }),
            "no error");
}

TEST(EgrVlanXlateTypes, keysHashAndOrderByTheVirtualPortFirst) {
  EXPECT_EQ(DvpVfiKey().hash(), 0u);
  // The two key types give the same hash for the same pair of numbers, here (0, 1), so a VLAN and
  // a VFI are mixed in the same way. The all-default key hashes to 0.
  EXPECT_EQ(DvpVlanKey(0, VlanId(1)).hash(), 0x20e9c0b3u);
  EXPECT_EQ(DvpVfiKey(0, 1).hash(), 0x20e9c0b3u);
  // The larger VLAN, 4000, stands in the smaller key, so this passes only if the virtual port is
  // compared before the VLAN. The next line ties the virtual ports and lets the VLAN decide.
  EXPECT_LT(DvpVlanKey(1, VlanId(4000)), DvpVlanKey(2, VlanId(10)));
  EXPECT_LT(DvpVlanKey(2, VlanId(10)), DvpVlanKey(2, VlanId(11)));
  // 0x80000000 would be negative as a signed 32-bit number and sort before 1. The check holds only
  // with an unsigned comparison.
  EXPECT_LT(DvpVfiKey(1, 0), DvpVfiKey(0x80000000u, 0));
  EXPECT_EQ(Qit::strepToValue<DvpVlanKey>(Qit::String8("Value('KeldaL2::DvpVlanKey', ** {})")), DvpVlanKey());
}

// By name the two keys offer `hash`; of the records only `dropTag` of the egress configuration is
// written.
TEST(EgrVlanXlateTypes, byNameTheKeysHashAndOnlyDropTagIsWritten) {
  using Op = Qit::GenericIf::AttributeOp;
  Qit::Ptr<Qit::GenericIf> const none = new Qit::GenericIf::List();
  for (Qit::Ptr<Qit::GenericIf> const& k :
       {Qit::genericIfValue(DvpVlanKey(0, VlanId(1))), Qit::genericIfValue(DvpVfiKey(0, 1))}) {
    EXPECT_EQ(k->attributeOp(Op(k->attributeId("hash"), Op::read), nullptr, none)->valueAs<Qit::U32>(),
              0x20e9c0b3u)
        << k->typeName();
    // The expected message is obtained by raising the framework's own exception for the same name
    // and operation. The test thus follows the framework's wording and pins only which refusal is
    // given.
    EXPECT_EQ(errorOf([&] {
                k->attributeOp(Op(k->attributeId("dvp"), Op::set), nullptr, Qit::genericIfValue(1u));
              }),
              errorOf([] { Qit::GenericIf::throwOpNotSupportedException("dvp", Op::set, false); }));
  }
  Qit::Ptr<Qit::GenericIf> const cfg =
      Qit::genericIfValue(EgrPortVlanXlateConfig(key("Ethernet1", 5), VlanId(6), false));
  // The write goes into the value held by `cfg` itself, which is why the next line reads the flag
  // back through the same object.
  cfg->attributeOp(Op(cfg->attributeId("dropTag"), Op::set), nullptr, Qit::genericIfValue(true));
  EXPECT_TRUE(cfg->valueAs<EgrPortVlanXlateConfig>().dropTag());
  EXPECT_EQ(errorOf([&] {
              cfg->attributeOp(Op(cfg->attributeId("tunnel"), Op::set), nullptr, Qit::genericIfValue(true));
            }),
            errorOf([] { Qit::GenericIf::throwOpNotSupportedException("tunnel", Op::set, false); }));
  Qit::Ptr<Qit::GenericIf> const status = Qit::genericIfValue(EgrVlanXlateVxlanVfiStatus());
  EXPECT_EQ(errorOf([&] {
              status->attributeOp(Op(status->attributeId("status"), Op::set), nullptr,
                                  Qit::genericIfValue(true));
            }),
            errorOf([] { Qit::GenericIf::throwOpNotSupportedException("status", Op::set, false); }));
}

// What a type's list constructor makes of `items`: the made value's text form, or the error it raises.
std::string madeFrom(char const* type, std::vector<Qit::Ptr<Qit::GenericIf>> const& items) {
  // An unregistered name gives a null record. It is answered with a text of its own, so a failing
  // case prints a readable mismatch and the null pointer is never used.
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

// By type name: the parameter records take the empty list only; the egress port configuration takes its
// three constructor values (dropTag is none of them and starts false) and refuses a fourth.
TEST(EgrVlanXlateTypes, listConstructionOfTheParameterRecordsAndThePortConfiguration) {
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  EgrPortVlanXlateConfig const made(key("Ethernet1", 5), VlanId(20), true);
  struct Case {
    char const* type;
    std::vector<Qit::Ptr<Qit::GenericIf>> items;
    std::string made;
  };
  // Each `made` is either the text of the built value or the exact error. The last case passes one
  // argument of three: the absent second one is reported as a type mismatch on outVlanId, so too
  // few values are refused just as a fourth is.
  Case const cases[] = {
      {"KeldaL2::EgrVlanXlateParamBase", {}, Qit::valueToStrep(EgrVlanXlateParamBase())},
      {"KeldaL2::EgrVlanXlateParamBase",
       {v(Qit::U32(3)), v(KeldaCentral::EntryId(9)), v(egrVlanXlate), v(true), v(false)},
       "unexpected argument for EgrVlanXlateParamBase"},
      {"KeldaL2::EgrVlanXlateParam", {}, Qit::valueToStrep(EgrVlanXlateParam())},
      {"KeldaL2::EgrVlanXlateParam", {v(Qit::U32(7))}, "unexpected argument for EgrVlanXlateParam"},
      {"KeldaL2::EgrVlanXlateDvpParam", {}, Qit::valueToStrep(EgrVlanXlateDvpParam())},
      {"KeldaL2::EgrVlanXlateDvpParam", {v(Qit::U32(7))}, "unexpected argument for EgrVlanXlateDvpParam"},
      {"KeldaL2::EgrVlanXlateDvpVfiParam", {}, Qit::valueToStrep(EgrVlanXlateDvpVfiParam())},
      {"KeldaL2::EgrVlanXlateDvpVfiParam",
       {v(Qit::U32(7))},
       "unexpected argument for EgrVlanXlateDvpVfiParam"},
      {"KeldaL2::EgrVlanXlateVxlanVfiParam", {}, Qit::valueToStrep(EgrVlanXlateVxlanVfiParam())},
      {"KeldaL2::EgrVlanXlateVxlanVfiParam",
       {v(Qit::U32(7))},
       "unexpected argument for EgrVlanXlateVxlanVfiParam"},
      {"KeldaL2::EgrPortVlanXlateConfig",
       {v(key("Ethernet1", 5)), v(VlanId(20)), v(true)},
       Qit::valueToStrep(made)},
      {"KeldaL2::EgrPortVlanXlateConfig",
       {v(key("Ethernet1", 5)), v(VlanId(20)), v(true), v(true)},
       "unexpected argument for EgrPortVlanXlateConfig"},
      {"KeldaL2::EgrPortVlanXlateConfig", {v(key("Ethernet1", 5))}, "type mismatch: outVlanId"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(madeFrom(c.type, c.items), c.made) << c.type << " of " << c.items.size();
  EXPECT_FALSE(made.dropTag());
  // The text puts tunnel before dropTag with different values, so swapping the two flags in the
  // constructor or in the printer would fail here.
  EXPECT_NE(Qit::valueToStrep(made).find("'tunnel': True, 'dropTag': False"), std::string::npos);
}

TEST(EgrVlanXlateTypes, defaultsStandForAbsent) {
  // A default-constructed record tests as false, which is how the collections report a key they
  // don't hold. The reactor below relies on this to tell a deletion from a write.
  EXPECT_TRUE(!EgrPortVlanXlateConfig());
  EgrPortVlanXlateConfig c(key("Ethernet1", 5), VlanId(6), false);
  // The copy is independent: setting dropTag on `d` leaves `c` unchanged, and the differing flag
  // alone is enough to make the two unequal.
  EgrPortVlanXlateConfig d = c;
  d.dropTagIs(true);
  EXPECT_NE(c, d);
  EXPECT_FALSE(c.dropTag());
  EgrPortVlanXlateStatus const missing;
  // An absent status still reads as vlanXlateSuccess_, because that is the field's default. Code
  // must test the record with `!` before it trusts hwProgramStatus.
  EXPECT_EQ(missing.hwProgramStatus(), vlanXlateSuccess_);
  EXPECT_TRUE(!missing);
  // The two records differ only in the last field, 1 against 2, so equality has to include the
  // source virtual port.
  EXPECT_NE(EgrVxlanVlanXlateStatus(key("Ethernet1", 5), true, 6, 1),
            EgrVxlanVlanXlateStatus(key("Ethernet1", 5), true, 6, 2));
}

TEST(EgrVlanXlateCollections, aStatusWrittenInsideTheReactorIsReadableWhenTheWriteReturns) {
  // Mirrors each configuration into a status collection from within the notification. It receives
  // just the key, for writes and deletions alike, and reads the collection again to learn which
  // one happened.
  struct Reactor : EgrPortVlanXlateConfigDir::NotifieeConst {
    void onEgrPortVlanXlateConfig(PortVlanKey const& k) override {
      ++calls;
      auto const c = notifier()->egrPortVlanXlateConfig(k);
      if (!c)
        status->egrPortVlanXlateStatusDel(k);
      else
        status->egrPortVlanXlateStatusIs(EgrPortVlanXlateStatus(k, vlanXlateSuccess_, c.outVlanId().value()));
    }
    Qit::Ptr<EgrPortVlanXlateStatusDir> status;
    int calls = 0;
  };
  Qit::Ptr<EgrPortVlanXlateConfigDir> config = new EgrPortVlanXlateConfigDir("config");
  Qit::Ptr<Reactor> r = new Reactor();
  // The handler dereferences `status` without a check, so it must be set before the reactor is
  // attached and the first configuration is written.
  r->status = new EgrPortVlanXlateStatusDir("status");
  r->notifierIs(config);
  PortVlanKey const k = key("Ethernet1", 10);
  config->egrPortVlanXlateConfigIs(EgrPortVlanXlateConfig(k, VlanId(20), false));
  // No event loop runs between the write and this check. The notification has therefore been
  // delivered, and the status stored, inside the configuration call.
  EXPECT_TRUE(r->status->egrPortVlanXlateStatusIteratorConst().isMemberOf(k));
  // Writing an equal value is no change and notifies nobody, so the count stays at 1. Deleting a
  // key that isn't there returns an empty record and is silent as well.
  config->egrPortVlanXlateConfigIs(EgrPortVlanXlateConfig(k, VlanId(20), false));
  EXPECT_EQ(r->calls, 1);
  EXPECT_TRUE(!config->egrPortVlanXlateConfigDel(key("Ethernet1", 11)));
  EXPECT_EQ(r->calls, 1);
  config->egrPortVlanXlateConfigDel(k);
  EXPECT_EQ(r->calls, 2);
  EXPECT_TRUE(!r->status->egrPortVlanXlateStatus(k));
  Qit::Ptr<EgrVlanXlateVxlanVfiConfigDir> vfis = new EgrVlanXlateVxlanVfiConfigDir("vfis");
  vfis->egrVlanXlateVxlanVfiConfigIs(EgrVlanXlateVxlanVfiConfig(10, Vxlan::Vni(5)));
  EXPECT_EQ(vfis->egrVlanXlateVxlanVfiConfig(10).vni(), Vxlan::Vni(5));
  Qit::Ptr<EgrVlanXlateDvpVlanStatusDir> dvps = new EgrVlanXlateDvpVlanStatusDir("dvps");
  dvps->egrVlanXlateDvpVlanStatusIs(VpVlanKey(3, VlanId(4)), true);
  // Deletion returns the flag that was stored: true the first time, and false once the key is
  // gone.
  EXPECT_TRUE(dvps->egrVlanXlateDvpVlanStatusDel(VpVlanKey(3, VlanId(4))));
  EXPECT_FALSE(dvps->egrVlanXlateDvpVlanStatusDel(VpVlanKey(3, VlanId(4))));
}

}  // namespace
