#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Blinklog/Blinklog.h"
#include "Qit/Clock.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory for the trace files of one test, removed afterwards; the trace is closed on exit.
struct TraceDir {
  TraceDir() {
    char tmpl[] = "/tmp/blinklog-test-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TraceDir() {
    Blinklog::close();
    fs::remove_all(path);
  }
  std::string path;
};

Blinklog::SizeSpec const tiny{1, 1, 1, 1, 1, 1, 1, 1, 1, 2};  // 8 records per level, 16 at level 9

TEST(Blinklog, theFileIsNamedFromTheNameThePidAndTheDirectory) {
  TraceDir dir;
  setenv("BLINKLOGDIR", dir.path.c_str(), 1);
  ASSERT_TRUE(Blinklog::initialize("agent-%d.blg", tiny, nullptr, 0, 24));
  unsetenv("BLINKLOGDIR");
  EXPECT_TRUE(Blinklog::isOpen());
  EXPECT_EQ(Blinklog::fileName(), dir.path + "/agent-" + std::to_string(getpid()) + ".blg");
  EXPECT_TRUE(fs::exists(Blinklog::fileName()));
  // Initialised once: a second call while open is refused and changes nothing.
  EXPECT_FALSE(Blinklog::initialize("other.blg", tiny, dir.path.c_str(), 0, 24));
  EXPECT_EQ(Blinklog::fileName(), dir.path + "/agent-" + std::to_string(getpid()) + ".blg");
  Blinklog::close();
  // An explicit directory; a file that cannot be made leaves the trace closed.
  ASSERT_TRUE(Blinklog::initialize("plain.blg", tiny, dir.path.c_str(), 0, 24));
  EXPECT_EQ(Blinklog::fileName(), dir.path + "/plain.blg");
  Blinklog::close();
  EXPECT_FALSE(Blinklog::initialize("x.blg", tiny, (dir.path + "/missing").c_str(), 0, 24));
  EXPECT_FALSE(Blinklog::isOpen());
}

TEST(Blinklog, recordsReadBackFromTheFileWithTheirArgumentsInOrder) {
  TraceDir dir;
  Qit::ManualClockScope clock(42.0);
  ASSERT_TRUE(Blinklog::initialize("t.blg", tiny, dir.path.c_str(), 0, 24));
  std::uint64_t txn = 0x1122334455667788ull;
  BLINKLOG(1, "handleAddrOp cmd: %d mac %s vlan %u transactionId: %llu reqBitmap: 0x%llx", true,
           std::string("00:11:22:33:44:55"), 10u, txn, 0x5ull);
  BLINKLOG(0, "removeLag lag: %s", "Port-Channel7");
  BLINKLOG(9, "now %.1f neg %d", Qit::now(), -3);
  BLINKLOG(0, "no arguments");
  auto entries = Blinklog::readFile(Blinklog::fileName());  // the file is current while open
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(
      entries[0].text,
      "handleAddrOp cmd: 1 mac 00:11:22:33:44:55 vlan 10 transactionId: 1234605616436508552 reqBitmap: 0x5");
  EXPECT_EQ(entries[0].level, 1);
  EXPECT_DOUBLE_EQ(entries[0].time, 42.0);
  EXPECT_EQ(entries[1].text, "removeLag lag: Port-Channel7");
  EXPECT_EQ(entries[2].text, "now 42.0 neg -3");
  EXPECT_EQ(entries[3].text, "no arguments");
  EXPECT_NE(entries[1].file.find("BlinklogTest.cpp"), std::string::npos);
  EXPECT_FALSE(entries[0].truncated);
  Blinklog::close();
  // Closed: still readable, and nothing more is written (nor are arguments evaluated).
  int evaluated = 0;
  BLINKLOG(0, "%d", ++evaluated);
  EXPECT_EQ(evaluated, 0);
  EXPECT_EQ(Blinklog::readFile(dir.path + "/t.blg").size(), 4u);
}

// A line's values gathered in one list make the record the values given one by one make; a closed trace
// evaluates neither.
TEST(Blinklog, aListOfValuesMakesTheRecordOfTheSameValuesOneByOne) {
  TraceDir dir;
  ASSERT_TRUE(Blinklog::initialize("t.blg", tiny, dir.path.c_str(), 0, 24));
  char const* const format = "entryId: %u vfi: %u networkPort: %d lag: %s delta: %d ratio: %.2f";
  std::uint16_t const vfi = 4094;
  BLINKLOG(8, format, 7u, vfi, true, std::string("Port-Channel7"), -3, 0.5);
  {
    using Blinklog::arg;
    BLINKLOG_LIST(8, format,
                  {arg(7u), arg(vfi), arg(true), arg(std::string("Port-Channel7")), arg(-3), arg(0.5)});
  }
  auto const entries = Blinklog::readFile(Blinklog::fileName());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "entryId: 7 vfi: 4094 networkPort: 1 lag: Port-Channel7 delta: -3 ratio: 0.50");
  EXPECT_EQ(entries[1].text, entries[0].text);
  EXPECT_EQ(entries[1].format, entries[0].format);
  EXPECT_EQ(entries[1].level, 8);
  EXPECT_FALSE(entries[1].truncated);
  Blinklog::close();
  int evaluated = 0;
  BLINKLOG_LIST(0, "%d", {Blinklog::arg(++evaluated)});
  EXPECT_EQ(evaluated, 0);
}

