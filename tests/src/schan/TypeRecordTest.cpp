// The MAC S-channel records in the type registry: each registered at load with its framework parent and
// member table, built from a list of its constructor arguments; calls by name reach the most derived
// override.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "KeldaTestPaths.h"
#include "Qit/ElfTypeReader.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "schan/KeldaL2MacSchanCmd.h"
#include "schan/KeldaL2ReadMemBulkSchanCmd.h"
#include "schan/KeldaL2SchanCmds.h"

namespace {

using Qit::GenericIf;
using Qit::Member;
using Qit::QitType;
using Op = GenericIf::AttributeOp;

using Names = std::vector<char const*>;

// A type's member table: its parent's, then its own names numbered on (from 130 after an unreflected
// parent).
std::vector<Member> table(std::vector<Member> parent, Names const& own) {
  // Numbering starts at 130 for an empty parent table and otherwise goes on from the last parent
  // entry, so a parent table must end with its highest id. The 13 names of macCmdMembers take 130
  // to 142, and the first name the add command adds, dwc_write, takes 143.
  Qit::AttributeId id = parent.empty() ? 130 : parent.back().id + 1;
  for (char const* n : own) parent.push_back({n, id++});
  return parent;
}

// The position of a name fixes the id the test expects. A name put in the middle shifts the later
// ids here and in the add and delete tables built on this list.
Names const macCmdMembers = {"fillCmdIntoBuf", "readRespFromBuf", "isFailedAddrValid", "handleCmdError",
                             "transactionId",  "cmdType",         "respType",          "tblIndex",
                             "errInfo",        "cmdStatus",       "programmer",        "modId",
                             "cmdSkipped"};
// These 19 names take ids 130 to 148, so programmer in the table-read command is expected at 149.
Names const bulkReadMembers = {"dwc_write",
                               "dwc_read",
                               "fapmask",
                               "fillCmdIntoBuf",
                               "isFailedAddrValid",
                               "handleCmdError",
                               "maybeSpawnCmdBatch",
                               "enqueueSpawnedCmds",
                               "cmdmask",
                               "dmaAddr",
                               "pos",
                               "count",
                               "chipModel",
                               "memId",
                               "modId",
                               "dmabuf",
                               "schanAccelSm",
                               "clearReadMemBulkError",
                               "getReadMemBulkSchanCmd"};
// Only the batch's own names. handleCmdsResult comes from the base table with id 130, so these
// take 131 to 135 and the register-read batch goes on from 136.
Names const batchMembers = {"transactionId", "macCmd", "bulkOp", "awaitingResp", "scheduledTime"};

TEST(SchanTypeRecord, recordsWithParentAndMembers) {
  struct Case {
    char const* type;
    char const* parent;
    std::vector<Member> members;
    // False in the table for KeldaL2::KeldaL2BaseSm alone; the other rows expect a type that can
    // be made from an argument list.
    bool listConstructible;
  };
  // The shared tables are built once, parents first, and extended by the rows of derived types. A
  // change to a parent's names thus moves the expected ids of its children too.
  auto const macCmd = table({}, macCmdMembers);
  auto const bulkRead = table({}, bulkReadMembers);
  auto const base = table({}, {"handleCmdsResult"});
  auto const batch = table(base, batchMembers);
  Case const cases[] = {
      {"KeldaL2::KeldaMacAddrCmd", "Ozo::IndirectAccessMacCmd",
       table({}, {"classId", "portType", "sp", "lag", "vxlInfo", "flushSvpList", "reqBitmap", "successBitmap",
                  "genericErrBitmap", "parityErrorBitmap", "tblFullBitmap", "failureBitmap", "failureLogged",
                  "clearFailureBitmapForModule", "clearAllFailureBitmaps"}),
       true},
      {"KeldaL2::KeldaMacSchanCmd", "KeldaCentral::ReadMemSchanCmd", macCmd, true},
      {"KeldaL2::KeldaMacAddSchanCmd", "KeldaL2::KeldaMacSchanCmd",
       table(macCmd, {"dwc_write", "dwc_read", "fapmask", "macaddr", "vlanId", "entryType", "mcId", "classId",
                      "cmdmask", "portType", "sp", "lag", "memId", "vxlInfo"}),
       true},
      {"KeldaL2::KeldaMacDelSchanCmd", "KeldaL2::KeldaMacSchanCmd",
       table(macCmd, {"dwc_write", "dwc_read", "fapmask", "macaddr", "vlanId", "entryType", "cmdmask",
                      "memId", "vxlInfo"}),
       true},
      {"KeldaL2::ReadMemBulkSchanCmd", "KeldaCentral::ReadMemBulkSchanCmd", bulkRead, true},
      {"KeldaL2::KeldaMacTblReadSchanCmd", "KeldaL2::ReadMemBulkSchanCmd", table(bulkRead, {"programmer"}),
       true},
      {"KeldaL2::KeldaL2SchanCmdsBase", "KeldaCentral::SchanCmds", base, true},
      {"KeldaL2::KeldaL2SchanTblReadCmds", "KeldaL2::KeldaL2SchanCmdsBase",
       table(base, {"transactionId", "l2TableReadSm", "modId"}), true},
      {"KeldaL2::KeldaL2SchanCmds", "KeldaL2::KeldaL2SchanCmdsBase", batch, true},
      {"KeldaL2::KeldaL2SchanRegReadCmds", "KeldaL2::KeldaL2SchanCmds",
       table(batch, {"cmdsRespHandlingSm", "modId"}), true},
      {"KeldaL2::KeldaL2BaseSm", "",
       table({}, {"handleCmdsResult", "qitFwkActivity", "hasNotificationActiveIs", "qitDoZombieReactors"}),
       false},
  };
  // These names are read from the plugin's ELF file, separately from the in-process registry that
  // QitType::type asks. A type present in one and absent from the other fails its row.
  std::vector<std::string> const listed = Qit::elfQitTypeNames(KELDAL2_PLUGIN_PATH);
  for (Case const& c : cases) {
    QitType const* t = QitType::type(c.type);
    // An assertion, not an expectation, because the following checks dereference t. A missing type
    // therefore ends the test and the rows after it go unchecked.
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->baseName(), c.parent) << c.type;
    // The vectors are compared whole, so a missing, extra or reordered member fails as well as a
    // wrong one.
    EXPECT_EQ(t->members(), c.members) << c.type;
    EXPECT_EQ(t->listConstructible(), c.listConstructible) << c.type;
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.type), listed.end()) << c.type;
  }
}

