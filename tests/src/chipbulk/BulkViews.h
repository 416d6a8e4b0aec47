// The bulk views behind one by-id interface, for the tests that walk the layouts.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chip/KeldaL2L2BulkControlReg.h"
#include "chip/KeldaL2L2BulkEntry.h"
#include "chip/KeldaL2L2BulkMatchDataEntry.h"
#include "chip/KeldaL2L2BulkMatchMaskEntry.h"
#include "chip/KeldaL2L2BulkReplaceDataEntry.h"
#include "chip/KeldaL2L2BulkReplaceMaskEntry.h"

namespace bulktest {

using ViewPtr = std::unique_ptr<AsicUtils::AsicBase>;
using MakeView = std::function<ViewPtr(U8 chipType, U8* buf, U16 len)>;

struct ViewClass {
  char const* name;  // "L2BulkMatchMaskEntry"
  MakeView make;
};

template <class V>
ViewClass viewClass(char const* name) {
  return {name, [](U8 chipType, U8* buf, U16 len) -> ViewPtr {
            return std::make_unique<V>(chipType, buf, len, false, 0);
          }};
}

// The four views of the bulk images of chip types 0 and 4, which share one layout.
inline std::vector<ViewClass> imageViews() {
  return {viewClass<KeldaL2::L2BulkMatchDataEntry>("L2BulkMatchDataEntry"),
          viewClass<KeldaL2::L2BulkMatchMaskEntry>("L2BulkMatchMaskEntry"),
          viewClass<KeldaL2::L2BulkReplaceDataEntry>("L2BulkReplaceDataEntry"),
          viewClass<KeldaL2::L2BulkReplaceMaskEntry>("L2BulkReplaceMaskEntry")};
}

// Bits "a..b" or "a"; "" is absent (width 0).
struct Bits {
  int first = 0;
  int width = 0;
};
inline Bits parseBits(char const* s) {
  Bits b;
  if (!*s) return b;
  int last = 0;
  if (std::sscanf(s, "%d..%d", &b.first, &last) == 2) {
    b.width = last - b.first + 1;
  } else {
    std::sscanf(s, "%d", &b.first);
    b.width = 1;
  }
  return b;
}

inline std::string hexOf(U64 v) {
  char s[24];
  std::snprintf(s, sizeof s, "0x%llx", static_cast<unsigned long long>(v));
  return s;
}

inline bool bitOf(U8 const* image, int n) { return (image[n / 8] >> (n % 8)) & 1; }

}  // namespace bulktest
