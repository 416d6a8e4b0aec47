// The chip event queue, its FIFO descriptor reactor, the FIFO descriptor itself and the FIFO stand-in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/Exception.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chipsim/L2ModFifo.h"
#include "schan/KeldaL2AsyncEventHandler.h"
#include "schan/KeldaL2L2ModFifo.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"
#include "vxlan/KeldaL2VxlanL2State.h"

namespace {

// A private directory (mode 0700) of this test process, removed with what is left in it at exit.
struct TestDir {
  // mkdtemp writes the generated suffix over the six X characters, so the template has to be a
  // writable array and not a pointer to a literal. A failure aborts the process, because no test
  // could run without the directory.
  TestDir() {
    char name[] = "/tmp/keldal2-fifo-test-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    path = name;
  }
  // The overload taking an error_code is used so that a failed removal cannot throw out of a
  // destructor at process exit.
  ~TestDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};
// The directory is made on the first call and removed when static objects are destroyed, so a
// process that leaves through _exit does not remove it.
std::string const& testDir() {
  static TestDir dir;
  return dir.path;
}

// The counter gives each call a new name, so tests in one process never meet each other's sockets.
// Nothing is created at the path; the caller decides whether a socket, a file or nothing lies
// there.
std::string testSocketPath() {
  static int n = 0;
  return testDir() + "/l2mod-fifo-" + std::to_string(++n);
}

// The FIFO intake double: opens the simulation socket at a test path, counts reads, drains on request. It
// stands for its own holder too: by name it is a plain object (it keeps one reference to itself, so that the
// interfaces on it never delete it).
class IntakeDouble : public Qit::PtrInterface,
                     public KeldaL2::L2ModFifoIntakeIf,
                     public KeldaL2::L2ModFifoIntakeOwnerIf {
 public:
  explicit IntakeDouble(std::string path) : path_(std::move(path)) { newRef(); }
  // The path is unlinked even if this object never opened it, since closing a Unix socket leaves
  // its name in the file system.
  ~IntakeDouble() override {
    if (fd >= 0) close(fd);
    unlink(path_.c_str());
  }
  void l2modSimulationIs(bool s) override { simulation = s; }
  // The open happens on the first request and its result is kept. A failed open leaves fd at -1,
  // so the next request tries again; the retry test depends on this to see a later open succeed.
  int l2FileDesc() override {
    if (fd < 0) fd = KeldaL2::l2ModFifoOpen(simulation, path_.c_str());
    return fd;
  }
  // Gives 64 slots, where -1 means no module. It has to run before handleModuleInfo, because at()
  // throws on the empty vector the object starts with.
  void clearModuleInfo() override { models.assign(64, -1); }
  void handleModuleInfo(KeldaCentral::ModuleInfo const& m, bool inserted) override {
    models.at(m.modId().value()) = inserted ? int(m.chipInfo.chipModel) : -1;
  }
  Qit::Ptr<Qit::GenericIf> ownerIf(bool isConst) override {
    return new Qit::GenericIfPlain(Qit::Ptr<Qit::PtrInterface>(this), isConst);
  }
  KeldaL2::L2ModFifoIntakeIf* fifoIntake() const override { return const_cast<IntakeDouble*>(this); }
  // The call is counted before drain is looked at, so reads counts wake-ups and not datagrams.
  // With drain off the datagram stays in the socket and the descriptor stays readable; with it on,
  // one call takes at most one datagram, and a result of noData or dropped adds no buffer.
  void readMacEvents() override {
    ++reads;
    if (!drain) return;
    std::vector<std::uint8_t> buf(KeldaL2::l2ModFifoBufferBytes);
    auto r = KeldaL2::l2ModFifoRead(fd, simulation, buf.data(), static_cast<std::uint32_t>(buf.size()));
    if (r.kind == KeldaL2::L2ModFifoReadResult::data)
      buffers.emplace_back(buf.begin(), buf.begin() + r.bytes);
  }

  bool simulation = false;
  bool drain = false;
  int fd = -1;
  int reads = 0;
  std::vector<int> models;
  std::vector<std::vector<std::uint8_t>> buffers;

 private:
  std::string path_;
};

class EventQueueTest : public ::testing::Test {
 protected:
  // The intake is handed over before initializedIs(true), because initialisation asks it for the
  // descriptor. In the other order there would be no intake to open the socket.
  void SetUp() override {
    setenv("SIMULATION_VMID", "", 1);  // the empty value still means simulation
    sm = KeldaL2::KeldaL2EventQueueSmIs(nullptr, new Ozo::OzoEventQueue(Qit::Name("eventQueue")), nullptr);
    sm->macAddrSmHelperIs(&intake);
    sm->initializedIs(true);
  }
  // The queue is released while the intake it points to still exists, and before the variable that
  // selected simulation is taken away.
  void TearDown() override {
    sm = nullptr;
    unsetenv("SIMULATION_VMID");
  }
  // The third argument, switchId, is what tells the module kinds apart in these tests: the default
  // 1 is an ordinary module, and 0 makes a fabric module.
  KeldaCentral::ModuleInfo module(std::uint32_t id, std::uint32_t model, std::uint32_t switchId = 1) {
    return KeldaCentral::ModuleInfo(KeldaCentral::ModId(id), KeldaCentral::ChipInfo(model, "chip"), 1,
                                    switchId);
  }
  bool pass() { return Qit::activityManager()->runOnce(); }

