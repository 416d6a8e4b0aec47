// The views of the VLAN translation, virtual-port, VFI and egress formats, by name, for table-driven tests.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateCtrl.h"
#include "chip/KeldaL2EgrVlanXlateDvpVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateEccEntry.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2EgrVtapEntry.h"
#include "chip/KeldaL2EgressMaskEntry.h"
#include "chip/KeldaL2NonUcTBlockMaskEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateDbgCtrl0.h"
#include "chip/KeldaL2VlanXlateEccEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"

namespace chipvx {

// One view class: how to build it over a buffer, and its whole-entry copy as bytes.
struct ViewKind {
  // The key that viewKind searches for; it has to match the spelling in the test tables.
  std::string name;
  // The caller keeps ownership of buf and must keep it alive as long as the view. With existing =
  // false the constructor sets the marker bits, with true it requires them.
  std::function<std::unique_ptr<AsicUtils::AsicBase>(U32 chipType, U8* buf, U16 len, bool existing)> make;
  // Pass only a view made by the same ViewKind, because the downcast inside is unchecked.
  std::function<std::vector<U8>(AsicUtils::AsicBase const&)> allFields;
  int allFieldsBytes;  // the length getAllFields needs on every chip type it serves
};

template <class View>
ViewKind kindOf(std::string name, int allFieldsBytes) {
  return ViewKind{std::move(name),
                  [](U32 chipType, U8* buf, U16 len, bool existing) -> std::unique_ptr<AsicUtils::AsicBase> {
                    // The last constructor argument, the variant, is fixed at 0, so table-driven
                    // tests do not cover other variants.
                    return std::make_unique<View>(chipType, buf, len, existing, 0);
                  },
                  [](AsicUtils::AsicBase const& v) {
                    auto const all = static_cast<View const&>(v).getAllFields();
                    // The size comes from the type getAllFields returns, which may be a plain word
                    // for a register or a larger object for an entry. Copying it as bytes lets one
                    // signature serve them all, provided the type is trivially copyable.
                    std::vector<U8> bytes(sizeof all);
                    std::memcpy(bytes.data(), &all, sizeof all);
                    return bytes;
                  },
                  allFieldsBytes};
}

inline std::vector<ViewKind> const& viewKinds() {
  using namespace KeldaL2;
  // Built once on first use and kept until the program ends, so references handed out by viewKind
  // stay valid.
  static std::vector<ViewKind> const kinds = {
      kindOf<SourceVpEntry>("SourceVpEntry", 20),
      kindOf<VfiEntry>("VfiEntry", 24),
      kindOf<VlanXlateEntry>("VlanXlateEntry", 24),
      kindOf<VlanXlateVxlanDipEntry>("VlanXlateVxlanDipEntry", 24),
      kindOf<VlanXlateEccEntry>("VlanXlateEccEntry", 24),
      kindOf<VlanXlateDbgCtrl0>("VlanXlateDbgCtrl0", 4),
      kindOf<EgrVlanXlateEntry>("EgrVlanXlateEntry", 20),
      kindOf<EgrVlanXlateVxlanVfiEntry>("EgrVlanXlateVxlanVfiEntry", 20),
      kindOf<EgrVlanXlateDvpVfiEntry>("EgrVlanXlateDvpVfiEntry", 20),
      kindOf<EgrVlanXlateEccEntry>("EgrVlanXlateEccEntry", 20),
      kindOf<EgrVfiEntry>("EgrVfiEntry", 12),
      kindOf<EgrVtapEntry>("EgrVtapEntry", 20),
      kindOf<EgrVlanXlateCtrl>("EgrVlanXlateCtrl", 4),
      kindOf<EgressMaskEntry>("EgressMaskEntry", 20),
      kindOf<NonUcTBlockMaskEntry>("NonUcTBlockMaskEntry", 20),
  };
  return kinds;
}

inline ViewKind const& viewKind(std::string const& name) {
  for (ViewKind const& k : viewKinds()) {
    if (k.name == name) return k;
  }
  // A misspelt name in a table stops the test here instead of silently skipping the row.
  throw std::runtime_error("no view " + name);
}

// "01 18 09" -> bytes.
inline std::vector<U8> bytesOf(char const* hex) {
  std::vector<U8> out;
  std::istringstream s(hex);
  // Read as a number, since extracting into a byte type would take a single character. Parsing
  // ends at the first token that is not hex, and an empty string gives an empty vector.
  unsigned b;
  while (s >> std::hex >> b) out.push_back(static_cast<U8>(b));
  return out;
}

inline std::string hexOf(U8 const* p, int n) {
  std::ostringstream s;
  // Room for two digits and the terminator.
  char buf[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", p[i]);
    s << (i ? " " : "") << buf;
  }
  return s.str();
}

// The image as hex up to its last non-zero byte (at least `min` bytes).
inline std::string imageHex(U8 const* p, int n, int min) {
  // Starting at min keeps expected trailing zeros visible. Bytes 01 00 04 00 with min 1 give "01
  // 00 04", and four zero bytes with min 2 give "00 00". min must not exceed the buffer, as hexOf
  // reads that many bytes.
  int last = min;
  for (int i = 0; i < n; ++i) {
    if (p[i]) last = i + 1 > last ? i + 1 : last;
  }
  return hexOf(p, last);
}

}  // namespace chipvx
