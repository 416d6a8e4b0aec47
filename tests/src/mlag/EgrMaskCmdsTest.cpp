// The egress mask messages as words on the ring, and the records' text forms.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "mlag/KeldaL2EgrMaskSchanCmds.h"
#include "mlag/KeldaL2MlagHelper.h"

namespace mlag {
namespace {

using namespace KeldaL2;

// Commands are encoded into plain buffers and compared word for word with expected values, and
// answers are fed back by hand, so no chip or ring takes part. The helper supplies the mask of a
// single write and keeps the software copy that a good answer updates. Later tests go through
// QitType, where arguments are given by position but errors name the parameter, and end with the
// records' defaults, text forms and the box of completed requests. `errorOf` gives an exception's
// text, or "no error" when nothing was thrown, so a missing exception shows up as an ordinary text
// mismatch.
template <class F>
std::string errorOf(F f) {
  try {
    f();
  } catch (Qit::Exception const& e) {
    return e.what();
  }
  return "no error";
}

// One expected encoding per chip model and header version. entryWords also sets the lengths: with
// 4, a single write is 4 + 2 = 6 words long and a bulk write names 4 * 4 = 16 bytes per entry.
struct HeaderCase {
  std::uint32_t chipModel;
  std::uint32_t hver;
  // The opcode sits in the top six bits: 0x2408C800 >> 26 is 9. The low part follows the entry
  // size, 0x200 for each word: 0x800 for 4 words, 0xA00 for 5 and 0x400 for 2.
  std::uint32_t writeWord0;  // single write, opcode 9
  std::uint32_t startAddr;
  std::uint32_t entryWords;
  // 0x1808C000 >> 26 is 6. The part that grows with the entry size in the single write is zero
  // here; the size goes into a word of its own.
  std::uint32_t bulkWord0;  // bulk write from DMA, opcode 6
};

// The catalogue's egress mask table on every chip type, in both header layouts.
constexpr HeaderCase kHeaders[] = {
    {2, 0, 0x2408C800, 0x44b00000, 4, 0x1808C000}, {2, 3, 0x2410C800, 0x44b00000, 4, 0x1810C000},
    {6, 0, 0x2408C800, 0x44b00000, 4, 0x1808C000}, {5, 0, 0x2408C800, 0x54b00000, 4, 0x1808C000},
    {8, 0, 0x240A4A00, 0x50140000, 5, 0x180A4000}, {10, 3, 0x24104A00, 0x50140000, 5, 0x18104000},
    {7, 0, 0x24080400, 0x38040000, 2, 0x18080000}, {7, 3, 0x24100400, 0x38040000, 2, 0x18100000},
};

// memcpy reads the word in the host's byte order without needing an aligned buffer. `i` counts
// words, so it must stay below 16.
std::uint32_t word(std::array<std::uint8_t, 64> const& buf, int i) {
  std::uint32_t w;
  std::memcpy(&w, buf.data() + 4 * i, 4);
  return w;
}

TEST(EgrMaskCmds, headerWordsOfEveryChipTypeAndHeaderVersion) {
  Qit::ManualClockScope clock(100.0);
  for (HeaderCase const& c : kHeaders) {
    SCOPED_TRACE(testing::Message() << "model " << c.chipModel << " hver " << c.hver);
    Qit::Ptr<MlagHelper> helper = mlagHelperFactory(nullptr);
    helper->chipModelIs(c.chipModel);
    // Ports per module fix how an index is split: 70 = 1 * 64 + 6.
    helper->maxPortsPerModuleIs(64);
    helper->peerLinkPortIndexIs(70, true);  // port 6 of module 1
    Kest::PerUnitBitmap mlagPorts;
    mlagPorts.bitSet(1);
    // The mask belongs to module 0, the module being written, while the index names the peer link
    // on module 1: what enters there must not leave by module 0's MLAG ports.
    helper->mlagPbmpIs(KeldaCentral::ModId(0), mlagPorts);

    auto const cmd = egrMaskSchanCmdFactory(c.hver, c.chipModel, KeldaCentral::ModId(0), 5, 70,
                                            SchanAccel::Fapmask(1), helper.ptr());
    // One header word, one address word and then the entry: 6 words for a 4 word entry, 7 for 5
    // and 4 for 2.
    EXPECT_EQ(cmd->dwc_write(), c.entryWords + 2);
    EXPECT_EQ(cmd->dwc_read(), 1u);
    std::array<std::uint8_t, 64> buf;
    // Filling with ones first makes a word the command fails to write show up as 0xffffffff; in a
    // zeroed buffer it would pass for an empty mask word.
    buf.fill(0xff);
    cmd->fillCmdIntoBuf(buf.data());
    EXPECT_EQ(word(buf, 0), c.writeWord0);
    // The address moves by one for each entry, not by the entry's size: index 70 of the table at
    // 0x44b00000 is 0x44b00046.
    EXPECT_EQ(word(buf, 1), c.startAddr + 70);
    EXPECT_EQ(word(buf, 2), 2u);  // port 1 of module 0, at the entry's bit 1
    for (std::uint32_t i = 3; i < c.entryWords + 2; ++i) EXPECT_EQ(word(buf, int(i)), 0u) << i;
    EXPECT_EQ(cmd->bitmap(), mlagPorts);

    auto const bulk =
        egrMaskBulkWriteSchanCmdFactory(c.hver, c.chipModel, SchanAccel::Fapmask(1), 2048, 0x10000000, 2048);
    EXPECT_EQ(bulk->dwc_write(), 5u);
    // A bulk write expects no answer word, unlike the single write, which reads one.
    EXPECT_EQ(bulk->dwc_read(), 0u);
    buf.fill(0xff);
    bulk->fillCmdIntoBuf(buf.data());
    EXPECT_EQ(word(buf, 0), c.bulkWord0);
    EXPECT_EQ(word(buf, 1), c.startAddr + 2048);
    EXPECT_EQ(word(buf, 2), 0x10000000u);
    // The entry size is given in bytes: 16, 20 or 8 for entries of 4, 5 or 2 words.
    EXPECT_EQ(word(buf, 3), 4 * c.entryWords);
    EXPECT_EQ(word(buf, 4), 2048u);
  }
}

TEST(EgrMaskCmds, anAnswerIsGoodOnlyAsAnAcknowledgementWithoutTheErrorBit) {
  Qit::ManualClockScope clock(100.0);
  Qit::Ptr<MlagHelper> helper = mlagHelperFactory(nullptr);
  helper->chipModelIs(2);
  helper->maxPortsPerModuleIs(64);
  Qit::Ptr<HwEgrMaskEntryList> const copy = helper->hwEgrMaskEntryListIs(KeldaCentral::ModId(0));
  struct Answer {
    std::uint32_t w;
    bool good;
  };
  // 0x28000000 carries 10 in its top six bits, the acknowledgement; 0x24000000 carries 9, the
  // write's own opcode, and is refused. Bit 0x40 marks an error, while the bits of 0x30 do not
  // matter.
  for (Answer const a : {Answer{0x28000000, true}, Answer{0x28000030, true}, Answer{0x28000040, false},
                         Answer{0x24000000, false}, Answer{0, false}}) {
    SCOPED_TRACE(a.w);
    // The copy is emptied each time, or index 9 left by an earlier good answer would hide a
    // failure.
    copy->hwEgrMaskEntryDelAll();
    auto const cmd =
        egrMaskSchanCmdFactory(0, 2, KeldaCentral::ModId(0), 1, 9, SchanAccel::Fapmask(1), helper.ptr());
    std::array<std::uint8_t, 4> resp;
    std::memcpy(resp.data(), &a.w, 4);
    cmd->readRespFromBuf(resp.data());
    // No peer link is configured, so the mask is empty; a good answer still records index 9, and
    // its presence alone is what is checked.
    EXPECT_EQ(copy->hwEgrMaskEntryIteratorConst().isMemberOf(9), a.good);
  }
}

// By name: each of the four is registered, made from its factory's named arguments and read.
TEST(EgrMaskCmds, byNameTheCommandsTheBatchAndTheStatusMachineAreMadeAndRead) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  auto u32 = [](std::uint32_t v) { return Qit::genericIfValue(v); };
  // Methods are called with an empty list, while plain attributes below are read with a null one.
  auto call = [](Qit::Ptr<Qit::GenericIf> const& g, char const* name) {
    return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, new Qit::GenericIf::List());
  };
  Qit::QitType const* bulk = Qit::QitType::type("KeldaL2::EgrMaskBulkWriteSchanCmd");
  ASSERT_TRUE(bulk);
  // Five of the six arguments, in the order of the factory; the last, count, is left out on
  // purpose and added after the error has been checked.
  Items args = {u32(0), u32(2), Qit::genericIfValue(SchanAccel::Fapmask(std::uint64_t(1) << 3)), u32(2048),
                u32(0x1000)};
  EXPECT_EQ(errorOf([&] { bulk->newInstance(Qit::GenericIf::List(args)); }), "type mismatch: count");
  args.push_back(u32(2048));
  Qit::Ptr<Qit::GenericIf> const b = bulk->newInstance(Qit::GenericIf::List(args));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->attributeOp(Op(b->attributeId("pos"), Op::read), nullptr, nullptr)->valueAs<std::uint32_t>(),
            2048u);
  EXPECT_EQ(call(b, "dwc_write")->valueAs<std::uint32_t>(), 5u);
  EXPECT_EQ(call(b, "dwc_read")->valueAs<std::uint32_t>(), 0u);
  EXPECT_EQ(call(b, "fapmask")->valueAs<SchanAccel::Fapmask>(), SchanAccel::Fapmask(std::uint64_t(1) << 3));
  // The expected text comes from the throwing function itself, so the check holds whatever the
  // wording: count can be read but not set.
  EXPECT_EQ(errorOf([&] { b->attributeOp(Op(b->attributeId("count"), Op::set), nullptr, u32(1)); }),
            errorOf([] { Qit::GenericIf::throwOpNotSupportedException("count", Op::set, false); }));

  // A null helper is accepted as long as it has the right pointer type; the length asked for below
  // needs only the chip model.
  Qit::Ptr<Qit::GenericIf> const single = Qit::QitType::newInstance(
      "KeldaL2::EgrMaskSchanCmd",
      Qit::GenericIf::List({u32(0), u32(2), Qit::genericIfValue(KeldaCentral::ModId(1)), u32(7), u32(263),
                            Qit::genericIfValue(SchanAccel::Fapmask(2)),
                            Qit::genericIfValue(static_cast<MlagHelper*>(nullptr))}));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->attributeOp(Op(single->attributeId("index"), Op::read), nullptr, nullptr)
                ->valueAs<std::uint32_t>(),
            263u);
  EXPECT_EQ(call(single, "dwc_write")->valueAs<std::uint32_t>(), 6u);  // 4 entry words + 2

  Qit::Ptr<Qit::GenericIf> const batch =
      Qit::QitType::newInstance("KeldaL2::EgrMaskSchanCmds", Qit::GenericIf::List({u32(9)}));
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->attributeOp(Op(batch->attributeId("transactionId"), Op::read), nullptr, nullptr)
                ->valueAs<std::uint32_t>(),
            9u);
  Qit::QitType const* ring = Qit::QitType::type("KeldaL2::EgrMaskCmdRingStatusSm");
  ASSERT_TRUE(ring);
  // Only the registration and the missing argument are checked here, so no status machine is
  // actually created.
  EXPECT_EQ(errorOf([&] { ring->newInstance(Qit::GenericIf::List()); }), "type mismatch: config");
}

