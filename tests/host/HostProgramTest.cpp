// keldal2-host run as its own program, as a person or a script runs it: refused scenarios, the summary for
// scripts, and a warm restart in a second process on the DMA memory the first one left.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "KeldaTestPaths.h"
#include "Scenario.h"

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
    processNamespace_ = DmaMem::currentNamespace();
  }
  void TearDown() override {
    // A test that looked into the programs' namespace hands the process its own back: blocks that later
    // tests of this process make must go with the process's namespace, not with this one.
    DmaMem::namespaceIs(processNamespace_);
    DmaMem::dropNamespace(ns_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string file(std::string const& name, std::string const& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // Runs keldal2-host with its run folder in the test's folder.
  Ran host(std::string const& args) {
    std::string out = dir_ + "/out", err = dir_ + "/err";
    std::string cmd = std::string("BLINKLOG_DISABLE=1 '") + KELDAL2_HOST_PATH + "' --run-dir '" + dir_ +
                      "/run' --dma-namespace " + ns_ + " " + args + " >'" + out + "' 2>'" + err + "'";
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
  std::string processNamespace_;
};

TEST_F(HostProgram, aScenarioWithASyntaxErrorOrAnUnknownRecordKindIsRefusedAndNothingRuns) {
  struct Case {
    char const* text;
    std::string place;
  } const cases[] = {
      {"{\n  \"chips\": [{\"module\": 0, \"model\": 5}],\n  \"steps\": [{\"advance\": 1}\n}\n",
       "bad.json:4:1: syntax error while parsing array - unexpected '}'; expected ']'"},
      {"{\n  \"chips\": [{\"module\": 0, \"model\": 5}],\n  \"steps\": [{\"advance\": 1}, {\"teleport\": "
       "3}]\n}\n",
       "bad.json:3:30: steps[1].teleport: unknown record kind \"teleport\"; expected one of " +
           KeldaHost::stepKindList()},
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
  DmaMem::directoryIs(dir_ + "/run");
  EXPECT_TRUE(DmaMem::blockNames().empty());
  DmaMem::directoryIs("");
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

// The files a path names, one level deep (none when it does not exist).
std::set<std::string> filesIn(std::string const& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto const& e : std::filesystem::directory_iterator(dir, ec))
    names.insert(e.path().filename().string());
  return names;
}

TEST_F(HostProgram, aRunLeavesNoFileOutsideItsRunFolderAndAColdStartCleansThePreviousRuns) {
  std::string const cwd = dir_ + "/cwd", run = dir_ + "/run";
  ASSERT_EQ(mkdir(cwd.c_str(), 0700), 0);
  auto runOnce = [&](char const* extra, char const* scenario = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      dup2(devNull, 2);
      unsetenv("BLINKLOG_DISABLE");
      unsetenv("BLINKLOGDIR");
      unsetenv("KELDA_DMAMEM_DIR");
      execl(KELDAL2_HOST_PATH, KELDAL2_HOST_PATH, "--run-dir", run.c_str(), "--dma-namespace", ns_.c_str(),
            "--quiet", extra, scenario, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Nothing in the working folder, no trace file of its own in /tmp, no shared-memory object.
    EXPECT_TRUE(filesIn(cwd).empty());
    EXPECT_EQ(access(("/tmp/KeldaL2-" + std::to_string(pid) + ".blg").c_str(), F_OK), -1);
    for (auto const& f : filesIn("/dev/shm"))
      EXPECT_EQ(f.rfind("kdma." + ns_ + ".", 0), std::string::npos) << f;
  };
  runOnce(nullptr);
  // The run folder holds the trace file and the DMA memory, the chips saved for a later warm process.
  std::set<std::string> held = filesIn(run);
  EXPECT_TRUE(held.count("KeldaL2.blg"));
  EXPECT_TRUE(held.count("kdma." + ns_ + ".reg"));
  // A stale trace file goes on a cold start; the blocks of another namespace stay.
  std::ofstream(run + "/Old.blg") << "stale";
  std::ofstream(run + "/kdma.other.reg") << "another namespace";
  runOnce(nullptr);
  held = filesIn(run);
  EXPECT_FALSE(held.count("Old.blg"));
  EXPECT_TRUE(held.count("kdma.other.reg"));
  EXPECT_TRUE(held.count("KeldaL2.blg"));
  std::ofstream(run + "/Old.blg") << "kept";
  // The second process of the README: warm, on what the default scenario left.
  runOnce("--warm", KELDAL2_SOURCE_DIR "/scenarios/warm.json");
  EXPECT_TRUE(filesIn(run).count("Old.blg"));
}

// The agent opens its FIFO socket only in a folder no one else may reach: a run folder that others may read
// or enter (not only write to) is refused at the start, naming the folder and the mode it needs.
TEST_F(HostProgram, aRunFolderThatIsNotPrivateToItsUserIsRefused) {
  for (mode_t const mode : {0777, 0755, 0750, 0701}) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    SCOPED_TRACE(text);
    std::string const open = dir_ + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), mode), 0);
    Ran r = host("--run-dir '" + open + "' --json");
    EXPECT_EQ(r.status, 2);
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["started"], false);
    EXPECT_EQ(j["failures"][0],
              "run folder " + open + ": has mode " + text + "; it must be private to its user (mode 0700)")
        << r.out;
    EXPECT_EQ(rmdir(open.c_str()), 0) << "nothing was made in it";
  }
}

