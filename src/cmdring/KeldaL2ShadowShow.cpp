// The hardware table shadows' debug display: the request type and every table's show/showEntry.
#include "cmdring/KeldaL2ShadowShow.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Qit/Assert.h"
#include "Records/Nexo.h"
#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateDvpVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"
#include "cmdring/KeldaL2FapType.h"
#include "cmdring/KeldaL2HwTables.h"
#include "common/KeldaL2FdWrite.h"

namespace KeldaL2 {

Qit::Ptr<ShadowShow> shadowShowFactory() { return new ShadowShow; }

Qit::Ptr<ShadowShow> ShadowShow::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "ShadowShow", 0);
  return shadowShowFactory();
}

void rawDump(Qit::U32 fd, char const* label, Qit::U32 entryId, Qit::U32* entryHdr, Qit::U32* entry,
             int words) {
  int const d = static_cast<int>(fd);
  printFd(d, "%s[%d]:  ", label, static_cast<int>(entryId));
  Qit::U32 hdr = 0;
  std::memcpy(&hdr, entryHdr, sizeof hdr);
  printFd(d, "0x%x ", hdr);
  printFd(d, " | ");
  for (int i = 0; i < words; ++i) {
    Qit::U32 w = 0;
    std::memcpy(&w, entry + i, sizeof w);
    printFd(d, "0x%x ", w);
  }
  printFd(d, "\n");
}

namespace {

// A view over a private copy of an entry, holding the entry's bits as they stand: the view is made as a
// new one (so an entry never written, which lacks the markers, does not stop the agent), then the copy
// gets the entry's bytes back, so the markers read as stored. The image itself is never touched.
template <class View>
class ShownEntry {
 public:
  ShownEntry(KeldaCentral::HwTableBase const& t, Qit::U32 id)
      : len_(static_cast<U16>(t.entrySzWords() * 4)), view_(fapType(), fill(t, id), len_, false, 0) {
    std::memcpy(bytes_.data(), t.entry(id), len_);
  }
  View const& operator*() const { return view_; }
  View const* operator->() const { return &view_; }

 private:
  std::uint8_t* fill(KeldaCentral::HwTableBase const& t, Qit::U32 id) {
    QIT_ASSERT(len_ <= bytes_.size());
    std::memcpy(bytes_.data(), t.entry(id), len_);
    return bytes_.data();
  }
  std::array<std::uint8_t, 64> bytes_{};
  U16 len_;
  View view_;
};

// A table not yet bound to its regions (made by name, say) has nothing to show.
bool bound(KeldaCentral::HwTableBase const& t) { return t.buf() != nullptr && t.hdrBuf() != nullptr; }

void dumpEntry(KeldaCentral::HwTableBase const& t, Qit::U32 fd, char const* label, Qit::U32 id) {
  // The entry header is one byte per entry in the table base: shown as the header word.
  Qit::U32 hdr = *t.entryHdr(id);
  rawDump(fd, label, id, &hdr, reinterpret_cast<Qit::U32*>(t.entry(id)), static_cast<int>(t.entrySzWords()));
  printFd(static_cast<int>(fd), "\n");
}

Qit::U32 word(std::uint8_t const* p, int i) {
  Qit::U32 w = 0;
  std::memcpy(&w, p + 4 * i, 4);
  return w;
}

// The header (raw) or heading, then showEntry for the selected indexes in ascending order. `last` is the
// table's last index.
template <class Table, class Header>
void showTable(Table const& t, Qit::U32 fd, ShadowShow const& req, Qit::U32 last, Header const& header) {
  int const d = static_cast<int>(fd);
  if (req.raw()) {
    printFd(d, "\nmaxEntries: %d, numEntries: %d\n", static_cast<int>(t.maxEntries()),
            static_cast<int>(t.numEntries()));
    std::uint8_t const* b = t.buf();
    header(d, static_cast<void const*>(b), word(b, 0), static_cast<int>(word(b, 1)),
           static_cast<int>(word(b, 2)));
    printFd(d, "\n\n");
  } else {
    header(d, nullptr, 0, 0, 0);
  }
  Qit::Ptr<ShadowShow> const r(const_cast<ShadowShow*>(&req));
  if (req.allEntries()) {
    for (Qit::U32 id = 0; id <= last; ++id) t.showEntry(fd, r, id);
  } else if (req.entryIdSet()) {
    if (req.startEntryId() > last || req.startEntryId() > req.endEntryId()) return;
    Qit::U32 const end = std::min(req.endEntryId(), last);
    for (Qit::U32 id = req.startEntryId(); id <= end; ++id) t.showEntry(fd, r, id);
  } else {
    for (Qit::U32 id : t.validEntries()) t.showEntry(fd, r, id);
  }
}

// The last index of a table from its entry count on the running chip type, never beyond the image.
template <class View>
Qit::U32 lastIndex(KeldaCentral::HwTableBase const& t) {
  Qit::U32 const n = std::min<Qit::U32>(View::entries(fapType(), 0), t.maxEntries());
  return n - 1;
}

}  // namespace