// The wrapped type is deduced from the argument exactly as passed, so callers spell out widths
// such as std::uint64_t(7).
Qit::Ptr<GenericIf> val(auto const& x) { return Qit::genericIfValue(x); }
Qit::Ptr<GenericIf> list(std::vector<Qit::Ptr<GenericIf>> items = {}) {
  return new GenericIf::List(std::move(items));
}
Qit::Ptr<GenericIf> call(Qit::Ptr<GenericIf> const& g, char const* name,
                         std::vector<Qit::Ptr<GenericIf>> args = {}) {
  // The operation is a read here as in read(); what differs is the last argument, a list even when
  // there are no arguments, where read() passes null.
  return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, list(std::move(args)));
}
Qit::Ptr<GenericIf> read(Qit::Ptr<GenericIf> const& g, char const* name) {
  return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, nullptr);
}
Qit::Ptr<GenericIf> make(char const* type, std::vector<Qit::Ptr<GenericIf>> items) {
  // The items are matched to constructor parameters by position, so their order must follow the
  // constructor.
  return QitType::newInstance(type, GenericIf::List(std::move(items)));
}

// A table reader that counts the finished batches it hears of.
struct Reader : KeldaL2::L2TableReadSmIf {
  std::vector<std::uint64_t> finished;
  void handleSchanResult(std::uint64_t const& transactionId, bool) override {
    finished.push_back(transactionId);
  }
};

