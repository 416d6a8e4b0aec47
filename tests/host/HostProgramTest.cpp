// keldal2-host run as its own program, as a person or a script runs it: refused scenarios, the summary for
// scripts, and a warm restart in a second process on the DMA memory the first one left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "DmaMem/DmaMem.h"

namespace {

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char dirTemplate[] = "/tmp/keldal2-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
    ns_ = "hosttest-" + std::to_string(getpid());
  }
  void TearDown() override {
    DmaMem::dropNamespace(ns_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string file(std::string const& name, std::string const& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  Ran host(std::string const& args) {
    std::string out = dir_ + "/out", err = dir_ + "/err";
    std::string cmd = std::string("BLINKLOG_DISABLE=1 '") + KELDAL2_HOST_PATH + "' --dma-namespace " + ns_ +
                      " " + args + " >'" + out + "' 2>'" + err + "'";
    Ran r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read(out);
    r.err = read(err);
    return r;
  }
  static std::string read(std::string const& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
  std::string ns_;
};

TEST_F(HostProgram, aScenarioWithASyntaxErrorOrAnUnknownRecordKindIsRefusedAndNothingRuns) {
  struct Case {
    char const* text;
    char const* place;
  } const cases[] = {
      {"{\n  \"chips\": [{\"module\": 0, \"model\": 5}],\n  \"steps\": [{\"advance\": 1}\n}\n",
       "bad.json:4:1: syntax error while parsing array - unexpected '}'; expected ']'"},
      {"{\n  \"chips\": [{\"module\": 0, \"model\": 5}],\n  \"steps\": [{\"advance\": 1}, {\"teleport\": "
       "3}]\n}\n",
       "bad.json:3:30: steps[1].teleport: unknown record kind \"teleport\"; expected one of advance, "
       "insertChip, "
       "removeChip, command, warmRestart, expect"},
  };
  for (auto const& c : cases) {
    std::string path = file("bad.json", c.text);
    Ran r = host("'" + path + "'");
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_EQ(r.out, "") << "nothing may run: " << r.out;
    EXPECT_EQ(r.err, "keldal2-host: scenario refused, nothing was run: " + dir_ + "/" + c.place + "\n");
  }
  // Nothing ran: no chip was left in DMA memory for a later process.
  DmaMem::namespaceIs(ns_);
  EXPECT_TRUE(DmaMem::blockNames().empty());
}

TEST_F(HostProgram, aRefusedScenarioWithJsonPrintsAJsonErrorObject) {
  std::string path = file("bad.json", "{\"steps\": [\n  {\"advance\": \"soon\"}]}\n");
  Ran r = host("--json '" + path + "'");
  EXPECT_EQ(r.status, 2);
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["refused"], true);
  EXPECT_EQ(j["file"], path);
  EXPECT_EQ(j["line"], 2);
  EXPECT_EQ(j["column"], 15);
  EXPECT_EQ(j["path"], "steps[0].advance");
  EXPECT_EQ(j["problem"], "found the text \"soon\"");
  EXPECT_EQ(j["exitStatus"], 2);
  EXPECT_NE(r.err.find("scenario refused"), std::string::npos);
}

TEST_F(HostProgram, badArgumentsAreRefused) {
  EXPECT_EQ(host("--frobnicate").status, 2);
  EXPECT_EQ(host("--quiet --json").status, 2);
  EXPECT_EQ(host("--plugin").status, 2);
  EXPECT_EQ(host("--dma-namespace 'not a name' --json").status, 2);
}

TEST_F(HostProgram, aWarmRestartInASecondProcessFindsTheFirstProcesssDmaMemory) {
  std::string first = file(
      "first.json",
      R"({"subAgents": "stand-in", "chips": [{"module": 0, "model": 5, "genId": 3}, {"module": 1, "model": 8}]})");
  std::string second =
      file("second.json",
           R"({"subAgents": "stand-in", "chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [{"expect": {"chips": [0, 1], "dmaBlocks": ["ChipSim-Image0", "ChipSim-Image1"]}}]})");
  Ran cold = host("--json '" + first + "'");
  auto c = nlohmann::json::parse(cold.out);
  EXPECT_EQ(c["warm"], false);
  EXPECT_TRUE(c["dmaFound"].empty());

  Ran warm = host("--warm --json '" + second + "'");
  auto w = nlohmann::json::parse(warm.out);
  EXPECT_EQ(w["warm"], true);
  EXPECT_EQ(w["dmaFound"], (nlohmann::json{"ChipSim-Image0", "ChipSim-Image1"}));
  ASSERT_EQ(w["chips"].size(), 2u);
  EXPECT_EQ(w["chips"][0]["restored"], true);
  EXPECT_EQ(w["chips"][0]["genId"], 3);
  EXPECT_EQ(w["chips"][1]["restored"], true);
  for (auto const& s : w["steps"]) {
    if (s["kind"] == "expect") {
      EXPECT_EQ(s["outcome"], "ok") << s.dump();
    }
  }
  // The summary says which sub-agents were host stand-ins and what those do.
  ASSERT_EQ(w["subAgents"].size(), 2u);
  for (auto const& a : w["subAgents"]) {
    if (a["madeBy"] == "host stand-in") {
      EXPECT_NE(a["standIn"].get<std::string>().find("only take the agent's hooks"), std::string::npos)
          << a.dump();
    } else {
      EXPECT_EQ(a["madeBy"], "plug-in") << a.dump();
    }
  }
  EXPECT_EQ(w["agent"], "active");
  // The exit status and the summary agree.
  EXPECT_EQ(warm.status, w["exitStatus"].get<int>());
}

}  // namespace