// ---- SOURCE_VP -----------------------------------------------------------------------------------------

template <>
void HwTable<SourceVpHwTableForm>::show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const {
  if (!bound(*this)) return;
  showTable(
      *this, fd, *req, lastIndex<SourceVpEntry>(*this), [](int d, void const* b, Qit::U32 m, int x, int n) {
        if (b)
          printFd(d, "SOURCE_VP Address: %p, magic: %08x, maxEntries: %d, numEntries: %d\n", b, m, x, n);
        else
          printFd(d, "SOURCE VP\n");
      });
}

template <>
void HwTable<SourceVpHwTableForm>::showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req,
                                             Qit::U32 id) const {
  if (!bound(*this)) return;
  if (req->raw()) return dumpEntry(*this, fd, "SOURCE_VP", id);
  ShownEntry<SourceVpEntry> const e(*this, id);
  printFd(static_cast<int>(fd), "%-5d %-4d %-4d %-4d %-4d\n", static_cast<int>(id), int(e->vfi()),
          int(e->cmlFlagsNew()), int(e->cmlFlagsMove()), int(e->networkPort()));
}

// ---- VFI -----------------------------------------------------------------------------------------------

template <>
void HwTable<VfiHwTableForm>::show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const {
  if (!bound(*this)) return;
  showTable(*this, fd, *req, lastIndex<VfiEntry>(*this), [](int d, void const* b, Qit::U32 m, int x, int n) {
    if (b)
      printFd(d, "VFI Address: %p, magic: %08x, maxEntries: %d, numEntries: %d\n", b, m, x, n);
    else
      printFd(d, "VFI\n");
  });
}

template <>
void HwTable<VfiHwTableForm>::showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req, Qit::U32 id) const {
  if (!bound(*this)) return;
  if (req->raw()) return dumpEntry(*this, fd, "VFI", id);
  int const d = static_cast<int>(fd);
  ShownEntry<VfiEntry> const e(*this, id);
  printFd(d, "%-5d %-4d %-4d %-4d %-4d", static_cast<int>(id), int(e->bcIndex()), int(e->uucIndex()),
          int(e->umcIndex()), int(e->protocolPktIndex()));
  if (e->isClassIdValid()) printFd(d, " 0x%-3x", unsigned(e->classId()));
  if (e->isVfiClassIdValid()) printFd(d, " 0x%-3x", unsigned(e->vfiClassId()));
  printFd(d, "\n");
}

// ---- EGR_VFI -------------------------------------------------------------------------------------------

template <>
void HwTable<EgrVfiHwTableForm>::show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const {
  if (!bound(*this)) return;
  showTable(*this, fd, *req, lastIndex<EgrVfiEntry>(*this),
            [](int d, void const* b, Qit::U32 m, int x, int n) {
              if (b)
                printFd(d, "EGR_VFI Address: %p, magic: %08x, maxEntries: %d, numEntries: %d\n", b, m, x, n);
              else
                printFd(d, "EGR_VFI\n");
            });
}

template <>
void HwTable<EgrVfiHwTableForm>::showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req, Qit::U32 id) const {
  if (!bound(*this)) return;
  // The raw label is the VFI table's.
  if (req->raw()) return dumpEntry(*this, fd, "VFI", id);
  ShownEntry<EgrVfiEntry> const e(*this, id);
  // `stg` exists on chip type 4 only: 0 elsewhere.
  int const stg = e->isStgValid() ? int(e->stg()) : 0;
  printFd(static_cast<int>(fd), "%-5d %-4d %-4d %-4d %-4d\n", static_cast<int>(id),
          int(e->flexCtrPoolNumber()), int(e->flexCtrOffsetMode()), int(e->flexCtrBaseCounterIdx()), stg);
}

