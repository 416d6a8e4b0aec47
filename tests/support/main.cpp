// Entry point of every test program: a broken invariant throws Qit::AssertionFailure instead of aborting,
// so tests can check which invariant broke. Each test process works in a DMA memory namespace of its own,
// dropped at exit, so parallel test processes never share DMA blocks. A test process killed from outside
// cannot drop its namespace: the next test program to start drops those of test processes that are gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "DmaMem/DmaMem.h"
#include "Qit/Assert.h"

namespace {
std::string& testDmaNamespace() {
  static std::string ns = "test-" + std::to_string(getpid());
  return ns;
}

// Drops the DMA namespaces that test processes ("test-<pid>", and "hosttest-<pid>" of the host program
// tests) left in the system's shared memory when they were killed: those whose process no longer exists.
// A process of another user still counts as alive (kill answers EPERM), so only ESRCH drops.
void dropNamespacesOfGoneTestProcesses() {
  if (!DmaMem::directory().empty())
    return;  // blocks kept as files in a folder: that folder's owner cleans it
  std::set<std::string> gone;
  std::error_code ec;
  for (auto const& f : std::filesystem::directory_iterator("/dev/shm", ec)) {
    std::string const file = f.path().filename().string();
    for (std::string const kind : {"test-", "hosttest-"}) {
      std::string const prefix = "kdma." + kind;
      if (file.compare(0, prefix.size(), prefix) != 0) continue;
      std::size_t const end = file.find('.', prefix.size());
      std::string const digits =
          file.substr(prefix.size(), end == std::string::npos ? end : end - prefix.size());
      if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        continue;
      pid_t const pid = static_cast<pid_t>(std::stol(digits));
      if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
      gone.insert(kind + digits);
    }
  }
  for (auto const& ns : gone) DmaMem::dropNamespace(ns);
}

// A test that switches the process to another DMA namespace hands it back when it ends: blocks that later
// tests make in a namespace nobody drops would outlive the process. One that does not is named, its
// namespace dropped, and the program fails.
class NamespaceKeeper : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(::testing::TestInfo const& test) override {
    std::string const stray = DmaMem::currentNamespace();
    if (stray == testDmaNamespace()) return;
    std::fprintf(stderr, "%s.%s left the process in DMA namespace %s; dropped\n", test.test_suite_name(),
                 test.name(), stray.c_str());
    DmaMem::namespaceIs(testDmaNamespace());
    DmaMem::dropNamespace(stray);
    failed = true;
  }
  bool failed = false;
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Qit::assertHandlerIs(Qit::throwingAssertHandler);
  dropNamespacesOfGoneTestProcesses();
  DmaMem::namespaceIs(testDmaNamespace());
  auto* keeper = new NamespaceKeeper;  // owned by the listener list
  ::testing::UnitTest::GetInstance()->listeners().Append(keeper);
  // Dropped here rather than at exit: DmaMem's own registry is a static that exit() may destroy first.
  int result = RUN_ALL_TESTS();
  DmaMem::dropNamespace(testDmaNamespace());
  return keeper->failed ? 1 : result;
}
