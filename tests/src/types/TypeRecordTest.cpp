// The MAC value types in the type registry: each registered at load under its qualified name and listed
// in the plug-in's type section, with its base and member table, and built from a generic argument list.
#include <gtest/gtest.h>

#include <algorithm>

#include "KeldaTestPaths.h"
#include "Qit/ElfTypeReader.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "types/KeldaL2Types.h"

namespace {

using Qit::GenericIf;
using Qit::QitType;

// Member tables are listed by name; ids run on from the first in declaration order.
std::vector<Qit::Member> numbered(std::vector<char const*> const& names, Qit::AttributeId first) {
  // first is a by-value copy, so counting it up does not affect the caller. Names {vfi, vp}
  // starting at 2 become {vfi, 2} and {vp, 3}.
  std::vector<Qit::Member> out;
  for (char const* n : names) out.push_back({n, first++});
  return out;
}

TEST(TypeRecord, valueTypesAreRegisteredWithTheirMembers) {
  // An empty base means the type has none. The members are given in declaration order, because
  // numbered() derives the ids from their position.
  struct Case {
    char const* type;
    char const* base;
    std::vector<char const*> members;
  };
  // The tables hold operations such as maskOutMetaData next to the plain attributes. MacEntry is
  // listed under both its qualified and its short name with the same members, so a change to the
  // type has to be made in both entries.
  Case const cases[] = {
      {"KeldaL2::MacEntry",
       "",
       {"key",         "intfId",         "entryType", "classId",    "vfi",
        "vpg",         "mcId",           "trunkId",   "modId",      "port",
        "keyType",     "flag",           "valid",     "srcDiscard", "dstDiscard",
        "staticEntry", "trunkPort",      "stale",     "pending",    "markedForDeletion",
        "bitmap",      "learningBitmap", "macaddr",   "vlanId",     "maskOutMetaData"}},
      {"KeldaL2::MacEvent",
       "Ozo::OzoEvent",
       {"eventType",        "portType",     "port",        "tunnelId",  "linkStatus",
        "faultType",        "host",         "advert",      "unit",      "modId",
        "localSA",          "hitSA",        "staticEntry", "stale",     "valid",
        "confirmed",        "mcId",         "tblIndex",    "operation", "srcDiscard",
        "dstDiscard",       "trunk",        "trunkId",     "portId",    "wide",
        "keyType",          "destType",     "vpg",         "vfi",       "fifoEntryBytes",
        "convertFromL2Mod", "parseL2xEntry"}},
      {"KeldaL2::L2ModCounters",
       "",
       {"totalEvents", "learnEvents", "relearnEvents", "ageEvents", "flushEvents", "nonLagEvents",
        "swLagEvents", "lagEvents", "mcEvents", "discardEvents", "unexpectedEvents"}},
      {"MacEntry", "", {"key",         "intfId",         "entryType", "classId",    "vfi",
                        "vpg",         "mcId",           "trunkId",   "modId",      "port",
                        "keyType",     "flag",           "valid",     "srcDiscard", "dstDiscard",
                        "staticEntry", "trunkPort",      "stale",     "pending",    "markedForDeletion",
                        "bitmap",      "learningBitmap", "macaddr",   "vlanId",     "maskOutMetaData"}},
      {"KeldaL2::Bitmap64", "", {"value", "set", "clear", "isSet", "isClear"}},
      {"KeldaL2::VxlanInfo", "", {"vfi", "vp"}},
      {"KeldaL2::PortType", "", {"value"}},
  };
  // Read from the plug-in file at this path, which makes it a second source besides the in-memory
  // registry asked in the loop.
  std::vector<std::string> const listed = Qit::elfQitTypeNames(KELDAL2_PLUGIN_PATH);
  for (Case const& c : cases) {
    QitType const* t = QitType::type(c.type);
    // Fatal, because t is dereferenced below; the cases after a missing type are then not run.
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->baseName(), c.base) << c.type;
    // Compares names, order and ids at once. For these value types the ids begin at 2.
    EXPECT_EQ(t->members(), numbered(c.members, 2)) << c.type;
    EXPECT_TRUE(t->listConstructible()) << c.type;
    // Being found in the registry does not show that the name stands in the plug-in's type
    // section, so that is looked up separately.
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.type), listed.end()) << c.type;
  }
}

// Wraps x under its own type, which the argument checks compare exactly.
Qit::Ptr<GenericIf> v(auto const& x) { return Qit::genericIfValue(x); }

