// keldal2-host on damaged state: the DMA memory a first process left, damaged before a second process starts
// warm on it, and two processes at once on one run folder and DMA namespace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "KeldaTestPaths.h"

namespace {

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Damage : public ::testing::Test {
 public:
  void SetUp() override {
    char dirTemplate[] = "/tmp/keldal2-damage-test-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
    run_ = dir_ + "/run";
    ns_ = "damagetest-" + std::to_string(getpid());
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string file(std::string const& name, std::string const& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string command(std::string const& args, std::string const& tag, bool quiet = true,
                      std::string const& ns = {}) const {
    return std::string("BLINKLOG_DISABLE=1 '") + KELDAL2_HOST_PATH + "' --run-dir '" + run_ +
           "' --dma-namespace " + (ns.empty() ? ns_ : ns) + (quiet ? " --quiet " : " ") + args + " >'" +
           dir_ + "/" + tag + ".out' 2>'" + dir_ + "/" + tag + ".err'";
  }
  Ran collect(int raw, std::string const& tag) const {
    Ran r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(dir_ + "/" + tag + ".out");
    r.err = readFile(dir_ + "/" + tag + ".err");
    return r;
  }
  Ran host(std::string const& args, std::string const& ns = {}) {
    return collect(std::system(command(args, "host", true, ns).c_str()), "host");
  }

  // The file in the run folder that holds the named block, as the registry's records name it: a 32-byte
  // header, then records of 176 bytes (name[96], owner[64], bus address, bytes, id, in-use mark).
  std::string blockFile(std::string const& name) const {
    std::string const reg = readFile(run_ + "/kdma." + ns_ + ".reg");
    for (std::size_t at = 32; at + 176 <= reg.size(); at += 176) {
      std::uint32_t id = 0, inUse = 0;
      std::memcpy(&id, reg.data() + at + 168, 4);
      std::memcpy(&inUse, reg.data() + at + 172, 4);
      if (inUse == 1 && std::string(reg.data() + at) == name)
        return run_ + "/kdma." + ns_ + "." + std::to_string(id);
    }
    return {};
  }

  std::string dir_;
  std::string run_;
  std::string ns_;
};

// Rewrites 32-bit word `offset` of a file with what `change` makes of it.
void changeWord(std::string const& path, long offset,
                std::function<std::uint32_t(std::uint32_t)> const& change) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  std::uint32_t v = 0;
  f.seekg(offset);
  f.read(reinterpret_cast<char*>(&v), 4);
  v = change(v);
  f.seekp(offset);
  f.write(reinterpret_cast<char const*>(&v), 4);
}

// Two chips with L2MC tables: each learns on one port, the operator's static MAC and one multicast group.
constexpr char const* kChips =
    R"("chips": [{"module": 0, "model": 8, "genId": 7}, {"module": 1, "model": 8, "genId": 9}],
  "staticMacs": [{"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"}])";

constexpr char const* kMacs = R"(
  {"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"},
  {"vlan": 20, "mac": "00:1c:73:00:20:13", "interface": "Ethernet1/2"})";
// Learned on chip 0: dynamic, so a module taken for another chip loses it.
constexpr char const* kMacOfChip0 = R"({"vlan": 10, "mac": "00:1c:73:00:10:1d", "interface": "Ethernet0/1"})";

