// Scenario files as the host reads them: what a well-formed one holds, and how a malformed one is refused
// with its file, its place and what was expected there.
#include <gtest/gtest.h>

#include "Scenario.h"

namespace {

using KeldaHost::AdvanceStep;
using KeldaHost::CommandStep;
using KeldaHost::ExpectStep;
using KeldaHost::InsertChipStep;
using KeldaHost::LagStep;
using KeldaHost::RemoveChipStep;
using KeldaHost::ScenarioError;
using KeldaHost::WarmRestartStep;

// The scenario is read but not played, so the checks are on the parsed form: the start's records
// in their own lists, and the steps as one list in the order of the text, each with a variant for
// its body. The records have to agree with each other, because parseScenarioText throws at a
// contradiction and the test would then end before its first check.
TEST(Scenario, aWellFormedScenarioHoldsItsChipsAndStepsInOrder) {
  auto s = KeldaHost::parseScenarioText(R"({
    "name": "two", "start": 50,
    "chips": [{"module": 3, "model": 7, "hver": 3}, {"module": 0, "model": 10, "genId": 9}],
    "mcastGroups": [{"vlan": 60, "mac": "01:00:5e:00:3c:01", "interfaces": ["Ethernet0/2", "Ethernet3/4"]}],
    "lags": [{"interface": "Port-Channel1", "trunk": 1000, "members": ["Ethernet3/8"]}],
    "steps": [
      {"advance": 1.5, "note": "settle"},
      {"at": 4, "command": "MACT_COUNT"},
      {"command": {"text": "l2 status", "expect": ["Mac Agent Status", "Mcast"]}},
      {"insertChip": {"module": 5, "model": 5}},
      {"removeChip": 3},
      {"lag": {"interface": "Port-Channel7", "trunk": 7, "members": ["Ethernet0/1", "Ethernet5/1"]}},
      {"warmRestart": true},
      {"expect": {"agent": "active", "staging": {"l2x": {"0": "unknown"}, "l2xReference": null}}}
    ]})",
                                        "two.json");
  EXPECT_EQ(s.name, "two");
  // The start does not enter into the order of the steps' times: the second step's "at" of 4 is
  // accepted although it is less than 50.
  EXPECT_EQ(s.start, 50);
  // A wrong count has to stop the test here, because the next lines index the vector and
  // operator[] checks no bounds. The other size checks made with ASSERT_EQ guard the lines after
  // them in the same way.
  ASSERT_EQ(s.chips.size(), 2u);
  // The chips keep the order of the text and are not sorted by module id: module 3 is at index 0
  // and module 0 at index 1. Refusals name a chip by the same index, as in chips[1].module, so the
  // index and the module id must not be mixed up.
  EXPECT_EQ(s.chips[0].module, 3u);
  EXPECT_EQ(s.chips[0].hver, 3u);
  // A chip may leave out hver or genId, as each of these two leaves out one of them. The module is
  // different: a chip without it is refused in the table of the next test.
  EXPECT_EQ(s.chips[1].genId, 9u);
  // Eight objects in the array give eight steps. The keys "note" and "at" stand beside a record
  // kind in the same object and make no step of their own.
  ASSERT_EQ(s.steps.size(), 8u);
  // std::get doubles as a check of the record kind: if the body held another alternative it would
  // throw std::bad_variant_access, and the test would fail at that step. The fraction shows that
  // seconds are not cut to whole numbers.
  EXPECT_EQ(std::get<AdvanceStep>(s.steps[0].body).seconds, 1.5);
  // The note belongs to the step and not to its body, so it can go with a record of another kind
  // too. It cannot stand alone: a step with nothing but a note is refused for having no record
  // kind.
  EXPECT_EQ(s.steps[0].note, "settle");
  // A step's time is checked against the time the steps before it reach. The advance before this
  // one reaches 1.5, so 4 is accepted; in the next test an "at" of 3 after an advance of 5 is
  // refused.
  EXPECT_EQ(s.steps[1].at, 4);
  // This is the short form of a command, where the value is the text itself. The third step uses
  // the long form, an object with the keys text and expect, and both end up as the same
  // CommandStep.
  EXPECT_EQ(std::get<CommandStep>(s.steps[1].body).text, "MACT_COUNT");
  // The step names no type, so this is the default that the parser fills in. A change of the
  // default changes what each scenario with a short command does, without a change to its file.
  EXPECT_EQ(std::get<CommandStep>(s.steps[1].body).type, "keldaL2");
  // The long form's "expect" list lands in answerHolds, in the order written.
  EXPECT_EQ(std::get<CommandStep>(s.steps[2].body).answerHolds,
            (std::vector<std::string>{"Mac Agent Status", "Mcast"}));
  // An inserted chip has a module and a model like a chip of the start, and its model is checked
  // against the same list: model 3 is refused in an insertChip step just as it is among the chips.
  EXPECT_EQ(std::get<InsertChipStep>(s.steps[3].body).model, 5u);
  // The value of removeChip is the bare module id, not an index into the chips. Reading the step
  // does not take the chip out of s.chips: module 3 is still at index 0 above, and module 5, which
  // a step inserts, is not in that list.
  EXPECT_EQ(std::get<RemoveChipStep>(s.steps[4].body).module, 3u);
  // The reference points into s.steps, so it is good only while s lives and its steps are left as
  // they are. A std::get of the wrong kind throws before the reference is bound.
  auto const& lag = std::get<LagStep>(s.steps[5].body);
  EXPECT_EQ(lag.interface, "Port-Channel7");
  EXPECT_EQ(lag.trunk, 7u);
  // Module 5 is no chip of the start; the insertChip step two steps earlier brings it. A LAG made
  // by a step can therefore name ports of a chip that came in by then, and moving the lag step
  // ahead of the insertChip step would change what this scenario says.
  EXPECT_EQ(lag.members, (std::vector<std::string>{"Ethernet0/1", "Ethernet5/1"}));
  // The record carries no value to compare, since true is the one value it accepts and false is
  // refused. What is left to check is that the body is of this kind.
  EXPECT_TRUE(std::holds_alternative<WarmRestartStep>(s.steps[6].body));
  // Here it is enough that the expectation was accepted and is of the right kind. Its text shows
  // two shapes worth knowing: the keys under l2x are module ids written as texts, because JSON has
  // no number keys, and l2xReference may be null.
  EXPECT_TRUE(std::holds_alternative<ExpectStep>(s.steps[7].body));
  EXPECT_EQ(s.steps[7].place.line, 14);
  // Only the start's LAG is in this list. Port-Channel7, which the sixth step makes, stays in that
  // step, so code that wants the LAGs at a given moment has to take both the list and the steps up
  // to then.
  ASSERT_EQ(s.lags.size(), 1u);
  EXPECT_EQ(s.lags[0].trunk, 1000u);
  ASSERT_EQ(s.mcastGroups.size(), 1u);
  EXPECT_EQ(s.mcastGroups[0].vlan, 60);
  // The MAC is held as a number with the first byte of the text as the highest: 01:00:5e:00:3c:01
  // gives 0x01005e003c01. The first byte is odd, which makes it a multicast address, as a group
  // needs; 00:1c:73:00:00:01 in its place is refused.
  EXPECT_EQ(s.mcastGroups[0].mac, 0x01005e003c01u);
  // The members stay interface names in the order given. Ethernet3/4 is a port of module 3, which
  // a later step removes; that is no contradiction, since a record of the start is judged by the
  // chips of the start.
  EXPECT_EQ(s.mcastGroups[0].interfaces, (std::vector<std::string>{"Ethernet0/2", "Ethernet3/4"}));
  // Without a name, the file's name is the scenario's.
  EXPECT_EQ(KeldaHost::parseScenarioText("{}", "dir/quiet-one.json").name, "quiet-one");
}

