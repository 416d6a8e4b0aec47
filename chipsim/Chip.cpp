/*
 * Runs command messages against a simulated chip's memories and registers, kept in a ChipImage,
 * and answers with a result plus a response header where there is room. The chip enters itself in
 * the device registry under its module id for its lifetime. A message is counted, taken past the
 * planned faults and dispatched by opcode; the built-in operations find the addressed region,
 * check the request, and then move data. The region list, the storage records and the write counts
 * are parallel arrays, so a region's position in the layout ties them together and the list must
 * keep its order and size after construction.
 */
#include "chipsim/Chip.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chipsim/ChipClock.h"
#include "chipsim/HostDma.h"

namespace ChipSim {

namespace {

Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("ChipSim"); }

}  // namespace

Chip::Chip(ChipConfig config, DmaAccess* dma)
    : config_(std::move(config)),
      header_(SchanHeader::decode(0, config_.hver)),
      dma_(dma != nullptr ? dma : hostDma()),
      image_(config_.dmaImage, config_.keepImage),
      functions_(64) {
  // The module id picks the chip's slot in the device registry, so it must be below the registry's
  // limit.
  QIT_ASSERT(config_.modId < SchanAccel::SchanDeviceRegistry::fapIds);
  auto& memories = config_.layout.memories;
  // Blocks and access types are turned into their wire form first: the overlap test and image keys
  // below use them, and memoryAt compares them directly with a message's decoded header.
  for (auto& m : memories) {
    m.dstBlk = blockOnWire(m.dstBlk, config_.hver);
    m.accType = accTypeOnWire(m.accType, config_.hver);
  }
  for (std::size_t i = 0; i < memories.size(); ++i) {
    auto const& m = memories[i];
    // A memory inside one declared before it (same block, access type and entry size) is a view of that
    // memory's entries from its own start on, so both names reach the same storage.
    Storage s{&m, -1, 0};
    // Only a memory lying wholly inside an earlier one shares its storage, so declaration order
    // matters. An earlier memory that is itself a view works too, as its block and offset carry
    // over.
    for (std::size_t c = 0; c < i && s.block < 0; ++c) {
      auto const& o = memories[c];
      if (storages_[c].block >= 0 && o.dstBlk == m.dstBlk && o.accType == m.accType &&
          o.entryWords == m.entryWords && m.startAddr >= o.startAddr &&
          m.startAddr - o.startAddr < o.entries && m.entries <= o.entries - (m.startAddr - o.startAddr)) {
        s.block = storages_[c].block;
        // Offsets add up along nested views: with a parent starting at 1000 at offset 0, a memory
        // starting at 1003 gets offset 3, and its entry 2 is the block's entry 5.
        s.offset = storages_[c].offset + (m.startAddr - o.startAddr);
      }
    }
    // Each memory's entries are kept side by side in the image: reaching one is an index.
    if (s.block < 0) s.block = image_.blockIs(m.dstBlk, m.accType, m.startAddr, m.entries, m.entryWords);
    storages_.push_back(s);
  }
  memoryWrites_.resize(memories.size());
  for (auto& r : config_.layout.registers) {
    r.dstBlk = blockOnWire(r.dstBlk, config_.hver);
    r.accType = accTypeOnWire(r.accType, config_.hver);
    // Register values are held in 64 bits, so one or two words is all a register can have.
    QIT_ASSERT(r.words == 1 || r.words == 2);
  }
  for (std::uint8_t op : {opWriteMem, opReadMem, opWriteReg, opReadReg, opBulkWriteFromDma, opBulkReadToDma})
    handlers_[op].fn = builtInPart;
  // Registration comes last, so the storage and the built-in handlers are in place before the
  // registry can hand this chip out. The slot must be empty: two live chips cannot share a module
  // id.
  auto& registry = SchanAccel::SchanDeviceRegistry::instance();
  QIT_ASSERT(registry.device(config_.modId) == nullptr);
  registry.deviceIs(config_.modId, this);
}

Chip::~Chip() {
  auto& registry = SchanAccel::SchanDeviceRegistry::instance();
  // The slot is cleared only while it still names this chip; another device put there since is
  // left registered.
  if (registry.device(config_.modId) == this) registry.deviceIs(config_.modId, nullptr);
}

