// The host's layer-2 multicast record library (a sibling of this plug-in): the shared-memory tables
// through which programmed multicast groups are published.
//
//   KeldaL2::McastMacAddrInfo       one multicast MAC and VLAN (`key`) with its group (`mcastId`, -1 none)
//                                   and class id; the all-zero value is "no entry"
//   KeldaL2::McastMacAddrStatus     the table of those, collection `mcastMacAddr` keyed by the key
//                                   ("keldaL2/mcastMacAddrStatus", "vfi/mcastMacAddrStatus")
//   KeldaL2::ModMcId                a module id and a multicast group id
//   KeldaL2::ModMcIdToPortBitmapDir per module and group, the 160-position port bitmap the layer-3 side
//                                   programmed ("vfi/modMcIdToPortBitmapDir"); an absent entry reads empty
#pragma once

#include "KeldaCentral/ModId.h"
#include "Kest/PerUnitBitmap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Quill/QuillMap.h"
#include "Quill/QuillTable.h"
#include "Records/Bridging.h"

namespace KeldaL2 {

class McastMacAddrInfo : public Qit::Value {
 public:
#define KELDAL2_MCAST_MAC_ADDR_INFO_ATTRS(A)   \
  A(SCALAR, key, Key, ::Bridging::MacVlanPair) \
  A(SCALAR, mcastId, McastId, ::Qit::I64, 0)   \
  A(SCALAR, classId, ClassId, ::Qit::U32, 0)
  QIT_VALUE(McastMacAddrInfo, Qit::Value, "KeldaL2::McastMacAddrInfo", KELDAL2_MCAST_MAC_ADDR_INFO_ATTRS)
#undef KELDAL2_MCAST_MAC_ADDR_INFO_ATTRS
};

class McastMacAddrStatus : public Quill::Table {
 public:
#define KELDAL2_MCAST_MAC_ADDR_STATUS_ATTRS(A)                                      \
  A(COLL_V, mcastMacAddr, McastMacAddr, ::Quill::QuillMap, ::Bridging::MacVlanPair, \
    ::KeldaL2::McastMacAddrInfo, key)
  QIT_DECLARE(McastMacAddrStatus, Quill::Table, "KeldaL2::McastMacAddrStatus",
              KELDAL2_MCAST_MAC_ADDR_STATUS_ATTRS)
#undef KELDAL2_MCAST_MAC_ADDR_STATUS_ATTRS

  explicit McastMacAddrStatus(Qit::Name const& name) : Quill::Table(name) {}
  void collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) override;
  std::size_t mcastMacAddrCapacity() const { return mcastMacAddr_.capacity(); }
  QIT_TYPE_RECORD()
};

class ModMcId : public Qit::Value {
 public:
#define KELDAL2_MOD_MC_ID_ATTRS(A)               \
  A(SCALAR, modId, ModId, ::KeldaCentral::ModId) \
  A(SCALAR, mcastId, McastId, ::Qit::U32, 0)
  QIT_VALUE(ModMcId, Qit::Value, "KeldaL2::ModMcId", KELDAL2_MOD_MC_ID_ATTRS)
#undef KELDAL2_MOD_MC_ID_ATTRS
};

class ModMcIdToPortBitmapDir : public Quill::Table {
 public:
#define KELDAL2_MOD_MC_ID_TO_PORT_BITMAP_DIR_ATTRS(A)                                      \
  A(COLL, modMcIdToPortBitmap, ModMcIdToPortBitmap, ::Quill::QuillMap, ::KeldaL2::ModMcId, \
    ::Kest::PerUnitBitmap)
  QIT_DECLARE(ModMcIdToPortBitmapDir, Quill::Table, "KeldaL2::ModMcIdToPortBitmapDir",
              KELDAL2_MOD_MC_ID_TO_PORT_BITMAP_DIR_ATTRS)
#undef KELDAL2_MOD_MC_ID_TO_PORT_BITMAP_DIR_ATTRS

  explicit ModMcIdToPortBitmapDir(Qit::Name const& name) : Quill::Table(name) {}
  void collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) override;
  QIT_TYPE_RECORD()
};

}  // namespace KeldaL2