  Qit::ManualClockScope clock;
  std::string path = testSocketPath();
  IntakeDouble intake{path};
  Qit::Ptr<KeldaL2::KeldaL2EventQueueSm> sm;
  // Uses the same path as the intake, so what it delivers arrives at the socket the intake opened.
  ChipSim::L2ModFifo fifo{path};
};

TEST_F(EventQueueTest, InitialisationOpensTheSimulationSocketAndForgetsEveryModule) {
  EXPECT_TRUE(intake.simulation);
  ASSERT_TRUE(sm->fileDesc());
  EXPECT_EQ(sm->fileDesc()->name(), "KeldaL2Callback");
  EXPECT_EQ(sm->fileDesc()->descriptor(), intake.fd);
  EXPECT_TRUE(sm->fileDesc()->notifyOnReadable());
  ASSERT_TRUE(sm->callbackSm());
  EXPECT_EQ(sm->callbackSm()->fileDesc(), sm->fileDesc());
  EXPECT_EQ(intake.models, std::vector<int>(64, -1));

  // Made safely: mode 0600.
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a socket would fail the next check.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second initialisation is refused before anything else happens; no second reactor.
  auto const reactor = sm->callbackSm();
  EXPECT_THROW(sm->hwInit(), Qit::NameInUseException);
  EXPECT_EQ(sm->callbackSm(), reactor);
  sm->hwCleanup();  // changes nothing
  EXPECT_EQ(sm->callbackSm(), reactor);
  EXPECT_TRUE(sm->fileDesc());
}

TEST_F(EventQueueTest, ADatagramIsOneReadPerLoopPass) {
  std::uint32_t entry[4] = {2, 0, 0, 0};
  // The arguments are unit 1, chip model 2, the operation, table address 17, then the entry words
  // and their count. The record only waits here; deliver sends it and returns the number of
  // datagrams, here 1.
  fifo.recordIs(1, 2, KeldaL2::L2MOD_OP_LEARN, 17, entry, 4);
  ASSERT_EQ(fifo.deliver(), 1u);
  // Nobody drains: the level-triggered loop reports it again on every pass, once per pass.
  for (int i = 1; i <= 3; ++i) {
    pass();
    EXPECT_EQ(intake.reads, i);
  }
  intake.drain = true;
  pass();
  EXPECT_EQ(intake.reads, 4);
  ASSERT_EQ(intake.buffers.size(), 1u);
  // A 4-byte unit header and one 28-byte record, the record size of chip model 2.
  EXPECT_EQ(intake.buffers[0].size(), 4u + 28u);
  pass();
  EXPECT_EQ(intake.reads, 4);  // drained: nothing more
}

TEST_F(EventQueueTest, ModulesAreRecordedAndFabricModulesLeftOut) {
  sm->handleModule(module(3, 7), SchanAccel::Coprocessor(), true);
  sm->handleModule(module(4, 2, 0), SchanAccel::Coprocessor(), true);  // fabric
  EXPECT_EQ(intake.models[3], 7);
  EXPECT_EQ(intake.models[4], -1);
  sm->handleModule(module(3, 7), SchanAccel::Coprocessor(), false);
  EXPECT_EQ(intake.models[3], -1);
  // The value 99 is a marker. Had the removal of a fabric module been passed on, handleModuleInfo
  // would have overwritten it with -1, which the earlier -1 in this slot could not have shown.
  intake.models[4] = 99;
  sm->handleModule(module(4, 2, 0), SchanAccel::Coprocessor(), false);
  EXPECT_EQ(intake.models[4], 99);
}

TEST_F(EventQueueTest, AReactorMarkedForDeletionOrAGoneIntakeReadsNothing) {
  std::uint32_t entry[4] = {};
  fifo.recordIs(1, 2, KeldaL2::L2MOD_OP_AGE, 1, entry, 4);
  // Drain is off in this test, so this datagram stays readable to the end. Each pass that adds no
  // read therefore shows a silent reactor and not an empty socket.
  fifo.deliver();
  auto cb = sm->callbackSm();
  auto fd = sm->fileDesc();
  cb->qitDoZombieReactors(true);
  pass();
  EXPECT_EQ(intake.reads, 0);
  // Retargeting to another object reads once at once; dropping the reactor reads nothing after.
  cb->qitDoZombieReactors(false);
  // No loop pass runs between here and the last retargeting, so the counts come from fileDescIs
  // alone: 1 for the new object, still 1 when the same object is set again, 2 on going back to the
  // first.
  Qit::Ptr<Qit::FileDescriptor> other = new Qit::FileDescriptor("other");
  cb->fileDescIs(other);
  EXPECT_EQ(intake.reads, 1);
  cb->fileDescIs(other);
  EXPECT_EQ(intake.reads, 1);
  cb->fileDescIs(fd);
  EXPECT_EQ(intake.reads, 2);
  // Deletion hands back the descriptor object the reactor was watching. The datagram is still
  // waiting, yet the following pass must not read.
  EXPECT_EQ(cb->fileDescDel(), fd);
  pass();
  EXPECT_EQ(intake.reads, 2);
  // A reactor machine whose intake has gone reads for nobody.
  auto orphan = std::make_unique<IntakeDouble>(testSocketPath());
  auto cb2 = KeldaL2::L2CallbackSmIs(fd, orphan.get());
  orphan.reset();
  pass();
  EXPECT_EQ(intake.reads, 2);
}

TEST(L2ModFifoTest, StaleSocketIsReplacedAndAnythingElseIsLeftAlone) {
  std::string const path = testSocketPath();
  int const first = KeldaL2::l2ModFifoOpen(true, path.c_str());
  close(first);  // the path stays behind, as after a crash
  // Binding to a name that already exists fails with EADDRINUSE, so this succeeds only if the
  // leftover socket is removed first.
  int const second = KeldaL2::l2ModFifoOpen(true, path.c_str());
  EXPECT_GE(second, 0);
  close(second);
  unlink(path.c_str());

  // Anything else at the path is left alone; the open is refused with a log message, and does not stop.
  std::string const file = testSocketPath();
  int const f = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
  close(f);
  Qit::CapturingLogSink logs;
  EXPECT_EQ(KeldaL2::l2ModFifoOpen(true, file.c_str()), -1);
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDA_L2MOD_FIFO_SOCKET_UNAVAILABLE");
  EXPECT_EQ(logs.records[0].text, "The simulated L2 modification FIFO socket " + file +
                                      " cannot be opened: something other than a socket is at the path");
  struct stat st {};
  EXPECT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  unlink(file.c_str());
}

TEST(L2ModFifoTest, TheSocketsDirectoryMustBePrivateToTheUser) {
  std::string const base = testDir();
  struct Case {
    char const* name;
    std::function<void(std::string const& dir)> make;  // what lies at `dir` before the open
    char const* why;                                   // the start of the refusal, or null: it opens
  } const cases[] = {
      {"absentIsMade", [](std::string const&) {}, nullptr},
      {"private", [](std::string const& d) { mkdir(d.c_str(), 0700); }, nullptr},
      {"groupReadable", [](std::string const& d) { mkdir(d.c_str(), 0750); }, "the directory "},
      {"worldWritable",
       [](std::string const& d) {
         // The mode given to mkdir is cut down by the umask, so chmod sets the wide bits
         // explicitly. The sticky bit, as on /tmp, does not make the directory acceptable.
         mkdir(d.c_str(), 0700);
         chmod(d.c_str(), 01777);
       },
       "the directory "},
      {"aLinkToAPrivateDirectory",
       [&](std::string const& d) {
         // The target has mode 0700 and would pass by itself, so the link is the only reason for
         // this refusal.
         mkdir((d + "-target").c_str(), 0700);
         symlink((d + "-target").c_str(), d.c_str());
       },
       "the directory "},
      {"aFile", [](std::string const& d) { close(open(d.c_str(), O_CREAT | O_WRONLY, 0600)); },
       "the directory "},
      {"parentAbsent", [](std::string const&) {}, "mkdir "},
  };
  for (Case const& c : cases) {
    std::string dir = base + "/" + c.name;
    c.make(dir);
    // The open makes a missing last directory, as absentIsMade shows, but not the levels above it.
    // Here those are missing too, so its mkdir fails and the refusal starts with that call's name.
    if (std::string(c.name) == "parentAbsent") dir += "/absent/deeper";
    std::string const path = dir + "/l2mod-fifo";
    Qit::CapturingLogSink logs;
    int const fd = KeldaL2::l2ModFifoOpen(true, path.c_str());
    if (c.why == nullptr) {
      EXPECT_GE(fd, 0) << c.name;
      struct stat st {};
      ASSERT_EQ(lstat(dir.c_str(), &st), 0) << c.name;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
      EXPECT_TRUE(logs.records.empty()) << c.name;
      close(fd);
    } else {
      EXPECT_EQ(fd, -1) << c.name;
      ASSERT_EQ(logs.records.size(), 1u) << c.name;
      // The reason follows a colon and a space in the log text, so searching for both together
      // ties the expected words to the start of the reason.
      EXPECT_NE(logs.records[0].text.find(": " + std::string(c.why)), std::string::npos)
          << c.name << ": " << logs.records[0].text;
      struct stat none {};
      EXPECT_NE(lstat(path.c_str(), &none), 0) << c.name;  // nothing bound
    }
  }
  // A path too long for a socket address is refused too.
  Qit::CapturingLogSink logs;
  // The name alone has 120 characters, more than the 108 bytes that sun_path holds on Linux. It
  // has to be refused and not shortened, since a shortened path would name another place.
  EXPECT_EQ(KeldaL2::l2ModFifoOpen(true, (base + "/" + std::string(120, 'x')).c_str()), -1);
  EXPECT_EQ(logs.records.size(), 1u);
}

TEST(L2ModFifoTest, TheSocketsPlaceComesFromTheSettingThenTheRuntimeDirectory) {
  struct Env {
    char const* name;
    std::string saved;
    bool had;
    // The value is copied because a later setenv may invalidate the pointer from getenv. The flag
    // had keeps an unset variable apart from an empty one, so the destructor restores exactly the
    // state found.
    explicit Env(char const* n) : name(n), had(std::getenv(n) != nullptr) {
      if (had) saved = std::getenv(n);
    }
    ~Env() {
      if (had)
        setenv(name, saved.c_str(), 1);
      else
        unsetenv(name);
    }
  } setting("KELDA_L2MOD_FIFO_DIR"), runtime("XDG_RUNTIME_DIR");
  setenv("KELDA_L2MOD_FIFO_DIR", "/run/elsewhere", 1);
  setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(KeldaL2::l2ModFifoSimSocketPath(), "/run/elsewhere/l2mod-fifo");
  // An empty setting counts as none, so the runtime directory is used, with a keldal2 directory
  // below it.
  setenv("KELDA_L2MOD_FIFO_DIR", "", 1);
  EXPECT_EQ(KeldaL2::l2ModFifoSimSocketPath(), "/run/user/1000/keldal2/l2mod-fifo");
  unsetenv("XDG_RUNTIME_DIR");
  // With neither variable usable the place is under /tmp, and the effective user id in the name
  // gives each user a separate directory.
  EXPECT_EQ(KeldaL2::l2ModFifoSimSocketPath(), "/tmp/keldal2-" + std::to_string(geteuid()) + "/l2mod-fifo");
  // The simulated chip sends where the agent listens.
  setenv("KELDA_L2MOD_FIFO_DIR", "/run/elsewhere", 1);
  EXPECT_EQ(ChipSim::L2ModFifo().socketPath(), "/run/elsewhere/l2mod-fifo");
}

TEST(L2ModFifoTest, TheEventQueueRetriesASocketThatCouldNotBeMade) {
  Qit::ManualClockScope clock;
  setenv("SIMULATION_VMID", "", 1);
  std::string const path = testSocketPath();
  close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));  // in the way
  IntakeDouble intake{path};
  Qit::CapturingLogSink logs;
  auto sm = KeldaL2::KeldaL2EventQueueSmIs(nullptr, new Ozo::OzoEventQueue(Qit::Name("eventQueue")), nullptr);
  sm->macAddrSmHelperIs(&intake);
  sm->initializedIs(true);
  // The descriptor object exists even though the open failed. It carries -1 until a retry
  // succeeds, so callers have to check the number and not only the pointer.
  ASSERT_TRUE(sm->fileDesc());
  EXPECT_EQ(sm->fileDesc()->descriptor(), -1);
  EXPECT_TRUE(sm->fifoOpenRetryArmed());
  EXPECT_EQ(logs.records.size(), 1u);
  // One retry interval passes with the file still there. The failed attempt must arm the next one,
  // otherwise a single early failure would leave the queue without a socket for good.
  Qit::activityManager()->runFor(KeldaL2::l2ModFifoOpenRetrySeconds);  // still in the way: again later
  EXPECT_EQ(sm->fileDesc()->descriptor(), -1);
  EXPECT_TRUE(sm->fifoOpenRetryArmed());
  unlink(path.c_str());
  Qit::activityManager()->runFor(KeldaL2::l2ModFifoOpenRetrySeconds);
  EXPECT_GE(sm->fileDesc()->descriptor(), 0);
  // intake.fd is set only in l2FileDesc, so equality shows that the retry went through the intake
  // again and that both sides hold the same descriptor.
  EXPECT_EQ(sm->fileDesc()->descriptor(), intake.fd);
  EXPECT_FALSE(sm->fifoOpenRetryArmed());
  // Data sent now reaches the intake.
  ChipSim::L2ModFifo fifo{path};
  std::uint32_t entry[4] = {2, 0, 0, 0};
  fifo.recordIs(1, 2, KeldaL2::L2MOD_OP_LEARN, 17, entry, 4);
  ASSERT_EQ(fifo.deliver(), 1u);
  intake.drain = true;
  Qit::activityManager()->runOnce();
  EXPECT_EQ(intake.buffers.size(), 1u);
  sm = nullptr;
  unsetenv("SIMULATION_VMID");
}