// One scenario that has to be refused, with the refusal it has to give. The rows are independent
// of each other: each text is parsed by a call of its own, so the chips, LAGs and VLANs of one row
// mean nothing to the next.
struct Refusal {
  // The text is a string literal, so a plain pointer is enough. Where a raw string runs over
  // several lines, the spaces at the start of each line are part of the scenario and count as
  // columns: with one leading space, the port 9 of the first traffic row is at 2:46, and indenting
  // that line further would move it.
  char const* text;
  // It is a std::string because some rows join a literal to the result of stepKindList() at run
  // time; a pointer into such a joined text would dangle once the row was built. The parts are the
  // file, the line and column, the path of the value, the problem, and after a semicolon what was
  // expected. A syntax error has no path, and neither has a refusal of the document itself, such
  // as the array at 1:1.
  std::string message;  // the whole text of the refusal
};

// The column shows which thing is refused. A bad value is reported at its first character: in
// {"steps": [{"advance": -1}]} the minus sign is column 24. An unknown key is reported at the
// key's opening quote, as "txt" at column 25. A missing key has no place, so the object that lacks
// it is named, as chips[0] at column 12. Text that ends too early is reported one past its last
// character: {"chips": [ has 11 characters and gives column 12.
TEST(Scenario, aMalformedScenarioIsRefusedWithItsFilePlaceAndWhatWasExpected) {
  // Many rows depend on what earlier records have set up, and the later record is the one refused.
  // In the row with internal VLAN 3000, the first step removes Ethernet0/1.10 and frees the
  // number, the second gives it to Ethernet0/2.10, and the third is refused with Ethernet0/2.10 as
  // the owner. Likewise a mapping of VLAN 10 to 20 in both directions takes the egress mapping of
  // VLAN 20, so a second egress mapping of 20 on that interface is refused.
  Refusal const cases[] = {
      // Syntax: line and column of the fault, the parser's words.
      {"{\n  \"steps\": [\n    {\"advance\": 1},,\n  ]\n}",
       "bad.json:3:20: syntax error while parsing value - unexpected ','; expected '[', '{', or a literal"},
      {"{\"chips\": [",
       "bad.json:1:12: syntax error while parsing value - unexpected end of input; expected '[', "
       "'{', or a literal"},
      // An unknown record kind, named where it stands.
      {"{\n  \"steps\": [\n    {\"advance\": 1},\n    {\"frobnicate\": {}}\n  ]\n}",
       "bad.json:4:6: steps[1].frobnicate: unknown record kind \"frobnicate\"; expected one of " +
           KeldaHost::stepKindList()},
      {R"({"steps": [{"note": "only a note"}]})",
       "bad.json:1:12: steps[0]: no record kind; expected one of " + KeldaHost::stepKindList()},
      {R"({"steps": [{"advance": 1, "removeChip": 0}]})",
       "bad.json:1:27: steps[0].removeChip: a second record kind \"removeChip\" beside \"advance\"; expected "
       "one "
       "record kind per step"},
      // Values of the wrong shape.
      {R"({"steps": [{"advance": -1}]})",
       "bad.json:1:24: steps[0].advance: found the number -1; expected a number from 0 to 1e+06"},
      {R"({"steps": [{"advance": "1"}]})",
       "bad.json:1:24: steps[0].advance: found the text \"1\"; expected a number from 0 to 1e+06"},
      {R"({"chips": [{"module": 0, "model": 9}]})",
       "bad.json:1:35: chips[0].model: found the unsupported chip model 9; expected one of 2, 4, 5, 7, 8, "
       "10"},
      // Models of the chip model table the agent stops on at their first insertion.
      {R"({"chips": [{"module": 0, "model": 3}]})",
       "bad.json:1:35: chips[0].model: found chip model 3, on which the agent stops: it has the VLAN "
       "translation tables but no egress VLAN translation key; expected one of 2, 4, 5, 7, 8, 10"},
      {R"({"chips": [{"module": 0, "model": 7}, {"module": 1, "model": 6}]})",
       "bad.json:1:62: chips[1].model: found chip model 6, on which the agent stops: it has no MAC table "
       "programmer; expected one of 2, 4, 5, 7, 8, 10"},
      {R"({"chips": [{"module": 0, "model": 8}], "steps": [{"insertChip": {"module": 1, "model": 3}}]})",
       "bad.json:1:88: steps[0].insertChip.model: found chip model 3, on which the agent stops: it has the "
       "VLAN translation tables but no egress VLAN translation key; expected one of 2, 4, 5, 7, 8, 10"},
      {R"({"chips": [{"module": 64, "model": 5}]})",
       "bad.json:1:23: chips[0].module: found the number 64; expected a whole number from 0 to 63"},
      {R"({"chips": [{"module": 1, "model": 5}, {"module": 1, "model": 8}]})",
       "bad.json:1:50: chips[1].module: module 1 is already a chip; expected a module id no other chip has"},
      {R"({"chips": [{"model": 5}]})", "bad.json:1:12: chips[0]: no \"module\"; expected a key \"module\""},
      {R"({"chip": []})",
       "bad.json:1:2: chip: unknown key \"chip\"; expected one of about, chips, counterFeatures, "
       "flowPortGroups, flowRules, lags, mcastGroups, mlag, mlagInterfaces, name, portLearning, start, "
       "staticMacs, steps, subInterfaces, vfiForwarding, virtualPorts, vlanMappings, vlanMembers, vxlan"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/1"]},
                  {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": []}]})",
       "bad.json:3:19: mcastGroups[1]: the group is named twice; expected each VLAN and MAC once"},
      // What no host gives: a group member, a static or a sub-interface the system cannot have.
      {R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/12", "Ethernet1/2"]}]})",
       "bad.json:2:74: mcastGroups[0].interfaces[0]: no chip has the interface \"Ethernet0/12\"; "
       "expected a front-panel port of a chip (Ethernet0/1 to Ethernet0/8, Ethernet1/1 to Ethernet1/8) "
       "or a LAG made by then (none is)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet0/9"]}}]})",
       "bad.json:2:98: steps[0].mcastGroup.interfaces[1]: no chip has the interface \"Ethernet0/9\"; "
       "expected a front-panel port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none "
       "is)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"addMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interface": "Ethernet3/1"}}]})",
       "bad.json:2:85: steps[0].addMcastMember.interface: no chip has the interface \"Ethernet3/1\"; "
       "expected a front-panel port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none "
       "is)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "staticMacs": [{"vlan": 10, "mac": "00:1c:73:00:00:01", "interface": "Ethernet0/1"},
                {"vlan": 10, "mac": "00:1c:73:00:00:01", "interface": "Ethernet0/2"}]})",
       "bad.json:3:17: staticMacs[1]: VLAN 10 MAC 00:1c:73:00:00:01 is staticMacs[0]'s too; expected "
       "each VLAN and MAC once"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "staticMacs": [{"vlan": 10, "mac": "00:00:00:00:00:00", "interface": "Ethernet0/1"}]})",
       "bad.json:2:37: staticMacs[0].mac: found the all-zero MAC; expected a unicast MAC of a host, not "
       "0"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"staticMac": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interface": "Ethernet0/1"}}]})",
       "bad.json:2:46: steps[0].staticMac.mac: found a multicast MAC; expected a unicast MAC (first "
       "byte even)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "subInterfaces": [{"parent": "Ethernet0/1", "tag": 10, "internalVlan": 3000},
                   {"parent": "Ethernet0/2", "tag": 10, "internalVlan": 3000}]})",
       "bad.json:3:73: subInterfaces[1].internalVlan: internal VLAN 3000 is Ethernet0/1.10's; expected "
       "an internal VLAN no other sub-interface has"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "subInterfaces": [{"parent": "Ethernet0/1", "tag": 10, "internalVlan": 3000}],
 "steps": [{"removeSubInterface": {"parent": "Ethernet0/1", "tag": 10}},
           {"subInterface": {"parent": "Ethernet0/2", "tag": 10, "internalVlan": 3000}},
           {"subInterface": {"parent": "Ethernet0/3", "tag": 20, "internalVlan": 3000}}]})",
       "bad.json:5:82: steps[2].subInterface.internalVlan: internal VLAN 3000 is Ethernet0/2.10's; "
       "expected an internal VLAN no other sub-interface has"},
      {R"({"steps": [{"command": {"txt": "x"}}]})",
       "bad.json:1:25: steps[0].command.txt: unknown key \"txt\"; expected one of expect, text, type"},
      {R"({"steps": [{"mcastGroup": {"vlan": 10, "mac": "00:1c:73:00:00:01", "interfaces": []}}]})",
       "bad.json:1:47: steps[0].mcastGroup.mac: found the unicast MAC \"00:1c:73:00:00:01\"; expected a "
       "multicast MAC (first byte odd), as \"01:00:5e:00:00:01\""},
      {R"({"steps": [{"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["E1", "E1"]}}]})",
       "bad.json:1:89: steps[0].mcastGroup.interfaces[1]: E1 is named twice; expected each member once"},
      {R"({"steps": [{"igmpSnooping": {"vlan": 10}}]})",
       "bad.json:1:29: steps[0].igmpSnooping: no \"enabled\"; expected a key \"enabled\""},
      {R"({"steps": [{"warmRestart": false}]})",
       "bad.json:1:28: steps[0].warmRestart: found false; expected true"},
      {R"({"steps": [{"expect": {"staging": {"l2x": {"70": "unknown"}}}}]})",
       "bad.json:1:44: steps[0].expect.staging.l2x.70: found the key \"70\"; expected a module id from 0 to "
       "63 as key"},
      {R"({"steps": [{"expect": {"staging": {"l2x": {"1": "warm"}}}}]})",
       "bad.json:1:49: steps[0].expect.staging.l2x.1: found the text \"warm\"; expected one of "
       "\"uninitialized\", "
       "\"initialized\", \"unknown\", \"absent\""},
      // Frames on a port the module's chip does not have; the chip a later insertChip brings counts.
      {R"({"chips": [{"module": 1, "model": 8}],
 "steps": [{"traffic": {"module": 1, "port": 9, "vlan": 10, "src": "00:1c:73:00:00:01"}}]})",
       "bad.json:2:46: steps[0].traffic.port: chip 1 has no port 9; expected a port of chip 1, from 1 to 8"},
      {R"({"chips": [{"module": 1, "model": 8}],
 "steps": [{"insertChip": {"module": 1, "model": 8, "ports": 0}},
           {"traffic": {"module": 1, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01"}}]})",
       "bad.json:3:46: steps[1].traffic.port: chip 1 has no port 1; expected traffic on a chip that has "
       "ports"},
      // Frames on a module no chip is (the edge port of another switch), and on a port past an edge's chip.
      {R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "steps": [{"traffic": {"module": 2, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01"}}]})",
       "bad.json:2:35: steps[0].traffic.module: no chip is module 2; expected the module of a chip (0, 1)"},
      {R"({"chips": [{"module": 0, "model": 8, "ports": 4}], "vlanMembers": [{"vlan": 10, "tagged": ["Ethernet0/4"]}],
 "steps": [{"vlanVni": {"vlan": 10, "vni": 10010}},
  {"traffic": {"module": 0, "port": 5, "vlan": 10, "src": "00:1c:73:00:00:01"}}]})",
       "bad.json:3:37: steps[1].traffic.port: chip 0 has no port 5; expected a port of chip 0, from 1 to 4"},
      // Chip faults: a place of each error, something to arm, the shapes of their values.
      {R"({"steps": [{"faults": {"module": 0}}]})",
       "bad.json:1:23: steps[0].faults: found nothing to arm; expected at least one fault, or \"clear\""},
      {R"({"steps": [{"faults": {"errorNext": 1}}]})",
       "bad.json:1:23: steps[0].faults: no \"module\"; expected a key \"module\""},
      {R"({"steps": [{"faults": {"module": 0, "errors": [{"memory": "l2Mc", "address": 5}]}}]})",
       "bad.json:1:48: steps[0].faults.errors[0]: more than one place; expected one of a \"memory\" (with "
       "\"index\" and \"entries\" as needed), a \"register\" or an \"address\""},
      {R"({"steps": [{"faults": {"module": 0, "errors": [{"address": 5, "index": 1}]}}]})",
       "bad.json:1:63: steps[0].faults.errors[0].index: \"index\" without a \"memory\"; expected \"index\" "
       "only with a \"memory\""},
      {R"({"steps": [{"faults": {"module": 0, "parity": [{"memory": "l2Mc", "index": 1}]}}]})",
       "bad.json:1:59: steps[0].faults.parity[0].memory: found the text \"l2Mc\"; expected \"l2Entry\" or "
       "\"l2EntryEccOnly\""},
      {R"({"steps": [{"faults": {"module": 0, "detached": 1}}]})",
       "bad.json:1:49: steps[0].faults.detached: found the number 1; expected true or false"},
      {R"({"chips": [{"module": 0, "model": 8, "faults": {"module": 0, "clear": true}}]})",
       "bad.json:1:49: chips[0].faults.module: unknown key \"module\"; expected one of changeEntries, clear, "
       "detached, errorCode, errorNext, errors, lostCompletions, parity"},
      // The tables a comparison names, and a VLAN mapping's VLANs and interface.
      {R"({"steps": [{"expect": {"tablesAgree": ["vlanXlate", "vlanXlat"]}}]})",
       "bad.json:1:53: steps[0].expect.tablesAgree[1]: found the unknown table \"vlanXlat\"; expected one of "
       "\"vlanXlate\", \"egrVlanXlate\", \"sourceVp\", \"vfi\", \"egrVfi\", \"ingVtap\", \"egrVtap\", "
       "\"egrMask\""},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"vlanMapping": {"interface": "Ethernet0/1", "vlan": 4095, "to": 20}}]})",
       "bad.json:2:65: steps[0].vlanMapping.vlan: found the number 4095; expected a whole number from 1 to "
       "4094"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"vlanMapping": {"interface": "Ethernet0/9", "vlan": 10, "to": 20}}]})",
       "bad.json:2:42: steps[0].vlanMapping.interface: no chip has the interface \"Ethernet0/9\"; expected a "
       "front-panel port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none is)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"mlagInterface": {"interface": "Port-Channel10", "ports": ["Ethernet0/3", "Ethernet3/1"]}}]})",
       "bad.json:2:87: steps[0].mlagInterface.ports[1]: no chip has the interface \"Ethernet3/1\"; expected "
       "a "
       "front-panel port of a chip (Ethernet0/1 to Ethernet0/8)"},
      // Records that contradict each other, whichever comes second: one mapping per interface, way and
      // VLAN; a VNI bridges one VLAN; a port in one MLAG interface, never the peer link (nor a member of a
      // peer-link LAG); an MLAG interface is not a port.
      {R"({"chips": [{"module": 0, "model": 8}],
 "vlanMappings": [{"interface": "Ethernet0/1", "vlan": 10, "to": 20},
                  {"interface": "Ethernet0/1", "vlan": 10, "to": 30}]})",
       "bad.json:3:19: vlanMappings[1]: the ingress mapping of VLAN 10 on Ethernet0/1 is vlanMappings[0]'s "
       "too; expected each interface's mapping of a VLAN once each way"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "vlanMappings": [{"interface": "Ethernet0/1", "vlan": 10, "to": 20, "direction": "both"},
                  {"interface": "Ethernet0/1", "vlan": 20, "to": 30, "direction": "egress"}]})",
       "bad.json:3:19: vlanMappings[1]: the egress mapping of VLAN 20 on Ethernet0/1 is vlanMappings[0]'s "
       "too; expected each interface's mapping of a VLAN once each way"},
      {R"({"vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}, {"vlan": 20, "vni": 10010}]}})",
       "bad.json:1:73: vxlan.vlanVnis[1].vni: VNI 10010 bridges VLAN 10; expected a VNI that bridges no "
       "other VLAN"},
      {R"({"vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}]},
 "steps": [{"vlanVni": {"vlan": 20, "vni": 10010}}]})",
       "bad.json:2:44: steps[0].vlanVni.vni: VNI 10010 bridges VLAN 10; expected a VNI that bridges no "
       "other VLAN"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/4"]},
                    {"interface": "Port-Channel11", "ports": ["Ethernet0/5", "Ethernet0/4"]}]})",
       "bad.json:3:78: mlagInterfaces[1].ports[1]: Ethernet0/4 is a port of the MLAG interface "
       "Port-Channel10; expected a port of no other MLAG interface"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/4"]},
                    {"interface": "Port-Channel10", "ports": ["Ethernet0/5"]}]})",
       "bad.json:3:35: mlagInterfaces[1].interface: Port-Channel10 is named twice; expected each MLAG "
       "interface once"},
      {R"({"chips": [{"module": 0, "model": 8}], "mlag": {"state": 1, "peerLink": "Ethernet0/8"},
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/8"]}]})",
       "bad.json:2:63: mlagInterfaces[0].ports[0]: Ethernet0/8 is the peer link; expected a port that is "
       "not the peer link"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "lags": [{"interface": "Port-Channel10", "trunk": 1, "members": ["Ethernet0/7", "Ethernet0/8"]}],
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/8"]}],
 "steps": [{"mlag": {"state": 1, "peerLink": "Port-Channel10"}}]})",
       "bad.json:4:46: steps[0].mlag.peerLink: Port-Channel10's member Ethernet0/8 is a port of the MLAG "
       "interface Port-Channel10; expected a peer link that is no MLAG interface's port"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "lags": [{"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/7"]}],
 "mlag": {"state": 1, "peerLink": "Port-Channel1"},
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/4"]}],
 "steps": [{"lag": {"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/7", "Ethernet0/4"]}}]})",
       "bad.json:5:90: steps[0].lag.members[1]: Ethernet0/4 is a port of the MLAG interface Port-Channel10; "
       "expected a member of the peer link Port-Channel1 that is no MLAG interface's port"},
      {R"({"vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}, {"vlan": 10, "vni": 10011}]}})",
       "bad.json:1:53: vxlan.vlanVnis[1]: VLAN 10 is named twice; expected each VLAN once"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "portLearning": [{"interface": "Ethernet0/3", "enabled": false}, {"interface": "Ethernet0/3", "enabled": true}]})",
       "bad.json:2:81: portLearning[1].interface: Ethernet0/3 is named twice; expected each port once"},
      {R"({"chips": [{"module": 0, "model": 8}], "portLearning": [{"interface": "Port-Channel1", "enabled": false}]})",
       "bad.json:1:71: portLearning[0].interface: no chip has the interface \"Port-Channel1\"; expected a "
       "front-panel port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none is)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"mlagInterface": {"interface": "Ethernet0/3", "ports": ["Ethernet0/4"]}}]})",
       "bad.json:2:44: steps[0].mlagInterface.interface: Ethernet0/3 is a front-panel port; expected an "
       "MLAG interface of its own, as \"Port-Channel10\""},
      // A VTEP address is a dotted IPv4 address; a remote VTEP's is a unicast one.
      {R"({"steps": [{"localVtep": {"address": "10.0.0.256"}}]})",
       "bad.json:1:38: steps[0].localVtep.address: found the text \"10.0.0.256\"; expected an IPv4 address "
       "as \"10.0.0.2\""},
      {R"({"steps": [{"anygateVtep": {"address": "10.0.1"}}]})",
       "bad.json:1:40: steps[0].anygateVtep.address: found the text \"10.0.1\"; expected an IPv4 address as "
       "\"10.0.0.2\""},
      {R"({"steps": [{"remoteVtep": {"address": "010.0.0.2", "macs": []}}]})",
       "bad.json:1:39: steps[0].remoteVtep.address: found the text \"010.0.0.2\"; expected a unicast IPv4 "
       "address as \"10.0.0.2\""},
      {R"({"vxlan": {"remoteVteps": [{"address": "239.1.1.1", "macs": []}]}})",
       "bad.json:1:40: vxlan.remoteVteps[0].address: found the text \"239.1.1.1\"; expected a unicast IPv4 "
       "address as \"10.0.0.2\""},
      {R"({"steps": [{"remoteVtep": {"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "01:00:5e:00:00:01"}]}}]})",
       "bad.json:1:80: steps[0].remoteVtep.macs[0].mac: found a multicast MAC; expected a unicast MAC (first "
       "byte even)"},
      {R"({"steps": [{"vlanVni": {"vlan": 10, "vni": 10010}},
 {"remoteVtep": {"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:00:00:01"}, {"vlan": 20, "mac": "00:1c:73:00:00:02"}]}}]})",
       "bad.json:2:101: steps[1].remoteVtep.macs[1].vlan: VLAN 20 is bridged into no VNI; expected a VLAN "
       "bridged into a VNI by then (10)"},
      {R"({"steps": [{"vlanVni": {"vlan": 10, "vni": 16777216}}]})",
       "bad.json:1:44: steps[0].vlanVni.vni: found the number 16777216; expected a whole number from 1 to "
       "16777215"},
      // A sub-interface's tag and parent, a flow rule's interface and status, a flow port group's ports, and
      // a
      // sub-interface the start names twice.
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"subInterface": {"parent": "Ethernet0/3", "tag": 0, "internalVlan": 1006}}]})",
       "bad.json:2:62: steps[0].subInterface.tag: found the number 0; expected a whole number from 1 to "
       "4094"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"subInterface": {"parent": "Ethernet0/3", "tag": 4095, "internalVlan": 1006}}]})",
       "bad.json:2:62: steps[0].subInterface.tag: found the number 4095; expected a whole number from 1 to "
       "4094"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"removeSubInterface": {"parent": "Port-Channel3", "tag": 100}}]})",
       "bad.json:2:46: steps[0].removeSubInterface.parent: no chip has the interface \"Port-Channel3\"; "
       "expected a front-panel port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none is)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"flowRule": {"name": "f1", "interface": "Ethernet2/1", "vlan": 40, "newVlan": 41}}]})",
       "bad.json:2:53: steps[0].flowRule.interface: no chip has the interface \"Ethernet2/1\"; expected a "
       "front-panel port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none is)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"flowRule": {"name": "f1", "interface": "Ethernet0/1", "vlan": 40, "newVlan": 41, "status": 2}}]})",
       "bad.json:2:105: steps[0].flowRule.status: found the number 2; expected 1 (programmed) or 9 (hardware "
       "error)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"flowPortGroup": {"slice": "s", "flow": "f", "cookie": 1, "ports": ["Ethernet0/1", "Ethernet0/0"]}}]})",
       "bad.json:2:96: steps[0].flowPortGroup.ports[1]: no chip has the interface \"Ethernet0/0\"; expected "
       "a "
       "front-panel port of a chip (Ethernet0/1 to Ethernet0/8)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "subInterfaces": [{"parent": "Ethernet0/3", "tag": 100, "internalVlan": 1006},
                   {"parent": "Ethernet0/3", "tag": 100, "internalVlan": 1007}]})",
       "bad.json:3:20: subInterfaces[1]: Ethernet0/3.100 is named twice; expected each sub-interface once"},
      // Virtual ports only where the chips forward through VFIs, on interfaces of the chips, within the
      // table, each interface and each number once.
      {R"({"chips": [{"module": 0, "model": 8}],
 "virtualPorts": [{"interface": "Ethernet0/1", "native": 100}]})",
       "bad.json:2:18: virtualPorts: virtual ports on chips that do not forward through VFIs; expected "
       "\"vfiForwarding\": true (the chip layer assigns virtual ports only then)"},
      {R"({"chips": [{"module": 0, "model": 8}], "vfiForwarding": true,
 "virtualPorts": [{"interface": "Ethernet0/9", "native": 100}]})",
       "bad.json:2:33: virtualPorts[0].interface: no chip has the interface \"Ethernet0/9\"; expected a "
       "front-panel port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none is)"},
      {R"({"chips": [{"module": 0, "model": 8}], "vfiForwarding": true,
 "virtualPorts": [{"interface": "Ethernet0/1", "tagged": 8192}]})",
       "bad.json:2:58: virtualPorts[0].tagged: found the number 8192; expected a whole number from 1 to "
       "8191"},
      {R"({"chips": [{"module": 0, "model": 8}], "vfiForwarding": true,
 "virtualPorts": [{"interface": "Ethernet0/1", "native": 100}, {"interface": "Ethernet0/2", "tagged": 100}]})",
       "bad.json:2:103: virtualPorts[1].tagged: virtual port 100 is Ethernet0/1 native's; expected a "
       "virtual port no other interface or kind has"},
      {R"({"chips": [{"module": 0, "model": 8}], "vfiForwarding": true,
 "virtualPorts": [{"interface": "Ethernet0/1", "native": 100}, {"interface": "Ethernet0/1", "tagged": 101}]})",
       "bad.json:2:78: virtualPorts[1].interface: Ethernet0/1 is named twice; expected each interface "
       "once"},
      // A VLAN's members: ports of the chips, each once.
      {R"({"chips": [{"module": 0, "model": 8}],
 "vlanMembers": [{"vlan": 10, "tagged": ["Ethernet0/1"], "untagged": ["Ethernet0/1"]}]})",
       "bad.json:2:71: vlanMembers[0].untagged[0]: Ethernet0/1 is named twice; expected each member port "
       "once"},
      // A port carries one VLAN untagged: its native VLAN.
      {R"({"chips": [{"module": 0, "model": 8}],
 "vlanMembers": [{"vlan": 10, "untagged": ["Ethernet0/1"]}, {"vlan": 20, "untagged": ["Ethernet0/1"]}]})",
       "bad.json:2:87: vlanMembers[1].untagged[0]: Ethernet0/1 is an untagged member of VLAN 10 too; "
       "expected "
       "each port untagged in one VLAN, its native VLAN"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "vlanMembers": [{"vlan": 10, "tagged": ["Port-Channel1"]}]})",
       "bad.json:2:42: vlanMembers[0].tagged[0]: no chip has the interface \"Port-Channel1\"; expected a "
       "front-panel port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none is)"},
      // A LAG's member has no switchport membership of its own, before or after it joins.
      {R"({"chips": [{"module": 0, "model": 8}],
 "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Port-Channel5", "Ethernet0/1", "Ethernet0/5"]}]})",
       "bad.json:3:74: vlanMembers[0].tagged[2]: Ethernet0/5 is a member of Port-Channel5; expected a "
       "front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Ethernet0/1"]}],
 "steps": [{"lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5", "Ethernet0/1"]}}]})",
       "bad.json:3:90: steps[0].lag.members[1]: Ethernet0/1 is a member of VLAN 30 in vlanMembers; "
       "expected a port with no switchport membership of its own"},
      // A member the operator adds: a port of the chips, of no LAG, not yet a member of the VLAN; on chips
      // that do not forward through VFIs.
      {R"({"chips": [{"module": 0, "model": 8}],
 "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "steps": [{"vlanMember": {"vlan": 30, "interface": "Ethernet0/5"}}]})",
       "bad.json:3:53: steps[0].vlanMember.interface: Ethernet0/5 is a member of Port-Channel5; expected a "
       "front-panel port of no LAG"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Ethernet0/1"]}],
 "steps": [{"vlanMember": {"vlan": 30, "interface": "Ethernet0/1"}}]})",
       "bad.json:3:53: steps[0].vlanMember.interface: Ethernet0/1 is a member of VLAN 30 by then; expected "
       "a port not yet a member of the VLAN"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"vlanMember": {"vlan": 30, "interface": "Ethernet0/9"}}]})",
       "bad.json:2:53: steps[0].vlanMember.interface: no chip has the interface \"Ethernet0/9\"; expected a "
       "front-panel port of a chip (Ethernet0/1 to Ethernet0/8)"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"vlanMember": {"vlan": 30, "interface": "Ethernet0/1"}},
           {"lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/1"]}}]})",
       "bad.json:3:75: steps[1].lag.members[0]: Ethernet0/1 is a member of VLAN 30 by a vlanMember step; "
       "expected a port with no switchport membership of its own"},
      {R"({"chips": [{"module": 0, "model": 8}], "vfiForwarding": true,
 "steps": [{"vlanMember": {"vlan": 30, "interface": "Ethernet0/1"}}]})",
       "bad.json:2:27: steps[0].vlanMember: a vlanMember step with \"vfiForwarding\": true; expected the "
       "VLAN "
       "memberships in vlanMembers (the switchport configuration of the edge interfaces is the start's on "
       "chips that forward through VFIs)"},
      // A LAG's member carries its LAG's configuration: a record that configures an interface names the
      // LAG, not a member alone (as the LAGs stand when the record is read); where a front-panel port is
      // wanted, a LAG is refused as a LAG.
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "staticMacs": [{"vlan": 10, "mac": "00:1c:73:00:00:01", "interface": "Ethernet0/5"}]})",
       "bad.json:2:71: staticMacs[0].interface: Ethernet0/5 is a member of Port-Channel5; expected a "
       "front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "portLearning": [{"interface": "Ethernet0/5", "enabled": false}]})",
       "bad.json:2:33: portLearning[0].interface: Ethernet0/5 is a member of Port-Channel5; expected "
       "a front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet0/5"]}]})",
       "bad.json:2:89: mcastGroups[0].interfaces[1]: Ethernet0/5 is a member of Port-Channel5; "
       "expected a front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "mlag": {"state": 1, "peerLink": "Ethernet0/5"}})",
       "bad.json:2:35: mlag.peerLink: Ethernet0/5 is a member of Port-Channel5; expected a "
       "front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/5"]}]})",
       "bad.json:2:63: mlagInterfaces[0].ports[0]: Ethernet0/5 is a member of Port-Channel5; "
       "expected a front-panel port of no LAG, or a member of Port-Channel10 itself"},
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Port-Channel5"]}]})",
       "bad.json:2:63: mlagInterfaces[0].ports[0]: Port-Channel5 is a LAG; expected a front-panel "
       "port"},
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "vfiForwarding": true, "virtualPorts": [{"interface": "Ethernet0/5", "native": 101}]})",
       "bad.json:2:56: virtualPorts[0].interface: Ethernet0/5 is a member of Port-Channel5; expected "
       "a front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "subInterfaces": [{"parent": "Ethernet0/5", "tag": 100, "internalVlan": 1006}]})",
       "bad.json:2:31: subInterfaces[0].parent: Ethernet0/5 is a member of Port-Channel5; expected a "
       "front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}], "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "flowRules": [{"name": "f1", "interface": "Ethernet0/5", "vlan": 10, "newVlan": 20}]})",
       "bad.json:2:44: flowRules[0].interface: Ethernet0/5 is a member of Port-Channel5; expected a "
       "front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}},
           {"flush": {"interface": "Ethernet0/5"}}]})",
       "bad.json:3:36: steps[1].flush.interface: Ethernet0/5 is a member of Port-Channel5; expected "
       "a front-panel port of no LAG, or the LAG itself"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}},
           {"vlanMember": {"vlan": 30, "interface": "Port-Channel5"}}]})",
       "bad.json:3:53: steps[1].vlanMember.interface: Port-Channel5 is a LAG; expected a front-panel "
       "port"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "steps": [{"lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}},
           {"lag": {"interface": "Port-Channel6", "trunk": 6, "members": ["Port-Channel5"]}}]})",
       "bad.json:3:75: steps[1].lag.members[0]: Port-Channel5 is a LAG; expected a front-panel port"},
      // An untagged frame needs a native VLAN: of its port, or of the LAG the port is in by then.
      {R"({"chips": [{"module": 0, "model": 8}],
 "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5"]}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Port-Channel5", "Ethernet0/1"], "untagged": ["Ethernet0/2"]}],
 "steps": [{"traffic": {"module": 0, "port": 2, "vlan": 0, "src": "00:1c:73:00:00:01"}},
           {"traffic": {"module": 0, "port": 5, "vlan": 0, "src": "00:1c:73:00:00:02"}}]})",
       "bad.json:5:57: steps[1].traffic.vlan: an untagged frame on Ethernet0/5 (a member of "
       "Port-Channel5), and Port-Channel5 has no native VLAN: it is an untagged member of no VLAN in "
       "vlanMembers; expected a VLAN from 1 to 4094, or 0 on a port whose interface is an untagged "
       "member of a VLAN"},
      {R"({"chips": [{"module": 0, "model": 8}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Ethernet0/1"]}],
 "steps": [{"traffic": {"module": 0, "port": 1, "vlan": 0, "src": "00:1c:73:00:00:01"}}]})",
       "bad.json:3:57: steps[0].traffic.vlan: an untagged frame on Ethernet0/1, which has no native "
       "VLAN: it is an untagged member of no VLAN in vlanMembers; expected a VLAN from 1 to 4094, or 0 "
       "on a port whose interface is an untagged member of a VLAN"},
      {R"({"counterFeatures": [{"feature": "vniIngress"}]})",
       "bad.json:1:34: counterFeatures[0].feature: found the text \"vniIngress\"; expected \"vxlanEncap\", "
       "\"vxlanDecap\" or \"vtepDecap\""},
      // Time may not run backwards.
      {R"({"steps": [{"advance": 5}, {"at": 3, "advance": 1}]})",
       "bad.json:1:35: steps[1].at: \"at\" 3 lies before 5, which the steps before reach; expected a time of "
       "at "
       "least 5"},
      {R"([])", "bad.json:1:1: found an array; expected an object"},
      // A number no number type holds.
      {"{\n  \"start\": 999999e00033997}",
       "bad.json:2:12: found the number 999999e00033997, too large to hold; expected a number below 1.8e308"},
  };
  // The wanted messages are compared letter by letter, so a change of wording in the parser has to
  // be made in the table too. The two rows that use stepKindList() follow a new step kind by
  // themselves; the rows that spell out their lists, such as the keys of the document, the chip
  // models or the tables, do not and need the new name in its sorted or given position.
  for (auto const& c : cases) {
    // The try stands inside the loop so that one wrong row does not hide the rest: after a failure
    // the loop goes on to the next text. Only ScenarioError is caught. An exception of another
    // type would leave the loop and end the test, with the rows after it unchecked.
    try {
      // The result is dropped, because returning at all is the failure. The parser gives its
      // refusal as one exception, so a text with two faults would show just one of them; a new row
      // should hold a single fault, or what it checks depends on the order in which the parser
      // looks.
      KeldaHost::parseScenarioText(c.text, "bad.json");
      // This line is reached only when nothing was thrown. The text is printed because all rows
      // share this line, and the line number alone would not tell which scenario was accepted.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (ScenarioError const& e) {
      // what() gives the whole refusal, place included, so this comparison also checks the line,
      // the column and the path. The limits are tried at their edges in this way: VNI 16777216 is
      // refused where 16777215, the largest 24-bit number, is the last allowed, and VLAN tags 0
      // and 4095 are both refused around the range 1 to 4094.
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
      // The file is also kept apart from the message, for a caller that wants the name without
      // cutting it out of the text. It is the name given to parseScenarioText, and no file of that
      // name is opened.
      EXPECT_EQ(e.file(), "bad.json");
    }
  }
}

