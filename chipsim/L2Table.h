// The simulated chip's L2 table: a hashed MAC table that answers the L2 insert and delete messages.
//
// The table lives in the chip's image, as the catalogued memory "l2Entry" (and, on a chip with double-wide
// entries, "l2EntryDwide"), so memory reads and writes, bulk reads by DMA and the test accessors all see
// exactly what the inserts and deletes did; the table keeps no state of its own beside the image.
//
// A key is the entry's key type, its VLAN/VFI bits and its MAC address, read through the L2 entry view of
// the chip's type. A key hashes (the simulator's own function, which nothing in the system depends on) to
// one bucket of `bucketSlots` consecutive single-wide slots; a double-wide entry takes an even-aligned pair
// of slots and is stored at the pair's number in "l2EntryDwide". Answers (opcode 37 or 47), word 1 holding
// the response type in bits 31..28 and the slot in bits 19..0:
//
//   insert, key absent, a slot free   3 inserted at the first free slot of the bucket
//   insert, key present               4 replaced; the answer's data is the entry it replaced
//   insert, bucket full               2 table full
//   delete, key present               5 deleted (the slot reads zero afterwards)
//   delete, key absent                1 nothing to do
//
// A message whose data length is not the memory's entry size, or that names no L2 memory, is answered
// with an S-channel error; so is an insert or delete that meets a slot with an injected address fault.
//
// A message the ring will send soon (Chip::schanAhead) has its key's bucket fetched into the cache ahead
// of its execution, and the bucket kept by the message's key words for the insert or delete that follows
// (a bucket is a function of the key alone: a look never followed, or followed by another message, changes
// no answer). The memory the last message of each opcode named is kept by its header and address words, so
// that the next one naming it again is not checked against the layout again. On a table of four-word
// single-wide entries only, a message's key is the entry's two 64-bit halves under the key's mask, kept in
// registers from the message to the scan of its bucket (NarrowKeys).
//
// Installed on one chip (the chip's handlers for opcodes 36 and 46), which it borrows and must outlive
// it; removed again when the table goes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "chipsim/Chip.h"

namespace ChipSim {

class L2Table {
 public:
  static constexpr std::uint32_t bucketSlots = 8;
  // The most words of an entry of either size.
  static constexpr std::uint32_t maxEntryWords = 8;

  struct Key {
    std::uint8_t keyType = 0;
    std::uint16_t vlanOrVfi = 0;
    std::uint64_t mac = 0;
    bool wide = false;
    friend bool operator==(Key const&, Key const&) = default;
  };

  // The remainder of a 64-bit number by a fixed 32-bit divisor (above 0), by a multiply, a multiply and at
  // most one subtraction instead of a division (where the compiler has 128-bit products; elsewhere by
  // division). Exact: the quotient `h * floor((2^64 - 1) / d) / 2^64` is the true one or one less.
  class Remainder {
   public:
    explicit Remainder(std::uint32_t divisor)
        : divisor_(divisor), inverse_(divisor != 0 ? ~std::uint64_t(0) / divisor : 0) {}
    std::uint32_t of(std::uint64_t h) const {
#ifdef __SIZEOF_INT128__
      auto const q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(h) * inverse_) >> 64);
      std::uint64_t r = h - q * divisor_;
      if (r >= divisor_) r -= divisor_;
      return static_cast<std::uint32_t>(r);
#else
      return static_cast<std::uint32_t>(h % divisor_);
#endif
    }

