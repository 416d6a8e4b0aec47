/*
 * Registers the helper as a named framework entity and gives its verification hook a body that
 * only writes a trace.
 */
#include "vxlan/KeldaL2VxlanHelperVni.h"

#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

QIT_DEFINE_TYPE_OF(KeldaL2::VxlanHelperVni, "KeldaL2::VxlanHelperVni", "OzoHelper::OzoHelperVni")
QIT_DEFINE_NEW_ENTITY(KeldaL2::VxlanHelperVni)

namespace KeldaL2 {

void VxlanHelperVni::verifyHwVni() {
  QTRACE(vxlanSmTrace(), 8, "virtual void KeldaL2::VxlanHelperVni::verifyHwVni()");
}

}  // namespace KeldaL2
