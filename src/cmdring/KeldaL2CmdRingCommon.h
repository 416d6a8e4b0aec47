// What the command-ring table programming shares process-wide: the attached-chip mask, the restart flag,
// the chip id of a one-chip mask and the word text of command traces.
//
// The attached-chip mask holds bit m while the coprocessor of module m is attached (and its module not
// removed). The manager's start-up clears it; coprocessor attach and detach and module removal keep it
// (L2CmdRingManager::updateCopMask). The writes to the tables shared by all chips and the register writes
// go to its chips, and those tables record each written entry against it. FAP ids 64 and above have no
// bit: `attachedFapmaskUpdate` ignores them.
//
// `restarting` says whether the command ring's DMA shadows survived the agent; it is always false (the
// manager's evaluateRestarting is its only writer), so every start is a fresh start.
//
// Everything runs on the host's event loop; the mask is a plain 64-bit value.
#pragma once

#include <cstdint>

#include "Qit/Trace.h"
#include "Qit/Types.h"
#include "SchanAccel/Fapmask.h"

namespace KeldaL2 {

extern bool restarting;

std::uint64_t attachedFapmask();
void attachedFapmaskIs(std::uint64_t mask);
// Sets (attached) or clears the bit of every chip of `f` below 64; other bits are untouched.
void attachedFapmaskUpdate(SchanAccel::Fapmask const& f, bool attached);

// The module of a mask that names exactly one chip; any other mask stops the agent with
// "__builtin_popcountll( mask ) == 1".
std::uint32_t moduleId(SchanAccel::Fapmask const& f);

// "0x2800 0x1a ": each word in lowercase hexadecimal after "0x", followed by a space; empty for a count of
// 0 or less.
Qit::String8 wordsToString(std::uint32_t const* words, int count);

// Trace facilities: the manager, the accelerator and the status machine; the write commands.
Qit::TraceHandle& cmdRingTrace();
Qit::TraceHandle& cmdRingPrgmTrace();

}  // namespace KeldaL2
