// Entry point of every test program: a broken invariant throws Qit::AssertionFailure instead of aborting,
// so tests can check which invariant broke. Each test process works in a DMA memory namespace of its own,
// dropped at exit, so parallel test processes never share DMA blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "DmaMem/DmaMem.h"
#include "Qit/Assert.h"

namespace {
std::string& testDmaNamespace() {
  static std::string ns = "test-" + std::to_string(getpid());
  return ns;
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
  DmaMem::namespaceIs(testDmaNamespace());
  auto* keeper = new NamespaceKeeper;  // owned by the listener list
  ::testing::UnitTest::GetInstance()->listeners().Append(keeper);
  // Dropped here rather than at exit: DmaMem's own registry is a static that exit() may destroy first.
  int result = RUN_ALL_TESTS();
  DmaMem::dropNamespace(testDmaNamespace());
  return keeper->failed ? 1 : result;
}
