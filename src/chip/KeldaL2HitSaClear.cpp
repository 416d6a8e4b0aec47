/*
 * Builds the ordered list of clearing writes and sends nothing itself. Chip type 3 returns early
 * with fixed addressing; the other types take theirs from the model's memory records.
 */
#include "chip/KeldaL2HitSaClear.h"

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2MemRegParams.h"

namespace KeldaL2 {

std::vector<HitSaClearWrite> hitSaClearPlan(U32 chipModel, U32 macTblSize) {
  std::vector<HitSaClearWrite> writes;
  ChipType_ const chipType = KeldaCentral::getChipType(chipModel);
  if (chipType == 3) {
    for (U32 b = 0; b < macTblSize / kHitSaClearBlock; ++b) {
      writes.push_back({0x18000000u + kHitSaClearBlock * b, 0, 16, kHitSaClearBlock, 4});
    }
    return writes;
  }
  bool const titan = chipType == 0 || chipType == 4;
  L2MemRegParam::PtrConst const sa = L2MemRegInfo::memRegParam(chipModel, l2HitSaOnly);
  QIT_ASSERT_TEXT(sa != nullptr, "memParamInfo");
  // Both stay null unless titan is true, so they may be dereferenced only under that flag.
  L2MemRegParam::PtrConst x;
  L2MemRegParam::PtrConst y;
  if (titan) {
    x = L2MemRegInfo::memRegParam(chipModel, l2HitSaOnlyX);
    y = L2MemRegInfo::memRegParam(chipModel, l2HitSaOnlyY);
    QIT_ASSERT_TEXT(x != nullptr && y != nullptr, "memParamInfo");
  }
  // A table of 32768 entries gives 8192 words and so 4 blocks; under 8192 entries the plan is
  // empty.
  U32 const blocks = (macTblSize / kNumHitBitsPerHitSa) / kHitSaClearBlock;
  U32 const bytes = sa->entryWords() * 4u;
  for (U32 b = 0; b < blocks; ++b) {
    U32 const address = sa->startAddr() + kHitSaClearBlock * b;
    writes.push_back({address, sa->accType(), sa->dstBlk(), kHitSaClearBlock, bytes});
    if (titan) {
      // The X and Y writes reuse the address and word size of l2HitSaOnly; only access type and
      // block come from their own records.
      writes.push_back({address, x->accType(), x->dstBlk(), kHitSaClearBlock, bytes});
      writes.push_back({address, y->accType(), y->dstBlk(), kHitSaClearBlock, bytes});
    }
  }
  return writes;
}

}  // namespace KeldaL2
