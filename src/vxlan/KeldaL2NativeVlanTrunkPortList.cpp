/*
 * Registers the list type with the framework and hands out a separately allocated instance per
 * factory call.
 */
#include "vxlan/KeldaL2NativeVlanTrunkPortList.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::NativeVlanTrunkPortList, "KeldaL2::NativeVlanTrunkPortList",
                      "Qit::PtrInterface")

namespace KeldaL2 {

Qit::Ptr<NativeVlanTrunkPortList> nativeVlanTrunkPortListFactory() { return new NativeVlanTrunkPortList(); }

}  // namespace KeldaL2
