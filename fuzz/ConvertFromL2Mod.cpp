// FIFO record decoding over arbitrary bytes and chip models: the decode never stops the agent, and a record
// it takes decodes into exactly one destination form; a record it drops leaves the event unchanged; the
// intake's decoder decodes a record of its size as convertFromL2Mod does, also into an event that held
// another record's decode.
//
// Input: 4 bytes of chip model (low byte first; the low byte alone picks one of the models of interest when
// the high bytes are zero), 1 byte of flags (bit 0: call parseL2xEntry on a wide event directly), then the
// record bytes, whose count is the record length.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "types/KeldaL2MacEvent.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 5) return 0;
  std::uint32_t model = 0;
  std::memcpy(&model, data, 4);
  bool const direct = (data[4] & 1) != 0;
  std::uint8_t const* record = data + 5;
  std::size_t const len = size - 5;

  KeldaL2::MacEvent event;
  bool decoded;
  if (direct) {
    event.wideIs(true);
    KeldaL2::MacEvent const before = event;
    decoded = event.parseL2xEntry(model, record, std::int32_t(len));
    if (!decoded && !(event == before)) __builtin_trap();
  } else {
    decoded = event.convertFromL2Mod(model, record, std::int32_t(len));
    if (!decoded && !(event == KeldaL2::MacEvent())) __builtin_trap();
    // The intake's decoder, on a record of the size it is made for: the same answer and the same event.
    KeldaL2::MacEvent::FifoDecoder const decoder = KeldaL2::MacEvent::fifoDecoder(model);
    if (decoder.recordBytes() == 0 || decoder.recordBytes() == len) {
      KeldaL2::MacEvent viaDecoder;
      if (decoder.decode(viaDecoder, record) != decoded || !(viaDecoder == event)) __builtin_trap();
      // Into an event that holds an earlier record's decode: the same answer and, when decoded, the same
      // event.
      KeldaL2::MacEvent held;
      held.wideIs(true);
      held.srcDiscardIs(true);
      held.dstDiscardIs(true);
      held.destTypeIs(2);
      held.trunkIs(true);
      held.trunkIdIs(7);
      held.vfiIs(7);
      held.vpgIs(7);
      held.modIdIs(KeldaCentral::ModId(7));
      held.portIdIs(7);
      if (decoder.decodeInto(held, record) != decoded || (decoded && !(held == event))) __builtin_trap();
    }
  }
  if (decoded) {
    // One destination form on a fresh event: the others keep their defaults.
    bool const vfiForm = !event.trunk() && event.keyType() == 3;
    bool const portForm = !event.trunk() && !vfiForm;
    if (!event.trunk() && event.trunkId() != 0) __builtin_trap();
    if (!vfiForm && (event.vfi() != 0 || event.vpg() != 0)) __builtin_trap();
    if (!portForm && (event.portId() != 0 || !event.modId().isNull())) __builtin_trap();
    if (event.wide() && !direct && model != 7) __builtin_trap();
    if (event.tblIndex() < 0 || event.operation() < 0 || event.operation() > 15) __builtin_trap();
    if (event.mcId() != 0 || !event.unit().isNull()) __builtin_trap();
  }
  return 0;
}