TEST_F(HostProgram, theInstalledTreeFindsItsPluginAndScenarioAndRunsTheDefaultScenario) {
  std::string const prefix = dir_ + "/prefix";
  std::string cmd = std::string("'") + KELDAL2_CMAKE_COMMAND + "' --install '" + KELDAL2_BINARY_DIR +
                    "' --prefix '" + prefix + "' >'" + dir_ + "/install.log' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read(dir_ + "/install.log");
  for (char const* f : {"/bin/keldal2-host", "/lib/libKeldaL2.so", "/lib/libKeldaPlatform.so",
                        "/share/keldal2/scenarios/default.json"}) {
    EXPECT_EQ(access((prefix + f).c_str(), F_OK), 0) << f;
  }
  std::string out = dir_ + "/installed.json";
  cmd = "env -u KELDAL2_PLUGIN BLINKLOG_DISABLE=1 '" + prefix + "/bin/keldal2-host' --run-dir '" + dir_ +
        "/run' --dma-namespace " + ns_ + " --json >'" + out + "' 2>/dev/null";
  int raw = std::system(cmd.c_str());
  auto j = nlohmann::json::parse(read(out));
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
  EXPECT_EQ(j["passed"], true) << j.dump(2);
  EXPECT_EQ(j["plugin"], prefix + "/lib/libKeldaL2.so");
  EXPECT_EQ(j["file"], prefix + "/share/keldal2/scenarios/default.json");
  EXPECT_EQ(j["scenario"], "default");
}

// A copy of the build folder runs what it holds: the program finds the platform library and the plug-in
// beside itself, and the line that names the plug-in names the files that run.
TEST_F(HostProgram, aCopiedBuildFolderRunsItsOwnLibraries) {
  std::filesystem::path const copy = std::filesystem::canonical(dir_) / "copy";
  std::filesystem::path const lib = std::filesystem::path(KELDAL2_PLUGIN_PATH).parent_path();
  std::filesystem::create_directories(copy / "bin");
  std::filesystem::create_directories(copy / "lib");
  std::filesystem::copy_file(KELDAL2_HOST_PATH, copy / "bin/keldal2-host");
  for (char const* f : {"libKeldaL2.so", "libKeldaPlatform.so"})
    std::filesystem::copy_file(lib / f, copy / "lib" / f);
  std::string const scenario = file("one.json", R"({"chips": [{"module": 0, "model": 5}]})");
  std::string const out = dir_ + "/copy.out";
  std::string const cmd = "env -u KELDAL2_PLUGIN BLINKLOG_DISABLE=1 '" +
                          (copy / "bin/keldal2-host").string() + "' --run-dir '" + dir_ +
                          "/run' --dma-namespace " + ns_ + " '" + scenario + "' >'" + out + "' 2>&1";
  int const raw = std::system(cmd.c_str());
  std::string const said = read(out);
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << said;
  EXPECT_NE(said.find("plug-in " + (copy / "lib/libKeldaL2.so").string() + " (platform library " +
                      (copy / "lib/libKeldaPlatform.so").string() + ") loaded: "),
            std::string::npos)
      << said;
}

