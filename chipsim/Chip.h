// One simulated switch chip: the far end of a module's command rings.
//
// Made for one module (its FAP id is the module id) of a chosen chip model and S-channel header version,
// with the layout of its memories and registers. While it lives it is registered as that chip's S-channel
// device, so every command ring that sends to the module's FAP id reaches it. It decodes each message's
// header in its own layout and executes it on its image:
//
//   opcode  request                                answer
//   9       write one memory entry                 10, one word
//   7       read one memory entry                  8, header then the entry's words
//   13      write a register (1 or 2 words)        14, one word
//   11      read a register                        12, header then the value's words
//   6       bulk write: entries fetched by DMA     none
//   5       bulk read: entries written to DMA      none
//
// Anything else (the L2 table's insert and delete, the bulk engine) is executed by an opcode handler that
// the later parts of the simulator install (opcodeHandlerIs); an opcode nobody handles is answered with an
// S-channel error. Memory writes can be watched (writeObserverIs) by parts that keep state beside the
// image (hit bits, the modification FIFO).
//
// Beside the catalogued memories the chip keeps its source trunk map, the port table that gives a frame
// arriving on a port the source virtual port of that port (the index and its valid flag): the chip layer
// writes it (sourceTrunkMapIs) as the agent's port-table requests ask, and the ingress classification reads
// it for a frame that hits no VLAN_XLATE entry (VlanXlateLookup). Its port table also holds each port's
// default VLAN (portVlanIs, written by the chip layer from the port's native VLAN), into which the ingress
// classifies a frame that arrives untagged (VLAN 0).
//
// Every failure is answered the chip's way: the answer header carries the error bit and code, and the ring
// is told the S-channel address that failed. Faults are injected through faults() and detachedIs().
//
// Owns its image and fault plan; borrows the DMA access, which must outlive it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Qit/Prefetch.h"
#include "SchanAccel/SchanDevice.h"
#include "chipsim/ChipImage.h"
#include "chipsim/ChipLayout.h"
#include "chipsim/DmaAccess.h"
#include "chipsim/FaultPlan.h"
#include "chipsim/SchanHeader.h"

namespace ChipSim {

struct ChipConfig {
  std::uint32_t modId = 0;      // the module, and the chip's FAP id on the command rings
  std::uint32_t chipModel = 0;  // the host's chip model number
  std::uint32_t hver = 0;       // the S-channel header version: 3 or any other
  // The port positions of a module in the chip's source-port indexes (the egress mask's source module x
  // this + source port): the CPU port 0 and each front-panel port of the chip. 0: the chip indexes no
  // source by module.
  std::uint32_t portsPerModule = 0;
  ChipLayout layout;
  // The image's DMA memory (ChipImage): empty for process memory; `keepImage` finds it as it was left.
  std::string dmaImage;
  bool keepImage = false;
};

class Chip : public SchanAccel::SchanDevice {
 public:
  // One message as a handler sees it.
  struct Request {
    SchanHeader header;
    std::uint32_t const* words;  // the whole request, word 0 first
    std::uint32_t reqWords;
    std::uint32_t* resp;  // zeroed answer buffer
    std::uint32_t respWords;
    std::uint32_t addr() const { return reqWords > 1 ? words[1] : 0; }
  };
  using OpcodeHandler = std::function<SchanAccel::SchanResult(Chip&, Request const&)>;
  using WriteObserver = std::function<void(MemoryRegion const&, std::uint32_t index)>;
  // The same as plain functions of the part that installs them (`part`): what the simulator's own parts
  // install, as they are reached on every message or write.
  using PartHandler = SchanAccel::SchanResult (*)(void* part, Chip&, Request const&);
  using PartWriteObserver = void (*)(void* part, MemoryRegion const&, std::uint32_t index);
  // A part's look at a message the ring will send soon (schanAhead): it may have the processor fetch what
  // executing the message will read, and must change nothing (the request has no answer buffer).
  using PartAhead = void (*)(void* part, Chip const&, Request const&);
  using RegWriteObserver = std::function<void(RegisterDef const&, std::uint64_t value)>;

  // `dma` defaults to the host's DMA memory (HostDma).
  explicit Chip(ChipConfig config, DmaAccess* dma = nullptr);
  ~Chip() override;
  Chip(Chip const&) = delete;
  Chip& operator=(Chip const&) = delete;

