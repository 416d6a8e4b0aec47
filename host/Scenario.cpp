#include "Scenario.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "KeldaCentral/KeldaChipModels.h"

namespace KeldaHost {

namespace {

using nlohmann::json;

// Line and column of every value of a well-formed JSON text, by path. The text has passed the JSON parser
// already, so the walk may trust its shape.
class PlaceIndex {
 public:
  explicit PlaceIndex(std::string const& text) : text_(text) {
    skipSpace();
    value("");
  }
  Place place(std::string const& path) const {
    auto it = places_.find(path);
    if (it != places_.end()) return it->second;
    return Place{path, 0, 0};
  }
  // Where the key of an object member stands (the place of its value when unknown).
  Place keyPlace(std::string const& path) const {
    auto it = keyPlaces_.find(path);
    if (it != keyPlaces_.end()) return it->second;
    return place(path);
  }

 private:
  void skipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      advance();
    }
  }
  void advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(text_[pos_]) & 0xc0) != 0x80) {
      ++column_;  // a column per character, not per byte of UTF-8
    }
    ++pos_;
  }
  std::string string() {
    std::size_t begin = pos_;
    advance();  // the opening quote
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\\') advance();
      advance();
    }
    advance();
    return json::parse(text_.substr(begin, pos_ - begin)).get<std::string>();
  }
  void value(std::string const& path) {
    places_[path] = Place{path, line_, column_};
    if (pos_ >= text_.size()) return;
    char c = text_[pos_];
    if (c == '{') {
      advance();
      skipSpace();
      while (pos_ < text_.size() && text_[pos_] != '}') {
        Place keyAt{"", line_, column_};
        std::string key = string();
        keyAt.path = path.empty() ? key : path + "." + key;
        keyPlaces_[keyAt.path] = keyAt;
        skipSpace();
        advance();  // ':'
        skipSpace();
        value(path.empty() ? key : path + "." + key);
        skipSpace();
        if (text_[pos_] == ',') {
          advance();
          skipSpace();
        }
      }
      advance();
    } else if (c == '[') {
      advance();
      skipSpace();
      for (int i = 0; pos_ < text_.size() && text_[pos_] != ']'; ++i) {
        value(path + "[" + std::to_string(i) + "]");
        skipSpace();
        if (text_[pos_] == ',') {
          advance();
          skipSpace();
        }
      }
      advance();
    } else if (c == '"') {
      string();
    } else {
      while (pos_ < text_.size() &&
             std::string_view(",]} \t\r\n").find(text_[pos_]) == std::string_view::npos) {
        advance();
      }
    }
  }

  std::string const& text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
  std::map<std::string, Place> places_;
  std::map<std::string, Place> keyPlaces_;
};

std::string typeName(json const& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "the number " + v.dump();
    case json::value_t::string:
      return "the text " + v.dump();
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "a value";
  }
}

// Checks values against the shapes the scenario wants and raises ScenarioError at the first that is not.
class Checker {
 public:
  Checker(std::string file, PlaceIndex const& index) : file_(std::move(file)), index_(index) {}

  [[noreturn]] void fail(std::string const& path, std::string const& what,
                         std::string const& expected) const {
    throw ScenarioError(file_, index_.place(path), what, expected);
  }
  Place place(std::string const& path) const { return index_.place(path); }
  // A fault of a member's key (unknown, misplaced): named where the key stands.
  [[noreturn]] void failKey(std::string const& path, std::string const& what,
                            std::string const& expected) const {
    throw ScenarioError(file_, index_.keyPlace(path), what, expected);
  }