// The detached state lives in the registry under the module id, not in the chip, and detached()
// reads it back from there.
void Chip::detachedIs(bool detached) {
  SchanAccel::SchanDeviceRegistry::instance().detachedIs(config_.modId, detached);
}

bool Chip::detached() const { return !SchanAccel::SchanDeviceRegistry::instance().attached(config_.modId); }

MemoryRegion const* Chip::memory(std::string_view name) const {
  for (auto const& m : config_.layout.memories) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

// An unknown name gives zero counts. writeMem and bulk credit the region memoryAt finds, which is
// the first one covering the address, so their writes through a view are counted under the earlier
// memory that contains it.
Chip::MemoryWrites Chip::memoryWrites(std::string_view memory) const {
  MemoryRegion const* m = this->memory(memory);
  return m ? memoryWrites_[static_cast<std::size_t>(m - config_.layout.memories.data())] : MemoryWrites{};
}

MemoryRegion const* Chip::memoryAt(std::uint32_t dstBlk, std::uint32_t accType, std::uint32_t addr) const {
  for (auto const& m : config_.layout.memories) {
    // Addresses count entries, not bytes. Subtracting after the lower-bound check avoids the wrap
    // that startAddr + entries could have near the top of the 32-bit range.
    if (m.dstBlk == dstBlk && m.accType == accType && addr >= m.startAddr && addr - m.startAddr < m.entries) {
      return &m;
    }
  }
  return nullptr;
}

RegisterDef const* Chip::registerDef(std::string_view name) const {
  for (auto const& r : config_.layout.registers) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

RegisterDef const* Chip::registerAt(std::uint32_t dstBlk, std::uint32_t accType, std::uint32_t addr) const {
  for (auto const& r : config_.layout.registers) {
    if (r.dstBlk == dstBlk && r.accType == accType && r.addr == addr) return &r;
  }
  return nullptr;
}

std::vector<std::uint32_t> Chip::entry(std::string_view memory, std::uint32_t index) const {
  MemoryRegion const* m = this->memory(memory);
  QIT_ASSERT(m != nullptr);
  QIT_ASSERT(index < m->entries);
  std::vector<std::uint32_t> words(m->entryWords, 0);
  loadEntry(*m, index, words.data(), m->entryWords);
  return words;
}

// Goes straight to storage, without the fault checks writeMem makes first. An unknown name or an
// index past the end asserts.
void Chip::entryIs(std::string_view memory, std::uint32_t index, std::vector<std::uint32_t> const& words) {
  MemoryRegion const* m = this->memory(memory);
  QIT_ASSERT(m != nullptr);
  QIT_ASSERT(index < m->entries);
  storeEntry(*m, index, words.data(), static_cast<std::uint32_t>(words.size()));
}

std::uint64_t Chip::reg(std::string_view name) const {
  RegisterDef const* r = registerDef(name);
  QIT_ASSERT(r != nullptr);
  return image_.reg(ChipImage::key(r->dstBlk, r->accType, r->addr));
}

// Sets the value without calling regWriteObserver_, which writeReg does for a register written by
// message.
void Chip::regIs(std::string_view name, std::uint64_t value) {
  RegisterDef const* r = registerDef(name);
  QIT_ASSERT(r != nullptr);
  image_.regIs(ChipImage::key(r->dstBlk, r->accType, r->addr), value);
}

// The function object is kept in functions_, and the handler table gets a plain function pointer
// plus the address of that element. functions_ is sized to 64 at construction, so the address
// stays valid. Resetting the entry first also drops any look-ahead of the previous handler; an
// empty handler leaves it reset.
void Chip::opcodeHandlerIs(std::uint8_t opcode, OpcodeHandler handler) {
  QIT_ASSERT(opcode < 64);
  functions_[opcode] = std::move(handler);
  handlers_[opcode] = {};
  if (functions_[opcode]) {
    handlers_[opcode].fn = [](void* f, Chip& chip, Request const& r) {
      return (*static_cast<OpcodeHandler*>(f))(chip, r);
    };
    handlers_[opcode].part = &functions_[opcode];
  }
}

// Stores the bare part pointer, so the caller must keep the part alive while the handler is
// installed. A function object installed earlier for this opcode is released; a null handler
// resets the entry.
void Chip::opcodeHandlerIs(std::uint8_t opcode, PartHandler handler, void* part, PartAhead ahead) {
  QIT_ASSERT(opcode < 64);
  functions_[opcode] = nullptr;
  handlers_[opcode] = handler != nullptr ? Handler{handler, part, ahead} : Handler{};
}

void Chip::writeObserverIs(WriteObserver observer) {
  // The same scheme as the opcode handlers: the object is kept here and observer_ calls it through
  // a plain pointer. Clearing observer_ first means an empty observer switches the notification
  // off.
  writeObserver_ = std::move(observer);
  observer_ = {};
  if (writeObserver_) {
    observer_.fn = [](void* f, MemoryRegion const& region, std::uint32_t index) {
      (*static_cast<WriteObserver*>(f))(region, index);
    };
    observer_.part = &writeObserver_;
  }
}

Chip::Storage Chip::storage(MemoryRegion const& region) const {
  auto const& memories = config_.layout.memories;
  // The region may be a caller's own and not an element of the layout. std::less gives a total
  // order even over unrelated pointers, where the built-in comparison does not, so a foreign
  // region is recognised and gets no block.
  std::less<MemoryRegion const*> const before;
  if (memories.empty() || before(&region, memories.data()) ||
      !before(&region, memories.data() + memories.size()))
    return Storage{&region, -1, 0};
  return storages_[static_cast<std::size_t>(&region - memories.data())];
}

Chip::Storage Chip::storageFor(MemoryRegion const& region, std::uint32_t index) const {
  // An index past the region must not use the block: in a view of 5 entries at offset 3, index 5
  // would land on the block's entry 8, outside the view. Such an index goes by address key
  // instead.
  if (index >= region.entries) return Storage{&region, -1, 0};
  return storage(region);
}

void Chip::storeEntry(MemoryRegion const& region, std::uint32_t index, std::uint32_t const* words,
                      std::uint32_t count) {
  storeEntry(storageFor(region, index), index, words, count);
}

// Stores a whole entry whatever the input length: with 4-word entries, 2 given words are followed
// by two zeros, and words past the fourth are dropped. The stack buffer serves entries up to
// kMaxDirectWords, the vector wider ones.
void Chip::storeSparse(MemoryRegion const& region, std::uint32_t index, std::uint32_t const* words,
                       std::uint32_t count) {
  std::uint32_t const n = std::min(count, region.entryWords);
  std::uint32_t padded[kMaxDirectWords] = {};
  std::vector<std::uint32_t> wide;
  std::uint32_t* e = padded;
  if (region.entryWords > kMaxDirectWords) {
    wide.assign(region.entryWords, 0);
    e = wide.data();
  }
  std::copy(words, words + n, e);
  image_.entryIs(ChipImage::key(region.dstBlk, region.accType, region.startAddr + index), e,
                 region.entryWords);
}

void Chip::loadEntry(MemoryRegion const& region, std::uint32_t index, std::uint32_t* out,
                     std::uint32_t count) const {
  loadEntry(storageFor(region, index), index, out, count);
}

std::uint32_t const* Chip::sparseEntry(MemoryRegion const& region, std::uint32_t index,
                                       std::uint32_t* size) const {
  return image_.entry(ChipImage::key(region.dstBlk, region.accType, region.startAddr + index), size);
}

// Gives a pointer into the storage where it can, which saves a copy. The caller's scratch must
// hold region.entryWords words, and the result can be null when the keyed lookup finds no entry.
std::uint32_t const* Chip::entryWords(MemoryRegion const& region, std::uint32_t index,
                                      std::uint32_t* scratch) const {
  Storage const s = storageFor(region, index);
  if (s.block >= 0) return image_.blockEntry(s.block, s.offset + index);
  std::uint32_t size = 0;
  std::uint32_t const* e = sparseEntry(region, index, &size);
  // A stored entry shorter than the region's is loaded into scratch, so that the caller can read
  // all entryWords words from the pointer it gets.
  if (e == nullptr || size >= region.entryWords) return e;
  loadEntry(s, index, scratch, region.entryWords);
  return scratch;
}

void Chip::ack(Request const& r, std::uint8_t dataBytes) {
  // With no response room there is nothing to write; the outcome still reaches the caller through
  // the returned result.
  if (r.respWords == 0) return;
  SchanHeader h;
  h.opcode = ackOpcode(r.header.opcode);
  h.dstBlk = r.header.dstBlk;
  h.accType = r.header.accType;
  h.dataBytes = dataBytes;
  r.resp[0] = h.encode(config_.hver);
}

// Reports a failure twice: in the response header, if there is room, and in the returned result,
// which alone carries the failed address. errors_ counts it either way.
SchanAccel::SchanResult Chip::errorAnswer(Request const& r, std::uint32_t failedAddr, std::uint8_t code) {
  ++errors_;
  if (r.respWords > 0) {
    SchanHeader h;
    h.opcode = ackOpcode(r.header.opcode);
    h.dstBlk = r.header.dstBlk;
    h.accType = r.header.accType;
    h.ebit = true;
    h.ecode = code;
    r.resp[0] = h.encode(config_.hver);
  }
  QTRACE(trace(), 5,
         "Chip::errorAnswer modId " << config_.modId << " opcode " << unsigned(r.header.opcode)
                                    << " failedAddr 0x" << std::hex << failedAddr << std::dec << " code "
                                    << unsigned(code));
  SchanAccel::SchanResult result;
  result.failed = true;
  result.failedAddr = failedAddr;
  result.errorCode = code;
  return result;
}

[[gnu::always_inline]] inline SchanAccel::SchanResult Chip::execute(std::uint32_t const* req,
                                                                    std::uint32_t reqWords,
                                                                    std::uint32_t* resp,
                                                                    std::uint32_t respWords) {
  ++messages_;
  // With no fault planned for the next messages (none to lose, fail or answer out of protocol), the
  // execution's result is handed back as it is, not taken apart for those faults' edits (out of line).
  // The opcode is the header word's top six bits in either layout.
  if (reqWords >= 2 && !faults_.anyMessageFault()) [[likely]] {
    // A header word of 0x1c000000 gives 7, so the shift yields 0 to 63.
    ++byOpcode_[req[0] >> 26];
    Request const r{headerOf(req[0]), req, reqWords, resp, respWords};
    return dispatch(r);
  }
  Request const r{headerOf(reqWords > 0 ? req[0] : 0), req, reqWords, resp, respWords};
  if (reqWords > 0) ++byOpcode_[r.header.opcode & 0x3fu];
  return executeFaulty(r);
}

// A planned error replaces the execution, so the message changes nothing. A lost completion does
// not: the message runs and its writes stay, and only the result says it did not complete. The
// length test comes before takeErrorNext, so a message too short to hold an address does not use
// up a planned error.
SchanAccel::SchanResult Chip::executeFaulty(Request const& r) {
  bool const lost = faults_.takeLostCompletion();
  SchanAccel::SchanResult result;
  std::uint8_t code = 0;
  if (r.reqWords < 2) {
    result = errorAnswer(r, 0, errAddress);
  } else if (faults_.takeErrorNext(code)) {
    result = errorAnswer(r, r.addr(), code);
  } else {
    result = dispatch(r);
  }
  if (lost) result.completed = false;
  // Puts the request's own opcode where the acknowledging one stood and keeps the low 26 bits.
  // Without a response word the planned fault is not taken here.
  if (r.respWords > 0 && faults_.takeWrongAck())
    r.resp[0] = (r.resp[0] & 0x03ffffffu) | (static_cast<std::uint32_t>(r.header.opcode & 0x3fu) << 26);
  return result;
}

SchanAccel::SchanResult Chip::schanExecute(std::uint32_t const* req, std::uint32_t reqWords,
                                           std::uint32_t* resp, std::uint32_t respWords) {
  if (ChipClock::on()) [[unlikely]]
    return timedExecute(req, reqWords, resp, respWords);
  return execute(req, reqWords, resp, respWords);
}

SchanAccel::SchanResult Chip::timedExecute(std::uint32_t const* req, std::uint32_t reqWords,
                                           std::uint32_t* resp, std::uint32_t respWords) {
  // The scope lasts until execute has returned, so the whole execution counts as chip time.
  ChipClock::OnScope const chipTime;
  return execute(req, reqWords, resp, respWords);
}

void Chip::schanAhead(std::uint32_t const* req, std::uint32_t reqWords) {
  // Only a message of at least two words whose opcode's handler has a look is looked at (the opcode is the
  // header word's top six bits in either layout), and only that look is timed.
  if (reqWords < 2) return;
  Handler const& h = handlers_[req[0] >> 26];
  if (h.ahead == nullptr) return;
  // The look gets no response buffer, and neither the message counts nor the planned faults are
  // touched, since the message itself is still to be executed.
  Request const r{headerOf(req[0]), req, reqWords, nullptr, 0};
  if (ChipClock::on()) [[unlikely]] {
    ChipClock::OnScope const chipTime;
    h.ahead(h.part, *this, r);
    return;
  }
  h.ahead(h.part, *this, r);
}

SchanAccel::SchanResult Chip::builtIn(Request const& r) {
  switch (r.header.opcode) {
    case opWriteMem:
      return writeMem(r);
    case opReadMem:
      return readMem(r);
    case opWriteReg:
      return writeReg(r);
    case opReadReg:
      return readReg(r);
    case opBulkWriteFromDma:
      return bulk(r, false);
    case opBulkReadToDma:
      return bulk(r, true);
    default:
      return errorAnswer(r, r.addr(), errOpcode);
  }
}

// Every check comes before the store, so a refused write leaves the entry as it was.
SchanAccel::SchanResult Chip::writeMem(Request const& r) {
  std::uint32_t const addr = r.addr();
  MemoryRegion const* m = memoryAt(r.header.dstBlk, r.header.accType, addr);
  if (m == nullptr) return errorAnswer(r, addr, errAddress);
  std::uint32_t const words = r.header.dataBytes / 4;
  // The data follows two leading words: 16 data bytes are 4 words and need a request of at least
  // 6.
  if (words + 2 > r.reqWords) return errorAnswer(r, addr, errAddress);
  if (faults_.failsWrite(addr)) return errorAnswer(r, addr, faults_.faultCode(addr));
  storeEntry(*m, addr - m->startAddr, r.words + 2, words);
  faults_.written(addr);
  ++memoryWrites_[static_cast<std::size_t>(m - config_.layout.memories.data())].single;
  ack(r, 0);
  return {};
}

SchanAccel::SchanResult Chip::readMem(Request const& r) {
  std::uint32_t const addr = r.addr();
  MemoryRegion const* m = memoryAt(r.header.dstBlk, r.header.accType, addr);
  if (m == nullptr) return errorAnswer(r, addr, errAddress);
  if (faults_.failsRead(addr)) return errorAnswer(r, addr, faults_.faultCode(addr));
  // The mask limits the reported length to 124 bytes: a 5-word entry reports 20, a 32-word one 0.
  // The copy below goes by the entry size and the response room, not by this length.
  ack(r, static_cast<std::uint8_t>((m->entryWords * 4) & 0x7c));
  if (r.respWords > 1)
    loadEntry(*m, addr - m->startAddr, r.resp + 1, std::min(m->entryWords, r.respWords - 1));
  return {};
}

SchanAccel::SchanResult Chip::writeReg(Request const& r) {
  std::uint32_t const addr = r.addr();
  RegisterDef const* d = registerAt(r.header.dstBlk, r.header.accType, addr);
  if (d == nullptr) return errorAnswer(r, addr, errAddress);
  if (faults_.failsWrite(addr)) return errorAnswer(r, addr, faults_.faultCode(addr));
  // Data beyond the register's width is ignored. The low word comes first, and a message without
  // data writes zero.
  std::uint32_t const words = std::min<std::uint32_t>(r.header.dataBytes / 4, d->words);
  if (words + 2 > r.reqWords) return errorAnswer(r, addr, errAddress);
  std::uint64_t value = words > 0 ? r.words[2] : 0;
  if (words > 1) value |= static_cast<std::uint64_t>(r.words[3]) << 32;
  image_.regIs(ChipImage::key(d->dstBlk, d->accType, d->addr), value);
  faults_.written(addr);
  ack(r, 0);
  // Called after the image is updated, so an observer that reads the register back sees the new
  // value.
  if (regWriteObserver_) regWriteObserver_(*d, value);
  return {};
}

SchanAccel::SchanResult Chip::readReg(Request const& r) {
  std::uint32_t const addr = r.addr();
  RegisterDef const* d = registerAt(r.header.dstBlk, r.header.accType, addr);
  if (d == nullptr) return errorAnswer(r, addr, errAddress);
  if (faults_.failsRead(addr)) return errorAnswer(r, addr, faults_.faultCode(addr));
  std::uint64_t const value = image_.reg(ChipImage::key(d->dstBlk, d->accType, d->addr));
  // The length is the register's full width even when the response has room for fewer words; the
  // copies below stop at that room.
  ack(r, static_cast<std::uint8_t>(d->words * 4));
  if (r.respWords > 1) r.resp[1] = static_cast<std::uint32_t>(value);
  if (r.respWords > 2 && d->words > 1) r.resp[2] = static_cast<std::uint32_t>(value >> 32);
  return {};
}

// Moves count entries between chip memory and host memory; toDma means chip to host. The request
// holds the bus address, entry size in bytes and count in words 2 to 4. Success writes no response
// header, unlike the single operations.
SchanAccel::SchanResult Chip::bulk(Request const& r, bool toDma) {
  std::uint32_t const addr = r.addr();
  if (r.reqWords < 5) return errorAnswer(r, addr, errAddress);
  std::uint32_t const busAddr = r.words[2];
  std::uint32_t const entryBytes = r.words[3];
  std::uint32_t const count = r.words[4];
  // An empty transfer succeeds before its address or entry size is looked at.
  if (count == 0) return {};
  MemoryRegion const* m = memoryAt(r.header.dstBlk, r.header.accType, addr);
  if (m == nullptr || entryBytes % 4 != 0 || entryBytes == 0) return errorAnswer(r, addr, errAddress);
  std::uint32_t const index = addr - m->startAddr;
  // For a memory of 50 entries at 100, a transfer of 20 from 140 has index 40 and room for 10, so
  // it fails with address 150, the first past the end, and moves nothing.
  if (count > m->entries - index) return errorAnswer(r, m->startAddr + m->entries, errAddress);
  // The product is formed in 64 bits because hostAddress takes a 32-bit length; a larger transfer
  // is refused instead of being cut to a small one.
  std::uint64_t const bytes = static_cast<std::uint64_t>(entryBytes) * count;
  std::uint8_t* host = (dma_ != nullptr && bytes <= 0xffffffffu)
                           ? dma_->hostAddress(busAddr, static_cast<std::uint32_t>(bytes))
                           : nullptr;
  if (host == nullptr) return errorAnswer(r, addr, errAddress);

  // A faulty entry stops the transfer there: the entries before it are moved, the rest are not.
  std::uint32_t moved = count;
  std::optional<std::uint32_t> fault = faults_.firstFaultIn(addr, count, !toDma);
  // With a transfer from 140 and a fault at 143, entries 140 to 142 are moved and the error names
  // 143.
  if (fault) moved = *fault - addr;

  std::uint32_t const words = entryBytes / 4;
  // Counts one per transfer, not per entry, and includes a transfer that a fault stops.
  if (!toDma) ++memoryWrites_[static_cast<std::size_t>(m - config_.layout.memories.data())].bulk;
  std::vector<std::uint32_t> buf(words);
  for (std::uint32_t i = 0; i < moved; ++i) {
    // Host slots are entryBytes apart, which may differ from the memory's own entry size. Going
    // through buf with memcpy asks no word alignment of the host address.
    std::uint8_t* slot = host + static_cast<std::size_t>(i) * entryBytes;
    if (toDma) {
      loadEntry(*m, index + i, buf.data(), words);
      std::memcpy(slot, buf.data(), entryBytes);
    } else {
      std::memcpy(buf.data(), slot, entryBytes);
      storeEntry(*m, index + i, buf.data(), words);
      faults_.written(addr + i);
    }
  }
  if (fault) return errorAnswer(r, *fault, faults_.faultCode(*fault));
  return {};
}

}  // namespace ChipSim
