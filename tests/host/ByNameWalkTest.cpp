// Every member of every object the default scenario makes, read by name, reads as what it is: an object
// as the object (named by its type), a value by its own text; none answers a compiler's encoded type name
// ("N3Qit3PtrIN7KeldaL25StpSmEEE"), which is what a value without a text of its own, or a counted pointer
// wrapped as an opaque value, reads as.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "Harness.h"
#include "KeldaTestPaths.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Scenario.h"

namespace {

// Whether `s` is (or starts as) an encoded type name: optional qualifier letters, then one or more
// length-prefixed names ("N3Qit3PtrI...", "St6vector...", "8OzoType"): a count whose name of that many
// letters, digits and underscores follows, starting with a letter or an underscore.
bool encodedTypeName(std::string const& s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == 'N' || s[i] == 'P' || s[i] == 'K' || s[i] == 'S' || s[i] == 't')) ++i;
  std::size_t names = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && s[i] != '0') {
    std::size_t n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
    if (n < 2 || i + n > s.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(s[i])) && s[i] != '_') return false;
    for (std::size_t k = 0; k < n; ++k) {
      if (!std::isalnum(static_cast<unsigned char>(s[i + k])) && s[i + k] != '_') return false;
    }
    i += n;
    ++names;
  }
  return names > 0 && (i == s.size() || s[i] == 'E' || s[i] == 'I');
}

TEST(ByNameWalk, encodedNamesAreRecognised) {
  for (char const* s : {"N3Qit3PtrIN7KeldaL25StpSmEEE", "N8OzoTypes14BitmapPositionE", "St6vectorIiSaIiEE"})
    EXPECT_TRUE(encodedTypeName(s)) << s;
  for (char const* s : {"0x10", "16382  Et0/2", "true", "KeldaL2::StpSm", "00:1c:73:00:00:01", "12", "", "j"})
    EXPECT_FALSE(encodedTypeName(s)) << s;
}

struct Found {
  std::string path;
  Qit::Ptr<Qit::GenericIf> g;
};

TEST(ByNameWalk, everyMemberOfTheDefaultScenarioReadsWithoutAnEncodedTypeName) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  auto s = KeldaHost::parseScenarioFile(std::string(KELDAL2_SOURCE_DIR) + "/scenarios/default.json");
  KeldaHost::HarnessOptions options;
  options.pluginPath = KELDAL2_PLUGIN_PATH;
  KeldaHost::Harness harness(options, nullptr);
  harness.open(s);
  auto agent = harness.openAgent();
  ASSERT_TRUE(agent);

  // More arguments than any operation takes: an operation refuses them before it runs (unexpected
  // argument), so that the walk calls none; an attribute's read does not look at them.
  std::vector<Qit::Ptr<Qit::GenericIf>> many(32, Qit::genericIfValue(Qit::U32(0)));
  Qit::Ptr<Qit::GenericIf> const tooMany = new Qit::GenericIf::List(many);

  // Left to mend, each in the holder's own declaration: a plain pointer to a type the holder's header only
  // declares (the framework cannot see that it is a framework object), a platform value without a text, a
  // pointer to an interface that is not a framework object.
  std::set<std::string> const stillEncoded{"agent.unicastAgent.l2Agent", "agent.unicastAgent.chipInfo",
                                           "agent.unicastAgent.flexCounter.unicastAgent"};
  std::deque<Found> todo{{"agent", Qit::objectGenericIf(agent.ptr(), false)}};
  std::set<Qit::PtrInterface const*> seenObjects;
  std::set<std::string> seenValueTypes, typesWalked, unlisted;
  std::vector<std::string> encoded;
  std::size_t reads = 0;
  while (!todo.empty()) {
    Found f = todo.front();
    todo.pop_front();
    std::string const type = f.g->typeName();
    if (f.g->obj() != nullptr) {
      if (!seenObjects.insert(f.g->obj()).second) continue;
    } else if (!seenValueTypes.insert(type).second) {
      continue;
    }
    Qit::QitType const* record = Qit::QitType::type(type);
    if (record == nullptr) {
      // An object whose type has no record: its members cannot be listed.
      if (f.g->obj() != nullptr) unlisted.insert(type + " (" + f.path + ")");
      continue;
    }
    typesWalked.insert(type);
    for (Qit::Member const& m : record->members()) {
      std::string const path = f.path + "." + std::string(m.name);
      Qit::Ptr<Qit::GenericIf> r;
      try {
        r = f.g->attributeOp(Qit::GenericIf::AttributeOp(m.id, 0), nullptr, tooMany);
      } catch (Qit::Exception const&) {
        continue;  // an operation, or a collection (read by key)
      } catch (std::exception const& e) {
        encoded.push_back(path + ": the read raised " + e.what());
        continue;
      }
      ++reads;
      if (!r) continue;
      std::string const text = r->strRep();
      std::string const rType = r->typeName();
      if (encodedTypeName(text) && !stillEncoded.count(path))
        encoded.push_back(path + " reads \"" + text + "\"");
      if (r->obj() != nullptr && encodedTypeName(rType)) encoded.push_back(path + " is named " + rType);
      todo.push_back({path, r});
    }
  }
  harness.close();

  std::string all;
  for (auto const& e : encoded) all += e + "\n";
  EXPECT_TRUE(encoded.empty()) << encoded.size() << " member(s):\n" << all;
  // Objects of a type without a record of its own (platform machines and records, the agent's adapters)
  // read as objects, but their members cannot be listed by name: the walk stops there.
  RecordProperty("objectsWithoutARecord", static_cast<int>(unlisted.size()));
  // The walk reached the agent's parts, not just its top.
  for (char const* t : {"KeldaL2::KeldaL2Agent", "KeldaL2::UnicastAgent", "KeldaL2::MulticastAgent",
                        "KeldaL2::MacAddrSm", "KeldaL2::KeldaL2EventQueueSm", "KeldaL2::StpSm"})
    EXPECT_TRUE(typesWalked.count(t))
        << t << " not reached (" << typesWalked.size() << " types, " << reads << " reads)";
}

}  // namespace
