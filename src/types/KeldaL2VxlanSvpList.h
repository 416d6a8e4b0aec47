// KeldaL2::VxlanSvpList: a set of source virtual port indexes.
//
// The MAC address state machine makes one for each flush by port or LAG (the VXLAN source virtual ports
// whose learned MACs the flush also covers); the MAC command record carries it to the MAC table shadow's
// flush. One collection, `svpList`, from a 16-bit SVP index to a flag, used as a set (every index is stored
// with true). A counted record; its members are plain values; changing it wakes no reactor (none watches
// one). Made by its type name from an empty argument list, as well as by its factory.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/GenericIf.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class VxlanSvpList : public Qit::PtrInterface {
 public:
#define KELDAL2_VXLAN_SVP_LIST_ATTRS(A) A(COLL, svpList, SvpList, ::Qit::HashMap, std::uint16_t, bool)
  QIT_DECLARE(VxlanSvpList, Qit::PtrInterface, "KeldaL2::VxlanSvpList", KELDAL2_VXLAN_SVP_LIST_ATTRS)
#undef KELDAL2_VXLAN_SVP_LIST_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  VxlanSvpList() = default;
  // By type name: an empty argument list gives a new, empty set; the set takes no argument.
  static Qit::Ptr<VxlanSvpList> qitConstruct(Qit::GenericIf::List const& args);
};

// A new, empty list.
Qit::Ptr<VxlanSvpList> vxlanSvpListFactory();

}  // namespace KeldaL2