TEST(SchanTypeRecord, tableReadBatchFromAListIsATableReadBatch) {
  Reader reader;
  // Held as a pointer to the interface because val deduces its type: &reader would be wrapped as a
  // Reader*, not as the L2TableReadSmIf* that is read back below.
  KeldaL2::L2TableReadSmIf* const r = &reader;
  Qit::Ptr<GenericIf> g =
      make("KeldaL2::KeldaL2SchanTblReadCmds", {val(std::uint64_t(7)), val(r), val(KeldaCentral::ModId(3))});
  EXPECT_EQ(g->typeName(), "KeldaL2::KeldaL2SchanTblReadCmds");
  EXPECT_EQ(read(g, "l2TableReadSm")->valueAs<KeldaL2::L2TableReadSmIf*>(), r);
  EXPECT_EQ(read(g, "modId")->valueAs<KeldaCentral::ModId>(), KeldaCentral::ModId(3));
  // No command was queued in this batch, yet handling its result by name must reach the override
  // that reports transaction 7 to the reader.
  call(g, "handleCmdsResult");
  EXPECT_EQ(reader.finished, std::vector<std::uint64_t>{7});

  // Turns the outcome into text: the kind of exception, then its detail, or "made" when nothing is
  // thrown. Exceptions of other types pass through and fail the test.
  auto refusal = [](std::vector<Qit::Ptr<GenericIf>> items) {
    try {
      make("KeldaL2::KeldaL2SchanTblReadCmds", std::move(items));
    } catch (Qit::TypeException const& e) {
      return "type " + e.detail();
    } catch (Qit::UnknownArgException const& e) {
      return "unknown " + e.detail();
    }
    // The lambda's return type is deduced, so each return must give the same type; a bare literal
    // would not match the strings above.
    return std::string("made");
  };
  // With an argument short, the error names the first parameter left without a value.
  EXPECT_EQ(refusal({val(std::uint64_t(7)), val(r)}), "type modId");
  // A 32-bit 7 is refused for the 64-bit id: values are not widened, and the error names the
  // parameter.
  EXPECT_EQ(refusal({val(std::uint32_t(7)), val(r), val(KeldaCentral::ModId(3))}), "type transactionId");
  // A surplus argument raises a different exception, whose detail is the class name without its
  // namespace.
  EXPECT_EQ(refusal({val(std::uint64_t(7)), val(r), val(KeldaCentral::ModId(3)), val(true)}),
            "unknown KeldaL2SchanTblReadCmds");
}

TEST(SchanTypeRecord, bulkReadByName) {
  // Passed to the command as a raw address, so the array has to outlive it.
  std::array<std::uint8_t, 64> image{};
  Qit::Ptr<GenericIf> g =
      make("KeldaL2::ReadMemBulkSchanCmd",
           {val(SchanAccel::Fapmask(std::uint64_t(4))), val(std::uint32_t(0x1000)), val(std::uint32_t(4)),
            val(std::uint32_t(8)), val(std::uint32_t(7)), val(KeldaL2::l2Entry), val(KeldaCentral::ModId(2)),
            val(image.data()), val(static_cast<KeldaCentral::SchanAccelSmBase*>(nullptr))});
  EXPECT_EQ(g->typeName(), "KeldaL2::ReadMemBulkSchanCmd");
  // Five 32-bit words make the 20 bytes of msg and the five entries of words below; a longer
  // command would overrun both.
  EXPECT_EQ(call(g, "dwc_write")->valueAs<std::uint32_t>(), 5u);
  EXPECT_EQ(read(g, "count")->valueAs<std::uint32_t>(), 8u);
  EXPECT_EQ(read(g, "dmabuf")->valueAs<std::uint8_t*>(), image.data());
  std::array<std::uint8_t, 20> msg{};
  call(g, "fillCmdIntoBuf", {val(msg.data())});
  std::uint32_t words[5];
  // Copied rather than cast, since a byte array need not be aligned for 32-bit access.
  std::memcpy(words, msg.data(), sizeof words);
  EXPECT_EQ(words[2], 0x1000u);
  EXPECT_EQ(words[4], 8u);
  // count can be read by name but not set: the same attribute id with a set operation must be
  // refused.
  EXPECT_THROW(g->attributeOp(Op(g->attributeId("count"), Op::set), nullptr, val(std::uint32_t(1))),
               Qit::OpNotSupportedException);
}

}  // namespace
