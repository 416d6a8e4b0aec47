/*
 * Builds the four kinds of command batch, by direct call or by type name. Each factory passes its
 * arguments unchanged to the matching constructor, and each qitConstruct unpacks a generic
 * argument list and ends in that same factory, so both routes give the same object. The
 * registrations at the end tie every type name to its parent's name, which has to follow the C++
 * inheritance.
 */
#include "cmdring/KeldaL2CmdRingBatches.h"

#include <tuple>

#include "Qit/GenericIf.h"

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

// ---- by type name ----

Qit::Ptr<SchanCmds> SchanCmds::qitConstruct(Qit::GenericIf::List const& args) {
  // The number is the expected argument count and must equal the tuple's length. The tuple in turn
  // has to fit the factory's parameters, or std::apply does not compile.
  Qit::Reflect::ListArgs const a(args, "SchanCmds", 2);
  return std::apply(schanCmdsFactory, std::tuple{a.at<KeldaCentral::CmdsType>(0, "cmdsType"),
                                                 a.at<std::uint32_t>(1, "entryId")});
}

Qit::Ptr<SingleChipSchanCmds> SingleChipSchanCmds::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SingleChipSchanCmds", 3);
  return std::apply(singleChipSchanCmdsFactory,
                    std::tuple{a.at<KeldaCentral::CmdsType>(0, "cmdsType"), a.at<std::uint32_t>(1, "entryId"),
                               a.at<std::uint32_t>(2, "moduleId")});
}

Qit::Ptr<BulkSchanCmds> BulkSchanCmds::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "BulkSchanCmds", 3);
  // Entry id and count are both 32-bit numbers, so the compiler would not notice them swapped. The
  // positions 0, 1, 2 must stay in the constructor's order.
  return std::apply(bulkSchanCmdsFactory,
                    std::tuple{a.at<KeldaCentral::CmdsType>(0, "cmdsType"), a.at<std::uint32_t>(1, "entryId"),
                               a.at<std::uint32_t>(2, "count")});
}

Qit::Ptr<BulkTableWriteCmds> BulkTableWriteCmds::qitConstruct(Qit::GenericIf::List const& args) {
  // Five arguments, base class first: type, first entry and count go up to BulkSchanCmds, module
  // and table stay here.
  Qit::Reflect::ListArgs const a(args, "BulkTableWriteCmds", 5);
  return std::apply(bulkTableWriteCmdsFactory,
                    std::tuple{a.at<KeldaCentral::CmdsType>(0, "cmdsType"), a.at<std::uint32_t>(1, "entryId"),
                               a.at<std::uint32_t>(2, "count"), a.at<std::uint32_t>(3, "modId"),
                               a.at<KeldaCentral::TableId>(4, "tableId")});
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::SchanCmds, "KeldaL2::SchanCmds", "SchanAccel::SchanCmds")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SingleChipSchanCmds, "KeldaL2::SingleChipSchanCmds", "KeldaL2::SchanCmds")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::BulkSchanCmds, "KeldaL2::BulkSchanCmds", "KeldaL2::SchanCmds")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::BulkTableWriteCmds, "KeldaL2::BulkTableWriteCmds", "KeldaL2::BulkSchanCmds")
