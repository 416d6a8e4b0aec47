/*
 * Turns an 802.1X host mode change into at most one write to the port learn status record.
 */
#include "mac/machine/KeldaL2Dot1xHelper.h"

#include "Qit/Trace.h"
#include "types/KeldaL2MacTrace.h"

QIT_DEFINE_TYPE(KeldaL2::KeldaL2Dot1xHelper, "KeldaL2::KeldaL2Dot1xHelper")
QIT_DEFINE_NEW_ENTITY(KeldaL2::KeldaL2Dot1xHelper)

namespace KeldaL2 {

KeldaL2Dot1xHelper::~KeldaL2Dot1xHelper() = default;

void KeldaL2Dot1xHelper::setHostMode(Dot1x::HostMode hostMode, Nexo::IntfId intf) {
  QTRACE(dot1xTrace(), 8,
         __PRETTY_FUNCTION__ << ", intf: " << intf.stringValue() << ", hostMode: " << stringValue(hostMode));
  // Host modes 0 and 2: no bit set but bit 1.
  if ((std::uint32_t(hostMode) & ~std::uint32_t(2)) != 0) return;
  // Tested only after the mode, so a mode that would write nothing, such as 1 or 3, does not trace
  // a missing record.
  if (!portLearnStatus()) {
    QTRACE(dot1xTrace(), 0, "setHostMode: no port learn status record, intf " << intf.stringValue());
    return;
  }
  portLearnStatus()->learnStatusIs(intf, KeldaCentral::learnStatusDot1xHostMode);
}

}  // namespace KeldaL2