// The entries of an ELF file's library search path (DT_RUNPATH, or DT_RPATH), split at each ':' as the
// loader splits them, an empty one kept; `found` says whether the file has either.
template <class Ehdr, class Shdr, class Dyn>
std::vector<std::string> searchPathOf(std::string const& bytes, bool* found) {
  std::vector<std::string> entries;
  *found = false;
  if (bytes.size() < sizeof(Ehdr)) return entries;
  Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  auto section = [&](std::size_t i) {
    Shdr sh{};
    std::size_t const at = eh.e_shoff + i * sizeof(Shdr);
    if (at + sizeof sh <= bytes.size()) std::memcpy(&sh, bytes.data() + at, sizeof sh);
    return sh;
  };
  for (std::size_t i = 0; i < eh.e_shnum; ++i) {
    Shdr const dyn = section(i);
    if (dyn.sh_type != SHT_DYNAMIC) continue;
    Shdr const strings = section(dyn.sh_link);
    for (std::size_t at = dyn.sh_offset; at + sizeof(Dyn) <= dyn.sh_offset + dyn.sh_size; at += sizeof(Dyn)) {
      Dyn d;
      std::memcpy(&d, bytes.data() + at, sizeof d);
      if (d.d_tag != DT_RUNPATH && d.d_tag != DT_RPATH) continue;
      *found = true;
      std::string const path = bytes.c_str() + strings.sh_offset + d.d_un.d_val;
      std::size_t from = 0;
      for (std::size_t colon; (colon = path.find(':', from)) != std::string::npos; from = colon + 1)
        entries.push_back(path.substr(from, colon - from));
      entries.push_back(path.substr(from));
    }
  }
  return entries;
}

// The program and the plug-in find their libraries by their own folder, and their search paths hold no
// empty entry (which the loader takes for the working directory): a copy of the program without its lib/
// folder, run where a platform library and a plug-in lie, loads neither and the loader says what it lacks.
TEST_F(HostProgram, theBuildTreesSearchPathsNameOnlyTheirOwnFolders) {
  struct Case {
    char const* file;
    char const* entry;  // the one entry of its search path
  } const cases[] = {{KELDAL2_HOST_PATH, "$ORIGIN/../lib"}, {KELDAL2_PLUGIN_PATH, "$ORIGIN"}};
  for (Case const& c : cases) {
    std::string const bytes = read(c.file);
    bool found = false;
    std::vector<std::string> const entries =
        bytes.size() > EI_CLASS && bytes[EI_CLASS] == ELFCLASS32
            ? searchPathOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(bytes, &found)
            : searchPathOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(bytes, &found);
    EXPECT_TRUE(found) << c.file;
    EXPECT_EQ(entries, std::vector<std::string>{c.entry}) << c.file;
  }
  std::filesystem::path const copy = std::filesystem::canonical(dir_) / "alone";
  std::filesystem::path const lib = std::filesystem::path(KELDAL2_PLUGIN_PATH).parent_path();
  std::filesystem::create_directories(copy / "bin");
  std::filesystem::create_directories(copy / "work");
  std::filesystem::copy_file(KELDAL2_HOST_PATH, copy / "bin/keldal2-host");
  for (char const* f : {"libKeldaL2.so", "libKeldaPlatform.so"})
    std::filesystem::copy_file(lib / f, copy / "work" / f);
  std::string const out = dir_ + "/alone.out";
  std::string const cmd = "cd '" + (copy / "work").string() +
                          "' && env -u KELDAL2_PLUGIN -u LD_LIBRARY_PATH '" +
                          (copy / "bin/keldal2-host").string() + "' --run-dir '" + dir_ +
                          "/run' --dma-namespace " + ns_ + " --json >'" + out + "' 2>&1";
  int const raw = std::system(cmd.c_str());
  std::string const said = read(out);
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 127) << said;
  EXPECT_NE(said.find("error while loading shared libraries: "), std::string::npos) << said;
  EXPECT_NE(said.find(".so: cannot open shared object file"), std::string::npos) << said;
}

