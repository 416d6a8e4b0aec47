// Every reader of the chip model table answers from it: the chip type, the FIFO record size on both sides
// of the simulated FIFO, whether the decode takes a model's records, and the scenario reader's refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Scenario.h"
#include "chipsim/L2ModFifo.h"
#include "support/ExpectAssert.h"
#include "types/KeldaL2Types.h"

namespace {

using KeldaCentral::chipModelRow;

TEST(ChipModelTable, everyReaderAnswersFromTheRowOfTheModel) {
  KeldaL2::MacEvent event;
  std::vector<std::uint8_t> record(64, 0);
  for (U32 model : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 15u, 16u, 0xffffffffu}) {
    SCOPED_TRACE(model);
    KeldaCentral::ChipModelRow const* row = chipModelRow(model);
    U32 const bytes = row ? row->fifoRecordBytes : 0;
    EXPECT_EQ(event.fifoEntryBytes(model), bytes);
    EXPECT_EQ(ChipSim::L2ModFifo::recordBytes(model), bytes);
    std::uint64_t const droppedBefore = KeldaL2::MacEvent::undecodableRecords();
    bool const decoded = event.convertFromL2Mod(model, record.data(), std::int32_t(record.size()));
    EXPECT_EQ(decoded, row != nullptr && row->fifoDecodable);
    EXPECT_EQ(KeldaL2::MacEvent::undecodableRecords() - droppedBefore, decoded ? 0u : 1u);
    if (row) {
      EXPECT_EQ(KeldaCentral::getChipType(model), row->chipType);
    } else {
      EXPECT_QIT_ASSERT(KeldaCentral::getChipType(model), "0 && \"unsupported chip type\"");
    }
  }
}

TEST(ChipModelTable, rowsAsTheSystemKnowsThem) {
  struct Case {
    U32 model;
    ChipType_ chipType;
    char const* family;
    U32 fifoRecordBytes;
    bool decodable;
  } const cases[] = {
      {2, 0, "TitanChip", 28, true},   {3, 0, "TitanChip", 28, true},    {4, 0, "TitanChip", 28, true},
      {5, 4, "TitanChip", 28, true},   {6, 0, "TitanChip", 0, false},    {7, 3, "ZurovIradUraz", 40, true},
      {8, 1, "TorrentChip", 28, true}, {10, 2, "TorrentChip", 28, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.model);
    auto const* row = chipModelRow(c.model);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chipType, c.chipType);
    EXPECT_STREQ(row->family, c.family);
    EXPECT_EQ(row->fifoRecordBytes, c.fifoRecordBytes);
    EXPECT_EQ(row->fifoDecodable, c.decodable);
  }
  EXPECT_EQ(KeldaCentral::supportedChipModelList(), "2, 3, 4, 5, 6, 7, 8, 10");
}

// A model without a row, or one whose row the agent stops on (6: no MAC table programmer; 3: the VLAN
// translation tables without an egress key), is refused with the list of the models the agent runs on.
TEST(ChipModelTable, aScenarioChipOfAModelTheAgentCannotRunIsRefusedWithTheList) {
  for (unsigned const model : {9u, 6u, 3u}) {
    SCOPED_TRACE(model);
    try {
      KeldaHost::parseScenarioText(R"({"chips": [{"module": 0, "model": )" + std::to_string(model) + "}]}",
                                   "t.json");
      ADD_FAILURE() << "taken";
    } catch (KeldaHost::ScenarioError const& e) {
      EXPECT_EQ(e.expected(), "one of 2, 4, 5, 7, 8, 10");
    }
  }
  EXPECT_EQ(KeldaHost::parseScenarioText(R"({"chips": [{"module": 0, "model": 7}]})", "t.json").chips.size(),
            1u);
}

}  // namespace
