/*
 * Holds the process-wide attached-chip mask and the restart flag, and turns chip masks and command
 * words into the forms the other code needs. The mask is reached through its accessor functions
 * alone, as the variable is local to this source.
 */
#include "cmdring/KeldaL2CmdRingCommon.h"

#include <bit>
#include <cstdio>

#include "Qit/Assert.h"

namespace KeldaL2 {

bool restarting = false;

namespace {
std::uint64_t attachedMask = 0;
}  // namespace

std::uint64_t attachedFapmask() { return attachedMask; }

void attachedFapmaskIs(std::uint64_t mask) { attachedMask = mask; }

void attachedFapmaskUpdate(SchanAccel::Fapmask const& f, bool attached) {
  for (SchanAccel::FapId id = f.nextFapId(SchanAccel::FapId()); !id.isNull(); id = f.nextFapId(id)) {
    if (id.value() >= 64) continue;  // no module has that id: the mask has no bit for it
    // The one is widened to 64 bits before the shift, since chips 32 to 63 would overflow an int.
    std::uint64_t const bit = std::uint64_t(1) << id.value();
    attachedMask = attached ? (attachedMask | bit) : (attachedMask & ~bit);
  }
}

std::uint32_t moduleId(SchanAccel::Fapmask const& f) {
  std::uint64_t const mask = static_cast<std::uint64_t>(f.word(1)) << 32 | f.word(0);
  // Word 0 = 0x20 gives module 5; word 1 = 0x1 gives module 32. An empty mask fails too.
  bool const one = std::popcount(mask) == 1 && f.word(2) == 0 && f.word(3) == 0;
  QIT_ASSERT_TEXT(one, "__builtin_popcountll( mask ) == 1");
  return static_cast<std::uint32_t>(std::countr_zero(mask));
}

Qit::String8 wordsToString(std::uint32_t const* words, int count) {
  Qit::String8 s;
  // The longest text, "0xffffffff " with its terminator, takes 12 bytes.
  char buf[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "0x%x ", static_cast<unsigned>(words[i]));
    s += buf;
  }
  return s;
}

Qit::TraceHandle& cmdRingTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2CmdRing");
  return handle;
}

Qit::TraceHandle& cmdRingPrgmTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2CmdRingPrgm");
  return handle;
}

}  // namespace KeldaL2