  std::uint32_t modId() const { return config_.modId; }
  std::uint32_t chipModel() const { return config_.chipModel; }
  std::uint32_t hver() const { return config_.hver; }
  std::uint32_t portsPerModule() const { return config_.portsPerModule; }

  // The source trunk map's entry of a port: its source virtual port index and whether that is valid.
  struct SourceTrunkMapEntry {
    std::uint32_t index = 0;
    bool valid = false;
  };
  SourceTrunkMapEntry sourceTrunkMap(std::uint32_t port) const {
    auto const it = sourceTrunkMap_.find(port);
    return it == sourceTrunkMap_.end() ? SourceTrunkMapEntry{} : it->second;
  }
  void sourceTrunkMapIndexIs(std::uint32_t port, std::uint32_t index) { sourceTrunkMap_[port].index = index; }
  void sourceTrunkMapValidIs(std::uint32_t port, bool valid) { sourceTrunkMap_[port].valid = valid; }

  // The port table's default VLAN of a port: the VLAN an untagged frame arriving there is classified into
  // (0: none, the frame stays in VLAN 0 and is neither learned nor flooded to a VLAN's ports).
  std::uint16_t portVlan(std::uint32_t port) const {
    auto const it = portVlan_.find(port);
    return it == portVlan_.end() ? 0 : it->second;
  }
  void portVlanIs(std::uint32_t port, std::uint16_t vlan) {
    if (vlan == 0)
      portVlan_.erase(port);
    else
      portVlan_[port] = vlan;
  }

  FaultPlan& faults() { return faults_; }
  // A detached coprocessor: the chip executes nothing and the accelerators serving it are told.
  void detachedIs(bool detached);
  bool detached() const;

  ChipImage& image() { return image_; }
  ChipImage const& image() const { return image_; }

  // The layout, as the chip's header layout sees it (blocks and access types cut to their wire widths).
  MemoryRegion const* memory(std::string_view name) const;
  MemoryRegion const* memoryAt(std::uint32_t dstBlk, std::uint32_t accType, std::uint32_t addr) const;
  RegisterDef const* registerDef(std::string_view name) const;
  RegisterDef const* registerAt(std::uint32_t dstBlk, std::uint32_t accType, std::uint32_t addr) const;

  // Direct access for tests and scenarios, bypassing the S-channel (and its faults).
  std::vector<std::uint32_t> entry(std::string_view memory, std::uint32_t index) const;
  void entryIs(std::string_view memory, std::uint32_t index, std::vector<std::uint32_t> const& words);
  std::uint64_t reg(std::string_view name) const;
  void regIs(std::string_view name, std::uint64_t value);

  // Extension points for the later parts of the simulator.
  void opcodeHandlerIs(std::uint8_t opcode, OpcodeHandler handler);
  // `ahead`, when given, is the part's look at a message of the opcode before it is sent (schanAhead);
  // installing another handler for the opcode drops it.
  void opcodeHandlerIs(std::uint8_t opcode, PartHandler handler, void* part, PartAhead ahead = nullptr);
  void writeObserverIs(WriteObserver observer);
  // `quiet`: up to two memories whose writes the part ignores, so that it is not told of them at all.
  void writeObserverIs(PartWriteObserver observer, void* part, MemoryRegion const* quiet0 = nullptr,
                       MemoryRegion const* quiet1 = nullptr) {
    writeObserver_ = nullptr;
    observer_ = observer != nullptr ? Observer{observer, part, {quiet0, quiet1}} : Observer{};
  }
  // Told of every register write that reached the image through the S-channel, after it was stored.
  void regWriteObserverIs(RegWriteObserver observer) { regWriteObserver_ = std::move(observer); }
  DmaAccess* dma() const { return dma_; }

  // Helpers for handlers: an error answer at an address, and the stored entry of a region.
  SchanAccel::SchanResult errorAnswer(Request const& request, std::uint32_t failedAddr, std::uint8_t code);
  void storeEntry(MemoryRegion const& region, std::uint32_t index, std::uint32_t const* words,
                  std::uint32_t count);
  void loadEntry(MemoryRegion const& region, std::uint32_t index, std::uint32_t* out,
                 std::uint32_t count) const;
  // The stored words of an entry read in place: null when it was never written (it reads as zeros); an
  // entry the image keeps shorter than the region's entry is copied into `scratch` (room for the region's
  // entry words) padded with zeros, and `scratch` is returned.
  std::uint32_t const* entryWords(MemoryRegion const& region, std::uint32_t index,
                                  std::uint32_t* scratch) const;

