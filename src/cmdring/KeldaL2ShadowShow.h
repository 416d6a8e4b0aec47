// KeldaL2::ShadowShow: one display request of the hardware table shadows.
//
// Role on the road: the debug-command dispatcher (or a by-name caller) makes one request, fills it and
// hands it to one shadow table's `show`, which writes the table header or heading and the selected entries
// (valid ones, every index, or a range; decoded lines or raw words) to a descriptor. The request holds
// its two table references and its string while it lives; the display keeps no reference to it.
// Invariants: the display reads only `raw`, `allEntries`, `entryIdSet`, `startEntryId` and `endEntryId`;
// `moduleId` is the dispatcher's (which module's shadow to show); the other attributes are carried only.
#pragma once

#include "KeldaCentral/HwTableBase.h"
#include "Qit/Attributes.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class ShadowShow : public Qit::PtrInterface {
 public:
#define KELDAL2_SHADOW_SHOW_ATTRS(A)                                      \
  A(SCALAR, table1, Table1, Qit::Ptr<KeldaCentral::HwTableBaseMultiChip>) \
  A(SCALAR, table2, Table2, Qit::Ptr<KeldaCentral::HwTableBaseMultiChip>) \
  A(SCALAR, raw, Raw, bool, false)                                        \
  A(SCALAR, allEntries, AllEntries, bool, false)                          \
  A(SCALAR, entryIdSet, EntryIdSet, bool, false)                          \
  A(SCALAR, startEntryId, StartEntryId, Qit::U32, 0)                      \
  A(SCALAR, endEntryId, EndEntryId, Qit::U32, 0)                          \
  A(SCALAR, version, Version, Qit::U8, 0)                                 \
  A(SCALAR, macCmpr, MacCmpr, bool, false)                                \
  A(SCALAR, macStr, MacStr, Qit::String8)                                 \
  A(SCALAR, moduleId, ModuleId, Qit::U32, 0)                              \
  A(SCALAR, multicast, Multicast, bool, false)
  QIT_DECLARE(ShadowShow, Qit::PtrInterface, "KeldaL2::ShadowShow", KELDAL2_SHADOW_SHOW_ATTRS)
#undef KELDAL2_SHADOW_SHOW_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Made by type name from an empty list.
  static Qit::Ptr<ShadowShow> qitConstruct(Qit::GenericIf::List const& args);

  ShadowShow() = default;

 protected:
  ~ShadowShow() override = default;
};

// A request with every attribute at its default.
Qit::Ptr<ShadowShow> shadowShowFactory();

// One raw entry line: "<label>[<id>]:  0x<header> " then " | " and "0x<word> " per entry word, then "\n".
void rawDump(Qit::U32 fd, char const* label, Qit::U32 entryId, Qit::U32* entryHdr, Qit::U32* entry,
             int words);

}  // namespace KeldaL2
