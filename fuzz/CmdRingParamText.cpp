// Arbitrary text as the command-ring write parameters (SchanCmdParam, RegWriteParam) and the parameter
// records the command ring posts, read the way a by-name caller's text arrives: a value is either refused
// with the framework's range error or read, and then its own text reads back as the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "cmdring/KeldaL2CmdRingParams.h"
#include "vlanxlate/KeldaL2EgrVlanXlateParams.h"
#include "vlanxlate/KeldaL2VlanXlateParams.h"
#include "vxlan/KeldaL2VfiParams.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

template <class T>
void roundTrip(std::string const& text) {
  T v;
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
  // The first byte picks the type; the rest is the attribute list, so the fuzzer need not find the header.
  switch (data[0] % 5) {
    case 0:
      roundTrip<KeldaL2::SchanCmdParam>("Value('KeldaL2::SchanCmdParam', ** {" + body);
      break;
    case 1:
      roundTrip<KeldaL2::RegWriteParam>("Value('KeldaL2::RegWriteParam', ** {" + body);
      break;
    case 2:
      roundTrip<KeldaL2::VlanXlateParam>("Value('KeldaL2::VlanXlateParam', ** {" + body);
      break;
    case 3:
      roundTrip<KeldaL2::EgrVlanXlateVxlanVfiParam>("Value('KeldaL2::EgrVlanXlateVxlanVfiParam', ** {" +
                                                    body);
      break;
    default:
      roundTrip<KeldaL2::VfiParam>(body);
      break;
  }
  return 0;
}
