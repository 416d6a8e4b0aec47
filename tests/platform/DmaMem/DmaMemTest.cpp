#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "Qit/LogHandle.h"

namespace {

// Each test works in a namespace of its own and drops it at the end.
class DmaMemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = DmaMem::currentNamespace();
    static int counter = 0;
    ns_ = "dmatest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    ASSERT_TRUE(DmaMem::namespaceIs(ns_));
  }
  void TearDown() override {
    DmaMem::dropNamespace(ns_);
    DmaMem::namespaceIs(previous_);
  }

  // Runs the helper program as a separate process and returns its exit status.
  int runHelper(char const* name, std::uint32_t bytes, std::uint32_t bus, unsigned seed) {
    return runHelperIn(ns_, name, bytes, bus, seed);
  }
  int runHelperIn(std::string const& ns, char const* name, std::uint32_t bytes, std::uint32_t bus,
                  unsigned seed) {
    std::string sBytes = std::to_string(bytes), sBus = std::to_string(bus), sSeed = std::to_string(seed);
    pid_t pid = fork();
    if (pid == 0) {
      execl(DMAMEM_HELPER_PATH, DMAMEM_HELPER_PATH, ns.c_str(), name, sBytes.c_str(), sBus.c_str(),
            sSeed.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs the helper program with these arguments; its exit status, and what it printed in `out`.
  int runHelperWith(std::vector<std::string> const& args, std::string* out = nullptr) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], STDOUT_FILENO);
      std::vector<char*> argv{const_cast<char*>(DMAMEM_HELPER_PATH)};
      for (auto const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(DMAMEM_HELPER_PATH, argv.data());
      _exit(127);
    }
    close(pipeFds[1]);
    char buf[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
      if (out) out->append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string ns_;
  std::string previous_;
};

// Whether every page of a mapping is present in memory (looked at without touching it).
bool allResident(void* p, std::size_t n) {
  std::size_t const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> present((n + page - 1) / page);
  if (mincore(p, n, present.data()) != 0) return false;
  for (unsigned char c : present) {
    if ((c & 1) == 0) return false;
  }
  return true;
}

bool allZero(void const* p, std::size_t n) {
  auto const* b = static_cast<std::uint8_t const*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (b[i]) return false;
  }
  return true;
}

TEST_F(DmaMemTest, ALaterProcessFindsTheSameBytesAtTheSameBusAddress) {
  constexpr std::uint32_t kBytes = 8468;
  std::uint32_t bus = dmamem_alloc_func("KeldaL2-HwMacTblShadow", kBytes, "@KeldaL2MacTblShadow");
  ASSERT_NE(bus, 0u);
  auto* p = static_cast<std::uint8_t*>(dmamem_map("KeldaL2-HwMacTblShadow", 1, 0, 0));
  ASSERT_NE(p, nullptr);
  for (std::uint32_t i = 0; i < kBytes; ++i) p[i] = static_cast<std::uint8_t>(7 + i);

  ASSERT_EQ(runHelper("KeldaL2-HwMacTblShadow", kBytes, bus, 7), 0);

  // The helper wrote the next pattern; this process sees it through its own mapping.
  for (std::uint32_t i = 0; i < kBytes; ++i) ASSERT_EQ(p[i], static_cast<std::uint8_t>(8 + i)) << i;
  DmaMem::BlockInfo info;
  ASSERT_TRUE(DmaMem::blockInfo("KeldaL2-HwMacTblShadow", &info));
  EXPECT_EQ(info.bytes, kBytes);
  EXPECT_EQ(info.busAddr, bus);
  EXPECT_EQ(info.owner, "@KeldaL2MacTblShadow");
}

TEST_F(DmaMemTest, ALaterProcessWithAnotherSizeOrNamespaceDoesNotGetTheBlock) {
  std::uint32_t bus = dmamem_alloc_func("KeldaL2mcHwShadow0", 4100, "owner");
  ASSERT_NE(bus, 0u);
  std::memset(dmamem_map("KeldaL2mcHwShadow0", 1, 0, 0), 0x5a, 4100);
  // Another namespace: a block of its own, so the helper's address or contents check fails.
  std::string other = ns_ + "-o";
  int status = runHelperIn(other, "KeldaL2mcHwShadow0", 4100, bus, 0x5a);
  EXPECT_TRUE(status == 3 || status == 5) << status;
  DmaMem::dropNamespace(other);
  // Another size: a new, zero-filled block, so the helper's address check fails.
  EXPECT_EQ(runHelper("KeldaL2mcHwShadow0", 4104, bus, 0), 3);
}