TEST(L2ModFifoTest, NothingThereIsNoDataAndAnotherUsersDatagramIsDropped) {
  int sv[2];
  // The pair is non-blocking, so a read with nothing waiting returns at once and can be reported
  // as noData instead of hanging the test.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0, sv), 0);
  int on = 1;
  // With SO_PASSCRED on the receiving end the kernel attaches the sender's process, user and group
  // ids to each datagram. That is how the reader can tell whose datagram it is, so the option is
  // set before anything is sent.
  ASSERT_EQ(setsockopt(sv[0], SOL_SOCKET, SO_PASSCRED, &on, sizeof on), 0);
  std::uint8_t buf[64];
  EXPECT_EQ(KeldaL2::l2ModFifoRead(sv[0], true, buf, sizeof buf).kind, KeldaL2::L2ModFifoReadResult::noData);
  EXPECT_EQ(KeldaL2::l2ModFifoRead(sv[0], false, buf, sizeof buf).kind, KeldaL2::L2ModFifoReadResult::noData);

  ASSERT_EQ(send(sv[1], "ours", 4, 0), 4);
  auto own = KeldaL2::l2ModFifoRead(sv[0], true, buf, sizeof buf);
  EXPECT_EQ(own.kind, KeldaL2::L2ModFifoReadResult::data);
  EXPECT_EQ(own.bytes, 4u);

  // A datagram that fills the buffer exactly is data; one byte more would be cut off: dropped and counted.
  std::uint8_t big[sizeof buf + 1] = {};
  ASSERT_EQ(send(sv[1], big, sizeof buf, 0), static_cast<ssize_t>(sizeof buf));
  auto full = KeldaL2::l2ModFifoRead(sv[0], true, buf, sizeof buf);
  EXPECT_EQ(full.kind, KeldaL2::L2ModFifoReadResult::data);
  EXPECT_EQ(full.bytes, sizeof buf);
  // The counter covers the whole process and other tests may have raised it, so only the
  // difference is checked.
  std::uint64_t const beforeLong = KeldaL2::l2ModFifoDroppedDatagrams();
  ASSERT_EQ(send(sv[1], big, sizeof big, 0), static_cast<ssize_t>(sizeof big));
  EXPECT_EQ(KeldaL2::l2ModFifoRead(sv[0], true, buf, sizeof buf).kind, KeldaL2::L2ModFifoReadResult::dropped);
  EXPECT_EQ(KeldaL2::l2ModFifoDroppedDatagrams(), beforeLong + 1);
  // The overlong datagram was taken off the socket when it was dropped. Otherwise it would be met
  // again on every read and block all that follow.
  EXPECT_EQ(KeldaL2::l2ModFifoRead(sv[0], true, buf, sizeof buf).kind, KeldaL2::L2ModFifoReadResult::noData);

  // Only root may switch to another user id, so this part runs only when the test is run as root.
  if (geteuid() == 0) {
    pid_t const child = fork();
    if (child == 0) {
      if (setresuid(65534, 65534, 65534) != 0) _exit(2);
      // _exit skips the destructors of static objects, so the child does not remove the test
      // directory the parent still uses. Status 0 means sent, 1 a failed send and 2 a failed
      // change of user.
      _exit(send(sv[1], "theirs", 6, 0) == 6 ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child first guarantees that its datagram is queued before the read;
    // otherwise the read could find nothing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::uint64_t const before = KeldaL2::l2ModFifoDroppedDatagrams();
    EXPECT_EQ(KeldaL2::l2ModFifoRead(sv[0], true, buf, sizeof buf).kind,
              KeldaL2::L2ModFifoReadResult::dropped);
    EXPECT_EQ(KeldaL2::l2ModFifoDroppedDatagrams(), before + 1);
  }
  close(sv[1]);
  close(sv[0]);
}

// Stands in for the operating system calls of the device open, so that no module is loaded and no
// device file made. It logs each call in order, and the tests compare that log.
class FakeSystem : public KeldaL2::L2ModFifoSystem {
 public:
  int openDevice(char const* path) override {
    log.push_back(std::string("open ") + path);
    // The counter is compared before it is lowered: starting from 1, the first open returns -1 and
    // the second, with 0 left, returns 42. Starting from 0, every open succeeds.
    return opensLeftToFail-- > 0 ? -1 : 42;
  }
  // Every command reports failure with 1. The open is still tried again afterwards, because the
  // device may be usable whatever the commands returned.
  int run(char const* command) override {
    log.push_back(command);
    return 1;
  }
  // std::to_string writes six decimals, so a pause of 0.005 seconds is logged as "pause 0.005000".
  void pause(double seconds) override { log.push_back("pause " + std::to_string(seconds)); }
  int opensLeftToFail = 0;
  std::vector<std::string> log;
};

TEST(L2ModFifoTest, TheDeviceIsLoadedAndCreatedWhenItCannotBeOpened) {
  std::string const open = "open /dev/l2mod-fifo";
  std::string const insmod = "/sbin/insmod /lib/modules/OrvelKernel/extra/l2mod-dma.ko";
  std::string const mknod = "/bin/mknod /dev/l2mod-fifo c 241 0";
  FakeSystem once;
  once.opensLeftToFail = 1;
  EXPECT_EQ(KeldaL2::l2ModFifoOpen(false, nullptr, &once), 42);
  // The module is loaded before the device file is made, then the open is repeated. It succeeds in
  // the first round, so no pause is logged.
  EXPECT_EQ(once.log, (std::vector<std::string>{open, insmod, mknod, open}));
}

// A device that stays closed after loading and creating it twice, or a descriptor that cannot be read,
// stops the agent: the intake's traces, the system's reason on standard error, the invariant's text.
TEST(L2ModFifoTest, ADeviceThatCannotBeOpenedOrReadStopsTheAgent) {
  std::string const open = "open /dev/l2mod-fifo";
  std::string const insmod = "/sbin/insmod /lib/modules/OrvelKernel/extra/l2mod-dma.ko";
  std::string const mknod = "/bin/mknod /dev/l2mod-fifo c 241 0";
  FakeSystem never;
  // More failures than the open makes attempts, so the device never opens and the limit on rounds
  // has to end it.
  never.opensLeftToFail = 100;
  // A descriptor that was open once and is closed now.
  auto closedDescriptor = [] {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_DGRAM, 0, sv) != 0) std::abort();
    close(sv[1]);
    close(sv[0]);
    return sv[0];
  };
  struct Case {
    char const* what;
    std::function<void()> call;
    char const* stop;
    std::vector<std::string> traces;
    std::string stderrText;
  };
  std::uint8_t buf[64];
  Case const cases[] = {
      {"device never opens",
       [&] { KeldaL2::l2ModFifoOpen(false, nullptr, &never); },
       "retries",
       {"Loading l2mod-dma kernel module and creating device file retries 2",
        "failed to open device file rc 1",
        "Loading l2mod-dma kernel module and creating device file retries 1",
        "failed to open device file rc 1"},
       ""},
      {"device read fails",
       [&] { KeldaL2::l2ModFifoRead(closedDescriptor(), false, buf, sizeof buf); },
       "0",
       {"readMacEvents: invalid buf len"},
       "read: Bad file descriptor\n"},
      {"socket read fails",
       [&] { KeldaL2::l2ModFifoRead(closedDescriptor(), true, buf, sizeof buf); },
       "0",
       {"readMacEvents: invalid buf len"},
       "read: Bad file descriptor\n"},
  };
  // Turns on the two levels the expected trace lists rely on, and both are turned off again after
  // the loop so that later tests are not affected.
  Qit::TraceHandle::levelIs("KeldaL2EventHandler", 0, true);
  Qit::TraceHandle::levelIs("KeldaL2EventHandler", 8, true);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Qit::CapturingTraceSink sink;
    // Capturing starts just before the call and ends when the text is fetched, so each case sees
    // only its own standard error output.
    testing::internal::CaptureStderr();
    EXPECT_QIT_ASSERT(c.call(), c.stop);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
    EXPECT_EQ(sink.messages("KeldaL2EventHandler"), c.traces);
  }
  Qit::TraceHandle::levelIs("KeldaL2EventHandler", 0, false);
  Qit::TraceHandle::levelIs("KeldaL2EventHandler", 8, false);
  // Two rounds give three opens: the first attempt and one after each loading. The pause comes
  // only between the rounds. The calls are visible here because the stop is caught inside this
  // process.
  EXPECT_EQ(never.log,
            (std::vector<std::string>{open, insmod, mknod, open, "pause 0.005000", insmod, mknod, open}));
}

