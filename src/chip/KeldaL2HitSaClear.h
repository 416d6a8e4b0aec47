// The source-hit clearing plan of a chip's MAC table programmer.
//
// The programmers clear a module's source-hit bits (the last step of a mark-and-sweep pass) with bulk
// S-channel memory writes of zeros from the 8192-byte hit-bit area at the start of the MAC table shadow's
// DMA block, in blocks of 2048 words, never through the hit-bit views. This gives the writes of one clear,
// in order, for the programmer to put into one command batch:
// - chip types 0 and 4 (TitanChip) and 1 and 2 (TorrentChip): a word holds the hit bits of 4 L2 entries, so
//   macTblSize / 4 words in (macTblSize / 4) / 2048 blocks (integer division); block b goes to the start
//   address of l2HitSaOnly + 2048 b with that record's access type and block, and on TitanChip the same
//   block again with the access type and block of l2HitSaOnlyX, then of l2HitSaOnlyY;
// - chip type 3 (no source-hit table): one word per L2 entry, blocks b = 0 .. macTblSize / 2048 - 1 at
//   0x18000000 + 2048 b, access type 0, block 16.
// Each write covers 2048 entries of entryWords x 4 bytes (4 bytes on chip type 3).
#pragma once

#include <vector>

#include "AsicUtils/AsicTypes.h"

namespace KeldaL2 {

struct HitSaClearWrite {
  U32 address;  // S-channel address of the block's first word
  U8 accType;
  U8 dstBlk;
  U32 entries;     // words written, 2048
  U32 entryBytes;  // bytes per word
  friend bool operator==(HitSaClearWrite const&, HitSaClearWrite const&) = default;
};

inline constexpr U32 kHitSaClearBlock = 2048;
inline constexpr U32 kNumHitBitsPerHitSa = 4;

// The writes that clear the source-hit bits of a chip model's MAC table of macTblSize entries. An
// unsupported chip model stops the agent.
std::vector<HitSaClearWrite> hitSaClearPlan(U32 chipModel, U32 macTblSize);

}  // namespace KeldaL2
