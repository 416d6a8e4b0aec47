// The stand-in of the L2 modification FIFO's kernel driver: FIFO buffers delivered to the simulation
// socket.
//
// A simulated chip reports a change of its L2 table as a FIFO record: the operation, the table index and
// the entry image, packed through the plug-in's FIFO record view as the chip packs them (of the size the
// chip model table gives the model). Records are gathered per unit (module) in order; each
// delivery sends, per unit with records, buffers of at most 40964 bytes (a 4-byte little-endian header
// naming the unit, then whole records) as datagrams to the agent's socket, oldest records first.
//
// A send that finds no socket (the agent has not bound it yet) or a full socket keeps the records for the
// next delivery. With autoDeliverIs(true) the FIFO delivers by itself on the loop: on the pass after a
// record is added, then, while records are left, again after retrySeconds (a millisecond after a delivery
// that sent something, a second after one that sent nothing), as the driver hands the agent its buffers.
// Owns its pending records and one unbound datagram socket; borrows nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Qit/Clock.h"
#include "schan/KeldaL2L2ModFifo.h"

struct iovec;

namespace ChipSim {

class L2ModFifo : private Qit::Clock::NotifieeConst {
 public:
  static constexpr double busyRetrySeconds = 0.001;
  static constexpr double idleRetrySeconds = 1.0;

  // The driver's buffer: what one read of the FIFO returns at most, and its unit header.
  static constexpr std::uint32_t bufferBytes = KeldaL2::l2ModFifoBufferBytes;
  static constexpr std::uint32_t headerBytes = KeldaL2::l2ModFifoHeaderBytes;

  // The socket at the agent's simulation path (KeldaL2::l2ModFifoSimSocketPath) unless told another.
  explicit L2ModFifo(std::string socketPath = KeldaL2::l2ModFifoSimSocketPath());
  ~L2ModFifo() override;
  L2ModFifo(L2ModFifo const&) = delete;
  L2ModFifo& operator=(L2ModFifo const&) = delete;

  // The record size of a chip model, from the chip model table (0 for a model without FIFO records).
  static std::uint32_t recordBytes(std::uint32_t chipModel);

  // Appends one record for `unit`: operation `op` at table index `index`, the entry image of `entryWords`
  // words (a double-wide one with `wide`).
  void recordIs(std::uint32_t unit, std::uint32_t chipModel, std::uint8_t op, std::uint32_t index,
                std::uint32_t const* entry, std::uint32_t entryWords, bool wide = false);
  // Makes room for `records` more records of `unit` (a hint: what is pending stays as it is), so that a
  // burst of them is appended without moving the ones before.
  void roomFor(std::uint32_t unit, std::uint32_t chipModel, std::uint64_t records);
  std::uint32_t pending(std::uint32_t unit) const;
  // The records pending for `unit`, oldest first, back to back (of recordBytes(chipModel) each).
  std::vector<std::uint8_t> pendingRecords(std::uint32_t unit) const;
  // Drops what is pending for `unit` undelivered.
  void pendingDel(std::uint32_t unit) {
    units_.erase(unit);
    last_ = Last{};
  }

  // Sends what is pending; returns the datagrams sent.
  std::uint32_t deliver();
  // Sends one buffer as it is (for malformed input); true when sent.
  bool sendRaw(void const* bytes, std::uint32_t length);

  void autoDeliverIs(bool on);
  bool autoDeliver() const { return autoDeliver_; }
  // Records pending for every unit.
  std::uint64_t pendingAll() const;

  std::string const& socketPath() const { return path_; }
  std::uint64_t datagramsSent() const { return sent_; }

 private:
  // Sends a buffer of a unit's records (whole records, at most a buffer's worth) after the unit's header;
  // true when sent.
  bool sendBuffer(std::uint32_t unit, std::uint8_t const* records, std::size_t bytes);
  // Sends the parts as one datagram to the socket; true when all of it was sent (counted in datagramsSent).
  bool sendParts(iovec* parts, std::size_t count);
  struct Unit {
    std::uint32_t recordBytes = 0;
    // Whole records, oldest first, from byte `sent` on: the ones before it are delivered, and stay until
    // every record is or the unit makes room for more (a delivery that sends part of them moves none).
    std::vector<std::uint8_t> records;
    std::size_t sent = 0;
    std::size_t pendingBytes() const { return records.size() - sent; }
  };
  // A chip model's record, found once per model: its chip type and size.
  struct Layout {
    std::uint32_t chipModel = 0;
    std::uint32_t chipType = 0;
    std::uint32_t bytes = 0;
  };
  Layout const& layout(std::uint32_t chipModel);
  // The records of a unit of a chip model, resolved through last_ (unitFor: when they are not last_'s).
  Unit& unitOf(std::uint32_t unit, std::uint32_t chipModel) {
    if (last_.records == nullptr || last_.unit != unit || last_.chipModel != chipModel)
      return unitFor(unit, chipModel);
    return *last_.records;
  }
  Unit& unitFor(std::uint32_t unit, std::uint32_t chipModel);

  void onTime() override;

  std::string path_;
  int fd_ = -1;
  bool autoDeliver_ = false;
  bool armed_ = false;
  std::map<std::uint32_t, Unit> units_;
  std::vector<Layout> layouts_;
  // The unit and chip model of the last record, resolved: a chip's learning adds its records one by one.
  struct Last {
    std::uint32_t unit = 0;
    std::uint32_t chipModel = 0;
    Unit* records = nullptr;
    Layout const* layout = nullptr;
  };
  Last last_;
  std::uint64_t sent_ = 0;
};

}  // namespace ChipSim
