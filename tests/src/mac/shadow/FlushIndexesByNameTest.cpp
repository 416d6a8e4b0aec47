// The flush indexes by name: the collections' faces over the shared key lists, the nodes' type records, and
// MacInfo's text (the interface's alone) and parsing (its one attribute, "intfId").
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "ShadowWorld.h"

namespace ShadowTest {
namespace {

using KeldaL2::MacInfo;
using Op = Qit::GenericIf::AttributeOp;
using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;

// Wraps a typed value for a by-name call. T is deduced from the argument, so v(true) carries a
// bool and v(a) an IntfId; the rows that expect a type mismatch depend on this.
template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}
Qit::Ptr<Qit::GenericIf> list(Items items) { return new Qit::GenericIf::List(std::move(items)); }

// One access by name, with its index and value: "null" for no result, the result's text, or the error's.
struct Row {
  char const* what;
  // A function, not a node, because it is called when its row runs. The table is built while
  // nothing is filed yet, and nodes come and go from row to row.
  std::function<Qit::Ptr<Qit::GenericIf>()> target;
  char const* member;
  unsigned op;
  // The key of a collection's member, or null. The row that reads macInfo with a null index
  // expects an error, not the whole collection.
  Qit::Ptr<Qit::GenericIf> index;
  // What a set stores, or a List of arguments: updateMacEntryDb takes its arguments here although
  // its op is read, and a set that makes a node takes the constructor values left after the key.
  Qit::Ptr<Qit::GenericIf> value;
  std::string result;
};

// Turns a result, its absence or an error into text, so that one table covers all three. The try
// also spans finding the target and looking up the member's name. An exception of another type
// passes through and fails the test.
std::string outcome(Row const& r) {
  try {
    Qit::Ptr<Qit::GenericIf> const g = r.target();
    // Kept apart from "null": here the node to ask does not exist, while "null" means that it was
    // asked and gave nothing.
    if (!g) return "no target";
    Qit::Ptr<Qit::GenericIf> const got = g->attributeOp(Op(g->attributeId(r.member), r.op), r.index, r.value);
    // A returned node prints as its type name, such as KeldaL2::PortMacDb, so those rows show that
    // a node came back and of which type; further rows read its attributes.
    return got ? std::string(got->strRep()) : std::string("null");
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

// The names in the order the type record holds them. An unknown type gives an empty vector, so a
// comparison with the expected names fails without a null dereference.
std::vector<std::string> memberNames(char const* type) {
  std::vector<std::string> out;
  if (Qit::QitType const* t = Qit::QitType::type(type))
    for (auto const& m : t->members()) out.push_back(m.name);
  return out;
}

class FlushIndexesByName : public ShadowWorld {
 protected:
  void SetUp() override {
    ShadowWorld::SetUp();
    start();
    db = shadow->macEntryDb();
  }
  Qit::Ptr<KeldaL2::MacEntryDb> db;
  Nexo::IntfId const a{"Ethernet1"}, b{"Ethernet2"};
};

// The rows form one story over one db, and each relies on what the earlier ones left. key(1, 10)
// is filed under A, key(2, 10) goes to A and then B, key(3, 10) to Ethernet3 and key(5, 20) to A,
// before deletes by different roads take them out. Moving or adding a row can change the results
// after it.
TEST_F(FlushIndexesByName, CollectionsAreReadSetAndDeletedByKey) {
  auto dbIf = [&] { return Qit::genericIf(db); };
  auto vlanIf = [&](std::uint16_t vlan) {
    // vlan is copied into the returned function because the parameter is gone by the time a row
    // calls it; a reference would dangle. The two makers below copy theirs for the same reason.
    return [this, vlan] { return Qit::genericIf(db->vlanMacDb(Bridging::VlanId(vlan))); };
  };
  auto portIf = [&](Nexo::IntfId const& intf) {
    return [this, intf] { return Qit::genericIf(db->portMacDb(intf)); };
  };
  auto portVlanIf = [&](std::uint16_t vlan, Nexo::IntfId const& intf) {
    return [this, vlan, intf] {
      auto node = db->vlanMacDb(Bridging::VlanId(vlan));
      // The VLAN node may be missing as well as the interface's node in it. Either way the target
      // is null and the row reads "no target".
      return node ? Qit::genericIf(node->portVlanMacDb(intf)) : nullptr;
    };
  };
  // Two rows expect this text, one for A's existing node and one for a node yet to be made. In
  // both the VLAN passed in must equal that of the VLAN node asked: 20 is the value given, 10 the
  // one required.
  std::string const otherVlan =
      "Reinstantiating the pointer interface where constructor parameter attribute _vlanId has a different "
      "value "
      "of 20 than the current value of 10 not allowed";
  Bridging::VlanId const vlan10(10), vlan20(20), vlan30(30);
  Row const rows[] = {
      {"file a key", dbIf, "updateMacEntryDb", Op::read, nullptr, list({v(key(1, 10)), v(a), v(true)}),
       "null"},
      {"file without the flag", dbIf, "updateMacEntryDb", Op::read, nullptr, list({v(key(1, 10)), v(a)}),
       "type mismatch: add"},
      {"file under a VLAN", dbIf, "updateMacEntryDb", Op::read, nullptr, list({v(key(1, 10)), v(vlan10)}),
       "type mismatch: intfId"},
      {"file of an interface", dbIf, "updateMacEntryDb", Op::read, nullptr, list({v(a)}),
       "type mismatch: key"},
      {"file, one too many", dbIf, "updateMacEntryDb", Op::read, nullptr,
       list({v(key(1, 10)), v(a), v(true), v(true)}), "unexpected argument for updateMacEntryDb"},
      {"its interface", dbIf, "macInfo", Op::read, v(key(1, 10)), nullptr, "'Ethernet1'"},
      {"an unfiled key's", dbIf, "macInfo", Op::read, v(key(9, 10)), nullptr, "''"},
      {"macInfo set files the key", dbIf, "macInfo", Op::set, v(key(2, 10)), v(MacInfo(a)), "null"},
      {"filed under A", portIf(a), "macList", Op::read, v(key(2, 10)), nullptr, "True"},
      {"macInfo set moves it", dbIf, "macInfo", Op::set, v(key(2, 10)), v(MacInfo(b)), "null"},
      {"no longer under A", portIf(a), "macList", Op::read, v(key(2, 10)), nullptr, "False"},
      {"now under B", portVlanIf(10, b), "macList", Op::read, v(key(2, 10)), nullptr, "True"},
      {"interface node", dbIf, "portMacDb", Op::read, v(a), nullptr, "KeldaL2::PortMacDb"},
      {"no interface node", dbIf, "portMacDb", Op::read, v(Nexo::IntfId("Ethernet3")), nullptr, "null"},
      {"its interface, read", portIf(a), "intfId", Op::read, nullptr, nullptr, "'Ethernet1'"},
      {"its interface, set", portIf(a), "intfId", Op::set, nullptr, v(b),
       "operation 128 not supported by attribute intfId"},
      // Nodes are made by key from the rest of their constructor values.
      {"VLAN node made", dbIf, "vlanMacDb", Op::set, v(vlan30), list({}), "KeldaL2::VlanMacDb"},
      {"VLAN node from a value too many", dbIf, "vlanMacDb", Op::set, v(vlan30), list({v(a)}),
       "unexpected argument for vlanMacDb"},
      {"VLAN node from no list", dbIf, "vlanMacDb", Op::set, v(vlan30), v(true),
       "type mismatch: Qit::GenericIf::List_"},
      {"its VLAN", vlanIf(30), "vlanId", Op::read, nullptr, nullptr, "30"},
      {"interface node made", dbIf, "portMacDb", Op::set, v(Nexo::IntfId("Ethernet3")), list({}),
       "KeldaL2::PortMacDb"},
      {"A's node in VLAN 10, found", vlanIf(10), "portVlanMacDb", Op::set, v(a), list({v(vlan10)}),
       "KeldaL2::PortVlanMacDb"},
      {"A's node in VLAN 10 asked for VLAN 20", vlanIf(10), "portVlanMacDb", Op::set, v(a), list({v(vlan20)}),
       otherVlan},
      {"a new node of VLAN 20 under VLAN 10", vlanIf(10), "portVlanMacDb", Op::set,
       v(Nexo::IntfId("Ethernet3")), list({v(vlan20)}), otherVlan},
      {"a node without its VLAN", vlanIf(10), "portVlanMacDb", Op::set, v(Nexo::IntfId("Ethernet3")),
       list({}), "type mismatch: portVlanMacDb"},
      {"a new node with no keys", vlanIf(10), "portVlanMacDb", Op::set, v(Nexo::IntfId("Ethernet3")),
       list({v(vlan10)}), "KeldaL2::PortVlanMacDb"},
      {"its key list", portVlanIf(10, Nexo::IntfId("Ethernet3")), "macList", Op::read, v(key(1, 10)), nullptr,
       "False"},
      {"its VLAN, read", portVlanIf(10, a), "vlanId", Op::read, nullptr, nullptr, "10"},
      {"its interface", portVlanIf(10, a), "intfId", Op::read, nullptr, nullptr, "'Ethernet1'"},
      {"a key filed through the node", portVlanIf(10, Nexo::IntfId("Ethernet3")), "macList", Op::set,
       v(key(3, 10)), v(true), "null"},
      {"filed in every index", dbIf, "macInfo", Op::read, v(key(3, 10)), nullptr, "'Ethernet3'"},
      {"a key of another VLAN", portVlanIf(10, a), "macList", Op::set, v(key(4, 20)), v(true),
       "key of VLAN 20 in the keys of VLAN 10 not allowed"},
      // A delete returns what it removed.
      {"macInfo deleted", dbIf, "macInfo", Op::del, v(key(3, 10)), nullptr, "'Ethernet3'"},
      {"macInfo deleted again", dbIf, "macInfo", Op::del, v(key(3, 10)), nullptr, "''"},
      // The removal of an interface's last key drops its nodes.
      {"its interface's node went with it", dbIf, "portMacDb", Op::read, v(Nexo::IntfId("Ethernet3")),
       nullptr, "null"},
      {"a key filed through A", portIf(a), "macList", Op::set, v(key(5, 20)), v(true), "null"},
      {"in A's VLAN 20 node", portVlanIf(20, a), "macList", Op::read, v(key(5, 20)), nullptr, "True"},
      {"key deleted from A", portIf(a), "macList", Op::del, v(key(1, 10)), nullptr, "True"},
      {"and again", portIf(a), "macList", Op::del, v(key(1, 10)), nullptr, "False"},
      {"gone from macInfo", dbIf, "macInfo", Op::read, v(key(1, 10)), nullptr, "''"},
      {"and from A's VLAN 10 node, dropped", portVlanIf(10, a), "macList", Op::read, v(key(1, 10)), nullptr,
       "no target"},
      {"A's VLAN 20 node deleted", vlanIf(20), "portVlanMacDb", Op::del, v(a), nullptr,
       "KeldaL2::PortVlanMacDb"},
      {"its key with it", dbIf, "macInfo", Op::read, v(key(5, 20)), nullptr, "''"},
      {"VLAN 20, left without interfaces", dbIf, "vlanMacDb", Op::read, v(vlan20), nullptr, "null"},
      {"B's node deleted", dbIf, "portMacDb", Op::del, v(b), nullptr, "KeldaL2::PortMacDb"},
      {"B's key with it", dbIf, "macInfo", Op::read, v(key(2, 10)), nullptr, "''"},
      {"VLAN 30 deleted", dbIf, "vlanMacDb", Op::del, v(vlan30), nullptr, "KeldaL2::VlanMacDb"},
      {"VLAN 30 gone", dbIf, "vlanMacDb", Op::read, v(vlan30), nullptr, "null"},
      {"VLAN 40 was never made", dbIf, "vlanMacDb", Op::del, v(Bridging::VlanId(40)), nullptr, "null"},
      {"a collection without its key", dbIf, "macInfo", Op::read, nullptr, nullptr,
       "bad index for attribute macInfo"},
  };
  // A mismatch does not stop the loop, and later rows build on earlier ones, so one broken row can
  // bring down others. Start with the first one reported.
  for (Row const& r : rows) EXPECT_EQ(outcome(r), r.result) << r.what;
  // Each key went with the node that held it last, and each node with its last key.
  EXPECT_EQ(db->macInfoSize(), 0u);
  // No row deletes VLAN 10 itself: it goes when B's node is deleted, as key(2, 10) was its last
  // key. VLAN 30 never held a key and needed its own delete.
  EXPECT_EQ(db->vlanMacDbSize(), 0u);
  // A's node went with key(5, 20), its last key, when its VLAN 20 node was deleted.
  EXPECT_EQ(db->portMacDbSize(), 0u);
}

// Deleting a node takes its keys out of every index and returns it emptied; a node that left the indexes
// refuses changes; filing again under a node made before its interface had keys reads them through it.
TEST_F(FlushIndexesByName, DeletesTakeTheirKeysOutOfEveryIndex) {
  // Nine keys in three groups: 1 to 3 on A in VLAN 10, 11 to 13 on A in VLAN 20, and 21 to 23 on B
  // in VLAN 10. A spans two VLANs and B has one, so deleting VLAN 10 must shrink A and drop B.
  for (std::uint32_t n = 1; n <= 3; ++n) {
    db->updateMacEntryDb(key(n, 10), a, true);
    db->updateMacEntryDb(key(10 + n, 20), a, true);
    db->updateMacEntryDb(key(20 + n, 10), b, true);
  }
  // Holding the returned pointer keeps the node alive after it leaves the indexes, so that it can
  // still be asked below.
  Qit::Ptr<KeldaL2::VlanMacDb> const removed = db->vlanMacDbDel(Bridging::VlanId(10));
  ASSERT_TRUE(removed);
  EXPECT_FALSE(db->vlanMacDb(Bridging::VlanId(10)));
  EXPECT_EQ(removed->portVlanMacDbSize(), 0u);
  // Six of the nine keys were in VLAN 10; the three left are A's in VLAN 20.
  EXPECT_EQ(db->macInfoSize(), 3u);
  EXPECT_EQ(db->portMacDb(a)->macListSize(), 3u);
  EXPECT_FALSE(db->portMacDb(b));
  // A key that is not filed reads as a default MacInfo, with the empty interface, and not as an
  // error.
  EXPECT_EQ(db->macInfo(key(1, 10)), MacInfo());
  EXPECT_EQ(db->macInfo(key(11, 20)), MacInfo(a));
  // The removed VLAN node no longer belongs to the indexes.
  EXPECT_THROW(removed->portVlanMacDbIs(a, Bridging::VlanId(10))->macListIs(key(1, 10), true),
               Qit::RangeException);
  // The refused change filed nothing on its way out.
  EXPECT_EQ(db->macInfoSize(), 3u);

  // A node of B in VLAN 20 made before B has keys, then B's keys filed the usual way: the node lists them.
  Qit::Ptr<KeldaL2::PortVlanMacDb> const early =
      db->vlanMacDbIs(Bridging::VlanId(20))->portVlanMacDbIs(b, Bridging::VlanId(20));
  EXPECT_EQ(early->macListSize(), 0u);
  // Making B's node on the VLAN side does not make an interface node for B; that one comes with
  // B's first key.
  EXPECT_FALSE(db->portMacDb(b));
  // This has to file into the node that already stands for B in VLAN 20. With a second node in its
  // place, early would stay empty.
  db->updateMacEntryDb(key(31, 20), b, true);
  EXPECT_TRUE(early->macList(key(31, 20)));
  EXPECT_EQ(early->macListSize(), 1u);

  // Takes out 11 to 13, A's last keys, so both of A's nodes go. VLAN 20 stays because B still has
  // key(31, 20) there, which the next lines rely on when they use its node.
  db->portMacDb(a)->macListDelAll();
  EXPECT_FALSE(db->portMacDb(a));
  EXPECT_FALSE(db->vlanMacDb(Bridging::VlanId(20))->portVlanMacDb(a));
  // B's node is the last one in VLAN 20, so emptying the collection also drops the VLAN node and
  // B's interface node.
  db->vlanMacDb(Bridging::VlanId(20))->portVlanMacDbDelAll();
  EXPECT_FALSE(db->vlanMacDb(Bridging::VlanId(20)));
  EXPECT_FALSE(db->portMacDb(b));
  EXPECT_EQ(db->macInfoSize(), 0u);
  // The test still holds early, which is now outside the indexes and must have lost its key too.
  EXPECT_FALSE(early->macList(key(31, 20)));
  // Files again the usual way after every node went.
  db->updateMacEntryDb(key(1, 10), a, true);
  EXPECT_EQ(db->macInfo(key(1, 10)), MacInfo(a));
  EXPECT_EQ(db->vlanMacDb(Bridging::VlanId(10))->portVlanMacDb(a)->macListSize(), 1u);
}

TEST_F(FlushIndexesByName, MacInfoPrintsItsInterfaceAndParsesItsAttribute) {
  MacInfo const info(a);
  std::ostringstream os;
  os << info;
  // Four roads to the text, the member, the stream, textOf and the generic value, must agree,
  // quotes included.
  for (std::string const& text : {std::string(info.qitStrep()), os.str(), std::string(Qit::textOf(info)),
                                  std::string(v(info)->strRep())})
    EXPECT_EQ(text, "'Ethernet1'");
  EXPECT_EQ(std::string(MacInfo().qitStrep()), "''");

  // Gives the parsed interface's bare name, without the quotes of the printed form. The prefix
  // keeps an error apart from a name, and an empty string means that the parse succeeded with no
  // interface.
  auto parse = [](char const* text) -> std::string {
    try {
      return Qit::strepToValue<MacInfo>(text).intfId().stringValue();
    } catch (Qit::Exception const& e) {
      return std::string("error: ") + e.what();
    }
  };
  struct {
    char const* text;
    std::string result;
  } const parses[] = {
      {"Value('KeldaL2::MacInfo', ** {'intfId': 'Ethernet3'})", "Ethernet3"},
      {"Value('KeldaL2::MacInfo', ** {})", ""},
      {"Value('KeldaL2::MacInfo', ** {'intf': 'Ethernet3'})", "error: MacInfo has no such attribute: intf"},
      {"Value('KeldaL2::MacInfo', ** {'intfId': 'Ethernet3'", "error: premature end of value type MacInfo"},
  };
  for (auto const& p : parses) EXPECT_EQ(parse(p.text), p.result) << p.text;
  // The printed form does not parse back: a MacInfo is read from the Value(...) form. rfind from
  // position 0 matches only at the start, so this checks for the error prefix and leaves the
  // message open.
  EXPECT_NE(parse("'Ethernet3'").rfind("error: ", 0), std::string::npos);

  // The type records: each type's attributes in order; MacInfo made from none or its interface.
  EXPECT_EQ(memberNames("KeldaL2::MacInfo"), (std::vector<std::string>{"intfId"}));
  EXPECT_EQ(memberNames("KeldaL2::PortMacDb"), (std::vector<std::string>{"intfId", "macList"}));
  EXPECT_EQ(memberNames("KeldaL2::VlanMacDb"), (std::vector<std::string>{"vlanId", "portVlanMacDb"}));
  EXPECT_EQ(memberNames("KeldaL2::PortVlanMacDb"), (std::vector<std::string>{"intfId", "vlanId", "macList"}));
  // updateMacEntryDb is a call, yet it is listed among the members, which is how the rows above
  // reach it by name.
  EXPECT_EQ(memberNames("KeldaL2::MacEntryDb"),
            (std::vector<std::string>{"vlanMacDb", "portMacDb", "macInfo", "updateMacEntryDb"}));
  // Builds a MacInfo through its type record from a list of constructor values, and gives its text
  // or the error's.
  auto make = [](Items items) -> std::string {
    try {
      return Qit::QitType::newInstance("KeldaL2::MacInfo", Qit::GenericIf::List(std::move(items)))->strRep();
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  EXPECT_EQ(make({}), "''");
  EXPECT_EQ(make({v(b)}), "'Ethernet2'");
  EXPECT_EQ(make({v(true)}), "type mismatch: intfId");
  // Both values have the right type; it is the count that is refused.
  EXPECT_EQ(make({v(b), v(b)}), "unexpected argument for MacInfo");
}

}  // namespace
}  // namespace ShadowTest