TEST(L2ModFifoStandInTest, BuffersHoldAUnitHeaderAndWholeRecords) {
  std::string const path = testSocketPath();
  int const fd = KeldaL2::l2ModFifoOpen(true, path.c_str());
  ChipSim::L2ModFifo fifo(path);
  std::uint32_t entry[4] = {0x12345678, 0x9abcdef0, 0x11, 0};
  // The address counts up from 0 to 1499, which lets the reading side notice a record that is
  // lost, repeated or out of order, also across the border between two datagrams.
  for (std::uint32_t i = 0; i < 1500; ++i) fifo.recordIs(5, 2, KeldaL2::L2MOD_OP_LEARN, i, entry, 4);
  std::uint32_t wide[7] = {1, 2, 3, 4, 5, 6, 7};
  // The last argument comes back as an entry width of 1. Unit 6 has another chip model with longer
  // records, so it needs a datagram of its own.
  fifo.recordIs(6, 7, KeldaL2::L2MOD_OP_INSERT, 99, wide, 7, true);
  EXPECT_EQ(fifo.pending(5), 1500u);
  EXPECT_EQ(fifo.deliver(), 3u);  // 1462 + 38 records of unit 5, one of unit 6
  EXPECT_EQ(fifo.pending(5), 0u);

  std::vector<std::uint8_t> buf(KeldaL2::l2ModFifoBufferBytes);
  std::vector<std::uint32_t> sizes;
  std::uint32_t recordsOf5 = 0;
  for (;;) {
    auto r = KeldaL2::l2ModFifoRead(fd, true, buf.data(), static_cast<std::uint32_t>(buf.size()));
    if (r.kind != KeldaL2::L2ModFifoReadResult::data) break;
    sizes.push_back(r.bytes);
    std::uint32_t unit;
    std::memcpy(&unit, buf.data(), 4);
    // The buffer names only the unit, not the chip model. The model has to be known from
    // elsewhere, because the record size and layout depend on it.
    std::uint32_t const model = unit == 5 ? 2 : 7;
    std::uint32_t const bytes = ChipSim::L2ModFifo::recordBytes(model);
    // Starts behind the 4-byte header and moves by whole records. A record split over two
    // datagrams would break the addresses checked below.
    for (std::uint32_t off = 4; off < r.bytes; off += bytes) {
      KeldaL2::L2ModFifoEntry rec(KeldaCentral::getChipType(model), buf.data() + off,
                                  static_cast<std::uint16_t>(bytes), true, 0);
      if (unit == 5) {
        // The running count is also the address expected next, so this one comparison checks order
        // and completeness.
        EXPECT_EQ(rec.entryAdr(), recordsOf5++);
        EXPECT_EQ(rec.operation(), KeldaL2::L2MOD_OP_LEARN);
        EXPECT_EQ(rec.l2Entry().words[0], 0x12345678u);
      } else {
        EXPECT_EQ(rec.entryAdr(), 99u);
        EXPECT_EQ(rec.entryWidth(), 1);
        EXPECT_EQ(rec.operation(), KeldaL2::L2MOD_OP_INSERT);
      }
    }
  }
  // That is 40940, 1068 and 44 bytes: the first datagram is full, the second takes the other 38
  // records, and the third has one 40-byte record of unit 6.
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{4 + 1462 * 28, 4 + 38 * 28, 4 + 40}));
  EXPECT_EQ(recordsOf5, 1500u);
  close(fd);
  unlink(path.c_str());
}

}  // namespace

