/*
 * Compiles the control-register view's base members, which units including the header expect at
 * link time.
 */
#include "chip/KeldaL2EgrVlanXlateCtrl.h"

namespace KeldaL2 {

template class EntryView<EgrVlanXlateCtrl, EgrVlanXlateCtrlFormat>;

}  // namespace KeldaL2