   private:
    std::uint64_t divisor_;
    std::uint64_t inverse_;
  };

  explicit L2Table(Chip& chip);
  ~L2Table();
  L2Table(L2Table const&) = delete;
  L2Table& operator=(L2Table const&) = delete;

  // Single-wide slots, and buckets of bucketSlots of them.
  std::uint32_t slots() const { return slots_; }
  std::uint32_t buckets() const { return slots_ / bucketSlots; }
  bool hasWide() const { return wide_ != nullptr; }

  // The key of an entry image of the narrow (or, `wide`, the double-wide) layout.
  Key keyOf(std::uint32_t const* words, bool wide) const;
  // Inline, so that a key made in registers is hashed there (a key stored field by field and read back
  // whole waits on the stores).
  std::uint32_t bucketOf(Key const& key) const;
  // The slot holding the key, if any.
  std::optional<std::uint32_t> find(Key const& key) const;
  // A key's bucket as an insert sees it: the slot holding the key, else the first slot an entry of the
  // key's size can take (none: the bucket is full). One scan of the bucket. Two plain words (`none` for no
  // slot), so that a probe is made and handed back in a register.
  struct Probe {
    static constexpr std::uint32_t none = 0xffffffffu;  // no slot: slots are below 2^20
    std::uint32_t at = none;
    std::uint32_t free = none;
    bool found() const { return at != none; }
    bool hasFree() const { return free != none; }
  };
  Probe probe(Key const& key) const { return probe(key, bucketOf(key)); }
  // The same for a key whose bucket (bucketOf) the caller kept.
  Probe probe(Key const& key, std::uint32_t bucket) const;
  // The stored entry at a slot (a double-wide entry: at its pair's first slot), empty when the slot is free.
  std::vector<std::uint32_t> entryAt(std::uint32_t slot, bool wide = false) const;
  // Entries stored.
  std::uint32_t count() const;

  // Stores an entry image under its key as an insert message does, without an answer or a fault check
  // (the chip's own learning uses it): replaces the entry of the same key, else takes the bucket's first
  // free slot; `slot` is where it went. Counts nothing.
  enum class Placed { inserted, replaced, full };
  Placed place(std::uint32_t const* entry, bool wide, std::uint32_t* slot, std::uint32_t* old = nullptr);
  // Stores an entry image at a slot a probe of its key gave (a double-wide one at its pair's first slot),
  // as place does once it knows where; counts nothing.
  void storeAt(std::uint32_t slot, std::uint32_t const* entry, bool wide) {
    Side const& side = side_[wide ? 1 : 0];
    chip_.storeEntry(side.storage, wide ? slot / 2 : slot, entry, side.memory->entryWords);
  }

  // Sets the MAC address of a single-wide entry image whose MAC address bits are zero (the bits the entry
  // view's MAC address field takes).
  void macIs(std::uint32_t* words, std::uint64_t mac) const {
    // The key's read of the MAC address backwards: the run's bits are zeros, so they are or-ed in.
    BitRun const& run = side_[0].key.mac;
    unsigned const i = run.offset / 32, s = run.offset % 32;
    std::uint64_t const v = mac & run.mask;
    std::uint64_t const low = v << s;
    words[i] |= static_cast<std::uint32_t>(low);
    if (run.words > 1) words[i + 1] |= static_cast<std::uint32_t>(low >> 32);
    if (run.words > 2) words[i + 2] |= static_cast<std::uint32_t>(v >> (64 - s));
  }

  // Answers given, by kind.
  std::uint64_t inserted() const { return inserted_; }
  std::uint64_t replaced() const { return replaced_; }
  std::uint64_t full() const { return full_; }
  std::uint64_t deleted() const { return deleted_; }
  std::uint64_t notFound() const { return notFound_; }

 private:
  // The word and mask of the valid bit, found once through the entry view of the table's layout.
  struct ValidBit {
    std::uint32_t word = 0;
    std::uint32_t mask = 0;
  };
  // A run of bits of an entry's words, the words taken as one little-endian run of bits.
  struct BitRun {
    std::uint16_t offset = 0;
    std::uint16_t width = 0;
    std::uint16_t words = 0;  // the words it touches
    std::uint64_t mask = 0;   // width ones
  };
  // Where an entry's key lies, found once through the entry view of the table's layout: each key field's
  // bits, and all of them as a mask of the words up to the last one holding a key bit. Two entries of the
  // layout have the same key exactly when their words agree under the mask.
  struct KeyBits {
    BitRun keyType, vlanOrVfi, mac;
    std::uint32_t mask[maxEntryWords] = {};
    std::uint32_t words = 0;
  };
  // A key as an entry's words hold it: the words under the key's mask, zeros past its last word (and in
  // two words past the last entry word, for keyOfWords).
  struct KeyWords {
    std::uint32_t w[maxEntryWords + 2];
  };
  // One entry size of the table: its memory, where the chip keeps it, its layout variant, valid bit and key.
  struct Side {
    MemoryRegion const* memory = nullptr;
    Chip::Storage storage;
    std::uint8_t variant = 0;
    ValidBit valid;
    KeyBits key;
    bool first = false;   // the memory is the first of the layout at its start address (memoryAt finds it)
    bool keyIn4 = false;  // entries of at least four words, the key in the first four (sameIn4)
  };

  // An insert (or a delete) message.
  template <bool Insert>
  SchanAccel::SchanResult execute(Chip::Request const& r);
  // An insert or delete the ring will send soon (Chip::schanAhead): fetches the written flags and entries
  // of its key's bucket that execute will read, and keeps the bucket by the key words (looked_). `Insert`
  // as for execute: each opcode's look is installed with it.
  template <bool Insert>
  void ahead(Chip::Request const& r);
  // execute and ahead for the table of narrowKeyed_: the key words are the entry's two 64-bit halves
  // under the key's mask, held in registers from the message to the bucket's scan.
  template <bool Insert>
  SchanAccel::SchanResult executeNarrow(Chip::Request const& r);
  template <bool Insert>
  void aheadNarrow(Chip::Request const& r);
  // The slots below `end` of a bucket of the table of narrowKeyed_ that are written (`written`, bit i for
  // its slot i) but not valid; `entries` are the bucket's (null where none is written).
  unsigned invalidBefore(std::uint32_t const* entries, unsigned written, unsigned end) const;
  // The bucket of key words that a look kept, for the table of narrowKeyed_.
  bool lookedNarrow(std::uint64_t lo, std::uint64_t hi, std::uint32_t* bucket) const;
  // bucketOf of the key of such key words, the hash over its key type and VLAN/VFI kept by their bits.
  std::uint32_t narrowBucket(std::uint64_t lo, std::uint64_t hi) const;
  // The error answer of a message whose bucket has a slot with an injected address fault, if it has one.
  std::optional<SchanAccel::SchanResult> bucketFault(Chip::Request const& r, std::uint32_t bucket);
  // The bucket of key words of an entry size that a look kept.
  bool lookedBucket(KeyWords const& kw, bool wide, std::uint32_t* bucket) const;
  // The key from a read of each field's run of bits.
  template <class At>
  static Key keyFrom(At const& at, KeyBits const& k, bool wide);
  // keyOf, inline for the table's own messages, and for an entry's key words.
  Key keyAt(std::uint32_t const* words, bool wide) const;
  Key keyOfWords(KeyWords const& kw, bool wide) const;
  // keyWordsOf of an entry and keyOfWords of the words made, at once.
  Key keyAndWordsOf(std::uint32_t const* entry, bool wide, KeyWords* out) const;