  // Where a memory of the layout keeps its entries, resolved once by a part that reaches them on every
  // message or frame: an entry of a memory kept as an image block is then one index away, with no search
  // of the layout. The index of every access through it must be below the memory's entries.
  struct Storage {
    MemoryRegion const* region = nullptr;
    int block = -1;            // the image block, or -1: the memory is kept sparse (by key)
    std::uint32_t offset = 0;  // the block index of the memory's entry 0
  };
  // `region` is one of this chip's memories (memory(), memoryAt()).
  Storage storage(MemoryRegion const& region) const;
  std::uint32_t const* entryWords(Storage const& s, std::uint32_t index, std::uint32_t* scratch) const {
    if (s.block >= 0) return image_.blockEntry(s.block, s.offset + index);
    return entryWords(*s.region, index, scratch);
  }
  [[gnu::always_inline]] void storeEntry(Storage const& s, std::uint32_t index, std::uint32_t const* words,
                                         std::uint32_t count) {
    if (s.block < 0) {
      storeSparse(*s.region, index, words, count);
    } else {
      std::uint32_t const size = s.region->entryWords;
      std::uint32_t const n = count < size ? count : size;
      copyWords(image_.blockEntryRef(s.block, s.offset + index), words, n, size);
    }
    observed(s, index);
  }
  // storeEntry of a whole entry of a memory of four-word entries kept as an image block (the storage's block
  // at least 0).
  [[gnu::always_inline]] void storeEntry4(Storage const& s, std::uint32_t index, std::uint32_t const* words) {
    std::memcpy(image_.blockEntryRef(s.block, s.offset + index), words, 16);
    observed(s, index);
  }
  // The same where the memory's written flags exist (writtenFlags gave them), with the flags byte of the
  // entry as the caller read it (`byte`: the byte of entry s.offset + index's flag).
  [[gnu::always_inline]] void storeEntry4(Storage const& s, std::uint32_t index, std::uint32_t const* words,
                                          unsigned byte) {
    std::memcpy(image_.blockEntryRef4(s.block, s.offset + index, byte), words, 16);
    observed(s, index);
  }
  // An entry of a memory kept as an image block, for a change in place that no write observer is told of
  // (the part making it keeps its own state beside the image, or is the observer); it counts as written
  // from now on. Null for a memory kept sparse: such a change goes through storeEntry.
  std::uint32_t* blockEntryRef(Storage const& s, std::uint32_t index) {
    return s.block >= 0 ? image_.blockEntryRef(s.block, s.offset + index) : nullptr;
  }
  // A memory's written flags from its entry 0 on: the flags of its image block (ChipImage::blockWritten,
  // a bit per entry) from the block's entry `offset` on.
  struct Written {
    std::uint8_t const* flags = nullptr;  // null while nothing was written
    std::uint32_t offset = 0;
    bool at(std::uint32_t index) const { return ChipImage::flagAt(flags, offset + index); }
    // `n` (1 to 57) flags from entry `index` on, entry index's in bit 0.
    std::uint64_t run(std::uint32_t index, unsigned n) const {
      return ChipImage::flagsAt(flags, offset + index, n);
    }
  };
  // For a memory kept as an image block, its written flags; `kept` tells whether the memory is kept as a
  // block at all.
  Written writtenFlags(Storage const& s, bool* kept) const {
    *kept = s.block >= 0;
    return Written{*kept ? image_.blockWritten(s.block) : nullptr, s.offset};
  }
  // For a memory kept as an image block, its entries side by side from its entry 0 (of the region's entry
  // words each): null while its written flags are (writtenFlags), and to be read only where they are set.
  std::uint32_t const* blockEntries(Storage const& s) const {
    std::uint32_t const* const e = s.block >= 0 ? image_.blockEntries(s.block) : nullptr;
    return e != nullptr ? e + std::size_t(s.offset) * s.region->entryWords : nullptr;
  }
  // Where a memory kept as an image block has its written flags and entries, for a part that has the
  // processor fetch them ahead of its accesses (a hint: it changes nothing). Empty for a memory kept sparse
  // or not written yet; a part takes it again once a write may have made the block (a pass of frames).
  struct Ahead {
    std::uint8_t const* flags = nullptr;  // the block's, from its entry `offset` on
    std::uint32_t offset = 0;
    char const* entries = nullptr;
    std::uint32_t entryBytes = 0;
    std::uint32_t count = 0;
    // Fetches the written flag of entry `index` and `bytes` of the entries from it. Always inline: the
    // compiler takes a call that only fetches for one without effect and drops it.
    [[gnu::always_inline]] void fetch(std::uint32_t index, std::uint32_t bytes) const {
      if (flags == nullptr || index >= count) return;
      __builtin_prefetch(flags + ((offset + index) >> 3));
      Qit::prefetchBytes(entries + std::size_t(index) * entryBytes, bytes);
    }
  };
  Ahead ahead(Storage const& s) const {
    bool kept = false;
    Ahead a;
    Written const w = writtenFlags(s, &kept);
    a.flags = w.flags;
    a.offset = w.offset;
    if (a.flags == nullptr) return a;
    a.entries = reinterpret_cast<char const*>(blockEntries(s));
    a.entryBytes = 4 * s.region->entryWords;
    a.count = s.region->entries;
    return a;
  }
  // Ahead(s).fetch(index, the bytes of `n` entries) at once, for a part that fetches once per message:
  // the storage is read here, not gathered for later fetches first.
  [[gnu::always_inline]] void fetchAhead(Storage const& s, std::uint32_t index, std::uint32_t n) const {
    if (s.block < 0 || index >= s.region->entries) return;
    std::uint8_t const* const flags = image_.blockWritten(s.block);
    if (flags == nullptr) return;
    std::uint32_t const i = s.offset + index;
    std::uint32_t const words = s.region->entryWords;
    __builtin_prefetch(flags + (i >> 3));
    Qit::prefetchBytes(image_.blockEntries(s.block) + std::size_t(i) * words, std::size_t(4) * words * n);
  }
  void loadEntry(Storage const& s, std::uint32_t index, std::uint32_t* out, std::uint32_t count) const {
    std::uint32_t size = 0;
    std::uint32_t const* e = nullptr;
    if (s.block >= 0) {
      e = image_.blockEntry(s.block, s.offset + index);
      size = s.region->entryWords;
    } else {
      e = sparseEntry(*s.region, index, &size);
    }
    copyWords(out, e, e == nullptr ? 0 : count < size ? count : size, count);
  }

