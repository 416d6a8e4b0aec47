// The command batches of the command-ring table programming: a host batch tagged with what its completion
// needs.
//
//   SchanCmds            cmdsType, entryId    one entry of a table shared by all chips (43-45, 53, 54);
//                                             a register write (82, entry 0); a parity-repair rewrite
//                                             of an ECC-view entry (55, 56)
//   SingleChipSchanCmds  + moduleId           one entry of a module's VLAN_XLATE (46, 47) or
//                                             EGR_VLAN_XLATE (48-51) table
//   BulkSchanCmds        + count              entries covered (base of the next)
//   BulkTableWriteCmds   + modId, tableId     a full-table download to one module (125-132)
//
// Every batch the system queues on its command ring is one of these, so the ring's status machine
// (KeldaL2CmdRing.h) reads every returned batch as a SchanCmds. The attributes are fixed at construction.
// The host base owns the queued commands and releases them without recursion.
#pragma once

#include <cstdint>

#include "KeldaCentral/CmdsType.h"
#include "Qit/Attributes.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "SchanAccel/SchanCmds.h"

namespace KeldaL2 {

// Each batch is a framework type: its attributes are set by its constructor and only read by name; it is
// made by type name from a list of its constructor arguments in order.
class SchanCmds : public SchanAccel::SchanCmds {
 public:
#define KELDAL2_SCHAN_CMDS_ATTRS(A)                                            \
  A(RO, cmdsType, CmdsType, KeldaCentral::CmdsType, KeldaCentral::CmdsType(0)) \
  A(RO, entryId, EntryId, std::uint32_t, 0)
  QIT_DECLARE(SchanCmds, SchanAccel::SchanCmds, "KeldaL2::SchanCmds", KELDAL2_SCHAN_CMDS_ATTRS)
#undef KELDAL2_SCHAN_CMDS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<SchanCmds> qitConstruct(Qit::GenericIf::List const& args);

  SchanCmds(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId)
      : cmdsType_(cmdsType), entryId_(entryId) {}
};

class SingleChipSchanCmds : public SchanCmds {
 public:
#define KELDAL2_SINGLE_CHIP_SCHAN_CMDS_ATTRS(A) A(RO, moduleId, ModuleId, std::uint32_t, 0)
  QIT_DECLARE(SingleChipSchanCmds, SchanCmds, "KeldaL2::SingleChipSchanCmds",
              KELDAL2_SINGLE_CHIP_SCHAN_CMDS_ATTRS)
#undef KELDAL2_SINGLE_CHIP_SCHAN_CMDS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<SingleChipSchanCmds> qitConstruct(Qit::GenericIf::List const& args);

  SingleChipSchanCmds(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId, std::uint32_t moduleId)
      : SchanCmds(cmdsType, entryId), moduleId_(moduleId) {}
};

class BulkSchanCmds : public SchanCmds {
 public:
#define KELDAL2_BULK_SCHAN_CMDS_ATTRS(A) A(RO, count, Count, std::uint32_t, 0)
  QIT_DECLARE(BulkSchanCmds, SchanCmds, "KeldaL2::BulkSchanCmds", KELDAL2_BULK_SCHAN_CMDS_ATTRS)
#undef KELDAL2_BULK_SCHAN_CMDS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<BulkSchanCmds> qitConstruct(Qit::GenericIf::List const& args);

  BulkSchanCmds(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId, std::uint32_t count)
      : SchanCmds(cmdsType, entryId), count_(count) {}
};

class BulkTableWriteCmds : public BulkSchanCmds {
 public:
#define KELDAL2_BULK_TABLE_WRITE_CMDS_ATTRS(A) \
  A(RO, modId, ModId, std::uint32_t, 0)        \
  A(RO, tableId, TableId, KeldaCentral::TableId, KeldaCentral::TableId(0))
  QIT_DECLARE(BulkTableWriteCmds, BulkSchanCmds, "KeldaL2::BulkTableWriteCmds",
              KELDAL2_BULK_TABLE_WRITE_CMDS_ATTRS)
#undef KELDAL2_BULK_TABLE_WRITE_CMDS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<BulkTableWriteCmds> qitConstruct(Qit::GenericIf::List const& args);

  BulkTableWriteCmds(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId, std::uint32_t count,
                     std::uint32_t modId, KeldaCentral::TableId tableId)
      : BulkSchanCmds(cmdsType, entryId, count), modId_(modId), tableId_(tableId) {}
};

Qit::Ptr<SchanCmds> schanCmdsFactory(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId);
Qit::Ptr<SingleChipSchanCmds> singleChipSchanCmdsFactory(KeldaCentral::CmdsType cmdsType,
                                                         std::uint32_t entryId, std::uint32_t moduleId);
Qit::Ptr<BulkSchanCmds> bulkSchanCmdsFactory(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId,
                                             std::uint32_t count);
Qit::Ptr<BulkTableWriteCmds> bulkTableWriteCmdsFactory(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId,
                                                       std::uint32_t count, std::uint32_t modId,
                                                       KeldaCentral::TableId tableId);

}  // namespace KeldaL2
