/*
 * Lets the group-table size be set and L2MC shadow entries be written and read back with no chip
 * behind them. The programmer maps a named DMA buffer, the inherited write path fills it, and the
 * probes decode the same bytes through L2McEntry. Allocation and probes take the entry width from
 * the same L2MemRegInfo record, so offsets and buffer size agree. An operation reads mcastId,
 * scBmp and completed at the moment it runs, so set those first and change opId last.
 */
#include "mcast/KeldaL2McastPseudo.h"

#include <cstring>
#include <string>

#include "Blinklog/Blinklog.h"
#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2Helper.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2McastHelper");
  return handle;
}

}  // namespace

// ---- PseudoL2McInitializer ----

PseudoL2McInitializer::PseudoL2McInitializer(Qit::Name const& name, Qit::U32 l2McSize)
    : Qit::Entity(name), l2McSize_(l2McSize) {
  handleInitialized();
}

Qit::Ptr<PseudoL2McInitializer> pseudoL2McInitializerFactory(Qit::Name const& name, unsigned int l2McSize) {
  return new PseudoL2McInitializer(name, l2McSize);
}

Qit::Ptr<PseudoL2McInitializer> PseudoL2McInitializer::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PseudoL2McInitializer", 2);
  return pseudoL2McInitializerFactory(a.at<Qit::Name>(0, "name"), a.at<Qit::U32>(1, "l2McSize"));
}

// The flag is raised last, so a repeated call returns early and leaves the process-wide count
// alone, even if other code has changed it since.
void PseudoL2McInitializer::handleInitialized() {
  QTRACE(trace(), 8,
         "handleInitialized"
             << " initialized: " << (initialized() ? 1 : 0));
  BLINKLOG(8, "handleInitialized initialized: %d", initialized() ? 1 : 0);
  if (initialized()) return;
  // Zero takes the Del call: it means no count at all, not a count of zero.
  if (l2McSize_ != 0)
    MaxL2MulticastGroupsAllIs(l2McSize_);
  else
    MaxL2MulticastGroupsAllDel();
  initializedIs(true);
}

// ---- PseudoMcastChipProgrammer ----

namespace {

// Builds the decoder for one shadow entry at byte offset id * words * 4. With 3-word entries, id 5
// starts at byte 60 and spans 12 bytes. The cast to unsigned turns a negative id into a huge one,
// so the single bound check covers both ends. The missing argument is only the assertion text that
// tells which probe failed.
L2McEntry pseudoEntry(PseudoMcastChipProgrammer const& p, McastId const& mcastId, char const* missing) {
  L2MemRegParam const* rec = L2MemRegInfo::memRegRecord(p.chipModel(), l2Mc);
  QIT_ASSERT_TEXT(rec != nullptr, missing);
  QIT_ASSERT_TEXT(p.hwShadowPtr() != nullptr, "hwShadowPtr");
  QIT_ASSERT_TEXT(static_cast<unsigned long long>(mcastId.value()) < p.size(), "mcastId < size");
  Qit::U32 const words = rec->entryWords();
  return L2McEntry(KeldaCentral::getChipType(p.chipModel()),
                   p.hwShadowPtr() + std::size_t(mcastId.value()) * words * 4u, std::uint16_t(words * 4u),
                   false, 0);
}

}  // namespace

PseudoMcastChipProgrammer::PseudoMcastChipProgrammer(KeldaCentral::ModuleInfo const& modInfo,
                                                     SchanAccel::Coprocessor const& cop, Qit::U32 size)
    : McastChipProgrammer(modInfo, cop), size_(size) {
  // Runs here and not in the base constructor because it needs size_ as well as the base's chip
  // model and coprocessor.
  handleInitialized();
}

PseudoMcastChipProgrammer::~PseudoMcastChipProgrammer() = default;

