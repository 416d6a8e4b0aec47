/*
 * Keeps software copies of the chips' L2 tables in DMA memory and has the accelerator carry
 * changes to the chips. Start-up lays out the memory, creates the shadow tables and statistics,
 * and then starts the accelerator. A post call first updates the shadow entry and then, unless the
 * caller wants software alone, queues that entry's number; a verify call checks the memory markers
 * and compares the shadow with the expected values. Module insertion must come before any call for
 * that module's own tables, because they are found through the offset recorded there. Removal
 * undoes the bindings and pending marks.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/Entity.h"
#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2EgrVtapEntry.h"
#include "chip/KeldaL2IngVtapEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2HwTables.h"
#include "common/KeldaL2FdWrite.h"

namespace KeldaL2 {

// The pointer itself lives on the heap and is not deleted here, so static destruction at exit does
// not release the manager it holds.
Qit::Ptr<L2CmdRingManager>& cmdRingManager = *new Qit::Ptr<L2CmdRingManager>();

namespace {

// The hardware table shadows, unless replaced.
CmdRingShadowTableFactories& factories() {
  // Filled on first use. A later replacement overwrites the whole set and affects tables made
  // after it, not those already in a shadow.
  static CmdRingShadowTableFactories f = [] {
    CmdRingShadowTableFactories d;
    d.sourceVp = &sourceVpHwTableFactory;
    d.vfi = &vfiHwTableFactory;
    d.egrVfi = &egrVfiHwTableFactory;
    d.vlanXlate = &vlanXlateHwTableFactory;
    d.vlanXlateEcc = &vlanXlateEccHwTableFactory;
    d.egrVlanXlate = &egrVlanXlateHwTableFactory;
    d.ivtap = &ingVlanTagActionProfileHwTableFactory;
    d.evtap = &egrVlanTagActionProfileHwTableFactory;
    return d;
  }();
  return f;
}

void const* addr(void const* p) { return p; }

// Copied bytewise because a marker word may lie on an address that is not a multiple of four: the
// entry-header block has no alignment padding.
void putWord(std::uint8_t* p, std::uint32_t w) { std::memcpy(p, &w, 4); }
std::uint32_t getWord(std::uint8_t const* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// One region of the DMA blocks: a table and its entry headers.
struct Region {
  enum Kind { sourceVp, vfi, egrVfi, vlanXlate, vlanXlateEcc, egrVlanXlate, ivtap, evtap };
  Kind kind;
  Qit::String8 name;
  std::uint32_t entries;
  std::uint32_t words;
  // Entries are counted in 32-bit words: 100 entries of 3 words take 1200 bytes behind the table
  // header.
  std::uint32_t tableBytes() const { return L2CmdRingManager::perTableHdrBytes + entries * words * 4; }
  // One header byte per entry, behind a table header of the same size as in the table block.
  std::uint32_t hdrBytes() const { return L2CmdRingManager::perTableHdrBytes + entries; }
};

template <class View>
Region region(Region::Kind kind, Qit::String8 name, ChipType_ chipType) {
  // The size comes from the entry view class for this chip type, so a region's extent follows the
  // chip's own table geometry.
  return {kind, std::move(name), View::entries(chipType, 0), View::tableWidth(chipType, 0)};
}

// Lists the regions in memory order. The order fixes where each table lies in both blocks, and the
// names are the keys by which the accessors find the tables later, so both sides must build them
// alike.
std::vector<Region> regions(std::uint32_t chipModel, std::uint32_t moduleMax) {
  ChipType_ const t = KeldaCentral::getChipType(chipModel);
  std::vector<Region> r;
  r.push_back(region<SourceVpEntry>(Region::sourceVp, L2CmdRingManager::sourceVpTableName(), t));
  r.push_back(region<VfiEntry>(Region::vfi, L2CmdRingManager::vfiTableName(), t));
  r.push_back(region<EgrVfiEntry>(Region::egrVfi, L2CmdRingManager::egrVfiTableName(), t));
  // These per-module tables are numbered by module offset, not module id. All moduleMax of them
  // are laid out at once, whether or not a module is present.
  for (std::uint32_t m = 0; m < moduleMax; ++m) {
    r.push_back(region<VlanXlateEntry>(
        Region::vlanXlate, Qit::String8(L2CmdRingManager::vlanXlateTableName()) + "-" + std::to_string(m),
        t));
  }
  // Chip model 5 gets one more VLAN_XLATE table for the ECC view. It is a single table without a
  // number, shared by all modules.
  if (chipModel == 5) {
    r.push_back(region<VlanXlateEntry>(Region::vlanXlateEcc,
                                       Qit::String8(L2CmdRingManager::vlanXlateTableName()) + "Ecc", t));
  }
  for (std::uint32_t m = 0; m < moduleMax; ++m) {
    r.push_back(region<EgrVlanXlateVxlanVfiEntry>(
        Region::egrVlanXlate,
        Qit::String8(L2CmdRingManager::egrVlanXlateTableName()) + "-" + std::to_string(m), t));
  }
  r.push_back(region<IngVtapEntry>(Region::ivtap, L2CmdRingManager::ivtapTableName(), t));
  r.push_back(region<EgrVtapEntry>(Region::evtap, L2CmdRingManager::evtapTableName(), t));
  return r;
}

// Creates the table object for a region and binds it to its memory. `buf` and `hdrBuf` point at
// the start of the region, table header included, while `phys` is the bus address of the first
// entry behind that header.
Qit::Ptr<KeldaCentral::HwTableBase> makeTable(Region const& r, std::uint8_t* buf, std::uint8_t* hdrBuf,
                                              std::uint32_t phys, std::uint32_t chipModel) {
  CmdRingShadowTableFactories const& f = factories();
  // Generic because the factories return different table types; all of them leave as the common
  // base pointer.
  auto bind = [&](auto const& table) -> Qit::Ptr<KeldaCentral::HwTableBase> {
    QIT_ASSERT_TEXT(table, "shadow table factory made a table");
    table->init(buf, hdrBuf, phys, chipModel);
    return table.ptr();
  };
  switch (r.kind) {
    case Region::sourceVp:
      return bind(f.sourceVp(r.name));
    case Region::vfi:
      return bind(f.vfi(r.name));
    case Region::egrVfi:
      return bind(f.egrVfi(r.name));
    case Region::vlanXlate:
      return bind(f.vlanXlate(r.name));
    case Region::vlanXlateEcc:
      return bind(f.vlanXlateEcc(r.name));
    case Region::egrVlanXlate:
      return bind(f.egrVlanXlate(r.name));
    case Region::ivtap:
      return bind(f.ivtap(r.name));
    case Region::evtap:
      return bind(f.evtap(r.name));
  }
  // Reached only for a kind without a case above; a new kind needs its case there as well as its
  // row in `regions`.
  return nullptr;
}

char const* dmaOwner() {
  // The blocks are allocated under the agent's process name if the environment gives one, and
  // under a fixed name otherwise.
  char const* owner = std::getenv("AGENT_PROCESS_NAME");
  return owner != nullptr ? owner : "@KeldaL2CmdRing";
}

// Allocates and maps one named block; returns its mapped address and bus address.
std::uint8_t* dmaBlock(Qit::Name const& name, std::uint32_t bytes, char const* mapAssertion,
                       std::uint32_t* phys) {
  *phys = ::dmamem_alloc_func(name.c_str(), bytes, dmaOwner());
  // A bus address of 0 means the allocation failed. The reason goes to stderr before the
  // assertion, whose own text does not tell it.
  if (*phys == 0) {
    std::fputs("Failed(", stderr);
    std::fputs("false", stderr);
    std::fputs(") ", stderr);
    std::fputs("dmamem alloc failed", stderr);
    QIT_ASSERT_TEXT(false, "! \"false\"");
  }
  void* p = ::dmamem_map(name.c_str(), 1, 0, 0);
  QIT_ASSERT_TEXT(p != nullptr, mapAssertion);
  return static_cast<std::uint8_t*>(p);
}

void writeAll(int fd, char const* text, std::size_t n) {
  // A failed write is traced and otherwise ignored, so the remaining rows are still attempted.
  if (!writeAllFd(fd, std::string_view(text, n))) {
    QTRACE(cmdRingTrace(), 0, "showSummary write failed: " << std::strerror(errno));
  }
}

template <class... A>
void writeFormatted(int fd, char const* format, A... a) {
  // A text without arguments is written as it is (no format string that is not a literal).
  if constexpr (sizeof...(A) == 0) {
    writeAll(fd, format, std::strlen(format));
  } else {
    char buf[256];
    int const n = std::snprintf(buf, sizeof buf, format, a...);
    // snprintf returns the length the full text would have had, not what it stored. A text of 300
    // characters is therefore cut to the 255 that fit before the terminator, and a negative
    // result, an encoding error, writes nothing.
    if (n > 0) writeAll(fd, buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
  }
}

}  // namespace

CmdRingShadowTableFactories const& cmdRingShadowTableFactories() { return factories(); }
void cmdRingShadowTableFactoriesIs(CmdRingShadowTableFactories const& f) { factories() = f; }

Qit::Ptr<L2CmdRingCmdsStats> l2CmdRingCmdsStatsFactory(Qit::Name const& name) {
  return new L2CmdRingCmdsStats(name);
}

// ---- construction and start-up ----

L2CmdRingManager::L2CmdRingManager(KeldaCentral::ChipInfo const& chipInfo, Qit::U16 moduleMax,
                                   Qit::U16 fabricOffset, Qit::U32 schanHdrVer)
    : chipInfo_(chipInfo) {
  // The attributes must be set before handleInitialized runs, because the memory layout there
  // depends on moduleMax.
  moduleMax_ = moduleMax;
  fabricOffset_ = fabricOffset;
  schanHdrVer_ = schanHdrVer;
  handleInitialized();
}

L2CmdRingManager::~L2CmdRingManager() {
  cmdsStatsDel();
  hwShadowDel();
  // The accelerator is taken out of the manager before its cleanup, which thus runs when the
  // manager no longer holds the statistics total, the shadow or the accelerator.
  if (auto accel = schanAccelSmDel()) accel->cleanup();
}

Qit::Ptr<L2CmdRingManager> l2CmdRingManagerFactory(KeldaCentral::ChipInfo const& chipInfo, Qit::U16 moduleMax,
                                                   Qit::U16 fabricOffset, Qit::U32 schanHdrVer) {
  return new L2CmdRingManager(chipInfo, moduleMax, fabricOffset, schanHdrVer);
}

// Start-up in dependency order: attached mask, shadow tables, statistics, then the accelerator,
// which receives this manager and may need all of them. Later calls return at the guard, since a
// second pass would allocate and clear the shadow memory again.
void L2CmdRingManager::handleInitialized() {
  QTRACE(cmdRingTrace(), 0, addr(this) << "handleInitialized");
  if (initialized()) {
    QTRACE(cmdRingTrace(), 0, addr(this) << "Command ring already initialized");
    return;
  }
  attachedFapmaskIs(0);
  allocHwShadow();
  // The total over all command types; the rows below add one counter set per type.
  cmdsStatsIs("All");
  struct Row {
    KeldaCentral::CmdsType type;
    char const* name;
  };
  static Row const rows[] = {
      {KeldaCentral::cmdsTypeSourceVp, "SourceVp"},
      {KeldaCentral::cmdsTypeVfi, "Vfi"},
      {KeldaCentral::cmdsTypeEgrVfi, "EgrVfi"},
      {KeldaCentral::cmdsTypeVlanXlate, "VlanXlate"},
      {KeldaCentral::cmdsTypeVlanXlateVxlanDip, "VlanXlateVxlanDip"},
      {KeldaCentral::cmdsTypeEgrVlanXlate, "EgrVlanXlate"},
      {KeldaCentral::cmdsTypeEgrVlanXlateVxlanDvp, "EgrVlanXlateVxlanDvp"},
      {KeldaCentral::cmdsTypeEgrVlanXlateVxlanVfi, "EgrVlanXlateVxlanVfi"},
      {KeldaCentral::cmdsTypeRegisterWrite, "RegisterWrite"},
      {KeldaCentral::cmdsTypeVlanXlateEcc, "VlanXlateEcc"},
      {KeldaCentral::cmdsTypeEgrVlanXlateEcc, "EgrVlanXlateEcc"},
      {KeldaCentral::cmdsTypeVlanXlateBulk, "VlanXlateBulk"},
      {KeldaCentral::cmdsTypeEgrVlanXlateBulk, "EgrVlanXlateBulk"},
  };
  for (Row const& r : rows) {
    perCmdsStatsIs(r.type, l2CmdRingCmdsStatsFactory(r.name));
    // The bulk types keep their counters, but the flag leaves them out of the summary that
    // showSummary prints.
    if (r.type == KeldaCentral::cmdsTypeVlanXlateBulk || r.type == KeldaCentral::cmdsTypeEgrVlanXlateBulk) {
      perCmdsStats(r.type)->bulkIs(true);
    }
  }
  QIT_ASSERT_TEXT(fapType() != 0, "fapType() != KeldaCentral::unknown_");
  QTRACE(cmdRingTrace(), 0, addr(this) << "Initializing SchanAccelSm. Chip type: " << chipInfo_.chipModel);
  schanAccelSmIs("KeldaL2-cop", accelIndex, chipInfo_, this);
  schanAccelSm_->initializeCmdRing();
  // Set last, so the flag stands for a start-up that ran to its end.
  initializedIs(true);
}

// Called by allocHwShadow just before it tests the flag, which makes every allocation take the
// branch that clears the memory.
void L2CmdRingManager::evaluateRestarting() { restarting = false; }

// Works in two passes over one region list: the first adds up the sizes, the second places the
// tables. Both must use the same list, or the tables would outgrow the blocks.
void L2CmdRingManager::allocHwShadow() {
  QTRACE(cmdRingTrace(), 0, addr(this) << "allocHwShadow");
  std::uint32_t const model = chipInfo_.chipModel;
  std::vector<Region> const layout = regions(model, moduleMax());
  std::uint32_t tableBytes = 0;
  std::uint32_t hdrBytes = 0;
  for (Region const& r : layout) {
    tableBytes += r.tableBytes();
    hdrBytes += r.hdrBytes();
  }
  // Leading marker word, up to 3 bytes of alignment padding, the tables, trailing marker word. The
  // padding is always reserved because the bus address is not known until the block is allocated.
  shadowTableDmaBytes_ = 4 + 3 + tableBytes + 4;
  // No padding here: the header bytes are not aligned, and no bus address into this block is
  // passed to a table.
  shadowEntryHdrDmaBytes_ = 4 + hdrBytes + 4;
  QTRACE(cmdRingTrace(), 0,
         addr(this) << "Allocating Dma mem for " << shadowTableDmaName() << " of size "
                    << shadowTableDmaBytes_ << ", for " << shadowEntryHdrDmaName() << " of size "
                    << shadowEntryHdrDmaBytes_ << ", for " << shadowInfoDmaName() << " of size "
                    << shadowInfoBytes);
  // Checked before any DMA block is allocated, so an incomplete set of factories stops the agent
  // without leaving blocks behind.
  QIT_ASSERT_TEXT(factories().complete(), "cmdRingShadowTableFactories().complete()");

  std::uint32_t tablePhys = 0, hdrPhys = 0, infoPhys = 0;
  shadowTableDmaHeader_ = dmaBlock(shadowTableDmaName(), shadowTableDmaBytes_, "( U64 ) dmabuf", &tablePhys);
  shadowEntryHdrTableDmaHeader_ =
      dmaBlock(shadowEntryHdrDmaName(), shadowEntryHdrDmaBytes_, "( U64 ) dmabufHdr", &hdrPhys);
  shadowInfo_ = dmaBlock(shadowInfoDmaName(), shadowInfoBytes, "( U64 ) dmabufInfo", &infoPhys);

  // A fresh shadow starts without tables; the loop below adds them in region order.
  hwShadowIs("l2HwShadow");
  std::uint8_t* table = shadowTableDmaHeader_ + 4;
  std::uint32_t phys = tablePhys + 4;
  std::uint8_t* hdr = shadowEntryHdrTableDmaHeader_ + 4;
  // The bus address decides the alignment, and the mapped pointer moves by the same amount so that
  // both keep naming the same byte. With a block at bus address 0x1002 the tables would start at
  // 0x1006; the remainder is 2, the pad is 2, and they start at 0x1008.
  if (phys % 4 != 0) {
    std::uint32_t const pad = 4 - phys % 4;
    table += pad;
    phys += pad;
  }
  QIT_ASSERT_TEXT(phys % 4 == 0, "_isFourByteAligned( pa )");
  bool first = true;
  for (Region const& r : layout) {
    QIT_ASSERT_TEXT(phys % 4 == 0, "_isFourByteAligned( pa )");
    // Shows once that the table header is a multiple of four bytes long. Entries are whole words,
    // so every later region then starts aligned as well.
    if (first)
      QIT_ASSERT_TEXT((phys + perTableHdrBytes) % 4 == 0, "_isFourByteAligned( pa + sizeof( PerTableHdr ) )");
    first = false;
    // The mapped pointers name the region's start, the bus address the first entry behind the
    // table header.
    hwShadow_->tableIs(makeTable(r, table, hdr, phys + perTableHdrBytes, model));
    // The three positions advance together; after the last region `table` and `hdr` point at the
    // places of the trailing markers.
    table += r.tableBytes();
    phys += r.tableBytes();
    hdr += r.hdrBytes();
  }
  evaluateRestarting();
  if (!restarting) {
    QTRACE(cmdRingTrace(), 0,
           addr(this) << "allocHwShadow"
                      << " resetting DMA memory ");
    // Clears the whole blocks, the places of the markers included. The leading markers therefore
    // come after this, and so does initHwTables, whose initial contents would otherwise be wiped.
    std::memset(shadowTableDmaHeader_, 0, shadowTableDmaBytes_);
    std::memset(shadowEntryHdrTableDmaHeader_, 0, shadowEntryHdrDmaBytes_);
    std::memset(shadowInfo_, 0, shadowInfoBytes);
    putWord(shadowTableDmaHeader_, shadowHeaderMagic);
    putWord(shadowEntryHdrTableDmaHeader_, shadowHeaderMagic);
    putWord(shadowInfo_, shadowInfoMagic);
    initHwTables();
  }
  // Written outside the branch and after it, because the clearing above covers these four bytes
  // too.
  putWord(table, shadowTrailerMagic);
  // Kept for verifyDma, which cannot work out the end of the tables without the region list.
  shadowTableDmaTrailer_ = table;
  putWord(hdr, shadowTrailerMagic);
  shadowEntryHdrTableDmaTrailer_ = hdr;
}

void L2CmdRingManager::initHwTables() {
  // Contents that survived a restart must not be overwritten, and without a shadow there is
  // nothing to initialise.
  if (restarting || !hwShadow_) return;
  for (auto const& t : hwShadow_->tableList()) {
    // The two table families share no common initTbl that could be called here, so the type is
    // tested. A table of neither family stops the agent rather than staying uninitialised.
    if (auto* multi = dynamic_cast<KeldaCentral::HwTableBaseMultiChip*>(t.ptr())) {
      multi->initTbl(multi->traceLvl());
    } else if (auto* single = dynamic_cast<KeldaCentral::HwTableBaseSingleChip*>(t.ptr())) {
      single->initTbl(single->traceLvl());
    } else {
      QIT_ASSERT_TEXT(false, "tbl2");
    }
  }
}

// Checks the marker words at both ends of the table block and of the entry-header block. A write
// that runs past the last table hits the trailing marker and is noticed here; one that stays
// inside the tables is not. A block that was never set up fails as well, since its pointer is
// null.
void L2CmdRingManager::verifyDma() const {
  QIT_ASSERT_TEXT(shadowTableDmaHeader_ && getWord(shadowTableDmaHeader_) == shadowHeaderMagic,
                  "shadowHdr->magic == SHADOW_HEADER_MAGIC");
  QIT_ASSERT_TEXT(
      shadowEntryHdrTableDmaHeader_ && getWord(shadowEntryHdrTableDmaHeader_) == shadowHeaderMagic,
      "shadowEntryHdr->magic == SHADOW_HEADER_MAGIC");
  QIT_ASSERT_TEXT(shadowTableDmaTrailer_ && getWord(shadowTableDmaTrailer_) == shadowTrailerMagic,
                  "shadowTrl->magic == SHADOW_TRAILER_MAGIC");
  QIT_ASSERT_TEXT(
      shadowEntryHdrTableDmaTrailer_ && getWord(shadowEntryHdrTableDmaTrailer_) == shadowTrailerMagic,
      "shadowHdrTrl->magic == SHADOW_TRAILER_MAGIC");
}

// ---- tables ----

Qit::Ptr<SchanAccel::HwShadow> L2CmdRingManager::hwShadowIs(Qit::Name const& name) {
  // Asking again under the same name keeps the tables. Another name replaces the shadow with an
  // empty one, and the tables must then be added anew.
  if (hwShadow_ && hwShadow_->name() == name) return hwShadow_;
  hwShadow_ = new SchanAccel::HwShadow(name);
  return hwShadow_;
}

Qit::Ptr<SchanAccel::HwShadow> L2CmdRingManager::hwShadowDel() { return std::exchange(hwShadow_, nullptr); }

namespace {
template <class T>
Qit::Ptr<T> shadowTable(Qit::Ptr<SchanAccel::HwShadow> const& shadow, Qit::String8 const& name,
                        char const* assertion) {
  // A missing shadow and an unknown table name both end in the caller's assertion text. The cast
  // after it yields null for a table of another type, so the name and the requested type have to
  // belong together.
  Qit::Ptr<SchanAccel::HwTableBase> t = shadow ? shadow->table(name) : nullptr;
  QIT_ASSERT_TEXT(t, assertion);
  return dynamic_cast<T*>(t.ptr());
}
}  // namespace

Qit::Ptr<VfiShadowTable> L2CmdRingManager::vfiTable() const {
  return shadowTable<VfiShadowTable>(hwShadow_, vfiTableName(), "hwShadow()->table( vfiTableName() ).ptr()");
}
Qit::Ptr<EgrVfiShadowTable> L2CmdRingManager::egrVfiTable() const {
  return shadowTable<EgrVfiShadowTable>(hwShadow_, egrVfiTableName(),
                                        "hwShadow()->table( egrVfiTableName() ).ptr()");
}
Qit::Ptr<SourceVpShadowTable> L2CmdRingManager::sourceVpTable() const {
  return shadowTable<SourceVpShadowTable>(hwShadow_, sourceVpTableName(),
                                          "hwShadow()->table( sourceVpTableName() ).ptr()");
}
Qit::Ptr<IvtapShadowTable> L2CmdRingManager::ivtapTable() const {
  return shadowTable<IvtapShadowTable>(hwShadow_, ivtapTableName(),
                                       "hwShadow()->table( ivtapTableName() ).ptr()");
}
Qit::Ptr<EvtapShadowTable> L2CmdRingManager::evtapTable() const {
  return shadowTable<EvtapShadowTable>(hwShadow_, evtapTableName(),
                                       "hwShadow()->table( evtapTableName() ).ptr()");
}

// Finds a module's table by way of its offset: module 7 inserted at offset 3 uses the table whose
// name ends in "-3". The offset must be below moduleMax, as no table exists for a higher one.
Qit::Ptr<VlanXlateShadowTable> L2CmdRingManager::vlanXlateTable(std::uint32_t moduleId) const {
  auto const m = static_cast<Qit::U16>(moduleId);
  // Holds from the module's insertion until its removal; outside that span the offset is unknown
  // and the agent stops.
  QIT_ASSERT_TEXT(modOffsetIteratorConst().isMemberOf(m), "modOffsetIteratorConst().isMemberOf( moduleId )");
  Qit::String8 const tableName = Qit::String8(vlanXlateTableName()) + "-" + std::to_string(modOffset(m));
  return shadowTable<VlanXlateShadowTable>(hwShadow_, tableName, "hwShadow()->table( tableName ).ptr()");
}

Qit::Ptr<EgrVlanXlateShadowTable> L2CmdRingManager::egrVlanXlateTable(std::uint32_t moduleId) const {
  auto const m = static_cast<Qit::U16>(moduleId);
  QIT_ASSERT_TEXT(modOffsetIteratorConst().isMemberOf(m), "modOffsetIteratorConst().isMemberOf( moduleId )");
  // Uses the same offset as the module's VLAN_XLATE table, so the two always move as a pair.
  Qit::String8 const tableName = Qit::String8(egrVlanXlateTableName()) + "-" + std::to_string(modOffset(m));
  return shadowTable<EgrVlanXlateShadowTable>(hwShadow_, tableName, "hwShadow()->table( tableName ).ptr()");
}

// The module id is checked but does not choose the table, since all modules share this one. It
// exists on chip model 5 alone; on other models the lookup stops the agent.
Qit::Ptr<VlanXlateShadowTable> L2CmdRingManager::vlanXlateEccTable(std::uint32_t moduleId) const {
  auto const m = static_cast<Qit::U16>(moduleId);
  QIT_ASSERT_TEXT(modOffsetIteratorConst().isMemberOf(m), "modOffsetIteratorConst().isMemberOf( moduleId )");
  Qit::String8 const tableName = Qit::String8(vlanXlateTableName()) + "Ecc";
  return shadowTable<VlanXlateShadowTable>(hwShadow_, tableName, "hwShadow()->table( tableName ).ptr()");
}

// ---- statistics ----

Qit::Ptr<L2CmdRingCmdsStats> L2CmdRingManager::cmdsStatsIs(Qit::Name const& name) {
  // The same name keeps the counters collected so far; another name starts a new set.
  if (cmdsStats_ && cmdsStats_->name() == name) return cmdsStats_;
  cmdsStats_ = l2CmdRingCmdsStatsFactory(name);
  return cmdsStats_;
}

Qit::Ptr<L2CmdRingCmdsStats> L2CmdRingManager::cmdsStatsDel() { return std::exchange(cmdsStats_, nullptr); }

Qit::Ptr<L2CmdRingCmdsStats> L2CmdRingManager::perCmdsStats(KeldaCentral::CmdsType t) const {
  // Reading a type beyond the slots gives null, just like an empty slot, while setting or deleting
  // one throws.
  return t < perCmdsStats_.size() ? perCmdsStats_[t] : nullptr;
}

namespace {
// A command type names a statistics slot only below the slot count; it may come from a by-name caller.
void checkCmdsTypeSlot(KeldaCentral::CmdsType t) {
  // Guards the array index. The message names the highest valid type, which is one less than the
  // slot count.
  if (t >= KeldaCentral::cmdsTypeMax) {
    Qit::throwRangeException("perCmdsStats: command type " + std::to_string(t) + " above " +
                             std::to_string(KeldaCentral::cmdsTypeMax - 1));
  }
}
}  // namespace

void L2CmdRingManager::perCmdsStatsIs(KeldaCentral::CmdsType t, Qit::Ptr<L2CmdRingCmdsStats> const& stats) {
  checkCmdsTypeSlot(t);
  perCmdsStats_[t] = stats;
}

// Empties the slot and hands its counters to the caller, or null if it had none.
Qit::Ptr<L2CmdRingCmdsStats> L2CmdRingManager::perCmdsStatsDel(KeldaCentral::CmdsType t) {
  checkCmdsTypeSlot(t);
  return std::exchange(perCmdsStats_[t], nullptr);
}

void L2CmdRingManager::perCmdsStatsDelAll() {
  for (auto& s : perCmdsStats_) s = nullptr;
}

// Writes the table as text to an open descriptor, row by row: first the total, then the command
// types in numeric order.
void L2CmdRingManager::showSummary(Qit::U32 socket) const {
  int const fd = static_cast<int>(socket);
  auto row = [fd](L2CmdRingCmdsStats const& s) {
    // The widths are those of the heading line below and must change with it. The casts match the
    // %llu conversions whatever integer type the counters have.
    writeFormatted(fd, " %-20s %-10llu %-10llu %-10llu\n", s.name().c_str(),
                   static_cast<unsigned long long>(s.success()), static_cast<unsigned long long>(s.retry()),
                   static_cast<unsigned long long>(s.ignore()));
  };
  writeFormatted(fd, "S-channel Cmds Statistics\n");
  writeFormatted(fd, " %-20s %-10s %-10s %-10s\n", "Cmds", "Success", "Retry", "Ignore");
  writeFormatted(fd, "---------------------------------------------------------------\n");
  if (cmdsStats_) row(*cmdsStats_);
  for (auto const& s : perCmdsStats_) {
    // Empty slots and bulk types have no row.
    if (s && !s->bulk()) row(*s);
  }
  writeFormatted(fd, "\n");
}

// ---- accelerator ----

Qit::Ptr<SchanAccelSm> L2CmdRingManager::schanAccelSmIs(Qit::Name const& name, KeldaCentral::AccelIndex index,
                                                        KeldaCentral::ChipInfo const& chipInfo,
                                                        L2CmdRingManager* cmdRingMgr) {
  // All four values must match for the running accelerator to be kept; a difference in one of them
  // replaces it.
  if (schanAccelSm_ && schanAccelSm_->name() == name && schanAccelSm_->accelIndex() == index &&
      schanAccelSm_->chipInfo() == chipInfo && schanAccelSm_->cmdRingMgr() == cmdRingMgr) {
    return schanAccelSm_;
  }
  // The new accelerator is made and in place before the old one is shut down, so code that asks
  // the manager during the old one's cleanup finds the new one.
  Qit::Ptr<SchanAccelSm> old =
      std::exchange(schanAccelSm_, SchanAccelSm::SchanAccelSmIs(name, index, chipInfo, cmdRingMgr));
  if (old) {
    // Notifications are switched off before the cleanup, so that the retired accelerator does not
    // react to changes the cleanup causes.
    old->hasNotificationActiveIs(false);
    old->cleanup();
  }
  return schanAccelSm_;
}

// Detaches the accelerator and silences it but does not clean it up; that is left to the caller,
// as in the destructor. Null comes back if there was none.
Qit::Ptr<SchanAccelSm> L2CmdRingManager::schanAccelSmDel() {
  Qit::Ptr<SchanAccelSm> old = std::exchange(schanAccelSm_, nullptr);
  if (old) old->hasNotificationActiveIs(false);
  return old;
}

}  // namespace KeldaL2

namespace KeldaL2 {

// ---- modules ----

void L2CmdRingManager::handleModule(KeldaCentral::ModuleInfo const& module,
                                    SchanAccel::Coprocessor const& coprocessor, bool inserted,
                                    Qit::U16 offset) {
  // Records a module and its coprocessor on insertion and takes the records away on removal. The
  // coprocessor's name is built from its id and is the key for both directions, so the removal
  // must bring the same coprocessor as the insertion.
  std::uint32_t const modId = module.modId().value();
  bool const fabric = module.isFabric();
  QTRACE(cmdRingTrace(), 0,
         addr(this) << "handleModule"
                    << ", module:" << modId << ", fabric:" << (fabric ? 1 : 0) << ", offset:" << offset
                    << ", inserted:" << (inserted ? 1 : 0));
  Qit::String8 const copName = "KeldaL2-cop" + std::to_string(coprocessor.copId());
  if (inserted) {
    // Has to come before the table lookups below, which assert that the module has an offset.
    modOffsetIs(static_cast<Qit::U16>(modId), offset);
    fabricModuleIs(modId, fabric);
    coprocessorIdIs(modId, coprocessor.copId());
    if (module.chipInfo.chipModel != 7) {
      // Binds the module's two tables to its chip id. updateCopMask later finds the tables to
      // reset by this id, not by the offset.
      vlanXlateTable(modId)->fapIdIs(modId);
      egrVlanXlateTable(modId)->fapIdIs(modId);
    }
    QTRACE(cmdRingTrace(), 0, addr(this) << " " << module << " " << coprocessor);
    copNameToModuleIdIs(copName, modId);
    // Insertion does not attach a module. One that still counts as attached here was not properly
    // removed.
    QIT_ASSERT_TEXT(!attachedModuleIteratorConst().isMemberOf(modId),
                    "!attachedModuleIteratorConst().isMemberOf( module )");
    // The same id and chip mask are entered under the name built above, which is the name the
    // removal deletes.
    schanAccelSm_->coprocessorStatus()->coprocessorIs(
        SchanAccel::Coprocessor(copName, coprocessor.copId(), coprocessor.fapmask()));
    // A coprocessor that was not attached as the module came is caught up when it attaches: what was
    // written meanwhile (and what was written before the module came) reaches the chip then.
    schanAccelSm_->moduleInsertedDetached(modId);
    return;
  }
  coprocessorIdDel(modId);
  // Clears the chips' attached bits and, because this is a removal, also unbinds the module's
  // tables so that the offset can serve another module.
  updateCopMask(coprocessor.fapmask(), false, true);
  // From here on the lookups for this module's tables stop the agent, so nothing below may use
  // them.
  modOffsetDel(static_cast<Qit::U16>(modId));
  fabricModuleDel(modId);
  QTRACE(cmdRingTrace(), 0, addr(this) << " " << module << " " << coprocessor);
  schanAccelSm_->coprocessorStatus()->coprocessorDel(copName);
  copNameToModuleIdDel(copName);
  attachedModuleDel(modId);
  // Last, when the manager no longer lists the module in any of its maps.
  schanAccelSm_->cleanup(modId);
}

// Brings the attached mask and the pending marks in line with a chip that came or went. An attach
// merely sets its bits. A detach also takes the chip out of what the entries still wait for, as a
// chip that is gone will not confirm them.
void L2CmdRingManager::updateCopMask(SchanAccel::Fapmask const& f, bool attached, bool moduleCleanup) {
  QTRACE(cmdRingTrace(), 0,
         addr(this) << "updateCopMask"
                    << " fapmask: " << f << ", attached: " << (attached ? 1 : 0));
  attachedFapmaskUpdate(f, attached);
  if (attached || f.empty()) return;
  // A detach must name exactly one chip below 64; an empty mask has already returned above, and
  // any other stops the agent.
  std::uint32_t const m = moduleId(f);
  if (!hwShadow_) return;
  for (auto const& t : hwShadow_->tableList()) {
    if (auto* single = dynamic_cast<KeldaCentral::HwTableBaseSingleChip*>(t.ptr())) {
      // A single-chip table belongs to one module, so the tables of the other modules keep their
      // marks.
      if (single->fapId() != m) continue;
      single->entryPendingFapmaskResetAll(moduleCleanup, single->traceLvl());
      // After a mere detach the binding stays, and the chip finds its tables again when it comes
      // back. A removal gives it up.
      if (moduleCleanup) single->fapIdIs(KeldaCentral::HwTableBaseSingleChip::noFapId);
    } else if (auto* multi = dynamic_cast<KeldaCentral::HwTableBaseMultiChip*>(t.ptr())) {
      // Shared tables lose the marks of this chip alone; an entry still waiting for other chips
      // stays pending.
      multi->entryPendingFapmaskResetAll(f, multi->traceLvl());
    }
  }
}

// ---- posting and verifying ----

void L2CmdRingManager::postVfiCommand(VfiParam const& param) {
  QTRACE(cmdRingTrace(), 1,
         addr(this) << "postVfiCommand"
                    << " param " << param);
  // The shadow is updated first because the accelerator gets no more than an entry number, so the
  // new contents have to be in place before the command is queued. The other post methods keep the
  // same order.
  auto const t = vfiTable();
  t->updateEntry(param);
  // Without this wish for hardware programming the change stays in the shadow.
  if (!param.programHw()) return;
  schanAccelSm_->programVfi(t->hwEntryId(param));
}

void L2CmdRingManager::verifyVfi(VfiParam const& param) {
  QTRACE(cmdRingTrace(), 1,
         addr(this) << "verifyVfi"
                    << " param " << param);
  // The markers are checked before the comparison, so that damaged memory is reported as such and
  // not as a wrong entry. All verify methods start this way.
  verifyDma();
  vfiTable()->verify(param);
}

void L2CmdRingManager::postEgrVfiCommand(EgrVfiParam const& param) {
  QTRACE(cmdRingTrace(), 1,
         addr(this) << "postEgrVfiCommand"
                    << " param " << param);
  auto const t = egrVfiTable();
  t->updateEntry(param);
  // Egress VFI entries are queued on every post; there is no software-only case here as there is
  // for VFI.
  schanAccelSm_->programEgrVfi(t->hwEntryId(param));
}

void L2CmdRingManager::verifyEgrVfi(EgrVfiParam const& param) {
  QTRACE(cmdRingTrace(), 1,
         addr(this) << "verifyEgrVfi"
                    << " param " << param);
  verifyDma();
  egrVfiTable()->verify(param);
}

void L2CmdRingManager::postSourceVpCommand(SourceVpParam const& param) {
  QTRACE(cmdRingTrace(), 1,
         addr(this) << "postSourceVpCommand"
                    << " param " << param);
  // Ends in one of three ways: queued for the chips, withdrawn from software with its pending mark
  // cleared, or left pending for a later download.
  auto const t = sourceVpTable();
  t->updateEntry(param);
  if (!param.programHw()) {
    // Nothing is queued. A withdrawal from software alone leaves the chips holding the entry on purpose,
    // so it waits for no chip; other contents reach the chips with the table's next download to each (or
    // a later post of the entry), and the end of that download clears the pending mark.
    if (param.deletion())
      t->entryPendingFapmaskReset(t->hwEntryId(param));
    else
      t->entryForDownloadIs(t->hwEntryId(param));
    return;
  }
  schanAccelSm_->programSourceVp(t->hwEntryId(param));
}

void L2CmdRingManager::verifySourceVp(SourceVpParam const& param) {
  QTRACE(cmdRingTrace(), 2,
         addr(this) << "verifySourceVp"
                    << " param " << param);
  verifyDma();
  sourceVpTable()->verify(param);
}

void L2CmdRingManager::postIvtapCommand(IvtapParam const& param) {
  QTRACE(cmdRingTrace(), 1,
         addr(this) << "postIvtapCommand"
                    << " param " << param);
  auto const t = ivtapTable();
  t->updateEntry(param);
  // A software-only post ends here, with neither a command nor a download mark.
  if (!param.programHw()) return;
  schanAccelSm_->programIvtap(t->hwEntryId(param));
}

void L2CmdRingManager::verifyIvtap(IvtapParam const& param) {
  QTRACE(cmdRingTrace(), 2,
         addr(this) << "verifyIvtap"
                    << " param " << param);
  verifyDma();
  ivtapTable()->verify(param);
}

void L2CmdRingManager::postEvtapCommand(EvtapParam const& param) {
  QTRACE(cmdRingTrace(), 1,
         addr(this) << "postEvtapCommand"
                    << " param " << param);
  auto const t = evtapTable();
  t->updateEntry(param);
  // As for the ingress profiles, a software-only post changes nothing but the shadow.
  if (!param.programHw()) return;
  schanAccelSm_->programEvtap(t->hwEntryId(param));
}

void L2CmdRingManager::verifyEvtap(EvtapParam const& param) {
  QTRACE(cmdRingTrace(), 2,
         addr(this) << "verifyEvtap"
                    << " param " << param);
  verifyDma();
  evtapTable()->verify(param);
}

void L2CmdRingManager::postVlanXlateCommand(VlanXlateParam const& param) {
  QTRACE(cmdRingTrace(), 3,
         addr(this) << "postVlanXlateCommand"
                    << " param " << param);
  // The table is the one bound to the parameter's module, so the module must have been inserted.
  auto const t = vlanXlateTable(param.moduleId());
  t->updateEntry(param);
  if (!param.programHw()) {
    // Nothing is queued, so no answer will clear the entry's pending mark: the download of the module's
    // table that follows the chips' readiness writes it, and its end clears the mark.
    t->entryForDownloadIs(t->hwEntryId(param));
    return;
  }
  // The command type comes from the table object, which lets one programming method serve the
  // table's different entry forms.
  schanAccelSm_->programVlanXlate(param.moduleId(), t->hwEntryId(param), t->cmdsType());
}

void L2CmdRingManager::verifyVlanXlate(VlanXlateParam const& param) {
  QTRACE(cmdRingTrace(), 3,
         addr(this) << "verifyVlanXlate"
                    << " param " << param);
  verifyDma();
  vlanXlateTable(param.moduleId())->verify(param);
}

void L2CmdRingManager::postVlanXlateVxlanDipCommand(VlanXlateVxlanDipParam const& param) {
  QTRACE(cmdRingTrace(), 3,
         addr(this) << "postVlanXlateVxlanDipCommand"
                    << " param " << param);
  auto const t = vlanXlateTable(param.moduleId());
  // Tunnel entries share the module's VLAN_XLATE table and its entry numbering with the plain
  // ones, but use another entry form and another command type.
  t->updateVxlanDipEntry(param);
  schanAccelSm_->programVlanXlate(param.moduleId(), t->hwEntryId(param), t->cmdsTypeVxlanDip());
}

void L2CmdRingManager::verifyVlanXlateVxlanDip(VlanXlateVxlanDipParam const& param) {
  QTRACE(cmdRingTrace(), 3,
         addr(this) << "verifyVlanXlateVxlanDip"
                    << " param " << param);
  verifyDma();
  vlanXlateTable(param.moduleId())->verifyVxlanDip(param);
}

void L2CmdRingManager::postEgrVlanXlateCommand(EgrVlanXlateParam const& param) {
  QTRACE(cmdRingTrace(), 4,
         addr(this) << "postEgrVlanXlateCommand"
                    << " param " << param);
  // From here on the methods work on the module's EGR_VLAN_XLATE table. The plain form can be
  // posted to software alone; the three VXLAN forms below are queued every time.
  auto const t = egrVlanXlateTable(param.moduleId());
  t->updateEntry(param);
  if (!param.programHw()) {
    // Nothing is queued, so no answer will clear the entry's pending mark: the download of the module's
    // table that follows the chips' readiness writes it, and its end clears the mark.
    t->entryForDownloadIs(t->hwEntryId(param));
    return;
  }
  schanAccelSm_->programEgrVlanXlate(param.moduleId(), t->hwEntryId(param), t->cmdsType());
}

void L2CmdRingManager::verifyEgrVlanXlate(EgrVlanXlateParam const& param) {
  QTRACE(cmdRingTrace(), 4,
         addr(this) << "verifyEgrVlanXlate"
                    << " param " << param);
  verifyDma();
  egrVlanXlateTable(param.moduleId())->verify(param);
}

void L2CmdRingManager::postEgrVlanXlateDvpCommand(EgrVlanXlateDvpParam const& param) {
  QTRACE(cmdRingTrace(), 4,
         addr(this) << "postEgrVlanXlateDvpCommand"
                    << " param " << param);
  auto const t = egrVlanXlateTable(param.moduleId());
  t->updateVxlanDvpEntry(param);
  // The entry number is computed from the parameter again, so the update and the command must use
  // the same one to reach the same entry.
  schanAccelSm_->programEgrVlanXlate(param.moduleId(), t->hwEntryId(param), t->cmdsTypeVxlanDvp());
}

void L2CmdRingManager::verifyEgrVlanXlateDvp(EgrVlanXlateDvpParam const& param) {
  QTRACE(cmdRingTrace(), 4,
         addr(this) << "verifyEgrVlanXlateDvp"
                    << " param " << param);
  verifyDma();
  egrVlanXlateTable(param.moduleId())->verifyVxlanDvp(param);
}

void L2CmdRingManager::postEgrVlanXlateVxlanVfiCommand(EgrVlanXlateVxlanVfiParam const& param) {
  QTRACE(cmdRingTrace(), 4,
         addr(this) << "postEgrVlanXlateVxlanVfiCommand"
                    << " param " << param);
  auto const t = egrVlanXlateTable(param.moduleId());
  // Another form of entry in the same table; its own command type keeps its commands apart from
  // the DVP ones.
  t->updateVxlanVfiEntry(param);
  schanAccelSm_->programEgrVlanXlate(param.moduleId(), t->hwEntryId(param), t->cmdsTypeVxlanVfi());
}

void L2CmdRingManager::verifyEgrVlanXlateVxlanVfi(EgrVlanXlateVxlanVfiParam const& param) {
  QTRACE(cmdRingTrace(), 4,
         addr(this) << "verifyEgrVlanXlateVxlanVfi"
                    << " param " << param);
  verifyDma();
  egrVlanXlateTable(param.moduleId())->verifyVxlanVfi(param);
}

void L2CmdRingManager::postEgrVlanXlateDvpVfiCommand(EgrVlanXlateDvpVfiParam const& param) {
  QTRACE(cmdRingTrace(), 4,
         addr(this) << "postEgrVlanXlateDvpVfiCommand"
                    << " param " << param);
  auto const t = egrVlanXlateTable(param.moduleId());
  // Writes the DVP and VFI form with one update and one command.
  t->updateEgrVlanXlateDvpVfiEntry(param);
  schanAccelSm_->programEgrVlanXlate(param.moduleId(), t->hwEntryId(param), t->cmdsTypeEgrVlanXlateDvpVfi());
}

void L2CmdRingManager::verifyEgrVlanXlateDvpVfi(EgrVlanXlateDvpVfiParam const& param) {
  QTRACE(cmdRingTrace(), 4,
         addr(this) << "verifyEgrVlanXlateDvpVfi"
                    << " param " << param);
  verifyDma();
  egrVlanXlateTable(param.moduleId())->verifyEgrVlanXlateDvpVfi(param);
}

// ---- downloads ----

void L2CmdRingManager::downloadVlanXlateTable() {
  QTRACE(cmdRingTrace(), 3,
         addr(this) << "downloadVlanXlateTable"
                    << " downloading VLAN_XLATE on all modules");
  // The ids are copied first, so the downloads may change the set of attached modules without
  // disturbing the iteration.
  std::vector<Qit::U32> modules;
  for (auto it = attachedModuleIteratorConst(); it; ++it) modules.push_back(it.key());
  for (Qit::U32 m : modules) {
    // On chips with an ECC view the module gets that table as well, queued ahead of the normal
    // one.
    if (KeldaCentral::keldaAttributes()->chip(schanAccelSm_->chipInfo())->vlanXlateEccView()) {
      QTRACE(cmdRingTrace(), 0,
             "downloadVlanXlateTable"
                 << ", initiating bulk download on vlanXlateEcc tbl");
      schanAccelSm_->bulkDownload(m, vlanXlateEccTable(m).ptr());
    }
    schanAccelSm_->bulkDownload(m, vlanXlateTable(m).ptr());
  }
}

void L2CmdRingManager::downloadEgrVlanXlateTable() {
  QTRACE(cmdRingTrace(), 3,
         addr(this) << "downloadEgrVlanXlateTable"
                    << " downloading EGR_VLAN_XLATE on all modules");
  // Copied before the downloads for the same reason as in downloadVlanXlateTable.
  std::vector<Qit::U32> modules;
  for (auto it = attachedModuleIteratorConst(); it; ++it) modules.push_back(it.key());
  for (Qit::U32 m : modules) schanAccelSm_->bulkDownload(m, egrVlanXlateTable(m).ptr());
}

// ---- status ----

void L2CmdRingManager::updateStatus(Qit::Ptr<StatusResponse> const& response) const {
  // Both the response and a fully set up accelerator are preconditions; a missing one stops the
  // agent before anything is filled in.
  QIT_ASSERT_TEXT(response, "statusResponse");
  QIT_ASSERT_TEXT(schanAccelSm_ && schanAccelSm_->cmdRingConfig() && schanAccelSm_->cmdRingStatus(),
                  "schanAccelSm()->cmdRingConfig()");
  response->numCmdRingsIs(schanAccelSm_->numCmdRings());
  response->numCopsAttachedIs(schanAccelSm_->attachedCoprocessor()->coprocessors());
  std::uint64_t const total = schanAccelSm_->cmdRingConfig()->totalCmds();
  StatusSchanAccel accel;
  accel.totalCmdsIs(total);
  // The ring's status count is taken off the configured total: 1000 configured and 940 counted
  // gives 60 pending. The numbers are unsigned, so the count must not exceed the total.
  accel.pendingCmdsIs(total - schanAccelSm_->cmdRingStatus()->totalCmds());
  response->schanAccelIs(accel);
  // Deleted and made anew, so no value from an earlier call remains in the response.
  response->cmdRingPrgmDel();
  Qit::Ptr<StatusCmdRingPrgm> const p = response->cmdRingPrgmIs();
  // The five shared tables each have one shadow, so their counts go into the response directly;
  // the per-module tables further down are summed first.
  auto const sv = sourceVpTable();
  p->pendingSvpsIs(sv->pendingFapmaskCount());
  p->downloadingSvpsIs(sv->downloadingBulk());
  auto const vfi = vfiTable();
  p->pendingVfisIs(vfi->pendingFapmaskCount());
  p->downloadingVfisIs(vfi->downloadingBulk());
  auto const evfi = egrVfiTable();
  p->pendingEgrVfisIs(evfi->pendingFapmaskCount());
  p->downloadingEgrVfisIs(evfi->downloadingBulk());
  auto const iv = ivtapTable();
  p->pendingIvtapsIs(iv->pendingFapmaskCount());
  p->downloadingIvtapsIs(iv->downloadingBulk());
  auto const ev = evtapTable();
  p->pendingEvtapsIs(ev->pendingFapmaskCount());
  p->downloadingEvtapsIs(ev->downloadingBulk());
  std::uint64_t pendingVx = 0, downloadingVx = 0, pendingEvx = 0, downloadingEvx = 0;
  for (Qit::U32 m = 0; m < moduleMax(); ++m) {
    // Ids without an inserted module are skipped, because the table lookups below would stop the
    // agent for them.
    if (!modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(m))) continue;
    auto const vx = vlanXlateTable(m);
    // These tables belong to one chip each and count pending entries, where the shared tables
    // count by chip mask.
    pendingVx += vx->pendingEntriesCount();
    downloadingVx += vx->downloadingBulk();
    auto const evx = egrVlanXlateTable(m);
    pendingEvx += evx->pendingEntriesCount();
    downloadingEvx += evx->downloadingBulk();
  }
  p->pendingVlanXlatesIs(pendingVx);
  p->downloadingVlanXlatesIs(downloadingVx);
  p->pendingEgrVlanXlatesIs(pendingEvx);
  p->downloadingEgrVlanXlatesIs(downloadingEvx);
}

Qit::Ptr<L2CmdRingManager> L2CmdRingManager::qitConstruct(Qit::GenericIf::List const& args) {
  // The four arguments follow the factory's parameter order. The manager made this way is fully
  // started, as its constructor runs the whole start-up.
  Qit::Reflect::ListArgs const a(args, "L2CmdRingManager", 4);
  return std::apply(l2CmdRingManagerFactory,
                    std::tuple{a.at<KeldaCentral::ChipInfo>(0, "chipInfo"), a.at<Qit::U16>(1, "moduleMax"),
                               a.at<Qit::U16>(2, "fabricOffset"), a.at<Qit::U32>(3, "schanHdrVer")});
}

}  // namespace KeldaL2

// Registered by name; made only by their factories, from arguments a name cannot carry.
QIT_DEFINE_TYPE_OF(KeldaL2::L2CmdRingManager, "KeldaL2::L2CmdRingManager", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2CmdRingCmdsStats, "KeldaL2::L2CmdRingCmdsStats", "Qit::PtrInterface")
QIT_DEFINE_VALUE_TYPE(KeldaL2::ProgramCmdRingParam, "KeldaL2::ProgramCmdRingParam", "")
Qit::Ptr<Qit::Entity> KeldaL2::L2CmdRingManager::_Type::newEntity(Qit::Name const& name,
                                                                  Qit::Dir* dir) const {
  // Calls the base class by name; an unqualified call would come back to this method without end.
  return QitType::newEntity(name, dir);
}