namespace {

// The two machines' type records name their bases and members, and each member is reached by name: the
// module handler takes its three named arguments (each to its own parameter) and names a missing or
// mistyped one.
TEST_F(EventQueueTest, MembersAndBasesByName) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  struct Record {
    char const* type;
    char const* base;
    std::vector<std::string> members;
  } const records[] = {
      {"KeldaL2::KeldaL2EventQueueSm",
       "Ozo::EventQueueSm",
       {"macAddrSmHelper", "vxlanL2State", "fileDesc", "callbackSm", "hwInit", "hwCleanup", "handleModule"}},
      {"KeldaL2::L2CallbackSm", "Qit::PtrInterface", {"fileDesc", "macAddrSmHelper", "handleReadable"}},
      {"Ozo::EventQueueSm", "Qit::PtrInterface", {}},
  };
  for (Record const& r : records) {
    Qit::QitType const* type = Qit::QitType::type(r.type);
    ASSERT_NE(type, nullptr) << r.type;
    EXPECT_EQ(type->baseName(), r.base) << r.type;
    std::vector<std::string> names;
    // The vectors are compared as a whole, so the order in which the members are registered counts
    // as well as their names.
    for (Qit::Member const& m : type->members()) names.push_back(m.name);
    EXPECT_EQ(names, r.members) << r.type;
  }