TEST(EgrMaskRecords, aNewOperationAndTheEnumerationsTextForms) {
  Qit::Ptr<SchanEgrMaskOperation> const op = schanEgrMaskOperationFactory(7);
  // Index and retry count start at the largest 32-bit value, so an operation not yet filled in
  // cannot be mistaken for a first try of index 0.
  EXPECT_EQ(op->index(), 4294967295u);
  EXPECT_EQ(op->retriedCount(), 4294967295u);
  EXPECT_EQ(op->maxRetryCount(), 3u);
  EXPECT_EQ(op->status(), egrMaskCmdUnknown);
  EXPECT_EQ(op->startTime(), 0.0);
  EXPECT_EQ(op->opType(), egrMaskWrite);

  EXPECT_EQ(stringValue(egrMaskCmdFailed), "egrMaskCmdFailed");
  EXPECT_EQ(valueToStrep(egrMaskCmdFailed), "'egrMaskCmdFailed'");
  // An unknown value can be printed but not read back: the text form of 7 is refused when parsed.
  EXPECT_EQ(stringValue(SchanEgrMaskCompletionStatus(7)), "SchanEgrMaskCompletionStatus(7)");
  EXPECT_THROW(Qit::strepToValue<SchanEgrMaskCompletionStatus>(valueToStrep(SchanEgrMaskCompletionStatus(7))),
               Qit::RangeException);
  EXPECT_EQ(SchanEgrMaskOperationTypeInstance(Qit::String8("egrMaskBulkWrite")), egrMaskBulkWrite);
  // Names must match in case, numbers must belong to a known value, and text after the closing
  // quote is refused.
  EXPECT_THROW(SchanEgrMaskOperationTypeInstance(Qit::String8("EgrMaskBulkWrite")), Qit::RangeException);
  EXPECT_THROW(SchanEgrMaskOperationTypeInstance(2u), Qit::RangeException);
  EXPECT_THROW(Qit::strepToValue<SchanEgrMaskOperationType>("'egrMaskWrite'x"), Qit::RangeException);

  // The completed-request box: storing the same object again tells nobody.
  Qit::Ptr<SchanCompletedReq> const box = schanCompletedReqFactory();
  box->operationIs(op);
  box->operationIs(op);
  EXPECT_EQ(box->operationSize(), 1u);
  EXPECT_THROW(box->operationIs(Qit::Ptr<SchanEgrMaskOperation>()), Qit::RangeException);
  // The box is keyed by the operation's id, 7 here. Removing hands the operation back, and
  // removing the same id again gives null instead of an error.
  EXPECT_EQ(box->operationDel(7), op);
  EXPECT_FALSE(box->operationDel(7));
}

}  // namespace
}  // namespace mlag
