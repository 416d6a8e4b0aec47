/*
 * Supplies the explicit instantiation behind the VFI-to-VNI view's extern template declaration.
 */
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"

namespace KeldaL2 {

template class EntryView<EgrVlanXlateVxlanVfiEntry, EgrVlanXlateVxlanVfiEntryFormat>;

}  // namespace KeldaL2