TEST(Blinklog, eachLevelsRingKeepsItsLatestRecordsWhenItWraps) {
  TraceDir dir;
  ASSERT_TRUE(Blinklog::initialize("wrap.blg", tiny, dir.path.c_str(), 0, 24));
  for (int i = 0; i < 20; ++i) BLINKLOG(0, "level0 %d", i);
  for (int i = 0; i < 3; ++i) BLINKLOG(5, "level5 %d", i);
  for (int i = 0; i < 20; ++i) BLINKLOG(9, "level9 %d", i);
  auto entries = Blinklog::readFile(Blinklog::fileName());
  std::vector<std::string> level0, level5, level9;
  for (auto& e : entries) (e.level == 0 ? level0 : e.level == 5 ? level5 : level9).push_back(e.text);
  ASSERT_EQ(level0.size(), 8u);
  EXPECT_EQ(level0.front(), "level0 12");
  EXPECT_EQ(level0.back(), "level0 19");
  EXPECT_EQ(level5, (std::vector<std::string>{"level5 0", "level5 1", "level5 2"}));
  ASSERT_EQ(level9.size(), 16u);
  EXPECT_EQ(level9.front(), "level9 4");
  // Across levels, oldest first.
  for (std::size_t k = 1; k < entries.size(); ++k) EXPECT_LT(entries[k - 1].sequence, entries[k].sequence);
}

TEST(Blinklog, longArgumentsAreCutAndMarked) {
  TraceDir dir;
  ASSERT_TRUE(Blinklog::initialize("cut.blg", tiny, dir.path.c_str(), 0, 8));
  BLINKLOG(2, "intf %s", "Ethernet1/1/1234567");
  std::string const big(90, 'x');
  BLINKLOG(2, "%s %s %s", big, big, big);
  auto entries = Blinklog::readFile(Blinklog::fileName());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "intf Ethernet");
  EXPECT_TRUE(entries[0].truncated);
  EXPECT_TRUE(entries[1].truncated);
}

TEST(Blinklog, aBlockTimerRecordsHowLongItsScopeTook) {
  TraceDir dir;
  ASSERT_TRUE(Blinklog::initialize("timer.blg", tiny, dir.path.c_str(), 0, 24));
  { BLINKLOG_BLOCK_TIMER(0, "handleCmd"); }
  auto entries = Blinklog::readFile(Blinklog::fileName());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].format, "handleCmd took %f s");
  EXPECT_EQ(entries[0].text.rfind("handleCmd took 0.0", 0), 0u);
  // A scope that began with the trace closed has no start time: it records nothing, even when the trace
  // opens inside it.
  Blinklog::close();
  {
    BLINKLOG_BLOCK_TIMER(0, "openedInside");
    ASSERT_TRUE(Blinklog::initialize("timer2.blg", tiny, dir.path.c_str(), 0, 24));
  }
  EXPECT_TRUE(Blinklog::readFile(Blinklog::fileName()).empty());
}

TEST(Blinklog, aDamagedFileReadsAsNoEntries) {
  TraceDir dir;
  std::string const path = dir.path + "/bad.blg";
  for (std::string content : {std::string(), std::string(100, 'z'), std::string(8192, '\0')}) {
    std::ofstream(path, std::ios::binary) << content;
    EXPECT_TRUE(Blinklog::readFile(path).empty());
  }
  // A valid file whose ring offsets were overwritten.
  ASSERT_TRUE(Blinklog::initialize("good.blg", tiny, dir.path.c_str(), 0, 24));
  BLINKLOG(0, "x %d", 1);
  Blinklog::close();
  std::string const good = dir.path + "/good.blg";
  {
    std::fstream f(good, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(64);  // the first level's ring offset
    std::uint64_t huge = ~0ull;
    f.write(reinterpret_cast<char const*>(&huge), sizeof huge);
  }
  EXPECT_TRUE(Blinklog::readFile(good).empty());
  EXPECT_TRUE(Blinklog::readFile(dir.path + "/absent.blg").empty());
}

// Two agents on one trace folder: the second one gets no trace of its own rather than emptying the file the
// first one has mapped, and a header that another process overwrote never places a record outside its ring.
TEST(Blinklog, aFileAnotherProcessTracesIntoIsLeftAloneAndItsHeaderNeverPlacesARecord) {
  TraceDir dir;
  ASSERT_TRUE(Blinklog::initialize("KeldaL2.blg", tiny, dir.path.c_str(), 0, 24));
  BLINKLOG(0, "first %d", 1);
  std::string const path = Blinklog::fileName();
  auto const bytes = fs::file_size(path);
  pid_t pid = fork();
  if (pid == 0) {
    Blinklog::close();  // this copy of the parent's; the parent's lock stays
    _exit(Blinklog::initialize("KeldaL2.blg", tiny, dir.path.c_str(), 0, 24) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second open is refused";
  EXPECT_EQ(fs::file_size(path), bytes);
  ASSERT_EQ(Blinklog::readFile(path).size(), 1u);

  {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(64 + 24 * 0 + 16);  // level 0's capacity
    std::uint32_t const zero = 0;
    f.write(reinterpret_cast<char const*>(&zero), sizeof zero);
  }
  BLINKLOG(0, "second %d", 2);  // placed by this process's own layout of the rings
  {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(64 + 16);
    std::uint32_t const eight = 8;
    f.write(reinterpret_cast<char const*>(&eight), sizeof eight);
  }
  auto const entries = Blinklog::readFile(path);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].text, "second 2");
}

}  // namespace