  // Calls a method by name, which here is a read of the attribute with an argument list. The
  // outcome becomes text, either "value", "done" for a null result or the exception's message, so
  // one table can hold successes and refusals. The arguments are taken by value, since the list
  // made from them is moved away.
  auto call = [](Qit::Ptr<Qit::GenericIf> const& g, char const* name, Items args) -> std::string {
    try {
      Qit::Ptr<Qit::GenericIf> const v = g->attributeOp(Op(g->attributeId(name), Op::read), nullptr,
                                                        new Qit::GenericIf::List(std::move(args)));
      return v ? "value" : "done";
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  auto read = [](Qit::Ptr<Qit::GenericIf> const& g, char const* name) {
    return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, nullptr);
  };
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(sm);
  EXPECT_EQ(read(g, "fileDesc")->obj(), sm->fileDesc().ptr());
  EXPECT_EQ(read(g, "callbackSm")->obj(), sm->callbackSm().ptr());

  // The intake and the VXLAN state read as the objects themselves (none while unset) and are set from an
  // interface bound to such an object (the state also from its counted pointer); anything else is the type
  // error naming the attribute, and leaves the reference as it was.
  auto object = [&](char const* name) -> std::string {
    // The cast in the return below is needed because the intake has several bases, and obj() has
    // to be compared with the address of its PtrInterface part.
    Qit::Ptr<Qit::GenericIf> const r = read(g, name);
    if (!r) return "none";
    return std::string(r->typeName()) +
           (r->obj() == static_cast<Qit::PtrInterface*>(&intake) ? " (the intake)" : "");
  };
  auto set = [&](char const* name, Qit::Ptr<Qit::GenericIf> const& value) {
    return TestSupport::setByName(g, name, value);
  };
  IntakeDouble other(testSocketPath());
  Qit::Ptr<KeldaL2::VxlanL2State> const state = new KeldaL2::VxlanL2State();
  EXPECT_EQ(object("macAddrSmHelper"), "Qit::PtrInterface (the intake)");
  EXPECT_EQ(object("vxlanL2State"), "none");
  struct Set {
    char const* name;
    Qit::Ptr<Qit::GenericIf> value;
    std::string want;
  } const sets[] = {
      {"macAddrSmHelper", other.ownerIf(false), "done"},
      {"macAddrSmHelper", v(Qit::U32(1)), "type mismatch: macAddrSmHelper"},
      {"macAddrSmHelper", Qit::genericIf(sm), "type mismatch: macAddrSmHelper"},
      {"macAddrSmHelper", nullptr, "type mismatch: macAddrSmHelper"},
      {"vxlanL2State", Qit::genericIf(state), "done"},
      {"vxlanL2State", v(Qit::U32(1)), "type mismatch: vxlanL2State"},
      {"vxlanL2State", Qit::genericIf(sm), "type mismatch: vxlanL2State"},
  };
  for (Set const& c : sets) EXPECT_EQ(set(c.name, c.value), c.want) << c.name << ": " << c.want;
  EXPECT_EQ(sm->macAddrSmHelper(), &other);
  EXPECT_EQ(sm->vxlanL2State(), state);
  EXPECT_EQ(object("vxlanL2State"), "KeldaL2::VxlanL2State");
  EXPECT_EQ(read(g, "vxlanL2State")->obj(), state.ptr());
  // A typed pointer that is null is a valid value and clears the state. It is not the same as
  // passing no interface at all, which the table shows being refused for the intake.
  EXPECT_EQ(set("vxlanL2State", v(Qit::Ptr<KeldaL2::VxlanL2StateIf const>())), "done");
  EXPECT_EQ(object("vxlanL2State"), "none");
  // Goes back to the fixture's intake before the other one leaves scope, and because the module
  // table and read counts below are taken from this one.
  EXPECT_EQ(set("macAddrSmHelper", intake.ownerIf(false)), "done");
  EXPECT_EQ(object("macAddrSmHelper"), "Qit::PtrInterface (the intake)");

  SchanAccel::Coprocessor const cop("cop3", 3, SchanAccel::Fapmask(8));
  // The intake keeps its state from row to row. After the second row module 3 is at -1, so a later
  // call that wrongly got through with inserted true would show up as 5.
  struct Case {
    Items args;
    std::string want;
    int model3;  // the intake's chip model of module 3 afterwards
  } const cases[] = {
      {{v(module(3, 5)), v(cop), v(true)}, "done", 5},
      {{v(module(3, 5)), v(cop), v(false)}, "done", -1},
      {{v(module(3, 5, 0)), v(cop), v(true)}, "done", -1},  // a fabric module is left out
      {{}, "type mismatch: modInfo", -1},
      {{v(true), v(cop), v(true)}, "type mismatch: modInfo", -1},
      {{v(module(3, 5))}, "type mismatch: cop", -1},
      {{v(module(3, 5)), v(true), v(true)}, "type mismatch: cop", -1},
      {{v(module(3, 5)), v(cop)}, "type mismatch: inserted", -1},
      {{v(module(3, 5)), v(cop), v(true), v(true)}, "unexpected argument for handleModule", -1},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(call(g, "handleModule", c.args), c.want) << c.want;
    EXPECT_EQ(intake.models.at(3), c.model3) << c.want;
  }
  EXPECT_EQ(call(g, "hwCleanup", {}), "done");
  // Goes through the same refusal as a direct second hwInit; here the exception's text has to name
  // fileDesc.
  EXPECT_EQ(call(g, "hwInit", {}).find("fileDesc") != std::string::npos, true);

  Qit::Ptr<Qit::GenericIf> const cb = Qit::genericIf(sm->callbackSm());
  EXPECT_EQ(read(cb, "fileDesc")->obj(), sm->fileDesc().ptr());
  EXPECT_EQ(read(cb, "macAddrSmHelper")->obj(), static_cast<Qit::PtrInterface*>(&intake));
  // Nothing is waiting in the socket and no loop pass runs, so the one extra read can only come
  // from the call by name.
  int const reads = intake.reads;
  EXPECT_EQ(call(cb, "handleReadable", {}), "done");
  EXPECT_EQ(intake.reads, reads + 1);
}

}  // namespace
