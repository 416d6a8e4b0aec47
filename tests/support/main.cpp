// Entry point of every test program: a broken invariant throws Qit::AssertionFailure instead of aborting,
// so tests can check which invariant broke. Each test process works in a DMA memory namespace of its own,
// dropped at exit, so parallel test processes never share DMA blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "DmaMem/DmaMem.h"
#include "Qit/Assert.h"

namespace {
std::string& testDmaNamespace() {
  static std::string ns = "test-" + std::to_string(getpid());
  return ns;
}
void dropTestDmaNamespace() { DmaMem::dropNamespace(testDmaNamespace()); }
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Qit::assertHandlerIs(Qit::throwingAssertHandler);
  DmaMem::namespaceIs(testDmaNamespace());
  // Dropped here rather than at exit: DmaMem's own registry is a static that exit() may destroy first.
  int result = RUN_ALL_TESTS();
  dropTestDmaNamespace();
  return result;
}
