#include "AsicUtils/AsicBuf.h"

namespace AsicUtils {

namespace {
// Bits k .. k + n - 1 (n <= 8) of a little-endian bit string of `len` bytes; bits beyond it read as 0.
inline unsigned bitsAt(U8 const* bytes, int len, int k, int n) {
  int const byte = k >> 3;
  int const shift = k & 7;
  unsigned v = byte < len ? bytes[byte] : 0u;
  if (shift + n > 8 && byte + 1 < len) v |= unsigned(bytes[byte + 1]) << 8;
  return (v >> shift) & ((1u << n) - 1u);
}
}  // namespace

void setBufBits(U8* buf, int len, void const* value, int valueLen, int width, int offset) {
  if (!buf || !value || width <= 0 || offset < 0) return;
  U8 const* src = static_cast<U8 const*>(value);
  int done = 0;
  while (done < width) {
    int const bit = offset + done;
    int const byte = bit >> 3;
    if (byte >= len) return;
    int const shift = bit & 7;
    int n = 8 - shift;
    if (n > width - done) n = width - done;
    unsigned const mask = ((1u << n) - 1u) << shift;
    unsigned const bits = bitsAt(src, valueLen, done, n) << shift;
    buf[byte] = static_cast<U8>((buf[byte] & ~mask) | bits);
    done += n;
  }
}

void getBufBits(U8 const* buf, int len, U8* value, int valueLen, int width, int offset) {
  if (!buf || !value || width <= 0 || offset < 0) return;
  int done = 0;
  while (done < width) {
    int const vbyte = done >> 3;
    if (vbyte >= valueLen) return;
    int const shift = done & 7;
    int n = 8 - shift;
    if (n > width - done) n = width - done;
    unsigned const mask = ((1u << n) - 1u) << shift;
    unsigned const bits = bitsAt(buf, len, offset + done, n) << shift;
    value[vbyte] = static_cast<U8>((value[vbyte] & ~mask) | bits);
    done += n;
  }
}

}  // namespace AsicUtils