// Two texts stand on either side of the limit. The first goes far past it and has to be refused
// for its depth, with no path in the message, because no value has been read yet. The second
// reaches the limit exactly and has to get as far as the check of its values. A limit that is off
// by one fails one half or the other.
TEST(Scenario, nestingPastTheLimitIsRefusedWhereItGoesTooDeepBeforeTheTextIsParsed) {
  // 100000 levels: refused at once, at the bracket that opens level kMaxNesting + 1.
  std::string deep = "{\"steps\": [{\"note\": \"x\", \"advance\":\n" + std::string(100000, '[') +
                     std::string(100000, ']') + "}]}";
  // The text is otherwise well formed, with a closing bracket for each opening one, so the depth
  // is what there is to refuse. The line break before the brackets puts them on a line of their
  // own, where a bracket's column is simply its number in the row.
  try {
    KeldaHost::parseScenarioText(deep, "deep.json");
    // Without this the test would pass if the text were accepted, since the checks are all in the
    // catch block.
    ADD_FAILURE() << "accepted";
  } catch (ScenarioError const& e) {
    int const column = KeldaHost::kMaxNesting - 3 + 1;  // the document, "steps" and the step are 3 levels
    // The column follows kMaxNesting, but the number 32 is written out in the wanted text. A
    // change of the limit therefore needs both mentions of 32 changed here.
    EXPECT_EQ(std::string(e.what()),
              "deep.json:2:" + std::to_string(column) +
                  ": arrays and objects nested deeper than 32 levels; expected at most 32 "
                  "levels");
  }
  // Exactly at the limit the text is parsed and its values checked as usual; brackets in texts and escaped
  // quotes do not count.
  std::string atLimit = "{\"about\": \"\\\"[[[" + std::string(100, '{') +
                        "\", \"steps\": [{\"advance\": " + std::string(KeldaHost::kMaxNesting - 3, '[') +
                        std::string(KeldaHost::kMaxNesting - 3, ']') + "}]}";
  // The text opens 3 levels and then 29 brackets, which makes 32, the last depth allowed. The
  // value of "about" holds an escaped quote, three square brackets and 100 braces. A scan that
  // took the escaped quote for the end of the text, or that counted brackets inside texts, would
  // find more than 100 levels and refuse the depth instead.
  try {
    // This text has to be refused as well, though for its value: "advance" wants a number and
    // finds an array. Being refused for that reason is the proof that the depth check let it
    // through.
    KeldaHost::parseScenarioText(atLimit, "limit.json");
    ADD_FAILURE() << "accepted";
  } catch (ScenarioError const& e) {
    // The path is what tells the two refusals apart, since the one for depth names no path. It
    // leads to the step's value and not into the nested arrays, because the outermost array is
    // already of the wrong shape.
    EXPECT_EQ(e.place().path, "steps[0].advance");
    // problem() is the middle part of the message, without the place before it and without the ";
    // expected" part after it. Checking the parts leaves the line and column of this long text out
    // of the comparison.
    EXPECT_EQ(e.problem(), "found an array");
  }
}