#ifdef __SIZEOF_INT128__
  // The key of a side whose key lies in the first four words (keyIn4), from those words' two halves.
  static Key keyIn4(std::uint64_t lo, std::uint64_t hi, KeyBits const& k, bool wide);
#endif
  // The memory a message names, as Chip::memoryAt finds it.
  MemoryRegion const* memoryOf(Chip::Request const& r) const;
  // The last message of each opcode (insert, delete) that named a table memory as execute takes it: its
  // header and address words, the memory (null: none yet), the fewest words a message naming it holds (its
  // entry's and the two before them), whether it is the double-wide one, and the answer's header word with
  // no data. A message of the same two words names the same memory with the same data length. The header
  // word is 0 while none is kept: no insert or delete has that word (its opcode field is not zero).
  struct Named {
    std::uint32_t header = 0;
    std::uint32_t addr = 0;
    MemoryRegion const* memory = nullptr;
    std::uint32_t minWords = 0;
    bool wide = false;
    std::uint32_t ack = 0;
  };
  // The table memory of an insert or delete that names one of the table's memories at its start, with the
  // entry's size and words; null where execute answers an address error. Kept for the next message of the
  // opcode with the same header and address words (named_); `Insert`: the message is an insert (else a
  // delete), as the opcode's handler knows.
  template <bool Insert>
  Named const* entryMemoryOf(Chip::Request const& r);
  // The check of entryMemoryOf for a message unlike the one kept: keeps it where it passes.
  Named const* named(Chip::Request const& r);
  // Whether an entry's words hold key words: under the mask, word by word, or for a side whose keyIn4 is
  // set, its first four words at once.
  static bool same(std::uint32_t const* w, KeyBits const& k, KeyWords const& kw);
  static bool sameIn4(std::uint32_t const* w, KeyBits const& k, KeyWords const& kw);
  // An entry's key words (its words under the mask), and a key's.
  void keyWordsOf(std::uint32_t const* entry, bool wide, KeyWords* out) const;
  void keyWordsOf(Key const& key, KeyWords* out) const;
  // probe, for an entry size and a bucket the caller has, with the key's words when it has them (kw), else
  // made from `key` when a valid slot is met.
  Probe probeWords(bool wide, std::uint32_t bucket, KeyWords const* kw, Key const* key) const;
  // probeWords for the table of a chip without double-wide entries kept as an image block (narrowOnly_),
  // and for any other.
  Probe probeNarrow(std::uint32_t bucket, KeyWords const* kw, Key const* key) const;
  Probe probeMixed(bool wide, std::uint32_t bucket, KeyWords const* kw, Key const* key) const;
  // place, for an entry whose size, bucket and key words the caller has.
  Placed placeKey(std::uint32_t const* entry, bool wide, std::uint32_t bucket, KeyWords const& kw,
                  std::uint32_t* slot, std::uint32_t* old);
  // The stored words of an entry (a double-wide one by its pair's number) in place, null when never
  // written; `scratch` holds maxEntryWords words for an entry kept shorter.
  std::uint32_t const* stored(bool wide, std::uint32_t index, std::uint32_t* scratch) const {
    return chip_.entryWords(side_[wide ? 1 : 0].storage, index, scratch);
  }
  // The valid entries of `n` (at most 8) consecutive entries of one size from `index`: bit i for entry
  // index + i.
  unsigned validMask(bool wide, std::uint32_t index, std::uint32_t n) const;
  bool pairValid(std::uint32_t pair) const;
  // Whether an entry's valid bit (of its first half, for a double-wide entry) is set; null words are an
  // entry never written.
  bool validBits(std::uint32_t const* words, bool wide) const {
    ValidBit const& v = side_[wide ? 1 : 0].valid;
    return words != nullptr && (words[v.word] & v.mask) != 0;
  }
  ValidBit validBitOf(bool wide) const;
  KeyBits keyBitsOf(bool wide) const;
  // Answers a message whose memory is `n`.
  void answer(Chip::Request const& r, Named const& n, std::uint32_t respType, std::uint32_t slot,
              std::uint32_t const* data, std::uint32_t dataWords);
  // The answer of an insert that finds its bucket full (out of line, with its trace).
  SchanAccel::SchanResult fullAnswer(Chip::Request const& r, Named const& n, std::uint32_t bucket);

  Chip& chip_;
  std::uint32_t chipType_;
  MemoryRegion const* narrow_;
  MemoryRegion const* wide_;
  Side side_[2];  // single-wide, double-wide
  std::uint32_t slots_ = 0;
  bool narrowOnly_ = false;  // no double-wide entries, and the single-wide ones kept as an image block
  // The table of narrowOnly_ where every entry is of four words, its written flags start at a byte (its
  // storage's offset a multiple of 8), and its valid bit and its key type and VLAN/VFI lie in the first
  // two words (true of every model's layout): its messages are keyed as the entry's two 64-bit halves under
  // the key's mask, and each field of the key is read from them with a shift or two.
  struct NarrowKeys {
    std::uint64_t mask[2] = {};
    std::uint64_t valid = 0;       // the valid bit, in the first half
    std::uint64_t maskValid = 0;   // the key's mask of the first half and the valid bit
    std::uint64_t prefixBits = 0;  // the key type's and the VLAN/VFI's bits, in the first half
    BitRun keyType, vlanOrVfi, mac;
    std::uint32_t flagsByte = 0;  // the written flags' byte of the table's first entry
  };
  bool narrowKeyed_ = false;
  NarrowKeys narrowKeys_{};
  // The last looks' key words and buckets, newest at lookedNext_ - 1 (a ring). Each starts as the key of
  // all zeros of the single-wide size with its bucket, so that every one holds a key and its bucket.
  struct Looked {
    KeyWords key{};
    bool wide = false;
    std::uint32_t bucket = 0;
  };
  static constexpr unsigned kLooked = 4;
  std::array<Looked, kLooked> looked_{};
  // The same ring for the table of narrowKeyed_, its key words as the two halves: a look of 32 bytes.
  struct alignas(32) NarrowLooked {
    std::uint64_t lo = 0, hi = 0;
    std::uint32_t bucket = 0;
  };
  std::array<NarrowLooked, kLooked> narrowLooked_{};
  unsigned lookedNext_ = 0;
  std::array<Named, 2> named_{};
  // bucketOf's hash over the key type and VLAN/VFI of the last key it hashed (made in the constructor for
  // the key of all zeros).
  struct Prefix {
    // The key type in bits 7..0, the VLAN/VFI in bits 23..8.
    static std::uint32_t pairOf(Key const& key) {
      return key.keyType | static_cast<std::uint32_t>(key.vlanOrVfi) << 8;
    }
    std::uint32_t pair = 0;
    std::uint64_t hash = 0;
  };
  // Keeps the hash over the key type and VLAN/VFI of a key (out of line: a road's keys rarely change them).
  void prefixIs(Key const& key) const;
  mutable Prefix prefix_;
  // narrowBucket's hashes over the key type and VLAN/VFI, each kept by their bits in the key's first half
  // (~0 for none: such bits lie outside them), in a slot by the VLAN/VFI's low bits: a download's keys come
  // in many VLANs at once.
  struct PrefixBits {
    std::uint64_t bits = ~std::uint64_t(0);
    std::uint64_t hash = 0;
  };
  static constexpr unsigned kPrefixSlots = 64;
  mutable std::array<PrefixBits, kPrefixSlots> prefixes_{};
  Remainder bucketsOf_{0};  // of buckets()
  std::uint64_t inserted_ = 0, replaced_ = 0, full_ = 0, deleted_ = 0, notFound_ = 0;
};

// One byte of FNV-1a, the bucket hash: the low byte of `v` into `h`.
[[gnu::always_inline]] inline void bucketHashMix(std::uint64_t& h, std::uint64_t v) {
  h = (h ^ (v & 0xff)) * 0x100000001b3ull;
}

[[gnu::always_inline]] inline std::uint32_t L2Table::bucketOf(Key const& key) const {
  // FNV-1a over the key's bytes: key type, VLAN/VFI and MAC low byte first, then whether it is double-wide.
  // The hash over the key type and VLAN/VFI is kept for the last pair: the keys of a road share them.
  // Compared as one number made in registers: the compiler would otherwise store the two fields and read
  // them back as one word, which waits on the stores.
  if (Prefix::pairOf(key) != prefix_.pair) prefixIs(key);
  std::uint64_t h = prefix_.hash;
  bucketHashMix(h, key.mac);
  bucketHashMix(h, key.mac >> 8);
  bucketHashMix(h, key.mac >> 16);
  bucketHashMix(h, key.mac >> 24);
  bucketHashMix(h, key.mac >> 32);
  bucketHashMix(h, key.mac >> 40);
  bucketHashMix(h, key.wide ? 1 : 0);
  return bucketsOf_.of(h);
}

}  // namespace ChipSim
