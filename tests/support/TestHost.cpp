/*
 * Gives each test host a simulated-chip environment and a private FIFO folder, restores both
 * settings afterwards, and passes loop control to the process-wide activity manager.
 */
#include "support/TestHost.h"

#include <cstdlib>
#include <filesystem>

#include "Qit/ActivityManager.h"

namespace KeldaTest {

namespace {

// Copies the value, since a later setenv may invalidate getenv's pointer; nullopt keeps unset
// distinct from empty.
std::optional<std::string> setting(char const* name) {
  char const* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void restore(char const* name, std::optional<std::string> const& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

TestHost::SimulatedFifoScope::SimulatedFifoScope()
    : vmId_(setting("SIMULATION_VMID")), fifoDir_(setting("KELDA_L2MOD_FIFO_DIR")) {
  std::string pattern = (std::filesystem::temp_directory_path() / "keldal2-test-XXXXXX").string();
  // mkdtemp fills in the X's in place; on failure dir_ stays empty, so the caller's FIFO setting
  // stands and nothing is removed later.
  if (char const* made = mkdtemp(pattern.data())) dir_ = made;
  if (!vmId_) setenv("SIMULATION_VMID", "test", 1);
  if (!dir_.empty()) setenv("KELDA_L2MOD_FIFO_DIR", dir_.c_str(), 1);
}

TestHost::SimulatedFifoScope::~SimulatedFifoScope() {
  restore("SIMULATION_VMID", vmId_);
  restore("KELDA_L2MOD_FIFO_DIR", fifoDir_);
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

// fifo_ is declared first, so the environment is set before world_ is built and restored after it
// is destroyed.
TestHost::TestHost(Qit::Seconds startTime, bool keepDma) : clock_(startTime), world_(keepDma) {}

TestHost::~TestHost() = default;

void TestHost::runUntilIdle() { Qit::activityManager()->runUntilIdle(); }
void TestHost::advance(Qit::Seconds by) { Qit::activityManager()->runFor(by); }
Qit::Seconds TestHost::now() const { return Qit::now(); }

}  // namespace KeldaTest
