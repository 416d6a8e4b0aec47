// The simulated chip's FIFO records, byte for byte as the FIFO record view packs them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2RawTypes.h"
#include "chipsim/L2ModFifo.h"

namespace {

// On every model with FIFO records: entries of every width up to the widest image (words past the field
// and bits past its width are dropped), every operation, indexes up to the field's top and both entry
// widths, one unit per model, records kept in order; room made for more records now and then (and for a
// unit that gets none) changes none of them.
TEST(L2ModFifoTest, RecordsAreWhatTheRecordViewPacks) {
  ChipSim::L2ModFifo fifo("/nonexistent/fifo.sock");
  std::mt19937 rng(7);
  for (auto const& row : KeldaCentral::kChipModels) {
    std::uint32_t const bytes = ChipSim::L2ModFifo::recordBytes(row.model);
    if (bytes == 0) continue;
    SCOPED_TRACE(testing::Message() << "model " << row.model);
    std::vector<std::uint8_t> expected;
    for (std::uint32_t n = 0; n < 64; ++n) {
      std::uint32_t const words = 1 + n % 9;  // 1 to 9 words: 9 is past the widest image
      std::vector<std::uint32_t> entry(words);
      for (auto& w : entry) w = rng();
      if (n % 8 == 0) std::fill(entry.begin(), entry.end(), ~0u);
      std::uint8_t const op = static_cast<std::uint8_t>(n % 16);
      std::uint32_t const index = n % 3 == 0 ? 0xfffffu : rng() & 0xfffffu;
      bool const wide = n % 2 == 1;
      if (n % 16 == 3) fifo.roomFor(row.model, row.model, n % 32);
      fifo.recordIs(row.model, row.model, op, index, entry.data(), words, wide);

      std::vector<std::uint8_t> record(bytes, 0);
      KeldaL2::L2ModFifoEntry view(row.chipType, record.data(), static_cast<std::uint16_t>(bytes), false, 0);
      KeldaL2::Raw256 image{};
      std::copy(entry.begin(), entry.begin() + std::min<std::uint32_t>(words, 8), image.words);
      view.l2EntryIs(image);
      view.entryAdrIs(index);
      view.operationIs(op);
      if (view.isEntryWidthValid()) view.entryWidthIs(wide ? 1 : 0);
      expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(fifo.pending(row.model), 64u);
    EXPECT_EQ(fifo.pendingRecords(row.model), expected);
    fifo.roomFor(row.model + 1000, row.model, 100);
    EXPECT_EQ(fifo.pending(row.model + 1000), 0u);
  }
  std::uint64_t models = 0;
  for (auto const& row : KeldaCentral::kChipModels) models += ChipSim::L2ModFifo::recordBytes(row.model) != 0;
  EXPECT_EQ(fifo.pendingAll(), 64 * models);
  EXPECT_EQ(fifo.deliver(), 0u);  // no socket: nothing sent, nothing lost
  EXPECT_EQ(fifo.pendingAll(), 64 * models);
}

// A delivery the socket takes part of (its send buffer holds a few datagrams until the reader takes them)
// leaves the rest pending, in order; records added meanwhile, with room made for them, follow them; every
// record arrives once, in the order it was written, in datagrams of whole records after the unit header.
TEST(L2ModFifoTest, ADeliveryTakenInPartLeavesTheRestPendingInOrder) {
  char dir[] = "/tmp/l2modfifo-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string const path = std::string(dir) + "/fifo.sock";
  int const fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  // The socket and its folder go however the test ends (a failed assertion returns early).
  struct Cleanup {
    int fd;
    char const* dir;
    ~Cleanup() {
      if (fd >= 0) close(fd);
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } const cleanup{fd, dir};
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  constexpr std::uint32_t kModel = 5, kUnit = 2;
  std::uint32_t const bytes = ChipSim::L2ModFifo::recordBytes(kModel);
  std::uint32_t const perDatagram =
      (ChipSim::L2ModFifo::bufferBytes - ChipSim::L2ModFifo::headerBytes) / bytes;
  ChipSim::L2ModFifo fifo(path);
  auto const add = [&](std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t const entry[4] = {i, ~i, i * 7, 3};
      fifo.recordIs(kUnit, kModel, static_cast<std::uint8_t>(i % 16), i & 0xfffffu, entry, 4);
    }
  };
  fifo.roomFor(kUnit, kModel, 30 * perDatagram);
  add(30 * perDatagram);
  std::vector<std::uint8_t> expected = fifo.pendingRecords(kUnit);
  std::vector<std::uint8_t> received;
  std::vector<std::uint8_t> buf(ChipSim::L2ModFifo::bufferBytes + 1);
  bool addedMore = false;
  for (int round = 0; round < 100 && fifo.pending(kUnit) != 0; ++round) {
    std::uint32_t const sent = fifo.deliver();
    if (round == 0) {
      EXPECT_LT(sent, 30u);  // more than the socket's send buffer holds
    }
    for (ssize_t n; (n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT)) > 0;) {
      ASSERT_GT(n, static_cast<ssize_t>(ChipSim::L2ModFifo::headerBytes));
      EXPECT_EQ((n - ChipSim::L2ModFifo::headerBytes) % bytes, 0u);
      std::uint32_t unit = 0;
      std::memcpy(&unit, buf.data(), sizeof unit);
      EXPECT_EQ(unit, kUnit);
      received.insert(received.end(), buf.begin() + ChipSim::L2ModFifo::headerBytes, buf.begin() + n);
    }
    ASSERT_LE(received.size(), expected.size());
    EXPECT_EQ(fifo.pending(kUnit), (expected.size() - received.size()) / bytes);
    EXPECT_TRUE(fifo.pendingRecords(kUnit) ==
                std::vector<std::uint8_t>(expected.begin() + static_cast<std::ptrdiff_t>(received.size()),
                                          expected.end()));
    if (!addedMore) {
      addedMore = true;
      fifo.roomFor(kUnit, kModel, 10);
      add(10);
      std::vector<std::uint8_t> const all = fifo.pendingRecords(kUnit);
      expected.insert(expected.end(), all.end() - 10 * bytes, all.end());
    }
  }
  EXPECT_EQ(fifo.pending(kUnit), 0u);
  EXPECT_TRUE(received == expected);
}

}  // namespace