  // Counters: messages received, those of one opcode (`Opcode`), and messages answered with an error.
  std::uint64_t messages() const { return messages_; }
  std::uint64_t messagesOf(std::uint8_t opcode) const { return opcode < 64 ? byOpcode_[opcode] : 0; }
  std::uint64_t errors() const { return errors_; }
  // The S-channel writes that reached a memory of the layout: single-entry writes, and bulk writes from
  // DMA (one per message, whatever its entry count). A memory the layout lacks took none.
  struct MemoryWrites {
    std::uint64_t single = 0;
    std::uint64_t bulk = 0;
  };
  MemoryWrites memoryWrites(std::string_view memory) const;

  SchanAccel::SchanResult schanExecute(std::uint32_t const* req, std::uint32_t reqWords, std::uint32_t* resp,
                                       std::uint32_t respWords) override;
  // A message that will be executed soon: handed to the look of its opcode's handler, if it has one. A
  // hint: nothing is counted, answered, taken from the fault plan or changed.
  void schanAhead(std::uint32_t const* req, std::uint32_t reqWords) override;

 private:
  // schanExecute, within the chips' clock while it is on, and without.
  SchanAccel::SchanResult timedExecute(std::uint32_t const* req, std::uint32_t reqWords, std::uint32_t* resp,
                                       std::uint32_t respWords);
  SchanAccel::SchanResult execute(std::uint32_t const* req, std::uint32_t reqWords, std::uint32_t* resp,
                                  std::uint32_t respWords);
  // execute's road while a fault is planned for the next messages, or for a message of fewer than two words.
  SchanAccel::SchanResult executeFaulty(Request const& r);
  // A message of at least two words, executed by the chip itself or its opcode's handler (none: an opcode
  // error): one call through the opcode's slot, which always holds a function.
  [[gnu::always_inline]] SchanAccel::SchanResult dispatch(Request const& r) {
    Handler const& h = handlers_[r.header.opcode];
    return h.fn(h.part, *this, r);
  }
  // The opcodes the chip executes itself, by opcode; the slot of those and of an opcode nobody handles.
  SchanAccel::SchanResult builtIn(Request const& r);
  static SchanAccel::SchanResult builtInPart(void*, Chip& chip, Request const& r) { return chip.builtIn(r); }
  static SchanAccel::SchanResult unhandledPart(void*, Chip& chip, Request const& r) {
    return chip.errorAnswer(r, r.addr(), errOpcode);
  }
  SchanAccel::SchanResult writeMem(Request const& r);
  SchanAccel::SchanResult readMem(Request const& r);
  SchanAccel::SchanResult writeReg(Request const& r);
  SchanAccel::SchanResult readReg(Request const& r);
  SchanAccel::SchanResult bulk(Request const& r, bool toDma);
  void ack(Request const& r, std::uint8_t dataBytes);

