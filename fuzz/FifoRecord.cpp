// Arbitrary bytes as L2 modification FIFO records of every size and chip type, through the record view and
// back: every field that the record holds is read, written into a fresh record of the same size and read
// again. A broken view precondition (a record too short for a field, a chip type without it) must stop with
// its assertion, never read or write outside the record; the records live in heap blocks of exactly their
// size so that the sanitizers see any stray byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Qit/Assert.h"
#include "chip/KeldaL2L2ModFifoEntry.h"

namespace {

using KeldaL2::L2ModFifoEntry;
using KeldaL2::Raw256;

// Reads one field, or nothing when the view refuses (the refusal is the view's documented answer).
template <class F>
bool attempt(F&& f) {
  try {
    f();
    return true;
  } catch (Qit::AssertionFailure const&) {
    return false;
  }
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void roundTrip(U8 chipType, U8 variant, std::uint8_t const* data, std::size_t size, std::size_t len) {
  std::vector<U8> in(data, data + (size < len ? size : len));
  in.resize(len);
  std::vector<U8> out(len, 0);
  L2ModFifoEntry src(chipType, in.data(), static_cast<U16>(len), true, variant);
  L2ModFifoEntry dst(chipType, out.data(), static_cast<U16>(len), false, variant);
  std::vector<U8> const before = in;

  U8 op = 0;
  if (attempt([&] { op = src.operation(); })) {
    check(op <= 0xf);
    check(attempt([&] { dst.operationIs(op); }));
    check(dst.operation() == op);
  }
  U32 adr = 0;
  if (attempt([&] { adr = src.entryAdr(); })) {
    check(adr < (1u << src.entryAdrLen()));
    check(attempt([&] { dst.entryAdrIs(adr); }));
    check(dst.entryAdr() == adr);
  }
  if (src.isEntryWidthValid()) {
    U8 w = 0;
    if (attempt([&] { w = src.entryWidth(); })) {
      check(attempt([&] { dst.entryWidthIs(w); }));
      check(dst.entryWidth() == w);
    }
  }
  Raw256 entry;
  if (attempt([&] { entry = src.l2Entry(); })) {
    check(attempt([&] { dst.l2EntryIs(entry); }));
    check(dst.l2Entry() == entry);
  }
  // By id, including ids the view lacks.
  for (U32 id : {84u, 86u, 152u, 197u, 0u, 999u}) {
    U64 v = 0;
    if (attempt([&] { v = src.getField64(id); })) {
      (void)attempt([&] { dst.setField64(id, v); });
    }
    (void)attempt([&] { (void)src.fieldWidth(id); });
    (void)attempt([&] { (void)src.fieldOffset(id); });
  }
  KeldaL2::Raw512 a, b;
  if (attempt([&] { a = src.getAllFields(); })) {
    check(attempt([&] { b = dst.getAllFields(); }));
    check(a == b);
  }
  check(in == before);  // reading never writes
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Qit::assertHandlerIs(Qit::throwingAssertHandler);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 2) return 0;
  U8 const chipType = data[0] % 6;  // 5: a chip type without a layout
  U8 const variant = data[1] % 4;
  for (std::size_t len : {std::size_t(28), std::size_t(40), (size - 2) % 48}) {
    roundTrip(chipType, variant, data + 2, size - 2, len);
  }
  return 0;
}