// ---- VLAN_XLATE ----------------------------------------------------------------------------------------

void VlanXlateHwTable::show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const {
  if (!bound(*this)) return;
  showTable(
      *this, fd, *req, lastIndex<VlanXlateEntry>(*this), [](int d, void const* b, Qit::U32 m, int x, int n) {
        if (b)
          printFd(d, "VLAN_XLATE Address: %p, magic: %08x, maxEntries: %d, numEntries: %d\n", b, m, x, n);
        else
          printFd(d,
                  "Entry SrcType Valid MplsAct DisVlanCheck SVP Ovid NewVid Port ModId TAPP VlanAct Key\n");
      });
}

void VlanXlateHwTable::showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req, Qit::U32 id) const {
  if (!bound(*this)) return;
  if (req->raw()) return dumpEntry(*this, fd, "VLAN_XLATE", id);
  int const d = static_cast<int>(fd);
  switch (vlanXlateEntryType(id)) {
    case vlanXlate_: {
      ShownEntry<VlanXlateEntry> const e(*this, id);
      printFd(d, "%-5d %-7d %-5d %-7d %-12d %-3d %-4d %-6d %-4d %-5d %-4d %-7d %-3d\n", static_cast<int>(id),
              int(e->sourceType()), int(e->valid()), int(e->mplsAction()), int(e->disableVlanChecks()),
              int(e->sourceVp()), int(e->ovid()), int(e->newOvid()), int(e->portNum()), int(e->moduleId()),
              int(e->tagActionProfilePtr()), int(e->vlanActionValid()), int(e->keyType()));
      return;
    }
    case vxlanDip_: {
      ShownEntry<VlanXlateVxlanDipEntry> const e(*this, id);
      std::string const dip = Nexo::IpAddr::fromHostOrder(e->dip()).stringValue();
      printFd(d, "%-5d %-4d %-16s %-4d \n", static_cast<int>(id), int(e->valid()), dip.c_str(),
              int(e->keyType()));
      return;
    }
    default:
      return;
  }
}

// ---- EGR_VLAN_XLATE ------------------------------------------------------------------------------------

void EgrVlanXlateHwTable::show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const {
  if (!bound(*this)) return;
  // A fixed last index whatever the chip type (never beyond the image).
  Qit::U32 const last = std::min<Qit::U32>(0x3fff, maxEntries() - 1);
  showTable(*this, fd, *req, last, [](int d, void const* b, Qit::U32 m, int x, int n) {
    if (b)
      printFd(d, "EGR_VLAN_XLATE Address: %p, magic: %08x, maxEntries: %d, numEntries: %d\n", b, m, x, n);
    else
      printFd(d, "Entry Valid Ovid PortGrpId NewVid TAPP EntryType \n");
  });
}

void EgrVlanXlateHwTable::showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req, Qit::U32 id) const {
  if (!bound(*this)) return;
  if (req->raw()) return dumpEntry(*this, fd, "EGR_VLAN_XLATE", id);
  int const d = static_cast<int>(fd);
  if (isEntryEgrVlanXlateVfi(id)) {
    ShownEntry<EgrVlanXlateDvpVfiEntry> const e(*this, id);
    int const vfi = e->isVfiValid() ? int(e->vfi()) : 0;
    printFd(d, "%-5d %-5d %-4d %-9d %-6d %-4d %-9d\n", static_cast<int>(id), int(e->valid()), vfi,
            int(e->dvp()), int(e->newOvid()), int(e->tagActionProfilePtr()), int(e->entryType()));
    return;
  }
  ShownEntry<EgrVlanXlateEntry> const e(*this, id);
  if (e->entryType() != 0) return;
  printFd(d, "%-5d %-5d %-4d %-9d %-6d %-4d %-9d\n", static_cast<int>(id), int(e->valid()), int(e->ovid()),
          int(e->portGroupId()), int(e->newOvid()), int(e->tagActionProfilePtr()), int(e->entryType()));
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::ShadowShow, "KeldaL2::ShadowShow", "Qit::PtrInterface")