TEST_F(HostProgram, badArgumentsAreRefused) {
  EXPECT_EQ(host("--frobnicate").status, 2);
  EXPECT_EQ(host("--quiet --json").status, 2);
  EXPECT_EQ(host("--plugin").status, 2);
  EXPECT_EQ(host("--dma-namespace 'not a name' --json").status, 2);
  // An empty value is no default: refused, and nothing runs (no DMA memory is made anywhere).
  struct Case {
    char const* args;
    char const* said;
  } const cases[] = {
      {"--dma-namespace '' --json", "--dma-namespace needs a name, not \"\""},
      {"--run-dir '' --json", "--run-dir needs a folder, not \"\""},
      {"--run-dir '' --warm --json", "--run-dir needs a folder, not \"\""},
  };
  for (Case const& c : cases) {
    Ran const r = host(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    for (auto const& e : std::filesystem::directory_iterator("/dev/shm"))
      EXPECT_EQ(e.path().filename().string().find("kdma." + ns_), std::string::npos) << c.args;
  }
}

// The regular files of a folder with their contents (the FIFO socket left out).
std::map<std::string, std::string> contentsOf(std::string const& dir) {
  std::map<std::string, std::string> files;
  for (auto const& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    files[e.path().filename().string()] = s.str();
  }
  return files;
}

// A library the host cannot make its agent from (the platform library, which lists the host's types but not
// the agent's) is refused before the world starts, warm or cold: no chip is inserted, no traffic played, no
// block of DMA memory or trace file changed, so the next good warm start finds what the first run left.
TEST_F(HostProgram, aPluginWithoutTheAgentsTypeIsRefusedAndLeavesTheRunFolderAsItWas) {
  std::string const first =
      file("first.json", R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
    "steps": [{"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01", "count": 6, "sources": 6}},
              {"advance": 2}]})");
  std::string const second =
      file("second.json", R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
    "steps": [{"advance": 3},
              {"expect": {"softwareMacs": 6, "macsKept": true, "chipCounts": {"0": {"l2Entries": 6}}}},
              {"traffic": {"module": 1, "port": 2, "vlan": 10, "src": "00:1c:73:00:01:01", "count": 4, "sources": 4}},
              {"advance": 2}, {"expect": {"softwareMacs": 10}}]})");
  ASSERT_EQ(host("'" + first + "'").status, 0);
  std::string const run = dir_ + "/run";
  auto const left = contentsOf(run);
  ASSERT_TRUE(left.count("kdma." + ns_ + ".reg"));
  std::string const platform =
      (std::filesystem::path(KELDAL2_PLUGIN_PATH).parent_path() / "libKeldaPlatform.so").string();
  for (char const* mode : {"--warm", ""}) {
    SCOPED_TRACE(*mode ? mode : "cold");
    Ran r = host(std::string(mode) + " --json --plugin '" + platform + "' '" + second + "'");
    EXPECT_EQ(r.status, 2) << r.out;
    auto const j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["started"], false);
    EXPECT_TRUE(j["chips"].empty()) << j["chips"].dump();
    std::vector<std::string> const failures(j["failures"].begin(), j["failures"].end());
    std::string const canonical = std::filesystem::canonical(platform).string();
    EXPECT_EQ(
        failures,
        (std::vector<std::string>{"the plug-in " + canonical +
                                  " lists no type KeldaL2::KeldaL2Agent: the host cannot make its agent"}))
        << r.out;
    EXPECT_NE(r.out.find("\"the run folder and the DMA memory were left as they were\""), std::string::npos)
        << r.out;
    EXPECT_TRUE(contentsOf(run) == left) << "the refused run changed its run folder";
  }
  Ran warm = host("--warm '" + second + "'");
  EXPECT_EQ(warm.status, 0) << warm.out;
}

TEST_F(HostProgram, aWarmRestartInASecondProcessFindsTheFirstProcesssDmaMemory) {
  std::string first =
      file("first.json", R"({"chips": [{"module": 0, "model": 5, "genId": 3}, {"module": 1, "model": 8}]})");
  std::string second = file("second.json",
                            R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [{"expect": {"chips": [0, 1], "dmaBlocks": ["ChipSim-Image0", "ChipSim-Image1"]}}]})");
  Ran cold = host("--json '" + first + "'");
  auto c = nlohmann::json::parse(cold.out);
  EXPECT_EQ(c["warm"], false);
  EXPECT_TRUE(c["dmaFound"].empty());

  Ran warm = host("--warm --json '" + second + "'");
  auto w = nlohmann::json::parse(warm.out);
  EXPECT_EQ(w["warm"], true);
  // The chips' named blocks and their memories.
  std::set<std::string> found(w["dmaFound"].begin(), w["dmaFound"].end());
  EXPECT_TRUE(found.count("ChipSim-Image0") && found.count("ChipSim-Image1") && found.count("ChipSim-0.m0") &&
              found.count("ChipSim-1.regs"))
      << w["dmaFound"].dump();
  ASSERT_EQ(w["chips"].size(), 2u);
  EXPECT_EQ(w["chips"][0]["restored"], true);
  EXPECT_EQ(w["chips"][0]["genId"], 3);
  EXPECT_EQ(w["chips"][1]["restored"], true);
  for (auto const& s : w["steps"]) {
    if (s["kind"] == "expect") {
      EXPECT_EQ(s["outcome"], "ok") << s.dump();
    }
  }
  // The summary says who made the sub-agents: the plug-in.
  ASSERT_EQ(w["subAgents"].size(), 2u);
  for (auto const& a : w["subAgents"]) EXPECT_EQ(a["madeBy"], "plug-in") << a.dump();
  EXPECT_EQ(w["agent"], "active");
  // The exit status and the summary agree.
  EXPECT_EQ(warm.status, w["exitStatus"].get<int>());
}

}  // namespace