  void object(json const& v, std::string const& path, std::set<std::string> const& allowed) const {
    if (!v.is_object()) fail(path, "found " + typeName(v), "an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!allowed.count(it.key()))
        failKey(sub(path, it.key()), "unknown key \"" + it.key() + "\"", list(allowed));
    }
  }
  // An object whose keys are data (module ids, memory names), not names of the scenario.
  void map(json const& v, std::string const& path, std::string const& of) const {
    if (!v.is_object()) fail(path, "found " + typeName(v), "an object of " + of);
  }
  json const& required(json const& v, std::string const& path, std::string const& key) const {
    auto it = v.find(key);
    if (it == v.end()) fail(path, "no \"" + key + "\"", "a key \"" + key + "\"");
    return *it;
  }
  std::uint32_t uint(json const& v, std::string const& path, std::uint64_t lo, std::uint64_t hi) const {
    std::string want = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!v.is_number_integer() && !v.is_number_unsigned()) fail(path, "found " + typeName(v), want);
    if (v.is_number_integer() && v.get<std::int64_t>() < 0) fail(path, "found " + typeName(v), want);
    std::uint64_t n = v.get<std::uint64_t>();
    if (n < lo || n > hi) fail(path, "found " + typeName(v), want);
    return static_cast<std::uint32_t>(n);
  }
  double number(json const& v, std::string const& path, double lo, double hi) const {
    std::ostringstream want;
    want << "a number from " << lo << " to " << hi;
    if (!v.is_number()) fail(path, "found " + typeName(v), want.str());
    double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) fail(path, "found " + typeName(v), want.str());
    return d;
  }
  std::string text(json const& v, std::string const& path) const {
    if (!v.is_string()) fail(path, "found " + typeName(v), "a text in double quotes");
    return v.get<std::string>();
  }
  std::string nonEmptyText(json const& v, std::string const& path) const {
    std::string t = text(v, path);
    if (t.empty()) fail(path, "found an empty text", "a text that is not empty");
    return t;
  }
  std::vector<std::string> texts(json const& v, std::string const& path) const {
    if (v.is_string()) return {v.get<std::string>()};
    if (!v.is_array()) fail(path, "found " + typeName(v), "a text or an array of texts");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(text(v[i], at(path, i)));
    return out;
  }
  void array(json const& v, std::string const& path, std::string const& of) const {
    if (!v.is_array()) fail(path, "found " + typeName(v), "an array of " + of);
  }
  std::uint32_t moduleKey(std::string const& key, std::string const& path) const {
    std::uint32_t m = 0;
    bool ok = !key.empty() && key.size() <= 2;
    for (char c : key) {
      ok = ok && c >= '0' && c <= '9';
      m = m * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (!ok || m > 63) failKey(path, "found the key \"" + key + "\"", "a module id from 0 to 63 as key");
    return m;
  }

  static std::string sub(std::string const& path, std::string const& key) {
    return path.empty() ? key : path + "." + key;
  }
  static std::string at(std::string const& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
  }
  static std::string list(std::set<std::string> const& names) {
    std::string out;
    for (auto const& n : names) out += (out.empty() ? "" : ", ") + n;
    return "one of " + out;
  }

 private:
  std::string file_;
  PlaceIndex const& index_;
};

struct KindInfo {
  StepKind kind;
  char const* name;
};
constexpr KindInfo kKinds[] = {
    {StepKind::advance, "advance"},         {StepKind::insertChip, "insertChip"},
    {StepKind::removeChip, "removeChip"},   {StepKind::command, "command"},
    {StepKind::warmRestart, "warmRestart"}, {StepKind::expect, "expect"},
};

ChipSpec parseChip(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"module", "model", "hver", "genId"});
  ChipSpec chip;
  chip.module = c.uint(c.required(v, path, "module"), Checker::sub(path, "module"), 0, 63);
  std::string modelPath = Checker::sub(path, "model");
  json const& model = c.required(v, path, "model");
  chip.model = c.uint(model, modelPath, 0, 0xffffffffu);
  if (!KeldaCentral::chipModelSupported(chip.model)) {
    c.fail(modelPath, "found the unsupported chip model " + model.dump(),
           "one of " + KeldaCentral::supportedChipModelList());
  }
  if (v.contains("hver")) chip.hver = c.uint(v["hver"], Checker::sub(path, "hver"), 0, 15);
  if (v.contains("genId")) chip.genId = c.uint(v["genId"], Checker::sub(path, "genId"), 0, 0xffffffffu);
  return chip;
}

void checkStageName(Checker const& c, json const& v, std::string const& path) { c.nonEmptyText(v, path); }

