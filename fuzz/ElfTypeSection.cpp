// Arbitrary bytes as a shared library's file, read for the framework type names of its ".qit.type"
// section, as the host harness reads a plug-in before loading it: a malformed file is refused with
// Qit::Exception, never read outside the image, and every name read lies within the image and is
// neither empty nor longer than the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Qit/ElfTypeReader.h"
#include "Qit/Exception.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::vector<unsigned char> const image(data, data + size);
  try {
    for (std::string const& name : Qit::elfQitTypeNames(image, "fuzz.so")) {
      check(!name.empty());
      check(name.size() < size);
    }
  } catch (Qit::Exception const&) {
    // refused: the documented answer to a file that is not a well-formed ELF file
  }
  return 0;
}
