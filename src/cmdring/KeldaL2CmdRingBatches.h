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
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "SchanAccel/SchanCmds.h"

namespace KeldaL2 {

class SchanCmds : public SchanAccel::SchanCmds {
 public:
  SchanCmds(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId)
      : cmdsType_(cmdsType), entryId_(entryId) {}
  KeldaCentral::CmdsType cmdsType() const { return cmdsType_; }
  std::uint32_t entryId() const { return entryId_; }
  QIT_TYPE_RECORD()

 private:
  KeldaCentral::CmdsType const cmdsType_;
  std::uint32_t const entryId_;
};

class SingleChipSchanCmds : public SchanCmds {
 public:
  SingleChipSchanCmds(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId, std::uint32_t moduleId)
      : SchanCmds(cmdsType, entryId), moduleId_(moduleId) {}
  std::uint32_t moduleId() const { return moduleId_; }
  QIT_TYPE_RECORD()

 private:
  std::uint32_t const moduleId_;
};

class BulkSchanCmds : public SchanCmds {
 public:
  BulkSchanCmds(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId, std::uint32_t count)
      : SchanCmds(cmdsType, entryId), count_(count) {}
  std::uint32_t count() const { return count_; }
  QIT_TYPE_RECORD()

 private:
  std::uint32_t const count_;
};

class BulkTableWriteCmds : public BulkSchanCmds {
 public:
  BulkTableWriteCmds(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId, std::uint32_t count,
                     std::uint32_t modId, KeldaCentral::TableId tableId)
      : BulkSchanCmds(cmdsType, entryId, count), modId_(modId), tableId_(tableId) {}
  std::uint32_t modId() const { return modId_; }
  KeldaCentral::TableId tableId() const { return tableId_; }
  QIT_TYPE_RECORD()

 private:
  std::uint32_t const modId_;
  KeldaCentral::TableId const tableId_;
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