// The registry comes from an earlier process and may be damaged: a record that claims more bytes than its
// block holds (here 2 GiB and more, past a 32-bit file offset) must not be mapped by a later process.
TEST_F(DmaMemTest, ALaterProcessRefusesARecordLargerThanItsBlock) {
  std::uint32_t bus = dmamem_alloc_func("damaged", 4096, "t");
  ASSERT_NE(bus, 0u);
  int fd = shm_open(("/kdma." + ns_ + ".reg").c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  void* reg = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  ASSERT_NE(reg, MAP_FAILED);
  // The first record follows the 32-byte registry header: name[96], owner[64], busAddr, bytes, id, inUse.
  auto* record = static_cast<std::uint8_t*>(reg) + 32;
  std::uint32_t recordBus = 0;
  std::memcpy(&recordBus, record + 160, 4);
  ASSERT_EQ(recordBus, bus);
  for (std::uint32_t claimed : {0x80000000u, 0xfffff000u}) {
    std::memcpy(record + 164, &claimed, 4);
    EXPECT_EQ(runHelper("damaged", claimed, bus, 0), 3) << std::hex << claimed;
  }
  munmap(reg, 4096);
}

TEST_F(DmaMemTest, NewBlocksAreZeroFilledAlignedDistinctAndBelow4GiB) {
  struct Case {
    char const* name;
    std::uint32_t bytes;
  } cases[] = {{"KeldaL2-HwMacTblShadow", 8468},
               {"KeldaL2HwShadowInfo", 528},
               {"tiny", 1},
               {"KeldaL2-HwMacTblReadCache", 4718592},
               {"page", 4096}};
  std::uint32_t prevEnd = 0;
  for (auto const& c : cases) {
    std::uint32_t bus = dmamem_alloc_func(c.name, c.bytes, "t");
    ASSERT_NE(bus, 0u) << c.name;
    EXPECT_EQ(bus % 4096, 0u) << c.name;
    EXPECT_GE(bus, prevEnd) << c.name << " overlaps the block before it";
    EXPECT_LE(static_cast<std::uint64_t>(bus) + c.bytes, 0x100000000ull);
    prevEnd = bus + c.bytes;
    void* p = dmamem_map(c.name, 1, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4096, 0u);
    // Resident from the allocation on, as DMA memory is, before anything touched it.
    EXPECT_TRUE(allResident(p, c.bytes)) << c.name;
    EXPECT_TRUE(allZero(p, c.bytes)) << c.name;
    // Asking again gives the same block.
    EXPECT_EQ(dmamem_alloc_func(c.name, c.bytes, "t"), bus);
    EXPECT_EQ(dmamem_map(c.name, 1, 0, 0), p);
  }
}

TEST_F(DmaMemTest, ASecondSizeForANameReplacesTheBlockWithAZeroFilledOne) {
  std::uint32_t bus = dmamem_alloc_func("shadow", 64, "t");
  std::memset(dmamem_map("shadow", 1, 0, 0), 0xff, 64);
  std::uint32_t bus2 = dmamem_alloc_func("shadow", 128, "t");
  ASSERT_NE(bus2, 0u);
  EXPECT_NE(bus2, bus);
  EXPECT_TRUE(allZero(dmamem_map("shadow", 1, 0, 0), 128));
  EXPECT_EQ(DmaMem::busToPtr(bus, 1), nullptr) << "the old bus address no longer names memory";
}

// The process's mappings of a namespace's shared-memory objects, from /proc/self/maps.
int mappingsOf(std::string const& ns) {
  std::ifstream maps("/proc/self/maps");
  std::string const tag = "/kdma." + ns + ".";
  int n = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(tag) != std::string::npos) ++n;
  }
  return n;
}

TEST_F(DmaMemTest, DroppingANamespaceUnmapsAlsoTheBlocksThatWereReplaced) {
  ASSERT_NE(dmamem_alloc_func("shadow", 64, "t"), 0u);
  ASSERT_NE(dmamem_alloc_func("shadow", 128, "t"), 0u);
  ASSERT_NE(dmamem_alloc_func("shadow", 4096 * 3, "t"), 0u);
  EXPECT_GT(mappingsOf(ns_), 0);
  DmaMem::dropNamespace(ns_);
  EXPECT_EQ(mappingsOf(ns_), 0);
}