void parseExpect(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path,
           {"agent", "chips", "stagesComplete", "staging", "dmaBlocks", "chipEntries", "standInHooks"});
  if (v.empty()) c.fail(path, "found an empty object", "at least one expectation");
  if (v.contains("agent")) {
    std::string p = Checker::sub(path, "agent");
    std::string a = c.text(v["agent"], p);
    if (a != "active" && a != "absent")
      c.fail(p, "found " + typeName(v["agent"]), "\"active\" or \"absent\"");
  }
  if (v.contains("chips")) {
    std::string p = Checker::sub(path, "chips");
    c.array(v["chips"], p, "module ids");
    for (std::size_t i = 0; i < v["chips"].size(); ++i) c.uint(v["chips"][i], Checker::at(p, i), 0, 63);
  }
  if (v.contains("stagesComplete")) {
    std::string p = Checker::sub(path, "stagesComplete");
    c.array(v["stagesComplete"], p, "stage names");
    for (std::size_t i = 0; i < v["stagesComplete"].size(); ++i)
      checkStageName(c, v["stagesComplete"][i], Checker::at(p, i));
  }
  if (v.contains("staging")) {
    std::string p = Checker::sub(path, "staging");
    json const& s = v["staging"];
    c.object(s, p, {"l2x", "l2mc", "l2xReference"});
    for (char const* table : {"l2x", "l2mc"}) {
      if (!s.contains(table)) continue;
      std::string tp = Checker::sub(p, table);
      c.map(s[table], tp, "module ids and stage names");
      for (auto it = s[table].begin(); it != s[table].end(); ++it) {
        std::string kp = Checker::sub(tp, it.key());
        c.moduleKey(it.key(), kp);
        std::string stage = c.text(it.value(), kp);
        if (stage != "uninitialized" && stage != "initialized" && stage != "unknown" && stage != "absent") {
          c.fail(kp, "found " + typeName(it.value()),
                 "one of \"uninitialized\", \"initialized\", \"unknown\", \"absent\"");
        }
      }
    }
    if (s.contains("l2xReference")) c.uint(s["l2xReference"], Checker::sub(p, "l2xReference"), 0, 64);
  }
  if (v.contains("dmaBlocks")) {
    std::string p = Checker::sub(path, "dmaBlocks");
    c.array(v["dmaBlocks"], p, "DMA block names");
    for (std::size_t i = 0; i < v["dmaBlocks"].size(); ++i)
      c.nonEmptyText(v["dmaBlocks"][i], Checker::at(p, i));
  }
  if (v.contains("standInHooks")) {
    std::string p = Checker::sub(path, "standInHooks");
    c.array(v["standInHooks"], p, "hooks");
    for (std::size_t i = 0; i < v["standInHooks"].size(); ++i)
      c.nonEmptyText(v["standInHooks"][i], Checker::at(p, i));
  }
  if (v.contains("chipEntries")) {
    std::string p = Checker::sub(path, "chipEntries");
    c.map(v["chipEntries"], p, "module ids and their memories");
    for (auto it = v["chipEntries"].begin(); it != v["chipEntries"].end(); ++it) {
      std::string mp = Checker::sub(p, it.key());
      c.moduleKey(it.key(), mp);
      c.map(it.value(), mp, "memory names and entry counts");
      for (auto m = it.value().begin(); m != it.value().end(); ++m) {
        c.uint(m.value(), Checker::sub(mp, m.key()), 0, 0xffffffffu);
      }
    }
  }
}

void parseCommand(Checker const& c, json const& v, std::string const& path, Step& step) {
  step.commandType = "keldaL2";
  if (v.is_string()) {
    step.commandText = c.nonEmptyText(v, path);
    return;
  }
  c.object(v, path, {"text", "type", "expect"});
  step.commandText = c.nonEmptyText(c.required(v, path, "text"), Checker::sub(path, "text"));
  if (v.contains("type")) step.commandType = c.nonEmptyText(v["type"], Checker::sub(path, "type"));
  if (v.contains("expect")) step.answerHolds = c.texts(v["expect"], Checker::sub(path, "expect"));
}

Step parseStep(Checker const& c, json const& v, std::string const& path) {
  if (!v.is_object()) c.fail(path, "found " + typeName(v), "a step object with one record kind");
  Step step;
  step.place = c.place(path);
  KindInfo const* found = nullptr;
  for (auto it = v.begin(); it != v.end(); ++it) {
    std::string const& key = it.key();
    if (key == "at" || key == "note") continue;
    KindInfo const* kind = nullptr;
    for (auto const& k : kKinds) {
      if (key == k.name) kind = &k;
    }
    if (!kind)
      c.failKey(Checker::sub(path, key), "unknown record kind \"" + key + "\"", "one of " + stepKindList());
    if (found) {
      c.failKey(Checker::sub(path, key),
                "a second record kind \"" + key + "\" beside \"" + found->name + "\"",
                "one record kind per step");
    }
    found = kind;
  }
  if (!found) c.fail(path, "no record kind", "one of " + stepKindList());
  if (v.contains("at")) step.at = c.number(v["at"], Checker::sub(path, "at"), 0, 1e9);
  if (v.contains("note")) step.note = c.text(v["note"], Checker::sub(path, "note"));
  step.kind = found->kind;
  std::string vp = Checker::sub(path, found->name);
  json const& value = v[found->name];
  step.value = value;
  switch (step.kind) {
    case StepKind::advance:
      step.seconds = c.number(value, vp, 0, 1e6);
      break;
    case StepKind::insertChip:
      step.chip = parseChip(c, value, vp);
      break;
    case StepKind::removeChip:
      step.module = c.uint(value, vp, 0, 63);
      break;
    case StepKind::command:
      parseCommand(c, value, vp, step);
      break;
    case StepKind::warmRestart:
      if (value != json(true)) c.fail(vp, "found " + typeName(value), "true");
      break;
    case StepKind::expect:
      parseExpect(c, value, vp);
      break;
  }
  return step;
}