// These refusals come before there is any text to point into, so the message has the path alone,
// with no line, column or value path. parseScenarioFile reports them with the same ScenarioError
// as a fault in the contents, and a caller needs only one catch for both.
TEST(Scenario, aFileThatCannotBeReadIsRefusedByName) {
  // The folder is taken from the test library because it has to exist where the test runs. The
  // same string is used for the path and for the wanted message, so it does not matter whether it
  // ends in a slash.
  std::string const folder = ::testing::TempDir();
  // The members are strings and not pointers because the second row's message is put together at
  // run time from the folder's name.
  struct Case {
    std::string path, refusal;
  } const cases[] = {
      {"/nonexistent/scenario.json",
       "/nonexistent/scenario.json: cannot be read; expected a readable scenario file"},
      {folder, folder + ": is a folder; expected a scenario file"},
  };
  // Both rows are needed, as they fail in different ways. The first path does not exist and cannot
  // be opened. On Linux a folder can be opened for reading and only the reads fail, so a check of
  // the opening alone would not tell it from a file.
  for (Case const& c : cases) {
    try {
      KeldaHost::parseScenarioFile(c.path);
      // A call that returns has treated a missing file or a folder as a scenario, perhaps as an
      // empty one; the path tells which of the two it was.
      ADD_FAILURE() << c.path;
    } catch (ScenarioError const& e) {
      // The whole message is compared, so it also shows that the path is repeated as it was given,
      // and that a folder gets its own wording and not the general one for a file that cannot be
      // read.
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
  }
}

}  // namespace