// What a list builds (its text form), or the refused list's error class and the name it carries.
std::string built(char const* type, std::vector<Qit::Ptr<GenericIf>> items) {
  // The two error classes get different prefixes, so a case fails if the right name arrives with
  // the wrong kind of error. Anything else thrown escapes and fails the test.
  try {
    return QitType::newInstance(type, GenericIf::List(std::move(items)))->strRep();
  } catch (Qit::TypeException const& e) {
    return "type error: " + e.detail();
  } catch (Qit::UnknownArgException const& e) {
    return "unknown argument: " + e.detail();
  }
}

TEST(TypeRecord, valueTypesBuiltFromArgumentLists) {
  using namespace KeldaL2;
  Bridging::MacVlanPair const key(Nexo::EthAddr(0, 0x1c, 0x73, 0, 0, 1), Bridging::VlanId(10));
  // Fixes the type to uint32_t; wrapping the bare literals would make them ints, which do not
  // match the counters.
  auto const u32 = [](std::uint32_t x) { return v(x); };
  // want is either the text form of the expected value or one of the prefixed error strings from
  // built().
  struct Case {
    char const* type;
    std::vector<Qit::Ptr<GenericIf>> args;
    std::string want;
  };
  // An empty list gives the default value for all of these types. A shorter list is accepted by
  // L2ModCounters, where {4, 3} leaves the other nine counters at 0, but not by VxlanInfo, which
  // reports the absent vp as a type error. A type error names the first parameter that does not
  // fit; a surplus argument is reported under the type's name. Numbers must have the exact width:
  // Bitmap64 takes a uint64_t 5 and refuses a uint32_t 5.
  Case const cases[] = {
      {"KeldaL2::MacEntry", {}, valueToStrep(MacEntry())},
      {"KeldaL2::MacEntry", {v(key)}, valueToStrep(MacEntry(key))},
      {"KeldaL2::MacEntry", {v(key), v(key)}, "unknown argument: MacEntry"},
      {"KeldaL2::MacEntry", {u32(1)}, "type error: key"},
      {"MacEntry", {v(key)}, valueToStrep(MacEntry(key))},
      {"KeldaL2::MacEvent", {}, valueToStrep(MacEvent())},
      {"KeldaL2::MacEvent", {u32(1)}, "unknown argument: MacEvent"},
      {"KeldaL2::L2ModCounters", {}, valueToStrep(L2ModCounters())},
      {"KeldaL2::L2ModCounters",
       {u32(1), u32(2), u32(3), u32(4), u32(5), u32(6), u32(7), u32(8), u32(9), u32(10), u32(11)},
       valueToStrep(L2ModCounters(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11))},
      {"KeldaL2::L2ModCounters",
       {u32(4), u32(3)},
       valueToStrep(L2ModCounters(4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0))},
      {"KeldaL2::L2ModCounters", {u32(4), v(std::uint64_t(3))}, "type error: learnEvents"},
      {"KeldaL2::L2ModCounters",
       {u32(1), u32(2), u32(3), u32(4), u32(5), u32(6), u32(7), u32(8), u32(9), u32(10), u32(11), u32(12)},
       "unknown argument: L2ModCounters"},
      {"KeldaL2::Bitmap64", {}, "0"},
      {"KeldaL2::Bitmap64", {v(std::uint64_t(5))}, "5"},
      {"KeldaL2::Bitmap64", {u32(5)}, "type error: value"},
      {"KeldaL2::VxlanInfo", {}, valueToStrep(VxlanInfo())},
      {"KeldaL2::VxlanInfo", {v(std::uint16_t(1)), v(std::uint16_t(2))}, valueToStrep(VxlanInfo(1, 2))},
      {"KeldaL2::VxlanInfo", {v(std::uint16_t(1))}, "type error: vp"},
      {"KeldaL2::VxlanInfo",
       {v(std::uint16_t(1)), v(std::uint16_t(2)), v(std::uint16_t(3))},
       "unknown argument: VxlanInfo"},
      {"KeldaL2::PortType", {}, "'fpPort'"},
      {"KeldaL2::PortType", {v(PortType::dropPort)}, "'dropPort'"},
      {"KeldaL2::PortType", {v(PortType::dropPort), v(PortType::dropPort)}, "unknown argument: PortType"},
  };
  for (Case const& c : cases) {
    // The argument list is printed on failure, since several cases share one type name.
    EXPECT_EQ(built(c.type, c.args), c.want) << c.type << " from " << GenericIf::List(c.args).strRep();
  }
}

}  // namespace