Qit::Ptr<PseudoMcastChipProgrammer> pseudoMcastChipProgrammerFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                                     SchanAccel::Coprocessor const& cop,
                                                                     Qit::U32 size) {
  return new PseudoMcastChipProgrammer(modInfo, cop, size);
}

Qit::Ptr<PseudoMcastChipProgrammer> PseudoMcastChipProgrammer::qitConstruct(
    Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PseudoMcastChipProgrammer", 3);
  return pseudoMcastChipProgrammerFactory(a.at<KeldaCentral::ModuleInfo>(0, "modInfo"),
                                          a.at<SchanAccel::Coprocessor>(1, "cop"), a.at<Qit::U32>(2, "size"));
}

// This is the pointer dmamem_map gave, not the value dmamem_alloc_func returned.
Qit::U64 PseudoMcastChipProgrammer::bufU64() const {
  return static_cast<Qit::U64>(reinterpret_cast<std::uintptr_t>(hwShadowPtr()));
}

void PseudoMcastChipProgrammer::handleInitialized() {
  if (initialized()) return;
  // The coprocessor id in the name gives each coprocessor its own buffer; two programmers with the
  // same id would ask for the same name.
  std::string const name = "PseudoL2mcHwShadow" + std::to_string(static_cast<std::int32_t>(cop().copId()));
  L2MemRegParam const* rec = L2MemRegInfo::memRegRecord(chipModel(), l2Mc);
  QIT_ASSERT_TEXT(rec != nullptr, "memParamInfo");
  // The product is formed in 64 bits so that the range check sees the true size. For example, 2^30
  // entries of 4 words need 2^34 bytes, which 32 bits would wrap to 0. A size of 0 also stops at
  // the check.
  std::uint64_t const bytes = std::uint64_t(size_) * rec->entryWords() * 4u;
  QIT_ASSERT_TEXT(bytes != 0 && bytes <= 0xffffffffu, "hwShadowSize");
  hwShadowSizeIs(Qit::U32(bytes));
  std::uint32_t const pa = dmamem_alloc_func(name.c_str(), hwShadowSize(), mcastDmaOwner());
  QIT_ASSERT_TEXT(pa != 0, "pa");
  auto* ptr = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
  QIT_ASSERT_TEXT(ptr != nullptr, "ptr");
  hwShadowPtrIs(ptr);
  // Comes after the size and pointer are set, and before any probe, which would otherwise decode
  // whatever the memory held.
  resetL2mcHwShadow();
  initializedIs(true);
}

void PseudoMcastChipProgrammer::handleOpId() {
  QIT_ASSERT_TEXT(scBmp() != nullptr, "scBmp");
  QIT_ASSERT_TEXT(static_cast<unsigned long long>(mcastId().value()) < size_, "mcastId < size");
  (void)writeL2mcEntryToHwShadow(mcastId(), scBmp(), completed());
}

bool PseudoMcastChipProgrammer::isHwShadowEntryValid(McastId const& mcastId) const {
  return pseudoEntry(*this, mcastId, "memInfo").valid() != 0;
}

// The bits come back without a look at the valid flag, so ask isHwShadowEntryValid first when the
// difference matters.
Kest::PerUnitBitmap PseudoMcastChipProgrammer::getShadowedUnitBitmap(McastId const& mcastId) const {
  return pseudoEntry(*this, mcastId, "memParamInfo").portBitmap();
}

}  // namespace KeldaL2

QIT_DEFINE_TYPE_OF(KeldaL2::PseudoL2McInitializer, "KeldaL2::PseudoL2McInitializer", "Qit::Entity")
// Made from its list (name and size) only: a name alone carries no size.
Qit::Ptr<Qit::Entity> KeldaL2::PseudoL2McInitializer::_Type::newEntity(Qit::Name const& name,
                                                                       Qit::Dir* dir) const {
  return QitType::newEntity(name, dir);
}
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PseudoMcastChipProgrammer, "PseudoMcastChipProgrammer",
                      "KeldaL2::McastChipProgrammer")
