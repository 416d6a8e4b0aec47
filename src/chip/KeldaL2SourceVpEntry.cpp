#include "chip/KeldaL2SourceVpEntry.h"

namespace KeldaL2 {

template class EntryView<SourceVpEntry, SourceVpEntryFormat>;

}  // namespace KeldaL2
