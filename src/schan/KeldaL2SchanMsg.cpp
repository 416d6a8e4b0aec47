#include "schan/KeldaL2SchanMsg.h"

#include <array>
#include <cstring>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/FreeList.h"
#include "chip/KeldaL2L2Entry.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"
#include "types/KeldaL2Types.h"

namespace KeldaL2 {

namespace {

// Everything a fill's message depends on, packed in eight words so that a look-up compares them at once:
// the length, the record's address, the chip model, the header version, the variant, the memory, the
// record's entry words, block and access type, and the opcode.
struct FillKey {
  std::array<std::uint32_t, 8> words{};
  bool operator==(FillKey const& o) const {
    return std::memcmp(words.data(), o.words.data(), sizeof words) == 0;
  }
};

FillKey fillKey(std::uint32_t bufWords, L2MemRegParam const& memParam, int variant, std::uint32_t chipModel,
                int memId, std::uint8_t opcode, std::uint32_t hver) {
  return FillKey{{bufWords, memParam.startAddr(), chipModel, hver, static_cast<std::uint32_t>(variant),
                  static_cast<std::uint32_t>(memId),
                  std::uint32_t{memParam.entryWords()} | std::uint32_t{memParam.dstBlk()} << 16 |
                      std::uint32_t{memParam.accType()} << 24,
                  opcode}};
}

// Header, address and an entry of up to 14 words (the widest L2 entry has 7).
constexpr std::uint32_t kFilledWordsMax = 16;

struct FilledMsg {
  FillKey key{};
  bool used = false;
  bool wide = false;
  std::array<std::uint8_t, kFilledWordsMax * 4> bytes{};
};

// The messages filled last on the owning thread (a chip has an insert and a delete, of one or two
// memories); a new one takes the place of the oldest.
struct FilledMsgs {
  Qit::FirstThread owner;
  std::array<FilledMsg, 8> msgs;
  unsigned next = 0;
  unsigned last = 0;  // the message the last fill found or kept: the road fills the same one in a row
};
FilledMsgs filledMsgs;

void traceWideEntry() {
  QTRACE(typesTrace(), 8,
         "keldaFillSchanCmd"
             << ": setting wide entry");
}

// Copies a kept message of `bytes` (8 to 64, whole words) with two fixed-size copies that may overlap,
// instead of a copy of variable length.
inline void copyKept(std::uint8_t* buf, std::uint8_t const* kept, std::size_t bytes) {
  if (bytes >= 32) {
    std::memcpy(buf, kept, 32);
    std::memcpy(buf + bytes - 32, kept + bytes - 32, 32);
  } else if (bytes >= 16) {
    std::memcpy(buf, kept, 16);
    std::memcpy(buf + bytes - 16, kept + bytes - 16, 16);
  } else {
    std::memcpy(buf, kept, 8);
    std::memcpy(buf + bytes - 8, kept + bytes - 8, 8);
  }
}

// Lays out the empty entry after header and address (see keldaFillSchanCmd) and keeps the message under
// `keepAs` when one is given.
[[gnu::noinline]] void layOutEntry(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegParam const& memParam,
                                   int variant, KeldaCentral::ChipInfo const& chipInfo, int memId,
                                   std::uint32_t word0, FillKey const* keepAs);

}  // namespace

std::uint32_t keldaSchanHver(KeldaCentral::ChipInfo const& chipInfo) {
  KeldaCentral::ChipAttributes const* rec = KeldaCentral::keldaAttributes()->ownChip(chipInfo);
  // A chip without a record of its own stops the agent.
  QIT_ASSERT_TEXT(rec != nullptr, "attrs->hasChip(chipInfo)");
  return rec->hver();
}

std::uint32_t KeldaSchanMacProgrammerIf::schanHver() const { return keldaSchanHver(chipInfo()); }

void KeldaSchanHverReader::findRecord(KeldaCentral::KeldaAttributes const& attrs) const {
  rec_ = attrs.ownChip(chipInfo_);
  QIT_ASSERT_TEXT(rec_ != nullptr, "attrs->hasChip(chipInfo)");
  seen_ = attrs.chipRecordChanges();
}

std::uint8_t keldaL2KeyType(std::uint32_t chipModel, int memId) {
  int const keyType = keldaL2KeyTypeOf(chipModel, memId);
  if (keyType < 0)
    Qit::assertFailed("0 && \"unsupported chip type\"", __FILE__, __LINE__, __PRETTY_FUNCTION__);
  return static_cast<std::uint8_t>(keyType);
}

void keldaFillSchanCmd(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegParam::PtrConst const& memParam,
                       int variant, KeldaCentral::ChipInfo const& chipInfo, int memId, std::uint8_t opcode) {
  QIT_ASSERT(memParam);
  keldaFillSchanCmd(buf, bufWords, *memParam, variant, chipInfo, memId, opcode);
}

void keldaFillSchanCmd(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegParam const& memParam, int variant,
                       KeldaCentral::ChipInfo const& chipInfo, int memId, std::uint8_t opcode) {
  keldaFillSchanCmd(buf, bufWords, memParam, variant, chipInfo, memId, opcode, keldaSchanHver(chipInfo));
}

void keldaFillSchanCmd(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegParam const& memParam, int variant,
                       KeldaCentral::ChipInfo const& chipInfo, int memId, std::uint8_t opcode,
                       std::uint32_t hver) {
  FillKey const key = fillKey(bufWords, memParam, variant, chipInfo.chipModel, memId, opcode, hver);
  // Kept and reused only while the views trace nothing, and only on the owning thread.
  bool const keep = bufWords <= kFilledWordsMax && !MetaInfo::traceMayFormatAny() && filledMsgs.owner.mine();
  if (keep) {
    // A kept message has at least its two words (its layout checked the length).
    FilledMsg const* found = &filledMsgs.msgs[filledMsgs.last];
    if (!(found->used && found->key == key)) {
      found = nullptr;
      for (unsigned i = 0; i < filledMsgs.msgs.size(); ++i) {
        FilledMsg const& m = filledMsgs.msgs[i];
        if (m.used && m.key == key) {
          found = &m;
          filledMsgs.last = i;
          break;
        }
      }
    }
    if (found != nullptr) {
      copyKept(buf, found->bytes.data(), static_cast<std::size_t>(bufWords) * 4);
      if (found->wide) traceWideEntry();
      return;
    }
  }
  std::memset(buf, 0, static_cast<std::size_t>(bufWords) * 4);
  std::uint32_t const entryBytes = static_cast<std::uint32_t>(memParam.entryWords()) * 4;
  std::uint32_t const word0 =
      keldaSchanHeader(hver, opcode, memParam.dstBlk(), memParam.accType(), entryBytes);
  std::uint32_t const word1 = memParam.startAddr();
  std::memcpy(buf, &word0, 4);
  std::memcpy(buf + 4, &word1, 4);
  QIT_ASSERT(bufWords >= 2u + memParam.entryWords());
  layOutEntry(buf, bufWords, memParam, variant, chipInfo, memId, word0, keep ? &key : nullptr);
}

namespace {

void layOutEntry(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegParam const& memParam, int variant,
                 KeldaCentral::ChipInfo const& chipInfo, int memId, std::uint32_t word0,
                 FillKey const* keepAs) {
  std::memset(buf + 8, 0, static_cast<std::size_t>(memParam.entryWords()) * 4);

  L2Entry entry(KeldaCentral::getChipType(chipInfo.chipModel), buf + 8,
                static_cast<std::uint16_t>(keldaSchanDataBytes(word0)), false,
                static_cast<std::uint8_t>(variant));
  bool const wide = newL2EntryIs(
      entry, [&] { return keldaL2KeyType(chipInfo.chipModel, memId); }, [] { traceWideEntry(); });
  if (keepAs != nullptr) {
    FilledMsg& m = filledMsgs.msgs[filledMsgs.next];
    filledMsgs.last = filledMsgs.next;
    filledMsgs.next = (filledMsgs.next + 1) % filledMsgs.msgs.size();
    m.key = *keepAs;
    m.used = true;
    m.wide = wide;
    std::memcpy(m.bytes.data(), buf, static_cast<std::size_t>(bufWords) * 4);
  }
}

}  // namespace

}  // namespace KeldaL2