TEST_F(Damage, aWarmStartOnDamagedStateLogsEachDamageAndSoftwareAndChipsAgreeOnWhatIsKept) {
  std::string const group =
      R"({"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}})";
  std::string const first = file("first.json", std::string("{") + kChips + R"(,
  "steps": [
    {"advance": 1},
    {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 30, "sources": 30}},
    {"traffic": {"module": 1, "port": 2, "vlan": 20, "src": "00:1c:73:00:20:00", "count": 20, "sources": 20}},
    )" + group + R"(,
    {"advance": 3},
    {"expect": {"softwareMacs": 52, "macTablesAgree": true, "l2mcTablesAgree": true}}]})");

  struct Case {
    char const* name;
    std::function<void(Damage&)> damage;
    char const* log;
    bool keepsChip0Macs;
  } const cases[] = {
      {"MAC shadow cut to 4096 bytes",
       [](Damage& t) { ASSERT_EQ(truncate(t.blockFile("KeldaL2-HwMacTblShadow").c_str(), 4096), 0); },
       "DMAMEM_BLOCK_DAMAGED", true},
      {"MAC shadow cut to 0 bytes",
       [](Damage& t) { ASSERT_EQ(truncate(t.blockFile("KeldaL2-HwMacTblShadow").c_str(), 0), 0); },
       "DMAMEM_BLOCK_DAMAGED", true},
      {"MAC shadow deleted",
       [](Damage& t) { ASSERT_EQ(unlink(t.blockFile("KeldaL2-HwMacTblShadow").c_str()), 0); },
       "DMAMEM_BLOCK_DAMAGED", true},
      {"L2MC shadow deleted",
       [](Damage& t) { ASSERT_EQ(unlink(t.blockFile("KeldaL2mcHwShadow0").c_str()), 0); },
       "DMAMEM_BLOCK_DAMAGED", true},
      {"wrong magic",
       [](Damage& t) {
         changeWord(t.blockFile("KeldaL2-HwMacTblShadow"), 0x2000, [](auto) { return 0x12345678u; });
       },
       "KELDAL2_MAC_SHADOW_HEADER_UNKNOWN", true},
      {"changed generation id of module 0",
       [](Damage& t) {
         changeWord(t.blockFile("KeldaL2-HwMacTblShadow"), 0x2014, [](auto v) { return v + 1; });
       },
       "KELDAL2_MAC_MODULE_REPLACED", false},
      {"flipped bytes in the table size",
       [](Damage& t) {
         changeWord(t.blockFile("KeldaL2-HwMacTblShadow"), 0x2004, [](auto v) { return v ^ 0x00ff0000u; });
       },
       "KELDAL2_MAC_SHADOW_WIPED", true},
      {"L2MC index shadow's id count set past the id space",
       [](Damage& t) {
         std::string const index = t.blockFile("KeldaL2mcIndexHwShadow");
         struct stat st;
         ASSERT_EQ(stat(index.c_str(), &st), 0);
         changeWord(index, static_cast<long>(st.st_size) - 4, [](auto) { return 0x7fffffffu; });
       },
       "KELDAL2_MCAST_INDEX_SHADOW_DAMAGED", true},
      {"registry cut to 100 bytes",
       [](Damage& t) { ASSERT_EQ(truncate((t.run_ + "/kdma." + t.ns_ + ".reg").c_str(), 100), 0); },
       "DMAMEM_REGISTRY_DAMAGED", false},
      {"registry's magic word overwritten",
       [](Damage& t) { changeWord(t.run_ + "/kdma." + t.ns_ + ".reg", 0, [](auto) { return 0x58585858u; }); },
       "DMAMEM_REGISTRY_DAMAGED", false},
      {"registry removed",
       [](Damage& t) { ASSERT_EQ(unlink((t.run_ + "/kdma." + t.ns_ + ".reg").c_str()), 0); },
       "DMAMEM_REGISTRY_DAMAGED", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Ran cold = host("'" + first + "'");
    ASSERT_EQ(cold.status, 0) << cold.out << cold.err;
    c.damage(*this);
    if (HasFatalFailure()) return;
    // The registry's damage takes the chips' saved images with it: they come back empty, as new chips, and
    // software holds nothing either (the operator's static MACs come back from the bridging library, whose
    // status the harness does not keep across processes).
    bool const chipsKept = std::string(c.log) != "DMAMEM_REGISTRY_DAMAGED";
    std::string present;
    if (chipsKept)
      present = std::string(R"(, "macsPresent": [)") + kMacs +
                (c.keepsChip0Macs ? std::string(",\n") + kMacOfChip0 : "") + "]";
    std::string const second = file("second.json", std::string("{") + kChips + R"(,
  "steps": [
    )" + group + R"(,
    {"advance": 3},
    {"expect": {"agent": "active",
                "stagesComplete": ["HardwareAgent", "FeatureAgent", "L2MacAddrSmReconcile", "L2McastSmReconcile"],
                "macTablesAgree": true, "l2mcTablesAgree": true)" +
                                                       present + R"(}}]})");
    Ran warm = host("--warm '" + second + "'");
    EXPECT_EQ(warm.status, 0) << warm.out << warm.err;
    EXPECT_NE(warm.err.find(std::string("%") + c.log + "-"), std::string::npos) << warm.err;
  }
}

// The run folder's FIFO socket and trace file serve one process: a second one is refused on the same
// namespace and on another one alike, naming the holder, and changes nothing of the first's.
TEST_F(Damage, aSecondProcessOnTheSameRunFolderIsRefusedWhileTheFirstGoesOn) {
  // Long enough that the first is still running when the second is refused: a learn storm aged twice.
  std::string const busy = file("busy.json", std::string("{") + kChips + R"(,
  "steps": [
    {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 20000, "sources": 20000, "rate": 1000}},
    {"agingTime": 10},
    {"advance": 40},
    {"expect": {"macTablesAgree": true}}]})");
  pid_t first = fork();
  if (first == 0) {
    execl("/bin/sh", "sh", "-c", command("'" + busy + "'", "first").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The first has claimed the namespace once its lock is in the run folder.
  std::string const lock = run_ + "/kdma." + ns_ + ".lock";
  for (int i = 0; i < 2000 && access(lock.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(access(lock.c_str(), F_OK), 0) << "the first process never claimed the namespace";

  std::string const quick = file("quick.json", std::string("{") + kChips + "}");
  std::string const holder = " is in use by another process (process ";
  struct Case {
    std::string ns;
    std::string refusal;
  } const cases[] = {
      {ns_, "DMA namespace " + ns_ + " in " + run_ + holder},
      {ns_ + "-other", "run folder " + run_ + holder},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.ns);
    Ran second = host("'" + quick + "'", c.ns);
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find(c.refusal), std::string::npos) << second.out << second.err;
  }
  EXPECT_EQ(access((run_ + "/kdma." + ns_ + "-other.reg").c_str(), F_OK), -1)
      << "the refused run made a registry";

  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  Ran firstRan = collect(status, "first");
  EXPECT_EQ(firstRan.status, 0) << firstRan.out << firstRan.err;
}

// This test process in the run's DMA folder and namespace while it lives, then back where it was.
class InRunNamespace {
 public:
  InRunNamespace(std::string const& dir, std::string const& ns)
      : dir_(DmaMem::directory()), ns_(DmaMem::currentNamespace()) {
    DmaMem::directoryIs(dir);
    DmaMem::namespaceIs(ns);
  }
  ~InRunNamespace() {
    DmaMem::releaseNamespace();
    DmaMem::directoryIs(dir_);
    DmaMem::namespaceIs(ns_);
  }
  InRunNamespace(InRunNamespace const&) = delete;
  InRunNamespace& operator=(InRunNamespace const&) = delete;

 private:
  std::string dir_;
  std::string ns_;
};

// The new process of a fast upgrade starts warm while the old one is still ending: it waits for the
// namespace, boundedly. This test process holds the namespace in the old one's place.
TEST_F(Damage, aWarmStartWaitsBoundedlyForTheProcessHoldingItsNamespace) {
  std::string const first = file("first.json", std::string("{") + kChips + R"(,
  "steps": [
    {"advance": 1},
    {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 5, "sources": 5}},
    {"advance": 3}]})");
  std::string const second = file("second.json", std::string("{") + kChips + R"(,
  "steps": [{"advance": 3}, {"expect": {"agent": "active", "macsKept": true, "macTablesAgree": true}}]})");
  Ran cold = host("'" + first + "'");
  ASSERT_EQ(cold.status, 0) << cold.out << cold.err;

  InRunNamespace in(run_, ns_);
  std::string why;
  ASSERT_TRUE(DmaMem::claimNamespace(&why)) << why;
  std::string const held = "DMA namespace " + ns_ + " in " + run_ +
                           " is in use by another process (process " + std::to_string(getpid()) + ")";

  // Held past the wait: refused, naming the holder and the wait.
  Ran refused = host("--warm --namespace-wait 0.3 '" + second + "'");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find(held + "; after waiting 0.30 s this run was refused and changed nothing"),
            std::string::npos)
      << refused.out << refused.err;

  // Given up within the wait: the warm start goes on from what the first left.
  pid_t waiter = fork();
  if (waiter == 0) {
    execl("/bin/sh", "sh", "-c", command("--warm '" + second + "'", "waiter", false).c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Given up once the waiter says it waits.
  for (int i = 0; i < 3000 && readFile(dir_ + "/waiter.out").find("waiting up to") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  DmaMem::releaseNamespace();
  int status = 0;
  ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
  Ran ran = collect(status, "waiter");
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(ran.out.find(held + "; waiting up to 30 s for it to end"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("DMA namespace " + ns_ + " claimed after "), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("warm start, "), std::string::npos) << ran.out;
}

}  // namespace
