// Arbitrary bytes as a peer's attribute-log messages for the status records: every message is either
// applied or refused with the framework's range error (the ones before it stay applied), nothing is read
// past the bytes, and no applied value is written back to the peer.
#include <cstddef>
#include <cstdint>

#include "Qit/Exception.h"
#include "Qit/NboAttrLog.h"
#include "status/KeldaL2Status.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  Qit::Ptr<Qit::NboAttrLog::Out> back = new Qit::NboAttrLog::Out;
  Qit::NboAttrLog::Demuxer demuxer(back);
  try {
    demuxer.read(data, size);
  } catch (Qit::RangeException const&) {
    // refused: the documented answer to a malformed message
  }
  // Received values are never echoed; only the records' own later changes are written.
  if (!back->bytes().empty()) __builtin_trap();
  return 0;
}