  // Tells the write observer of a store through a storage, unless it ignores the memory.
  [[gnu::always_inline]] void observed(Storage const& s, std::uint32_t index) {
    if (observer_.fn != nullptr && s.region != observer_.quiet[0] && s.region != observer_.quiet[1])
      observer_.fn(observer_.part, *s.region, index);
  }
  // The storage of a memory for its entry `index`: the memory's own, or sparse where the index is past its
  // entries or the region is not one of this chip's memories.
  Storage storageFor(MemoryRegion const& region, std::uint32_t index) const;
  void storeSparse(MemoryRegion const& region, std::uint32_t index, std::uint32_t const* words,
                   std::uint32_t count);
  std::uint32_t const* sparseEntry(MemoryRegion const& region, std::uint32_t index,
                                   std::uint32_t* size) const;
  static constexpr std::uint32_t kMaxDirectWords = 32;
  // Copies `n` words to `to`, then zeros up to `size` words; two words at a time (an entry is a few words).
  [[gnu::always_inline]] static void copyWords(std::uint32_t* to, std::uint32_t const* from, std::uint32_t n,
                                               std::uint32_t size) {
    if (n == 4 && size == 4) {  // every L2 table entry of a single-wide layout
      std::memcpy(to, from, 16);
      return;
    }
    std::uint32_t i = 0;
    for (; i + 2 <= n; i += 2) std::memcpy(to + i, from + i, 8);
    if (i < n) {
      to[i] = from[i];
      ++i;
    }
    for (; i < size; ++i) to[i] = 0;
  }

  // The header of a message's header word (SchanHeader::decode in this chip's version), kept for the
  // word last decoded: the messages of a road come one kind after another.
  [[gnu::always_inline]] SchanHeader headerOf(std::uint32_t word) {
    if (word != headerWord_) {
      headerWord_ = word;
      header_ = SchanHeader::decode(word, config_.hver);
    }
    return header_;
  }

  ChipConfig config_;
  std::uint32_t headerWord_ = 0;
  SchanHeader header_;  // of headerWord_
  DmaAccess* dma_;
  ChipImage image_;
  // By memory of the layout. A memory that lies inside another (the four bulk images inside the bulk
  // memory) shares that memory's block from its own start on.
  std::vector<Storage> storages_;
  FaultPlan faults_;
  std::map<std::uint32_t, SourceTrunkMapEntry> sourceTrunkMap_;
  std::map<std::uint32_t, std::uint16_t> portVlan_;
  // By opcode, 64 slots: what executes a message of the opcode, called through its plain function: the
  // chip itself (builtInPart), a handler installed (a function object through one that calls it), or the
  // opcode error (unhandledPart). `ahead` only for a handler installed with its look.
  struct Handler {
    PartHandler fn = unhandledPart;
    void* part = nullptr;
    PartAhead ahead = nullptr;
  };
  std::array<Handler, 64> handlers_{};
  std::vector<OpcodeHandler> functions_;  // by opcode, 64 slots: the function objects installed
  // The write observer, called through its plain function (a function object through one that calls it).
  struct Observer {
    PartWriteObserver fn = nullptr;
    void* part = nullptr;
    std::array<MemoryRegion const*, 2> quiet{};  // memories it is not told of (null: none)
  };
  Observer observer_;
  WriteObserver writeObserver_;
  RegWriteObserver regWriteObserver_;
  std::uint64_t messages_ = 0;
  std::array<std::uint64_t, 64> byOpcode_{};
  std::vector<MemoryWrites> memoryWrites_;  // by memory of the layout
  std::uint64_t errors_ = 0;
};

}  // namespace ChipSim
