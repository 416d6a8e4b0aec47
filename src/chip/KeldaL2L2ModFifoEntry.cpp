/*
 * Instantiates the FIFO record view and turns operation codes into printable names.
 */
#include "chip/KeldaL2L2ModFifoEntry.h"

namespace KeldaL2 {

template class EntryView<L2ModFifoEntry, L2ModFifoEntryFormat>;

char const* l2ModOpName(U32 operation) {
  static char const* const names[] = {
      "L2MOD_OP_DELETE",      "L2MOD_OP_INSERT",       "L2MOD_OP_LEARN",
      "L2MOD_OP_MEMWR",       "L2MOD_OP_AGE",          "L2MOD_OP_BULK_NO_ACTION",
      "L2MOD_OP_BULK_DELETE", "L2MOD_OP_BULK_REPLACE", "L2MOD_OP_BULK_AGE"};
  // The bound comes from the array itself: 8 is the last index, 9 yields UNKNOWN.
  return operation < sizeof names / sizeof names[0] ? names[operation] : "UNKNOWN";
}

}  // namespace KeldaL2
