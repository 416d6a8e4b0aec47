// The simulated programmers: answers from the software table, chosen and random results.
#include <gtest/gtest.h>

#include <cstdlib>

#include "helpers/MacWorld.h"
#include "support/ExpectAssert.h"

using namespace MacWorldTest;
using KeldaL2::PortType;

namespace {

// Sets (or, with null, unsets) an environment variable for one scope.
class EnvScope {
 public:
  EnvScope(char const* name, char const* value) : name_(name) {
    // The old value is copied into a string before setenv or unsetenv runs, because either call
    // may invalidate the pointer getenv returned.
    if (char const* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Borrowed, not copied: the name must outlive the scope, as the string literals used here do.
  char const* name_;
  // Empty when the variable was not set at construction, so the destructor can tell "unset it
  // again" from "put back an empty value".
  std::optional<std::string> old_;
};

class PseudoTest : public MacWorld {
 protected:
  // One add of a key the shadow holds through the queue manager; its result.
  Ozo::MacProgramStatus addOnce(Module& m, std::uint64_t txn, Nexo::IntfId intf = Nexo::IntfId("Ethernet1")) {
    // Without the hold the add would end table full even when success is the chosen result.
    helper.shadow->hold(mac(1), 5);
    auto cmd = KeldaL2::keldaMacAddrCmdFactory(
        Ozo::macCmdAddUnicast, Ozo::MacEntryKey(mac(1), Bridging::VlanId::unchecked(5)), intf,
        Bridging::learnedDynamicMac, -1, txn, 9, PortType::fpPort, KeldaCentral::KeldaPortId(3, 7),
        KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo());
    // Only this module is asked, so its single answer decides the command's status.
    cmd->reqBitmapIs(bit(m.info.modId().value()));
    helper.queueMgr->handleAddrOp(cmd);
    // The status is read only after the loop has run; a new command already reads as success
    // before it is started.
    run();
    return cmd->status();
  }
};

// Neighbouring rows sit on either side of each limit, near 20, 15, 10 and 5 percent of 2147483647.
// About 80 percent of draws therefore succeed, and each failure kind takes about 5 percent.
TEST(PseudoResults, RandomDrawBoundaries) {
  struct Case {
    long draw;
    Ozo::MacProgramStatus result;
  } const cases[] = {
      {2147483647, Ozo::macProgramSuccess},    {429496730, Ozo::macProgramSuccess},
      {429496729, Ozo::macProgramTableFull},   {322122547, Ozo::macProgramTableFull},
      {322122546, Ozo::macProgramBusy},        {214748365, Ozo::macProgramBusy},
      {214748364, Ozo::macProgramParityError}, {107374183, Ozo::macProgramParityError},
      {107374182, Ozo::macProgramFailed},      {0, Ozo::macProgramFailed},
  };
  for (auto const& c : cases) EXPECT_EQ(KeldaL2::pseudoRandomResult(c.draw), c.result) << c.draw;
}

TEST_F(PseudoTest, ChosenResultFromTheEnvironment) {
  // The value is read as a leading number: "abc" has no digits and acts like 0, and the blanks
  // before 3 are skipped. A number without a result of its own, such as 7, ends as failed.
  struct Case {
    char const* value;
    Ozo::MacProgramStatus result;
    bool inTable;
  } const cases[] = {
      {"0", Ozo::macProgramSuccess, true},      {"", Ozo::macProgramSuccess, true},
      {"abc", Ozo::macProgramSuccess, true},    {"2", Ozo::macProgramFailed, false},
      {"  3", Ozo::macProgramTableFull, false}, {"7", Ozo::macProgramFailed, false},
  };
  std::uint64_t txn = 10;
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string("'") + c.value + "'");
    // Each round gets a new module, numbered 10 to 15 like its transaction, so an entry left by an
    // earlier success cannot show up in this round's table.
    Module& m = insert(static_cast<std::uint32_t>(txn), 2, true);
    run();
    EnvScope env("SIMULATION_MAC_ADDR_CMD_STATUS", c.value);
    EXPECT_EQ(addOnce(m, txn), c.result);
    EXPECT_EQ(static_cast<bool>(
                  m.programmer->pseudoMacTable(Ozo::MacEntryKey(mac(1), Bridging::VlanId::unchecked(5)))),
              c.inTable);
    ++txn;
  }
}

TEST_F(PseudoTest, ParityErrorStartsTheRepairAfterTheAnswer) {
  Module& m = insert(3, 2, true);
  run();
  EnvScope env("SIMULATION_MAC_ADDR_CMD_STATUS", "1");
  EXPECT_EQ(addOnce(m, 20), Ozo::macProgramParityError);
  EXPECT_EQ(helper.parity, 1u);
  EXPECT_EQ(helper.cleared, 1u);  // entry 0 of the L2 table zeroed, answered in the same call
  // The clear has already been answered, so nothing stays queued, while the resync is still
  // waiting on its schedule.
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
  EXPECT_TRUE(m.programmer->resyncScheduled());
}

TEST_F(PseudoTest, AddOfAKeyTheShadowLacksIsTableFull) {
  Module& m = insert(3, 2, true);
  run();
  EnvScope env("SIMULATION_MAC_ADDR_CMD_STATUS", "0");
  // mac(2) is never held by the shadow. The environment asks for success, so the table full result
  // comes from the missing key alone.
  auto cmd = addCmd(30, mac(2), 5, bit(3));
  helper.queueMgr->handleAddrOp(cmd);
  run();
  EXPECT_EQ(cmd->status(), Ozo::macProgramTableFull);
  EXPECT_TRUE(m.programmer->pseudoMacTable().empty());
}

TEST_F(PseudoTest, TableKeepsOneEntryPerKeyAndDeletesAlwaysSucceed) {
  Module& m = insert(3, 2, true);
  run();
  EnvScope env("SIMULATION_MAC_ADDR_CMD_STATUS", "0");
  EXPECT_EQ(addOnce(m, 40, Nexo::IntfId("Ethernet1")), Ozo::macProgramSuccess);
  // Same key, other interface: the second add must replace the first entry, not sit beside it.
  EXPECT_EQ(addOnce(m, 41, Nexo::IntfId("Ethernet2")), Ozo::macProgramSuccess);
  ASSERT_EQ(m.programmer->pseudoMacTable().size(), 1u);
  auto entry = m.programmer->pseudoMacTable(Ozo::MacEntryKey(mac(1), Bridging::VlanId::unchecked(5)));
  EXPECT_EQ(entry->intf(), Nexo::IntfId("Ethernet2"));
  EXPECT_EQ(entry->classId(), 9u);
  EXPECT_EQ(entry->sp(), KeldaCentral::KeldaPortId(3, 7));
  EXPECT_EQ(entry->tblIndex(), 0u);

  // Reinstantiating with another value is refused, naming the first attribute that differs.
  EXPECT_THROW(
      m.programmer->pseudoMacTableIs(entry->key(), Nexo::IntfId("Ethernet9"), entry->entryType(),
                                     entry->groupIndex(), 0, 9, entry->portType(), entry->sp(), entry->lag()),
      Qit::NameInUseException);
  // Repeating every attribute unchanged is accepted and hands back the existing entry.
  EXPECT_EQ(
      m.programmer->pseudoMacTableIs(entry->key(), entry->intf(), entry->entryType(), entry->groupIndex(), 0,
                                     9, entry->portType(), entry->sp(), entry->lag()),
      entry);

  for (std::uint64_t txn : {42, 43}) {  // present, then absent
    auto del = delCmd(txn, mac(1), 5, bit(3));
    helper.queueMgr->handleAddrOp(del);
    run();
    EXPECT_EQ(del->status(), Ozo::macProgramSuccess);
  }
  EXPECT_TRUE(m.programmer->pseudoMacTable().empty());
  // Adds 40 and 41 and deletes 42 and 43: the delete that found no entry still reaches the shadow.
  EXPECT_EQ(helper.shadow->applied.size(), 4u);
}

TEST_F(PseudoTest, BatchWithoutMacCommandEndsTheInitialRead) {
  // The last argument leaves hwInit to the test, so the reading state can be seen before the loop
  // runs.
  Module& m = insert(3, 2, true, false);
  m.programmer->hwInit();  // the new-entry read leaves it reading
  ASSERT_EQ(m.programmer->hwState(), KeldaL2::reading);
  run();  // start-up's register writes are answered as bulk responses of transaction 0
  EXPECT_EQ(m.programmer->hwState(), KeldaL2::readComplete);
  EXPECT_EQ(helper.shadow->initialized, std::vector<std::uint16_t>{3});
}

TEST_F(PseudoTest, RandomResultsAreMostlySuccess) {
  Module& m = insert(3, 2, true);
  run();
  EnvScope env("SIMULATION_MAC_ADDR_CMD_STATUS", nullptr);
  // A fixed seed gives the same draws on each run with a given C library.
  std::srand(7);
  int success = 0;
  int const n = 400;
  for (int i = 0; i < n; ++i) success += addOnce(m, 100 + i) == Ozo::macProgramSuccess;
  // With 400 adds about 320 successes are expected; the limits accept 281 to 359.
  EXPECT_GT(success, n * 7 / 10);
  EXPECT_LT(success, n * 9 / 10);
}

}  // namespace