std::string baseName(std::string const& path) {
  std::string n = path.substr(path.find_last_of('/') + 1);
  auto dot = n.rfind(".json");
  return dot == std::string::npos ? n : n.substr(0, dot);
}

}  // namespace

ScenarioError::ScenarioError(std::string file, Place place, std::string what, std::string expected)
    : std::runtime_error([&] {
        std::string s = file;
        if (place.line > 0) s += ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
        s += ": ";
        if (!place.path.empty()) s += place.path + ": ";
        s += what;
        if (!expected.empty()) s += "; expected " + expected;
        return s;
      }()),
      file_(std::move(file)),
      place_(std::move(place)),
      problem_(std::move(what)),
      expected_(std::move(expected)) {}

char const* stepKindName(StepKind kind) {
  for (auto const& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

std::string stepKindList() {
  std::string out;
  for (auto const& k : kKinds) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out;
}

Scenario parseScenarioText(std::string const& text, std::string const& file) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (json::parse_error const& e) {
    // Line and column of the byte the parser stopped at.
    Place place;
    place.line = 1;
    place.column = 1;
    std::size_t stop = e.byte == 0 ? 0 : std::min<std::size_t>(e.byte - 1, text.size());
    for (std::size_t i = 0; i < stop; ++i) {
      if (text[i] == '\n') {
        ++place.line;
        place.column = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
        ++place.column;
      }
    }
    // The parser's own words after its position prefix: "syntax error while parsing object - ...".
    std::string what = e.what();
    auto colon = what.find(": ", what.find("column"));
    what = colon == std::string::npos ? what : what.substr(colon + 2);
    std::string expected;
    auto exp = what.find("; expected ");
    if (exp != std::string::npos) {
      expected = what.substr(exp + 11);
      what = what.substr(0, exp);
    } else {
      expected = "well-formed JSON";
    }
    throw ScenarioError(file, place, what, expected);
  }
  PlaceIndex index(text);
  Checker c(file, index);
  c.object(doc, "", {"name", "about", "start", "subAgents", "chips", "steps"});
  Scenario s;
  s.file = file;
  s.name = doc.contains("name") ? c.nonEmptyText(doc["name"], "name") : baseName(file);
  if (doc.contains("about")) s.about = c.text(doc["about"], "about");
  if (doc.contains("start")) s.start = c.number(doc["start"], "start", 0, 1e9);
  if (doc.contains("subAgents")) {
    std::string v = c.text(doc["subAgents"], "subAgents");
    if (v == "stand-in") {
      s.subAgents = SubAgents::standIn;
    } else if (v != "plug-in") {
      c.fail("subAgents", "found " + typeName(doc["subAgents"]), "\"plug-in\" or \"stand-in\"");
    }
  }
  if (doc.contains("chips")) {
    c.array(doc["chips"], "chips", "chips");
    std::set<std::uint32_t> modules;
    for (std::size_t i = 0; i < doc["chips"].size(); ++i) {
      std::string p = Checker::at("chips", i);
      ChipSpec chip = parseChip(c, doc["chips"][i], p);
      if (!modules.insert(chip.module).second) {
        c.fail(Checker::sub(p, "module"), "module " + std::to_string(chip.module) + " is already a chip",
               "a module id no other chip has");
      }
      s.chips.push_back(chip);
    }
  }
  if (doc.contains("steps")) {
    c.array(doc["steps"], "steps", "steps");
    double reached = 0;  // seconds after the start
    for (std::size_t i = 0; i < doc["steps"].size(); ++i) {
      std::string p = Checker::at("steps", i);
      Step step = parseStep(c, doc["steps"][i], p);
      if (step.at >= 0) {
        if (step.at < reached) {
          std::ostringstream what, want;
          what << "\"at\" " << step.at << " lies before " << reached << ", which the steps before reach";
          want << "a time of at least " << reached;
          c.fail(Checker::sub(p, "at"), what.str(), want.str());
        }
        reached = step.at;
      }
      if (step.kind == StepKind::advance) reached += step.seconds;
      s.steps.push_back(std::move(step));
    }
  }
  return s;
}

Scenario parseScenarioFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path, Place{}, "cannot be read", "a readable scenario file");
  std::stringstream buf;
  buf << in.rdbuf();
  return parseScenarioText(buf.str(), path);
}

}  // namespace KeldaHost