TEST_F(DmaMemTest, BusAddressesTurnBackIntoMemoryInsideABlockOnly) {
  std::uint32_t a = dmamem_alloc_func("a", 1000, "t");
  std::uint32_t b = dmamem_alloc_func("b", 8192, "t");
  auto* pa = static_cast<char*>(dmamem_map("a", 1, 0, 0));
  auto* pb = static_cast<char*>(dmamem_map("b", 1, 0, 0));
  struct Case {
    std::uint32_t bus;
    std::uint32_t len;
    char* expect;
  } cases[] = {
      {a, 1000, pa},
      {a + 999, 1, pa + 999},
      {a + 999, 2, nullptr},   // runs past the end
      {a + 1000, 1, nullptr},  // the gap after a
      {b + 4096, 4096, pb + 4096},
      {b + 8191, 1, pb + 8191},
      {b - 1, 1, nullptr},
      {0, 1, nullptr},
      {0xffffff00u, 16, nullptr},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(DmaMem::busToPtr(c.bus, c.len), c.expect) << std::hex << c.bus << " len " << c.len;
  }
}

TEST_F(DmaMemTest, TwoNamespacesKeepTheirBlocksApartAndADroppedOneStartsEmpty) {
  std::uint32_t bus = dmamem_alloc_func("shared-name", 256, "t");
  std::memset(dmamem_map("shared-name", 1, 0, 0), 0x11, 256);

  std::string other = ns_ + "-other";
  ASSERT_TRUE(DmaMem::namespaceIs(other));
  EXPECT_EQ(dmamem_map("shared-name", 1, 0, 0), nullptr);
  EXPECT_EQ(DmaMem::busToPtr(bus, 1), nullptr);
  ASSERT_NE(dmamem_alloc_func("shared-name", 256, "t"), 0u);
  EXPECT_TRUE(allZero(dmamem_map("shared-name", 1, 0, 0), 256));
  DmaMem::dropNamespace(other);

  ASSERT_TRUE(DmaMem::namespaceIs(ns_));
  auto* p = static_cast<std::uint8_t*>(dmamem_map("shared-name", 1, 0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[255], 0x11);

  DmaMem::dropNamespace(ns_);
  EXPECT_EQ(dmamem_map("shared-name", 1, 0, 0), nullptr);
  ASSERT_NE(dmamem_alloc_func("shared-name", 256, "t"), 0u);
  EXPECT_TRUE(allZero(dmamem_map("shared-name", 1, 0, 0), 256));
}

TEST_F(DmaMemTest, InAFolderTheBlocksAreFilesThereThatALaterProcessFindsAndADropRemoves) {
  char tmpl[] = "/tmp/dmamem-dir-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string const dir = tmpl;
  DmaMem::directoryIs(dir + "/");  // a trailing slash is the same folder
  EXPECT_EQ(DmaMem::directory(), dir);
  setenv("KELDA_DMAMEM_DIR", dir.c_str(), 1);  // the helper process's setting
  std::uint32_t bus = dmamem_alloc_func("KeldaL2-HwMacTblShadow", 5000, "owner");
  ASSERT_NE(bus, 0u);
  auto* p = static_cast<std::uint8_t*>(dmamem_map("KeldaL2-HwMacTblShadow", 1, 0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(allResident(p, 5000)) << "a block in a file is resident too";
  for (std::uint32_t i = 0; i < 5000; ++i) p[i] = static_cast<std::uint8_t>(3 + i);
  EXPECT_EQ(runHelper("KeldaL2-HwMacTblShadow", 5000, bus, 3), 0);
  EXPECT_EQ(p[0], 4);
  auto exists = [](std::string const& path) { return access(path.c_str(), F_OK) == 0; };
  EXPECT_TRUE(exists(dir + "/kdma." + ns_ + ".reg"));
  EXPECT_TRUE(exists(dir + "/kdma." + ns_ + ".1"));
  EXPECT_FALSE(exists("/dev/shm/kdma." + ns_ + ".reg"));
  EXPECT_FALSE(exists("/dev/shm/kdma." + ns_ + ".1"));
  // Shared memory is another place: the namespace there holds nothing.
  DmaMem::directoryIs("");
  EXPECT_TRUE(DmaMem::blockNames().empty());
  DmaMem::directoryIs(dir);
  EXPECT_EQ(DmaMem::blockNames(), std::vector<std::string>{"KeldaL2-HwMacTblShadow"});
  DmaMem::dropNamespace(ns_);
  EXPECT_FALSE(exists(dir + "/kdma." + ns_ + ".reg"));
  EXPECT_FALSE(exists(dir + "/kdma." + ns_ + ".1"));
  unsetenv("KELDA_DMAMEM_DIR");
  DmaMem::directoryIs("");
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "the folder holds nothing more";
}

TEST_F(DmaMemTest, BadRequestsFail) {
  EXPECT_EQ(dmamem_alloc_func(nullptr, 16, "t"), 0u);
  EXPECT_EQ(dmamem_alloc_func("", 16, "t"), 0u);
  EXPECT_EQ(dmamem_alloc_func("zero", 0, "t"), 0u);
  EXPECT_EQ(dmamem_alloc_func(std::string(200, 'x').c_str(), 16, "t"), 0u);
  EXPECT_EQ(dmamem_alloc_func("huge", 0xfff00000u, "t"), 0u) << "no room below 2^32";
  EXPECT_EQ(dmamem_map("never-allocated", 1, 0, 0), nullptr);
  EXPECT_FALSE(DmaMem::namespaceIs("has/slash"));
  EXPECT_FALSE(DmaMem::namespaceIs(""));
}

// The names of the namespace's objects left in the system's shared memory.
std::vector<std::string> objectsLeft(std::string const& ns) {
  std::vector<std::string> left;
  std::string const tag = "kdma." + ns + ".";
  for (auto const& f : std::filesystem::directory_iterator("/dev/shm"))
    if (f.path().filename().string().rfind(tag, 0) == 0) left.push_back(f.path().filename().string());
  return left;
}

TEST_F(DmaMemTest, ProcessesAllocatingAtOnceKeepEveryRecordAndDistinctBusAddresses) {
  constexpr int kChildren = 16;
  constexpr int kBlocks = 30;
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    std::string const prefix = "c" + std::to_string(c) + "-";
    pid_t pid = fork();
    if (pid == 0) {
      execl(DMAMEM_HELPER_PATH, DMAMEM_HELPER_PATH, "--many", ns_.c_str(), prefix.c_str(),
            std::to_string(kBlocks).c_str(), "5000", static_cast<char*>(nullptr));
      _exit(127);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(DmaMem::blockNames().size(), std::size_t(kChildren * kBlocks));
  std::map<std::uint32_t, std::string> byBus;
  for (int c = 0; c < kChildren; ++c) {
    for (int b = 0; b < kBlocks; ++b) {
      std::string const name = "c" + std::to_string(c) + "-" + std::to_string(b);
      DmaMem::BlockInfo info;
      ASSERT_TRUE(DmaMem::blockInfo(name.c_str(), &info)) << name;
      EXPECT_TRUE(byBus.emplace(info.busAddr, name).second) << name << " shares its bus address";
      auto* p = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
      ASSERT_NE(p, nullptr) << name;
      EXPECT_EQ(p[0], b) << name;
    }
  }
  for (auto it = byBus.begin(); it != byBus.end() && std::next(it) != byBus.end(); ++it)
    EXPECT_LE(it->first + 5000u, std::next(it)->first) << it->second << " overlaps the next block";
  DmaMem::dropNamespace(ns_);
  EXPECT_EQ(objectsLeft(ns_), std::vector<std::string>{});
}

// The registry object's bytes, as another process (or a fault) could change them.
struct RegistryBytes {
  explicit RegistryBytes(std::string const& ns) {
    int fd = shm_open(("/kdma." + ns + ".reg").c_str(), O_RDWR, 0);
    if (fd >= 0) {
      p = static_cast<std::uint8_t*>(mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
      close(fd);
    }
  }
  ~RegistryBytes() {
    if (p != MAP_FAILED && p != nullptr) munmap(p, kSize);
  }
  std::uint32_t& header(std::size_t offset) { return *reinterpret_cast<std::uint32_t*>(p + offset); }
  std::uint32_t& record(std::size_t i, std::size_t offset) {
    return *reinterpret_cast<std::uint32_t*>(p + 32 + 176 * i + offset);
  }
  char* name(std::size_t i) { return reinterpret_cast<char*>(p + 32 + 176 * i); }
  static constexpr std::size_t kSize = 32 + 176 * 512;
  static constexpr std::size_t magic = 0, version = 4, nextBus = 8, nextId = 12;  // header
  static constexpr std::size_t busAddr = 160, bytes = 164, id = 168;              // record
  std::uint8_t* p = nullptr;
};

// The last id is never handed out: its successor would wrap to 0, a damage that starts the namespace cold
// under the blocks already mapped.
TEST_F(DmaMemTest, AnAllocationThatWouldUseTheLastIdIsRefusedAndTheBlocksStay) {
  std::uint32_t const bus = dmamem_alloc_func("kept", 100, "t");
  ASSERT_NE(bus, 0u);
  void* kept = dmamem_map("kept", 1, 0, 0);
  {
    RegistryBytes reg(ns_);
    ASSERT_NE(reg.p, nullptr);
    reg.header(RegistryBytes::nextId) = 0xffffffffu;
  }
  EXPECT_EQ(dmamem_alloc_func("more", 100, "t"), 0u);
  EXPECT_EQ(dmamem_alloc_func("more", 100, "t"), 0u);
  EXPECT_EQ(DmaMem::busToPtr(bus, 100), kept);
  EXPECT_EQ(dmamem_alloc_func("kept", 100, "t"), bus);
}

TEST_F(DmaMemTest, ADamagedRegistryStartsTheNamespaceColdAndNeverAliasesTwoBlocks) {
  struct Case {
    char const* name;
    std::function<void(RegistryBytes&)> damage;
  } const cases[] = {
      {"nextIdBackOntoALiveBlock", [](RegistryBytes& r) { r.header(RegistryBytes::nextId) = 1; }},
      {"twoRecordsShareAnId",
       [](RegistryBytes& r) { r.record(1, RegistryBytes::id) = r.record(0, RegistryBytes::id); }},
      {"nextBusBackOntoALiveBlock",
       [](RegistryBytes& r) { r.header(RegistryBytes::nextBus) = r.record(1, RegistryBytes::busAddr); }},
      {"overlappingBlocks",
       [](RegistryBytes& r) { r.record(1, RegistryBytes::busAddr) = r.record(0, RegistryBytes::busAddr); }},
      {"nameWithoutEnd", [](RegistryBytes& r) { std::memset(r.name(0), 'x', 96); }},
      {"unknownMagicWord", [](RegistryBytes& r) { r.header(RegistryBytes::magic) = 0x58585858u; }},
      {"unknownVersion", [](RegistryBytes& r) { r.header(RegistryBytes::version) = 2; }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    DmaMem::dropNamespace(ns_);
    ASSERT_NE(dmamem_alloc_func("a", 256, "t"), 0u);
    ASSERT_NE(dmamem_alloc_func("b", 256, "t"), 0u);
    auto* a = static_cast<std::uint8_t*>(dmamem_map("a", 1, 0, 0));
    std::memset(a, 0x11, 256);
    {
      RegistryBytes reg(ns_);
      ASSERT_NE(reg.p, nullptr);
      c.damage(reg);
    }
    Qit::CapturingLogSink logs;
    std::uint32_t const busC = dmamem_alloc_func("c", 256, "t");
    ASSERT_NE(busC, 0u);
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].name, "DMAMEM_REGISTRY_DAMAGED");
    EXPECT_EQ(DmaMem::blockNames(), std::vector<std::string>{"c"});  // the namespace started cold
    auto* cp = static_cast<std::uint8_t*>(dmamem_map("c", 1, 0, 0));
    ASSERT_NE(cp, nullptr);
    EXPECT_TRUE(allZero(cp, 256));
    std::memset(cp, 0x22, 256);
    EXPECT_EQ(a[0], 0x11) << "the old block's memory is not the new one's";
    EXPECT_EQ(dmamem_map("a", 1, 0, 0), nullptr);
    // A later process asking for the old name gets a new, zero-filled block (not c's bytes): the helper's
    // contents check (seed 0: byte i holds i) fails on 0x22 and on zeros alike, so look at it here.
    std::uint32_t const busA = dmamem_alloc_func("a", 256, "t");
    EXPECT_NE(busA, busC);
    EXPECT_TRUE(allZero(dmamem_map("a", 1, 0, 0), 256));
    DmaMem::dropNamespace(ns_);
    EXPECT_EQ(objectsLeft(ns_), std::vector<std::string>{});
  }
}

// Damage between two processes: a block's memory deleted or cut short while its record stands. The later
// process gets the block back zero-filled, at the bus address the chip was given, and the damage is logged.
TEST_F(DmaMemTest, ABlockWhoseMemoryWentOrWasCutComesBackZeroFilledAtItsBusAddress) {
  struct Case {
    char const* name;
    std::function<void(std::string const&)> damage;
  } const cases[] = {
      {"deleted", [](std::string const& path) { ASSERT_EQ(unlink(path.c_str()), 0); }},
      {"cutTo4096", [](std::string const& path) { ASSERT_EQ(truncate(path.c_str(), 4096), 0); }},
      {"cutTo0", [](std::string const& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    DmaMem::dropNamespace(ns_);
    std::uint32_t const bus = dmamem_alloc_func("KeldaL2-HwMacTblShadow", 8468, "t");
    ASSERT_NE(bus, 0u);
    std::memset(dmamem_map("KeldaL2-HwMacTblShadow", 1, 0, 0), 0x5a, 8468);
    c.damage("/dev/shm/kdma." + ns_ + ".1");
    EXPECT_EQ(runHelperWith({"--fresh", ns_, "KeldaL2-HwMacTblShadow", "8468", std::to_string(bus),
                             "DMAMEM_BLOCK_DAMAGED"}),
              0);
    DmaMem::BlockInfo info;
    ASSERT_TRUE(DmaMem::blockInfo("KeldaL2-HwMacTblShadow", &info));
    EXPECT_EQ(info.bytes, 8468u);
    EXPECT_EQ(info.busAddr, bus);
  }
}

// A registry cut short has lost records that cannot be told from free ones, and one removed has lost them
// all: the namespace starts cold with the registry's log message, as for any other damage of it.
TEST_F(DmaMemTest, ARegistryCutShortOrRemovedStartsTheNamespaceColdWithItsLogMessage) {
  std::string const reg = "/dev/shm/kdma." + ns_ + ".reg";
  struct Case {
    char const* name;
    std::function<int()> damage;
  } const cases[] = {
      {"cut to 100 bytes", [&] { return truncate(reg.c_str(), 100); }},
      {"cut to 2 bytes", [&] { return truncate(reg.c_str(), 2); }},
      {"cut to 0 bytes", [&] { return truncate(reg.c_str(), 0); }},
      {"removed", [&] { return unlink(reg.c_str()); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    DmaMem::dropNamespace(ns_);
    ASSERT_NE(dmamem_alloc_func("KeldaL2-HwMacTblShadow", 8468, "t"), 0u);
    std::memset(dmamem_map("KeldaL2-HwMacTblShadow", 1, 0, 0), 0x5a, 8468);
    ASSERT_EQ(c.damage(), 0);
    EXPECT_EQ(
        runHelperWith({"--fresh", ns_, "KeldaL2-HwMacTblShadow", "8468", "0", "DMAMEM_REGISTRY_DAMAGED"}), 0);
  }
  // A namespace that never had blocks starts quietly.
  DmaMem::dropNamespace(ns_);
  EXPECT_EQ(runHelperWith({"--fresh", ns_, "KeldaL2-HwMacTblShadow", "8468", "0", "-"}), 0);
}

TEST_F(DmaMemTest, ANamespaceIsClaimedByOneProcessAtATimeUntilItsHolderGoes) {
  std::string why;
  ASSERT_TRUE(DmaMem::claimNamespace(&why)) << why;
  EXPECT_TRUE(DmaMem::claimNamespace(&why)) << "claimed again by its holder";
  std::string out;
  EXPECT_EQ(runHelperWith({"--claim", ns_}, &out), 6);
  EXPECT_EQ(out, "DMA namespace " + ns_ + " is in use by another process (process " +
                     std::to_string(getpid()) + ")");
  DmaMem::releaseNamespace();
  // The helper claims it and ends without giving it up: its end releases it.
  EXPECT_EQ(runHelperWith({"--claim", ns_}), 0);
  EXPECT_TRUE(DmaMem::claimNamespace(&why)) << why;
  DmaMem::releaseNamespace();
  EXPECT_EQ(access(("/dev/shm/kdma." + ns_ + ".lock").c_str(), F_OK), -1) << "a release removes the lock";
}

}  // namespace
