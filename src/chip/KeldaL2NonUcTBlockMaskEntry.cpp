#include "chip/KeldaL2NonUcTBlockMaskEntry.h"

namespace KeldaL2 {

template class EntryView<NonUcTBlockMaskEntry, NonUcTBlockMaskEntryFormat>;

}  // namespace KeldaL2
