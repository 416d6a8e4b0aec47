#include "cmdring/KeldaL2CmdRingBatches.h"

#include "Qit/Entity.h"

namespace KeldaL2 {

Qit::Ptr<SchanCmds> schanCmdsFactory(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId) {
  return new SchanCmds(cmdsType, entryId);
}

Qit::Ptr<SingleChipSchanCmds> singleChipSchanCmdsFactory(KeldaCentral::CmdsType cmdsType,
                                                         std::uint32_t entryId, std::uint32_t moduleId) {
  return new SingleChipSchanCmds(cmdsType, entryId, moduleId);
}

Qit::Ptr<BulkSchanCmds> bulkSchanCmdsFactory(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId,
                                             std::uint32_t count) {
  return new BulkSchanCmds(cmdsType, entryId, count);
}

Qit::Ptr<BulkTableWriteCmds> bulkTableWriteCmdsFactory(KeldaCentral::CmdsType cmdsType, std::uint32_t entryId,
                                                       std::uint32_t count, std::uint32_t modId,
                                                       KeldaCentral::TableId tableId) {
  return new BulkTableWriteCmds(cmdsType, entryId, count, modId, tableId);
}

}  // namespace KeldaL2

// Registered by name; made only by their factories (a batch is not an entity of a directory).
QIT_DEFINE_TYPE(KeldaL2::SchanCmds, "KeldaL2::SchanCmds")
QIT_DEFINE_TYPE(KeldaL2::SingleChipSchanCmds, "KeldaL2::SingleChipSchanCmds")
QIT_DEFINE_TYPE(KeldaL2::BulkSchanCmds, "KeldaL2::BulkSchanCmds")
QIT_DEFINE_TYPE(KeldaL2::BulkTableWriteCmds, "KeldaL2::BulkTableWriteCmds")

#define KELDA_NOT_BY_NAME(Class)                                                              \
  Qit::Ptr<Qit::Entity> Class::_Type::newEntity(Qit::Name const& name, Qit::Dir* dir) const { \
    return QitType::newEntity(name, dir);                                                     \
  }
KELDA_NOT_BY_NAME(KeldaL2::SchanCmds)
KELDA_NOT_BY_NAME(KeldaL2::SingleChipSchanCmds)
KELDA_NOT_BY_NAME(KeldaL2::BulkSchanCmds)
KELDA_NOT_BY_NAME(KeldaL2::BulkTableWriteCmds)
