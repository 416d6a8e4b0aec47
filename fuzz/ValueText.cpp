// Arbitrary text through the framework's value text reader, as the MAC value types, the staging record's
// value, the host's basic types and the framework's own numbers and enumerations read it: a text is either
// refused with the framework's range error or read, and then the value's own text reads back as the same
// value (a number never narrowed into another one on the way).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Kest/PerUnitBitmap.h"
#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "Records/Bridging.h"
#include "common/KeldaL2StagedModId.h"
#include "types/KeldaL2Bitmap64.h"
#include "types/KeldaL2L2ModCounters.h"
#include "types/KeldaL2MacEntry.h"
#include "types/KeldaL2MacEvent.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

template <class T>
void roundTrip(std::string const& text) {
  T v{};
  try {
    v = Qit::strepToValue<T>(Qit::String8(text));
  } catch (Qit::RangeException const&) {
    return;  // refused: the documented answer to text that is not a value of T
  }
  check(Qit::strepToValue<T>(Qit::textOf(v)) == v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  std::string const body(reinterpret_cast<char const*>(data) + 1, size - 1);
  // The first byte picks the type; for the value types the rest is the attribute list, so the fuzzer need
  // not find the header.
  switch (data[0] % 14) {
    case 0:
      roundTrip<KeldaL2::MacEntry>("Value('KeldaL2::MacEntry', ** {" + body);
      break;
    case 1:
      roundTrip<KeldaL2::MacEvent>("Value('KeldaL2::MacEvent', ** {" + body);
      break;
    case 2:
      roundTrip<KeldaL2::VxlanInfo>("Value('KeldaL2::VxlanInfo', ** {" + body);
      break;
    case 3:
      roundTrip<KeldaL2::L2ModCounters>("Value('KeldaL2::L2ModCounters', ** {" + body);
      break;
    case 4:
      roundTrip<Kest::PerUnitBitmap>("Value('Kest::PerUnitBitmap', ** {" + body);
      break;
    case 5:
      roundTrip<KeldaL2::StagedModId>("Value('KeldaL2::StagedModId', ** {" + body);
      break;
    case 6:
      roundTrip<Bridging::MacVlanPair>("Value('Bridging::MacVlanPair', ** {" + body);
      break;
    case 7:
      roundTrip<KeldaL2::Bitmap64>(body);
      break;
    case 8:
      roundTrip<KeldaL2::PortType>(body);
      break;
    case 9:
      roundTrip<Bridging::EntryType>(body);
      break;
    case 10:
      roundTrip<Qit::U8>(body);
      break;
    case 11:
      roundTrip<Qit::I32>(body);
      break;
    case 12:
      roundTrip<Qit::U64>(body);
      break;
    default:
      roundTrip<Qit::I64>(body);
      break;
  }
  return 0;
}