namespace {

TEST(TypeRecord, theShadowAndThePortStatusDirectory) {
  QitType const* t = QitType::type("KeldaL2::MacAddrTblShadow");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->baseName(), "Qit::Entity");
  // Entity types number their members from 258, not from 2 as the value types do.
  EXPECT_EQ(t->members(), numbered({"macEntry"}, 258));
  // An entity needs a name, so the argument list holds exactly one Qit::Name.
  Qit::Ptr<GenericIf> g =
      QitType::newInstance("KeldaL2::MacAddrTblShadow", GenericIf::List({v(Qit::Name("s"))}));
  // A reference into what g holds, so g has to stay alive while shadow is used.
  auto const& shadow = g->valueAs<KeldaL2::MacAddrTblShadow>();
  EXPECT_EQ(shadow.name(), Qit::Name("s"));
  EXPECT_EQ(shadow.macEntrySize(), 0u);
  EXPECT_EQ(shadow.attributeString(KeldaL2::MacAddrTblShadow::AttrId::macEntry), "macEntry");
  // An id that belongs to no attribute gives an empty string and does not throw.
  EXPECT_EQ(shadow.attributeString(999), "");
  // Unlike the value types, the shadow has no default: the empty list is refused as a type error
  // on name, and a second name as an unknown argument.
  EXPECT_EQ(built("KeldaL2::MacAddrTblShadow", {}), "type error: name");
  EXPECT_EQ(built("KeldaL2::MacAddrTblShadow", {v(Qit::Name("s")), v(Qit::Name("t"))}),
            "unknown argument: MacAddrTblShadow");

  Qit::Ptr<KeldaL2::KeldaPortStatusDir> dir = new KeldaL2::KeldaPortStatusDir("ports");
  EXPECT_EQ(dir->attributeString(KeldaL2::KeldaPortStatusDir::AttrId::portStatus), "portStatus");
  // The same first id, 258, as for the shadow's one collection.
  EXPECT_EQ(QitType::type("KeldaL2::KeldaPortStatusDir")->members(), numbered({"portStatus"}, 258));
  // Both are registered under their short names too: the same members, and the directory made by name.
  ASSERT_NE(QitType::type("KeldaPortStatusDir"), nullptr);
  EXPECT_EQ(QitType::type("KeldaPortStatusDir")->baseName(), "Qit::Entity");
  EXPECT_EQ(QitType::type("KeldaPortStatusDir")->members(), numbered({"portStatus"}, 258));
  // newEntity returns a handle to a more general type, so the cast is what proves that the short
  // name made this very class. The temporary handle lives until the end of the full expression,
  // long enough for the check.
  EXPECT_TRUE(dynamic_cast<KeldaL2::KeldaPortStatusDir*>(
      QitType::newEntity("KeldaPortStatusDir", Qit::Name("byShortName"), nullptr).ptr()));
  ASSERT_NE(QitType::type("KeldaPortStatus"), nullptr);
  EXPECT_EQ(QitType::type("KeldaPortStatus")->baseName(), "OzoTypes::OzoPortStatus");
  // Compares the two registrations with each other; the qualified one is checked against a literal
  // table further down.
  EXPECT_EQ(QitType::type("KeldaPortStatus")->members(),
            QitType::type("KeldaL2::KeldaPortStatus")->members());

  // A record's key is read by name, never written; its attribute reads "portId".
  auto ps = dir->portStatusIs(Nexo::IntfId("Ethernet3"), KeldaCentral::KeldaModPort{1, 2});
  QitType const* pt = QitType::type("KeldaL2::KeldaPortStatus");
  // Fatal for the same reason as above: pt is dereferenced next.
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->baseName(), "OzoTypes::OzoPortStatus");
  // portId comes after the four status attributes, so its id is 258 + 4 = 262.
  EXPECT_EQ(
      pt->members(),
      numbered({"linkStatus", "faultType", "partnerAutonegAdvertisement", "autonegResult", "portId"}, 258));
  using Op = GenericIf::AttributeOp;
  // This handle refers to the same record as ps, so the object can be asked directly whether a
  // by-name write changed it.
  auto pg = Qit::genericIf(ps);
  // The id is looked up through the handle and then given to the object's own attributeString,
  // which shows that both use the same numbering.
  Qit::AttributeId const id = pg->attributeId("portId");
  EXPECT_EQ(ps->attributeString(id), "portId");
  EXPECT_EQ(ps->attributeString(pg->attributeId("linkStatus")), "linkStatus");
  EXPECT_EQ(pg->attributeOp(Op(id, Op::read), nullptr, nullptr)->valueAs<KeldaCentral::KeldaModPort>(),
            (KeldaCentral::KeldaModPort{1, 2}));
  // The value offered has the attribute's own type, so the refusal is due to the attribute not
  // being writable and not to a mismatch.
  EXPECT_THROW(
      pg->attributeOp(Op(id, Op::set), nullptr, Qit::genericIfValue(KeldaCentral::KeldaModPort{3, 4})),
      Qit::OpNotSupportedException);
  // Read from the object itself: the refused write left the original pair in place.
  EXPECT_EQ(ps->portId(), (KeldaCentral::KeldaModPort{1, 2}));
}

}  // namespace
