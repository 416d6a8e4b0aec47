#include "cmdring/KeldaL2HwTables.h"

#include <array>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateDvpVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2EgrVtapEntry.h"
#include "chip/KeldaL2IngVtapEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEccEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2FapType.h"

namespace KeldaL2 {

Qit::TraceHandle& hwTableTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2HwTable");
  return handle;
}

namespace {

// ---- The field tables ------------------------------------------------------------------------------------
//
// Every entry form of every table is one table of fields, in the order in which its writer sets them. A row
// names the entry field and says what the shadow does with it: how the record goes into it (`write`), its
// place in the order of the entry check with the comparison and its failure text (`checkAt`, 0 when it is
// not compared), and how it is read back into a record (`read`). What a row does not do is `no`, and a row
// written but not compared or not read back says why. One writer, one entry check and one read-back run
// every table, so that two tables differ only in their rows.
//
// A write is (view&, record, entry index); a check is (view, record, entry index) -> whether it holds, true
// where the row does not apply (a field the chip type lacks, another source form); a read is (view,
// record&). They are generic over the view, so that a writer may hand them the fixed view of its column.

struct No {};
constexpr No no{};

template <class W, class C, class R>
struct Field {
  char const* name;
  W write;
  int checkAt;
  char const* text;
  C check;
  R read;
  char const* why;
};

template <class W, class C, class R>
constexpr Field<W, C, R> field(char const* name, W write, int checkAt, char const* text, C check, R read,
                               char const* why = "") {
  return Field<W, C, R>{name, write, checkAt, text, check, read, why};
}

template <class T>
constexpr bool isNo = std::is_same_v<std::remove_cvref_t<T>, No>;

template <class Rows, class View, class Param>
__attribute__((always_inline)) inline void writeFields(Rows const& rows, View& v, Param const& p, U32 index) {
  std::apply(
      [&](auto const&... f) __attribute__((always_inline)) {
        auto one = [&](auto const& r) __attribute__((always_inline)) {
          if constexpr (!isNo<decltype(r.write)>) r.write(v, p, index);
        };
        (one(f), ...);
      },
      rows);
}

// The first comparison that does not hold stops the agent with its text, reported under the shadows'
// component and the entry check's own name (`function`).
template <class Rows, class View, class Param>
void checkFields(Rows const& rows, View const& e, Param const& p, U32 index, char const* function) {
  constexpr int n = static_cast<int>(std::tuple_size_v<Rows>);
  for (int at = 1; at <= n; ++at) {
    std::apply(
        [&](auto const&... f) {
          auto one = [&](auto const& r) {
            if constexpr (!isNo<decltype(r.check)>) {
              if (r.checkAt == at && !r.check(e, p, index)) {
                Qit::assertFailed(r.text, "KeldaL2HwTable", __LINE__, function);
              }
            }
          };
          (one(f), ...);
        },
        rows);
  }
}

template <class Rows, class View, class Param>
void readFields(Rows const& rows, View const& e, Param& p) {
  std::apply(
      [&](auto const&... f) {
        auto one = [&](auto const& r) {
          if constexpr (!isNo<decltype(r.read)>) r.read(e, p);
        };
        (one(f), ...);
      },
      rows);
}

// The rows as the listing gives them.
template <class Rows>
std::vector<HwTableField> marks(Rows const& rows) {
  std::vector<HwTableField> out;
  std::apply(
      [&](auto const&... f) {
        auto one = [&](auto const& r) {
          bool const compared = !isNo<decltype(r.check)>;
          out.push_back(HwTableField{r.name, !isNo<decltype(r.write)>, compared ? r.checkAt : 0,
                                     compared ? r.text : "", !isNo<decltype(r.read)>, r.why});
        };
        (one(f), ...);
      },
      rows);
  return out;
}

// A row's check numbers are its places: 1 to the number of compared rows, each once.
template <class Rows>
constexpr bool checkOrderIsWhole(Rows const& rows) {
  return std::apply(
      [](auto const&... f) {
        int const at[] = {(isNo<decltype(f.check)> ? 0 : f.checkAt)...};
        int compared = 0;
        for (int a : at) compared += a != 0 ? 1 : 0;
        for (int want = 1; want <= compared; ++want) {
          int seen = 0;
          for (int a : at) seen += a == want ? 1 : 0;
          if (seen != 1) return false;
        }
        for (int a : at) {
          if (a < 0 || a > compared) return false;
        }
        return true;
      },
      rows);
}

U8 bit(bool b) { return b ? 1 : 0; }

// The plain rows: the entry field takes the record's field (narrowed to `T` for the view's setter; a flag as
// 0 or 1), is compared with the record's whole field, and is read back into it.
#define KELDA_HW_FIELD(at, f, r)                                                                   \
  field(                                                                                           \
      #f, [](auto& v, auto const& p, U32) { v.f##Is(p.r()); }, at, "e." #f "() == param." #r "()", \
      [](auto const& e, auto const& p, U32) { return e.f() == p.r(); },                            \
      [](auto const& e, auto& p) { p.r##Is(e.f()); })
#define KELDA_HW_FIELD_AS(at, f, r, T)                                                                  \
  field(                                                                                                \
      #f, [](auto& v, auto const& p, U32) { v.f##Is(static_cast<T>(p.r())); }, at,                      \
      "e." #f "() == param." #r "()", [](auto const& e, auto const& p, U32) { return e.f() == p.r(); }, \
      [](auto const& e, auto& p) { p.r##Is(e.f()); })
#define KELDA_HW_FLAG(at, f, r)                                                                         \
  field(                                                                                                \
      #f, [](auto& v, auto const& p, U32) { v.f##Is(bit(p.r())); }, at, "e." #f "() == param." #r "()", \
      [](auto const& e, auto const& p, U32) { return e.f() == p.r(); },                                 \
      [](auto const& e, auto& p) { p.r##Is(e.f() != 0); })

// The three flex counter fields of SOURCE_VP, VFI and EGR_VFI, compared from `firstAt` on.
constexpr auto flexCounterFields(int firstAt) {
  return std::tuple(KELDA_HW_FIELD(firstAt, flexCtrPoolNumber, flexCtrPoolId),
                    KELDA_HW_FIELD(firstAt + 1, flexCtrOffsetMode, flexCtrOffsetMode),
                    KELDA_HW_FIELD(firstAt + 2, flexCtrBaseCounterIdx, flexCtrBaseCounterIdx));
}

// SOURCE_VP (SourceVpEntry, SourceVpParam).
constexpr auto kSourceVp = std::tuple_cat(
    std::tuple(
        field(
            "sdTagMode", no, 9, "e.sdTagMode() == 1",
            [](auto const& e, auto const&, U32) { return e.sdTagMode() == 1; }, no,
            "set by the view laid over a new entry"),
        KELDA_HW_FIELD_AS(1, vfi, vfi, U16),
        field(
            "entryType", [](auto& v, auto const&, U32) { v.entryTypeIs(1); }, 2, "e.entryType() == 1",
            [](auto const& e, auto const&, U32) { return e.entryType() == 1; }, no, "fixed 1"),
        KELDA_HW_FIELD(3, cmlFlagsNew, cmlFlagsNew), KELDA_HW_FIELD(4, cmlFlagsMove, cmlFlagsMove),
        KELDA_HW_FIELD(5, tpidEnable, tpidEnable), KELDA_HW_FLAG(12, disableVlanChecks, disableVlanChecks),
        field(
            "networkPort",
            [](auto& v, auto const& p, U32) {
              if (p.networkPort()) v.networkPortIs(1);
            },
            13, "e.networkPort() == param.networkPort()",
            [](auto const& e, auto const& p, U32) { return e.networkPort() == p.networkPort(); },
            [](auto const& e, auto& p) { p.networkPortIs(e.networkPort() != 0); }),
        KELDA_HW_FIELD(6, classId, classId), KELDA_HW_FIELD(7, srcModid, srcModid),
        KELDA_HW_FIELD(8, srcPort, srcPort),
        field(
            "ipv4L3Enable", [](auto& v, auto const& p, U32) { v.ipv4L3EnableIs(bit(p.ipv4Enabled())); }, 10,
            "e.ipv4L3Enable() == param.ipv4Enabled()",
            [](auto const& e, auto const& p, U32) { return e.ipv4L3Enable() == p.ipv4Enabled(); }, no,
            "ipv4Enabled is read back from ipmcv4Enable"),
        field(
            "ipmcv4Enable", [](auto& v, auto const& p, U32) { v.ipmcv4EnableIs(bit(p.ipv4Enabled())); }, 0,
            "", no, [](auto const& e, auto& p) { p.ipv4EnabledIs(e.ipmcv4Enable() != 0); },
            "written with ipv4L3Enable, which the check compares"),
        KELDA_HW_FLAG(11, ipv6L3Enable, ipv6Enabled), KELDA_HW_FLAG(17, trustDscpV4, trustDscp),
        field(
            "trustDscpV6", [](auto& v, auto const& p, U32) { v.trustDscpV6Is(bit(p.trustDscp())); }, 0, "",
            no, no, "written with trustDscpV4, which the check compares and the read-back reads"),
        KELDA_HW_FIELD_AS(18, trustDscpPtr, trustDscpProfile, U8),
        KELDA_HW_FIELD_AS(19, trustDot1PPtr, trustCosProfile, U8),
        field(
            "dot1PRemapPointer",
            [](auto& v, auto const& p, U32) { v.dot1PRemapPointerIs(static_cast<U8>(p.remapProfile())); }, 20,
            "e.dot1PRemapPointer() == param.remapProfile()",
            [](auto const& e, auto const& p, U32) { return e.dot1PRemapPointer() == p.remapProfile(); }, no,
            "the read-back returns remapProfile 0")),
    flexCounterFields(14));

// VFI (VfiEntry, VfiParam). A field some chip types lack is written, compared and read only where the
// entry has it.
constexpr auto kVfi = std::tuple_cat(
    std::tuple(
        field(
            "bcIndex", [](auto& v, auto const& p, U32) { v.bcIndexIs(p.uucIndx()); }, 1,
            "e.bcIndex() == param.uucIndx()",
            [](auto const& e, auto const& p, U32) { return e.bcIndex() == p.uucIndx(); }, no,
            "the broadcast index carries uucIndx, which is read back from uucIndex"),
        KELDA_HW_FIELD(2, uucIndex, uucIndx), KELDA_HW_FIELD(3, umcIndex, umcIndx),
        field(
            "stg",
            [](auto& v, auto const& p, U32) {
              if (v.isStgValid()) v.stgIs(p.stg());
            },
            6, "e.stg() == param.stg()",
            [](auto const& e, auto const& p, U32) { return !e.isStgValid() || e.stg() == p.stg(); }, no,
            "the read-back returns stg 0"),
        field(
            "membershipProfilePtr",
            [](auto& v, auto const& p, U32) {
              if (v.isStgValid()) v.membershipProfilePtrIs(p.membershipProfilePtr());
            },
            7, "e.membershipProfilePtr() == param.membershipProfilePtr()",
            [](auto const& e, auto const& p, U32) {
              return !e.isStgValid() || e.membershipProfilePtr() == p.membershipProfilePtr();
            },
            no, "the read-back returns membershipProfilePtr 0"),
        field(
            "vfiProfilePtr",
            [](auto& v, auto const& p, U32) {
              if (v.isStgValid()) v.vfiProfilePtrIs(static_cast<U8>(p.vfiProfilePtr()));
            },
            8, "e.vfiProfilePtr() == param.vfiProfilePtr()",
            [](auto const& e, auto const& p, U32) {
              return !e.isStgValid() || e.vfiProfilePtr() == p.vfiProfilePtr();
            },
            no, "the read-back returns vfiProfilePtr 0"),
        field(
            "l3Iif",
            [](auto& v, auto const& p, U32) {
              if (v.isL3IifValid()) v.l3IifIs(static_cast<U16>(p.l3Iif()));
            },
            4, "e.l3Iif() == param.l3Iif()",
            [](auto const& e, auto const& p, U32) { return !e.isL3IifValid() || e.l3Iif() == p.l3Iif(); },
            [](auto const& e, auto& p) {
              if (e.isL3IifValid()) p.l3IifIs(e.l3Iif());
            }),
        KELDA_HW_FIELD(5, protocolPktIndex, protocolPktIndex),
        field(
            "classId, vfiClassId", no, 9, "!( e.isVfiClassIdValid() && e.isClassIdValid() )",
            [](auto const& e, auto const&, U32) { return !(e.isVfiClassIdValid() && e.isClassIdValid()); },
            no, "no chip type has both class ids"),
        field(
            "classId",
            [](auto& v, auto const& p, U32) {
              if (v.isClassIdValid()) v.classIdIs(p.vfiClassId());
            },
            10, "e.classId() == param.vfiClassId()",
            [](auto const& e, auto const& p, U32) {
              return !e.isClassIdValid() || e.classId() == p.vfiClassId();
            },
            [](auto const& e, auto& p) {
              if (e.isClassIdValid()) p.vfiClassIdIs(e.classId());
            }),
        field(
            "vfiClassId",
            [](auto& v, auto const& p, U32) {
              if (v.isVfiClassIdValid()) v.vfiClassIdIs(p.vfiClassId());
            },
            11, "e.vfiClassId() == param.vfiClassId()",
            [](auto const& e, auto const& p, U32) {
              return !e.isVfiClassIdValid() || e.vfiClassId() == p.vfiClassId();
            },
            [](auto const& e, auto& p) {
              if (e.isVfiClassIdValid()) p.vfiClassIdIs(e.vfiClassId());
            })),
    flexCounterFields(12));

// EGR_VFI (EgrVfiEntry, EgrVfiParam). Where the entry has them, its egress VLAN and membership profile are
// the VFI's own index and its egress filter is on: the record does not carry them.
constexpr auto kEgrVfi = std::tuple_cat(
    flexCounterFields(1),
    std::tuple(
        field(
            "stg",
            [](auto& v, auto const& p, U32) {
              if (v.isStgValid()) v.stgIs(p.stg());
            },
            4, "e.stg() == param.stg()",
            [](auto const& e, auto const& p, U32) { return !e.isStgValid() || e.stg() == p.stg(); },
            [](auto const& e, auto& p) { p.stgIs(e.isStgValid() ? e.stg() : 0); }),
        field(
            "ovid",
            [](auto& v, auto const&, U32 index) {
              if (v.isOvidValid()) v.ovidIs(static_cast<U16>(index));
            },
            6, "e.ovid() == entryId",
            [](auto const& e, auto const&, U32 index) { return !e.isOvidValid() || e.ovid() == index; }, no,
            "the entry index, not a field of the record"),
        field(
            "enEfilter",
            [](auto& v, auto const&, U32) {
              if (v.isEnEfilterValid()) v.enEfilterIs(1);
            },
            7, "e.enEfilter() == 1",
            [](auto const& e, auto const&, U32) { return !e.isEnEfilterValid() || e.enEfilter() == 1; }, no,
            "fixed 1, not a field of the record"),
        field(
            "membershipProfilePtr",
            [](auto& v, auto const&, U32 index) {
              if (v.isMembershipProfilePtrValid()) v.membershipProfilePtrIs(static_cast<U16>(index));
            },
            5, "e.membershipProfilePtr() == entryId",
            [](auto const& e, auto const&, U32 index) {
              return !e.isMembershipProfilePtrValid() || e.membershipProfilePtr() == index;
            },
            no, "the entry index, not a field of the record")));

// Key types of the two ingress forms.
constexpr U8 keyTypeOvid = 4;
constexpr U8 keyTypeIvid = 5;
constexpr U8 keyTypeVxlanDip = 18;

// VLAN_XLATE, port and VLAN (VlanXlateEntry, VlanXlateParam). The source is a trunk (`lag`), else the
// source field (`vlanSvp`: it spans the bits of t, tgid, portNum and moduleId), else a port; the key VLAN
// is the inner one when `ividType` is set. Read from a copy of the entry (an inner-VLAN key has no VLAN id
// in `ovid`: the record's default stays).
template <class P>
bool sourceFieldForm(P const& p) {
  return !p.lag() && p.vlanSvp();
}
template <class P>
bool portSource(P const& p) {
  return !p.lag() && !p.vlanSvp();
}

constexpr auto kVlanXlate = std::tuple(
    field(
        "t",
        [](auto& v, auto const& p, U32) {
          if (p.lag()) v.tIs(1);
        },
        6, "e.t() == param.lag()",
        [](auto const& e, auto const& p, U32) { return sourceFieldForm(p) || e.t() == p.lag(); },
        [](auto const& e, auto& p) { p.lagIs(e.t() != 0); }),
    field(
        "tgid",
        [](auto& v, auto const& p, U32) {
          if (p.lag()) v.tgidIs(static_cast<U16>(p.tgid()));
        },
        10, "e.tgid() == param.tgid()",
        [](auto const& e, auto const& p, U32) { return !p.lag() || e.tgid() == p.tgid(); },
        [](auto const& e, auto& p) {
          if (e.t() != 0) p.tgidIs(e.tgid());
        }),
    field(
        "sourceField",
        [](auto& v, auto const& p, U32) {
          if (sourceFieldForm(p)) v.sourceFieldIs(p.sourceField());
        },
        5, "e.sourceField() == param.sourceField()",
        [](auto const& e, auto const& p, U32) {
          return !sourceFieldForm(p) || e.sourceField() == p.sourceField();
        },
        no, "read back as the trunk or port source whose bits it spans"),
    field(
        "portNum",
        [](auto& v, auto const& p, U32) {
          if (portSource(p)) v.portNumIs(static_cast<U8>(p.port()));
        },
        11, "e.portNum() == param.port()",
        [](auto const& e, auto const& p, U32) { return !portSource(p) || e.portNum() == p.port(); },
        [](auto const& e, auto& p) {
          if (e.t() == 0) p.portIs(e.portNum());
        }),
    field(
        "moduleId",
        [](auto& v, auto const& p, U32) {
          if (portSource(p)) v.moduleIdIs(static_cast<U8>(p.moduleId()));
        },
        12, "e.moduleId() == param.moduleId()",
        [](auto const& e, auto const& p, U32) { return !portSource(p) || e.moduleId() == p.moduleId(); },
        [](auto const& e, auto& p) {
          if (e.t() == 0) p.moduleIdIs(e.moduleId());
        }),
    field(
        "sourceType", [](auto& v, auto const& p, U32) { v.sourceTypeIs(sourceFieldForm(p) ? 0 : 1); }, 0, "",
        no, no, "follows the source form, which the other source fields show"),
    KELDA_HW_FLAG(1, mplsAction, svpValid),
    field(
        "disableVlanChecks",
        [](auto& v, auto const& p, U32) { v.disableVlanChecksIs(bit(p.disableVlanChecks())); }, 0, "", no,
        [](auto const& e, auto& p) { p.disableVlanChecksIs(e.disableVlanChecks() != 0); },
        "the managers write it clear; the check leaves it out"),
    KELDA_HW_FIELD_AS(2, sourceVp, svp, U16),
    field(
        "ivid",
        [](auto& v, auto const& p, U32) {
          if (p.ividType()) v.ividIs(p.vlanId().value());
        },
        3, "e.ivid() == param.vlanId().value()",
        [](auto const& e, auto const& p, U32) { return !p.ividType() || e.ivid() == p.vlanId().value(); }, no,
        "the read-back takes the VLAN id from ovid only"),
    field(
        "ovid",
        [](auto& v, auto const& p, U32) {
          if (!p.ividType()) v.ovidIs(p.vlanId().value());
        },
        4, "e.ovid() == param.vlanId().value()",
        [](auto const& e, auto const& p, U32) { return p.ividType() || e.ovid() == p.vlanId().value(); },
        [](auto const& e, auto& p) {
          if (e.ovid() >= 1 && e.ovid() <= 4094) p.vlanIdIs(Bridging::VlanId(e.ovid()));
        }),
    field(
        "keyType", [](auto& v, auto const& p, U32) { v.keyTypeIs(p.ividType() ? keyTypeIvid : keyTypeOvid); },
        13, "e.keyType() == 5",
        [](auto const& e, auto const& p, U32) { return !p.ividType() || e.keyType() == 5; }, no,
        "the form is the table's; the read-back gives no key type"),
    field(
        "keyType", no, 14, "e.keyType() == 4",
        [](auto const& e, auto const& p, U32) { return p.ividType() || e.keyType() == 4; }, no,
        "the same field, keyed on the outer VLAN"),
    field(
        "vlanActionValid",
        [](auto& v, auto const& p, U32) {
          v.vlanActionValidIs(bit(p.outVlanValid() || p.vlanActionValid()));
        },
        7, "e.vlanActionValid() == param.outVlanValid()",
        [](auto const& e, auto const& p, U32) {
          return (p.vlanActionValid() && !p.outVlanValid()) || e.vlanActionValid() == p.outVlanValid();
        },
        [](auto const& e, auto& p) { p.outVlanValidIs(e.vlanActionValid() != 0); }),
    field(
        "vlanActionValid", no, 8, "e.vlanActionValid() == 1",
        [](auto const& e, auto const& p, U32) {
          return !(p.vlanActionValid() && !p.outVlanValid()) || e.vlanActionValid() == 1;
        },
        no, "the same field, set by vlanActionValid without outVlanValid"),
    KELDA_HW_FIELD(9, newOvid, outVlanId),
    KELDA_HW_FIELD_AS(15, tagActionProfilePtr, tagActionProfilePtr, U8));

// VLAN_XLATE, VXLAN destination IP (VlanXlateVxlanDipEntry, VlanXlateVxlanDipParam); the view sets and
// requires its markers (valid, ignoreUdpChecksum).
constexpr auto kVlanXlateVxlanDip =
    std::tuple(field(
                   "dip", [](auto& v, auto const& p, U32) { v.dipIs(p.dip().hostOrder()); }, 1,
                   "e.dip() == param.dip().value()",
                   [](auto const& e, auto const& p, U32) { return e.dip() == p.dip().hostOrder(); },
                   [](auto const& e, auto& p) { p.dipIs(Nexo::IpAddr::fromHostOrder(e.dip())); }),
               field(
                   "keyType", [](auto& v, auto const&, U32) { v.keyTypeIs(keyTypeVxlanDip); }, 2,
                   "e.keyType() == 0x12", [](auto const& e, auto const&, U32) { return e.keyType() == 0x12; },
                   no, "fixed 18, the form's key type"));

// EGR_VLAN_XLATE: every form's entry check starts with the valid marker (set by the view laid over a new
// entry) and ends with the form's hardware entry type.
constexpr auto kEgrValid = field(
    "valid", no, 1, "e.valid() == 1", [](auto const& e, auto const&, U32) { return e.valid() == 1; }, no,
    "set by the view laid over a new entry");

template <U8 Type>
constexpr auto egrEntryType(int checkAt, char const* text) {
  return field(
      "entryType", [](auto& v, auto const&, U32) { v.entryTypeIs(Type); }, checkAt, text,
      [](auto const& e, auto const&, U32) { return e.entryType() == Type; }, no, "fixed, the form's type");
}

// Port group and VLAN rewrite (EgrVlanXlateEntry, EgrVlanXlateParam): its read-back gives the identity
// alone.
constexpr auto kEgrVlanXlate = std::tuple(
    kEgrValid,
    field(
        "ovid", [](auto& v, auto const& p, U32) { v.ovidIs(p.vlanId().value()); }, 2,
        "e.ovid() == param.vlanId()",
        [](auto const& e, auto const& p, U32) { return e.ovid() == p.vlanId().value(); }, no,
        "the read-back gives the identity alone"),
    field(
        "ivid", [](auto& v, auto const& p, U32) { v.ividIs(p.innerVlanId().value()); }, 3,
        "e.ivid() == param.innerVlanId()",
        [](auto const& e, auto const& p, U32) { return e.ivid() == p.innerVlanId().value(); }, no,
        "the read-back gives the identity alone"),
    field(
        "portGroupId", [](auto& v, auto const& p, U32) { v.portGroupIdIs(static_cast<U8>(p.portGroupId())); },
        4, "e.portGroupId() == param.portGroupId()",
        [](auto const& e, auto const& p, U32) { return e.portGroupId() == p.portGroupId(); }, no,
        "the read-back gives the identity alone"),
    field(
        "newOvid", [](auto& v, auto const& p, U32) { v.newOvidIs(p.outVlanId()); }, 5,
        "e.newOvid() == param.outVlanId()",
        [](auto const& e, auto const& p, U32) { return e.newOvid() == p.outVlanId(); }, no,
        "the read-back gives the identity alone"),
    field(
        "tagActionProfilePtr",
        [](auto& v, auto const& p, U32) {
          v.tagActionProfilePtrIs(static_cast<U8>(p.tagActionProfilePtr()));
        },
        6, "e.tagActionProfilePtr() == param.tagActionProfilePtr()",
        [](auto const& e, auto const& p, U32) { return e.tagActionProfilePtr() == p.tagActionProfilePtr(); },
        no, "the read-back gives the identity alone"),
    egrEntryType<0>(7, "e.entryType() == 0"));

// Destination virtual port and VLAN (EgrVlanXlateEntry, EgrVlanXlateDvpParam).
constexpr auto kEgrVlanXlateDvp =
    std::tuple(kEgrValid, KELDA_HW_FIELD_AS(2, dvp, dvp, U16),
               field(
                   "ovid", [](auto& v, auto const& p, U32) { v.ovidIs(p.vlanId().value()); }, 3,
                   "e.ovid() == param.vlanId()",
                   [](auto const& e, auto const& p, U32) { return e.ovid() == p.vlanId().value(); },
                   [](auto const& e, auto& p) { p.vlanIdIs(Bridging::VlanId(e.ovid())); }),
               KELDA_HW_FIELD(4, newOvid, outVlanId),
               field(
                   "newIvid", [](auto& v, auto const& p, U32) { v.newIvidIs(p.newIvid()); }, 0, "", no, no,
                   "written for the chip; the check and the read-back leave it out (newIvid comes back 0)"),
               KELDA_HW_FIELD_AS(5, tagActionProfilePtr, tagActionProfilePtr, U8),
               egrEntryType<1>(6, "e.entryType() == 1"));

// VFI to VXLAN VNI (EgrVlanXlateVxlanVfiEntry, EgrVlanXlateVxlanVfiParam).
constexpr auto kEgrVlanXlateVxlanVfi =
    std::tuple(kEgrValid, KELDA_HW_FIELD_AS(2, vfi, vfi, U16),
               field(
                   "vnId", [](auto& v, auto const& p, U32) { v.vnIdIs(p.vni().value()); }, 3,
                   "e.vnId() == param.vni().value()",
                   [](auto const& e, auto const& p, U32) { return e.vnId() == p.vni().value(); },
                   [](auto const& e, auto& p) { p.vniIs(Vxlan::Vni(e.vnId())); }),
               field(
                   "sdTagActionIfPresent", [](auto& v, auto const&, U32) { v.sdTagActionIfPresentIs(3); }, 4,
                   "e.sdTagActionIfPresent() == 0x3",
                   [](auto const& e, auto const&, U32) { return e.sdTagActionIfPresent() == 0x3; }, no,
                   "fixed 3, not a field of the record"),
               egrEntryType<8>(5, "e.entryType() == 8"));

// Destination virtual port and VFI (EgrVlanXlateDvpVfiEntry, EgrVlanXlateDvpVfiParam); `vfi` exists on
// chip type 4 only.
constexpr auto kEgrVlanXlateDvpVfi = std::tuple(
    kEgrValid, KELDA_HW_FIELD(2, vfi, vfi), KELDA_HW_FIELD_AS(3, dvp, dvp, U16),
    field(
        "newOvid", [](auto& v, auto const& p, U32) { v.newOvidIs(p.outVlanId()); }, 4,
        "e.newOvid() == param.outVlanId()",
        [](auto const& e, auto const& p, U32) { return e.newOvid() == p.outVlanId(); }, no,
        "the read-back returns outVlanId 0"),
    field(
        "tagActionProfilePtr",
        [](auto& v, auto const& p, U32) {
          v.tagActionProfilePtrIs(static_cast<U8>(p.tagActionProfilePtr()));
        },
        5, "e.tagActionProfilePtr() == param.tagActionProfilePtr()",
        [](auto const& e, auto const& p, U32) { return e.tagActionProfilePtr() == p.tagActionProfilePtr(); },
        no, "the read-back returns tagActionProfilePtr 0"),
    egrEntryType<12>(6, "e.entryType() == 12"));

// Ingress tag-action profile (IngVtapEntry, IvtapParam): a profile that leaves the single outer tag as it is
// (sotOtagAction 0) also gets the seven fixed actions of the untagged and single-inner-tag cases.
// Ingress tag-action profile (IngVtapEntry, IvtapParam): a profile with sotOtagAction 0 also gets seven
// fixed actions, which no record field carries.
constexpr auto kIngVtap =
    std::tuple(KELDA_HW_FIELD(2, sotOtagAction, sotOtagAction), KELDA_HW_FIELD(1, utOtagAction, utOtagAction),
               KELDA_HW_FIELD(3, dtOtagAction, dtOtagAction), KELDA_HW_FIELD(4, sotItagAction, sotItagAction),
               KELDA_HW_FIELD(5, sotIpriAction, sotIpriAction),
               field(
                   "dtItagAction", [](auto& v, auto const& p, U32) { v.dtItagActionIs(p.dtItagAction()); }, 0,
                   "", no, no, "not compared, and returned as 0"),
               field(
                   "utOpriAction",
                   [](auto& v, auto const& p, U32) {
                     if (p.sotOtagAction() == 0) v.utOpriActionIs(1);
                   },
                   0, "", no, no, "fixed 1 when sotOtagAction is 0"),
               field(
                   "utOcfiAction",
                   [](auto& v, auto const& p, U32) {
                     if (p.sotOtagAction() == 0) v.utOcfiActionIs(1);
                   },
                   0, "", no, no, "fixed 1 when sotOtagAction is 0"),
               field(
                   "sotPotagAction",
                   [](auto& v, auto const& p, U32) {
                     if (p.sotOtagAction() == 0) v.sotPotagActionIs(2);
                   },
                   0, "", no, no, "fixed 2 when sotOtagAction is 0"),
               field(
                   "sitOtagAction",
                   [](auto& v, auto const& p, U32) {
                     if (p.sotOtagAction() == 0) v.sitOtagActionIs(1);
                   },
                   0, "", no, no, "fixed 1 when sotOtagAction is 0"),
               field(
                   "sitOpriAction",
                   [](auto& v, auto const& p, U32) {
                     if (p.sotOtagAction() == 0) v.sitOpriActionIs(1);
                   },
                   0, "", no, no, "fixed 1 when sotOtagAction is 0"),
               field(
                   "sitOcfiAction",
                   [](auto& v, auto const& p, U32) {
                     if (p.sotOtagAction() == 0) v.sitOcfiActionIs(1);
                   },
                   0, "", no, no, "fixed 1 when sotOtagAction is 0"),
               field(
                   "dtPotagAction",
                   [](auto& v, auto const& p, U32) {
                     if (p.sotOtagAction() == 0) v.dtPotagActionIs(2);
                   },
                   0, "", no, no, "fixed 2 when sotOtagAction is 0"));

// Egress tag-action profile (EgrVtapEntry, EvtapParam).
constexpr auto kEgrVtap =
    std::tuple(KELDA_HW_FIELD(2, sotOtagAction, sotOtagAction),
               field(
                   "sotItagAction", [](auto& v, auto const& p, U32) { v.sotItagActionIs(p.sotItagAction()); },
                   0, "", no, no, "not compared, and returned as 0"),
               KELDA_HW_FIELD(1, utOtagAction, utOtagAction), KELDA_HW_FIELD(3, dtOtagAction, dtOtagAction));

#undef KELDA_HW_FIELD
#undef KELDA_HW_FIELD_AS
#undef KELDA_HW_FLAG

static_assert(checkOrderIsWhole(kSourceVp) && checkOrderIsWhole(kVfi) && checkOrderIsWhole(kEgrVfi) &&
              checkOrderIsWhole(kVlanXlate) && checkOrderIsWhole(kVlanXlateVxlanDip) &&
              checkOrderIsWhole(kEgrVlanXlate) && checkOrderIsWhole(kEgrVlanXlateDvp) &&
              checkOrderIsWhole(kEgrVlanXlateVxlanVfi) && checkOrderIsWhole(kEgrVlanXlateDvpVfi) &&
              checkOrderIsWhole(kIngVtap) && checkOrderIsWhole(kEgrVtap));

void const* addr(void const* p) { return p; }

enum class Absent { stop, ignore };

// Binds a table to its regions and to the chip model's geometry of `View` (address, access type and
// block from `AddrView`, entries and width from `View`).
template <class AddrView, class View, class Table>
bool bindTable(Table& t, std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
               std::uint32_t chipModel, std::uint32_t magic, Absent absent) {
  ChipType_ const chipType = KeldaCentral::getChipType(chipModel);
  U32 address = 0;
  U8 accType = 0, dstBlk = 0;
  bool const present = AddrView::getSchanAddress(chipType, 0, address, accType, dstBlk, 0, 0, 0);
  if (absent == Absent::stop) QIT_ASSERT_TEXT(present, "populated");
  t.tableHdrSizeBytesIs(16);
  t.bufIs(dataBuf);
  t.hdrBufIs(hdrBufV);
  t.phyAddrIs(phyAddrV);
  t.maxEntriesIs(View::entries(chipType, 0));
  t.magicIs(magic);
  if constexpr (std::is_base_of_v<KeldaCentral::HwTableBaseSingleChip, Table>) {
    t.fapIdIs(KeldaCentral::HwTableBaseSingleChip::noFapId);
  }
  t.transactionIdTableIs(t.tableId());
  if (present) {
    t.srcBlkIs(accType);
    t.dstBlkIs(dstBlk);
    t.baseAddrIs(address);
  }
  t.entrySzWordsIs(static_cast<std::uint16_t>(View::tableWidth(chipType, 0)));
  return present;
}

template <class Table>
void setIdentity(Table& t, std::uint32_t tableId, std::uint32_t cmdsType, std::uint32_t bulk) {
  t.tableIdIs(KeldaCentral::TableId(tableId));
  t.cmdsTypeIs(KeldaCentral::CmdsType(cmdsType));
  t.bulkCmdsTypeIs(KeldaCentral::CmdsType(bulk));
  t.traceLvlIs(1);
  t.cmdCountIs(1);
}

// The entry's bytes, cleared.
std::uint8_t* clearedEntry(KeldaCentral::HwTableBase const& t, std::uint32_t entryId) {
  std::uint8_t* e = t.entry(entryId);
  std::memset(e, 0, std::size_t(t.entrySzWords()) * 4);
  return e;
}

U16 entryLen(KeldaCentral::HwTableBase const& t) { return static_cast<U16>(t.entrySzWords() * 4); }

template <class View>
View existingView(KeldaCentral::HwTableBase const& t, std::uint32_t entryId) {
  return View(fapType(), t.entry(entryId), entryLen(t), true, 0);
}

// For a read-back asked by name: the entry must hold the form (its view's recognition predicate `holds`:
// the marker bits), else the range error naming the entry, the table and the form.
void requireWritten(KeldaCentral::HwTableBase const& t, std::uint32_t entryId, char const* form,
                    bool (*holds)(ChipType_, U8 const*, U16, U8)) {
  std::uint8_t const* const e = t.entry(entryId);
  if (!holds(fapType(), e, entryLen(t), 0))
    Qit::throwRangeException("entry id " + std::to_string(entryId) + " of table " + t.name() + " holds no " +
                             form + " entry");
}

// A deleted entry holds no bit at all (a view over it would refuse its missing markers).
void verifyCleared(KeldaCentral::HwTableBase const& t, std::uint32_t entryId) {
  std::uint8_t const* e = t.entry(entryId);
  bool zero = true;
  for (std::size_t i = 0; i < std::size_t(t.entrySzWords()) * 4; ++i) zero = zero && e[i] == 0;
  QIT_ASSERT_AT(zero, "deleted entry is all zero", "KeldaL2HwTable");
}

// The write of a record: the entry cleared, then (unless a deletion) a new view laid over it and the rows
// written, the fixed view of the column where `View` has one (the entries the VLAN translation managers
// write most).
template <class View, class Rows, class Param>
void writeEntry(KeldaCentral::HwTableBase const& t, std::uint32_t entryId, Param const& p, Rows const& rows) {
  std::uint8_t* e = clearedEntry(t, entryId);
  if (p.deletion()) return;
  if constexpr (requires { typename View::template AtColumn<0>; }) {
    withView<View>(fapType(), e, entryLen(t), false, 0,
                   [&](auto& v) KELDA_VIEW_LAMBDA { writeFields(rows, v, p, entryId); });
  } else {
    View v(fapType(), e, entryLen(t), false, 0);
    writeFields(rows, v, p, entryId);
  }
}

// A multi-chip table's write: the record, then the entry handed to the base for every attached chip.
template <class View, class Table, class Rows, class Param>
void multiEntryIs(Table& t, std::uint32_t entryId, Param const& p, Rows const& rows) {
  writeEntry<View>(t, entryId, p, rows);
  std::uint64_t mask = attachedFapmask();
  t.updateValidEntry(entryId, p.entryId(), t.cmdsType(), p.deletion(), mask, t.traceLvl());
}

// A per-module table's write of one entry form, handed to the base with the form's command type.
template <class View, class Table, class Rows, class Param>
void formEntryIs(Table& t, std::uint32_t entryId, Param const& p, KeldaCentral::CmdsType type,
                 Rows const& rows) {
  writeEntry<View>(t, entryId, p, rows);
  t.updateValidEntry(entryId, p.entryId(), type, p.deletion(), t.traceLvl());
}

// The entry check of one form over an existing view of the entry.
template <class View, class Rows, class Param>
void checkEntry(KeldaCentral::HwTableBase const& t, std::uint32_t entryId, Param const& p, Rows const& rows,
                char const* function) {
  View const e = existingView<View>(t, entryId);
  checkFields(rows, e, p, entryId, function);
}

// The multi-chip verify around a table's field check; a deletion's entry must be all zero.
template <class Table, class Param>
void verifyMulti(Table const& t, Param const& param, int level) {
  std::uint32_t const id = t.hwEntryId(param);
  QTRACE(hwTableTrace(), level,
         addr(&t) << "verify"
                  << " entryId " << id);
  std::uint64_t mask = attachedFapmask();
  t.verifyTable(id, param.entryId(), param.deletion());
  t.verifyShadowHdr(id, param.deletion());
  if (param.deletion()) {
    verifyCleared(t, id);
  } else {
    t.verifyShadow(id, param);
  }
  std::uint64_t expected = 0;
  t.verifyPending(id, mask, expected, false);
}

// The single-chip verify around a field check; a deletion's entry must be all zero.
template <class Table, class Param, class Check>
void verifySingle(Table const& t, Param const& param, int level, char const* op, Check check) {
  std::uint32_t const id = t.hwEntryId(param);
  QTRACE(hwTableTrace(), level, addr(&t) << op << " entryId " << id);
  t.verifyTable(id, param.entryId(), param.deletion());
  t.verifyShadowHdr(id, param.deletion());
  if (param.deletion()) {
    verifyCleared(t, id);
  } else {
    check(id);
  }
}

// A multi-chip table's read-back (traced at `level`): a programmed record that is not a deletion, its
// rows read from an existing view of the entry.
template <class View, class Param, class Rows>
Param readMulti(KeldaCentral::HwTableBase const& t, int level, std::uint32_t entryId, Rows const& rows,
                Param p = Param()) {
  QTRACE(hwTableTrace(), level,
         addr(&t) << "getParam"
                  << " entryId " << entryId);
  p.entryIdIs(entryId);
  p.deletionIs(false);
  if constexpr (requires { p.programHwIs(true); }) p.programHwIs(true);
  View const e = existingView<View>(t, entryId);
  readFields(rows, e, p);
  return p;
}

// The entry's bytes copied out, for reading an entry that may hold another form or none: a new view over
// the copy reads the fields without requiring (or touching) the image's marker bits.
struct EntryCopy {
  std::array<std::uint8_t, 64> bytes{};
  U16 len = 0;
  EntryCopy(KeldaCentral::HwTableBase const& t, std::uint32_t entryId) {
    std::uint8_t const* e = t.entry(entryId);
    len = entryLen(t);
    QIT_ASSERT(len <= bytes.size());
    std::memcpy(bytes.data(), e, len);
  }
};

// An update of one entry form: written at the record's hardware entry id.
template <class Table, class Param>
int updateAt(Table& t, void (Table::*form)(std::uint32_t, Param const&), Param const& p) {
  (t.*form)(t.hwEntryId(p), p);
  return 0;
}

// The identity part of a read-back of one entry form (traced at `level` as `op`): the entry id, the
// form, and a programmed entry that is not a deletion.
template <class Param, class Type>
Param readBack(void const* table, int level, char const* op, std::uint32_t entryId, Type type) {
  QTRACE(hwTableTrace(), level, addr(table) << op << " entryId " << entryId);
  Param p;
  p.entryIdIs(entryId);
  p.entryTypeIs(type);
  p.deletionIs(false);
  p.programHwIs(true);
  return p;
}

// What the shadow of a table of one entry form is made of: its entry view, its field table, its identity
// (table id, command type, bulk command type), the magic of its region, whether a chip type without the
// table stops the agent, the trace level of its verify and read-back, and, where a read-back asked by name
// requires the entry to hold the form, the form's name and its view's recognition of its marker bits.
template <class ViewT, class Rows>
struct Layout {
  using View = ViewT;
  Rows const& rows;
  std::uint32_t tableId, cmdsType, bulkCmdsType, magic;
  Absent absent;
  int level;
  char const* form;
  bool (*holds)(ChipType_, U8 const*, U16, U8);
};

// The view exists on every chip type for EGR_VFI: its absence is not tested.
#define KELDAL2_HW_TABLE_LAYOUT(Table, View, rows, id, cmds, bulk, magic, absent, level, form, holds) \
  constexpr Layout<View, decltype(rows)> layout(Table##Form) {                                        \
    return {rows, id, cmds, bulk, magic, Absent::absent, level, form, holds};                         \
  }
KELDAL2_HW_TABLE_LAYOUT(SourceVpHwTable, SourceVpEntry, kSourceVp, 55, 43, 125, 0xa3b1c1d1, stop, 2,
                        "SOURCE_VP", &SourceVpEntry::isSourceVpEntry)
KELDAL2_HW_TABLE_LAYOUT(VfiHwTable, VfiEntry, kVfi, 56, 44, 126, 0xa3b1c1d2, stop, 1, nullptr, nullptr)
KELDAL2_HW_TABLE_LAYOUT(EgrVfiHwTable, EgrVfiEntry, kEgrVfi, 57, 45, 127, 0xa3b1c1d7, ignore, 1, nullptr,
                        nullptr)
KELDAL2_HW_TABLE_LAYOUT(IngVlanTagActionProfileHwTable, IngVtapEntry, kIngVtap, 60, 53, 131, 0xa3b1c1d5, stop,
                        2, nullptr, nullptr)
KELDAL2_HW_TABLE_LAYOUT(EgrVlanTagActionProfileHwTable, EgrVtapEntry, kEgrVtap, 61, 54, 132, 0xa3b1c1d6, stop,
                        2, nullptr, nullptr)
#undef KELDAL2_HW_TABLE_LAYOUT

template <class Form>
using ViewOf = typename decltype(layout(Form()))::View;

// The record a read-back fills: SOURCE_VP's returns remapProfile 0 (the entry's remap pointer is not read
// back).
template <class Param>
Param readInto() {
  Param p;
  if constexpr (std::is_same_v<Param, SourceVpParam>) p.remapProfileIs(0);
  return p;
}

}  // namespace

std::vector<HwTableField> hwTableFields(std::string_view form) {
  if (form == "sourceVp") return marks(kSourceVp);
  if (form == "vfi") return marks(kVfi);
  if (form == "egrVfi") return marks(kEgrVfi);
  if (form == "vlanXlate") return marks(kVlanXlate);
  if (form == "vlanXlateVxlanDip") return marks(kVlanXlateVxlanDip);
  if (form == "egrVlanXlate") return marks(kEgrVlanXlate);
  if (form == "egrVlanXlateDvp") return marks(kEgrVlanXlateDvp);
  if (form == "egrVlanXlateVxlanVfi") return marks(kEgrVlanXlateVxlanVfi);
  if (form == "egrVlanXlateDvpVfi") return marks(kEgrVlanXlateDvpVfi);
  if (form == "ingVtap") return marks(kIngVtap);
  if (form == "egrVtap") return marks(kEgrVtap);
  return {};
}

// ---- the tables of one entry form: SOURCE_VP, VFI, EGR_VFI, the tag-action profiles -------------------

template <class Form>
HwTable<Form>::HwTable(Qit::String8 name) : Shadow(std::move(name)) {
  constexpr auto l = layout(Form());
  setIdentity(*this, l.tableId, l.cmdsType, l.bulkCmdsType);
}

template <class Form>
void HwTable<Form>::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                         std::uint32_t chipModel) {
  constexpr auto l = layout(Form());
  bindTable<ViewOf<Form>, ViewOf<Form>>(*this, dataBuf, hdrBufV, phyAddrV, chipModel, l.magic, l.absent);
}

template <class Form>
int HwTable<Form>::updateEntry(Param const& param) {
  entryIs(this->hwEntryId(param), param);
  return 0;
}

template <class Form>
void HwTable<Form>::entryIs(std::uint32_t entryId, Param const& p) {
  multiEntryIs<ViewOf<Form>>(*this, entryId, p, layout(Form()).rows);
}

template <class Form>
void HwTable<Form>::verify(Param const& param) const {
  verifyMulti(*this, param, layout(Form()).level);
}

template <class Form>
void HwTable<Form>::verifyShadow(std::uint32_t entryId, Param const& param) const {
  checkEntry<ViewOf<Form>>(*this, entryId, param, layout(Form()).rows, Form::check);
}

template <class Form>
typename HwTable<Form>::Param HwTable<Form>::getParam(std::uint32_t entryId) const {
  constexpr auto l = layout(Form());
  return readMulti<ViewOf<Form>>(*this, l.level, entryId, l.rows, readInto<Param>());
}

template <class Form>
typename HwTable<Form>::Param HwTable<Form>::byNameGetParam(std::uint32_t entryId) const
    requires(Form::readByNameNeedsEntry) {
  // A form that needs an entry to read by name names its entry form and marker test in its layout row
  // (SOURCE_VP); that is not checked at build time, as the sanitizer builds cannot compare a function's
  // address as a constant.
  constexpr auto l = layout(Form());
  requireWritten(*this, entryId, l.form, l.holds);
  return getParam(entryId);
}

template <class Form>
Qit::Ptr<HwTable<Form>> HwTable<Form>::qitConstruct(Qit::GenericIf::List const& args) {
  // The short name is the type name without its namespace.
  Qit::Reflect::ListArgs const a(args, Form::typeName + sizeof("KeldaL2::") - 1, 1);
  return new HwTable(a.at<Qit::String8>(0, "name"));
}

// ---- VLAN_XLATE ----------------------------------------------------------------------------------------

VlanXlateHwTable::HwTable(Qit::String8 name) : VlanXlateShadowTable(std::move(name)) {
  setIdentity(*this, 58, 46, 128);
}

bool VlanXlateHwTable::bind(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                            std::uint32_t chipModel, bool ecc) {
  bool const present = ecc ? bindTable<VlanXlateEccEntry, VlanXlateEntry>(
                                 *this, dataBuf, hdrBufV, phyAddrV, chipModel, 0xa3b1c1d3, Absent::ignore)
                           : bindTable<VlanXlateEntry, VlanXlateEntry>(*this, dataBuf, hdrBufV, phyAddrV,
                                                                       chipModel, 0xa3b1c1d3, Absent::stop);
  tableCountersIs(cmdsTypeVxlanDip_);
  return present;
}

void VlanXlateHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                            std::uint32_t chipModel) {
  bind(dataBuf, hdrBufV, phyAddrV, chipModel, false);
}

void VlanXlateEccHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                               std::uint32_t chipModel) {
  bind(dataBuf, hdrBufV, phyAddrV, chipModel, true);
}

int VlanXlateHwTable::updateEntry(VlanXlateParam const& param) {
  return updateAt(*this, &VlanXlateHwTable::entryIs, param);
}

int VlanXlateHwTable::updateVxlanDipEntry(VlanXlateVxlanDipParam const& param) {
  return updateAt(*this, &VlanXlateHwTable::vxlanDipEntryIs, param);
}

void VlanXlateHwTable::entryIs(std::uint32_t entryId, VlanXlateParam const& p) {
  formEntryIs<VlanXlateEntry>(*this, entryId, p, cmdsType(), kVlanXlate);
}

void VlanXlateHwTable::vxlanDipEntryIs(std::uint32_t entryId, VlanXlateVxlanDipParam const& p) {
  formEntryIs<VlanXlateVxlanDipEntry>(*this, entryId, p, cmdsTypeVxlanDip(), kVlanXlateVxlanDip);
}

VlanXlateEntryType VlanXlateHwTable::vlanXlateEntryType(std::uint32_t entryId) const {
  EntryCopy c(*this, entryId);
  VlanXlateEntry const v(fapType(), c.bytes.data(), c.len, false, 0);
  U8 const k = v.keyType();
  if (k == keyTypeOvid || k == keyTypeIvid) return vlanXlate_;
  if (k == keyTypeVxlanDip) return vxlanDip_;
  return vlanXlateInvalid_;
}

void VlanXlateHwTable::verify(VlanXlateParam const& param) const {
  verifySingle(*this, param, 3, "verify", [&](std::uint32_t id) { verifyShadow(id, param); });
}

void VlanXlateHwTable::verifyVxlanDip(VlanXlateVxlanDipParam const& param) const {
  verifySingle(*this, param, 3, "verifyVxlanDip", [&](std::uint32_t id) { verifyVxlanDipShadow(id, param); });
}

void VlanXlateHwTable::verifyShadow(std::uint32_t entryId, VlanXlateParam const& param) const {
  checkEntry<VlanXlateEntry>(*this, entryId, param, kVlanXlate, __PRETTY_FUNCTION__);
}

void VlanXlateHwTable::verifyVxlanDipShadow(std::uint32_t entryId,
                                            VlanXlateVxlanDipParam const& param) const {
  checkEntry<VlanXlateVxlanDipEntry>(*this, entryId, param, kVlanXlateVxlanDip, __PRETTY_FUNCTION__);
}

VlanXlateParam VlanXlateHwTable::getParam(std::uint32_t entryId) const {
  auto p = readBack<VlanXlateParam>(this, 3, "getParam", entryId, vlanXlate_);
  EntryCopy c(*this, entryId);
  VlanXlateEntry const e(fapType(), c.bytes.data(), c.len, false, 0);
  readFields(kVlanXlate, e, p);
  return p;
}

VlanXlateVxlanDipParam VlanXlateHwTable::getVxlanDipParam(std::uint32_t entryId) const {
  auto p = readBack<VlanXlateVxlanDipParam>(this, 3, "getVxlanDipParam", entryId, vxlanDip_);
  p.moduleIdIs(0);
  VlanXlateVxlanDipEntry const e = existingView<VlanXlateVxlanDipEntry>(*this, entryId);
  readFields(kVlanXlateVxlanDip, e, p);
  return p;
}

// ---- EGR_VLAN_XLATE ------------------------------------------------------------------------------------

EgrVlanXlateHwTable::HwTable(Qit::String8 name) : EgrVlanXlateShadowTable(std::move(name)) {
  setIdentity(*this, 59, 48, 129);
}

void EgrVlanXlateHwTable::init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
                               std::uint32_t chipModel) {
  bindTable<EgrVlanXlateVxlanVfiEntry, EgrVlanXlateVxlanVfiEntry>(*this, dataBuf, hdrBufV, phyAddrV,
                                                                  chipModel, 0xa3b1c1d4, Absent::stop);
  tableCountersIs(KeldaCentral::CmdsType(49));
  tableCountersIs(KeldaCentral::CmdsType(51));
  tableCountersIs(cmdsTypeEgrVlanXlateDvpVfi_);
}

int EgrVlanXlateHwTable::updateEntry(EgrVlanXlateParam const& param) {
  return updateAt(*this, &EgrVlanXlateHwTable::entryIs, param);
}
int EgrVlanXlateHwTable::updateVxlanDvpEntry(EgrVlanXlateDvpParam const& param) {
  return updateAt(*this, &EgrVlanXlateHwTable::vxlanDvpEntryIs, param);
}
int EgrVlanXlateHwTable::updateVxlanVfiEntry(EgrVlanXlateVxlanVfiParam const& param) {
  return updateAt(*this, &EgrVlanXlateHwTable::vxlanVfiEntryIs, param);
}
int EgrVlanXlateHwTable::updateEgrVlanXlateDvpVfiEntry(EgrVlanXlateDvpVfiParam const& param) {
  return updateAt(*this, &EgrVlanXlateHwTable::egrVlanXlateDvpVfiEntryIs, param);
}

void EgrVlanXlateHwTable::entryIs(std::uint32_t entryId, EgrVlanXlateParam const& p) {
  formEntryIs<EgrVlanXlateEntry>(*this, entryId, p, cmdsType(), kEgrVlanXlate);
}

void EgrVlanXlateHwTable::vxlanDvpEntryIs(std::uint32_t entryId, EgrVlanXlateDvpParam const& p) {
  formEntryIs<EgrVlanXlateEntry>(*this, entryId, p, cmdsTypeVxlanDvp(), kEgrVlanXlateDvp);
}

void EgrVlanXlateHwTable::vxlanVfiEntryIs(std::uint32_t entryId, EgrVlanXlateVxlanVfiParam const& p) {
  formEntryIs<EgrVlanXlateVxlanVfiEntry>(*this, entryId, p, cmdsTypeVxlanVfi(), kEgrVlanXlateVxlanVfi);
}

void EgrVlanXlateHwTable::egrVlanXlateDvpVfiEntryIs(std::uint32_t entryId, EgrVlanXlateDvpVfiParam const& p) {
  QTRACE(hwTableTrace(), 4,
         addr(this) << "egrVlanXlateDvpVfiEntryIs"
                    << " param: " << p);
  formEntryIs<EgrVlanXlateDvpVfiEntry>(*this, entryId, p, cmdsTypeEgrVlanXlateDvpVfi(), kEgrVlanXlateDvpVfi);
}

void EgrVlanXlateHwTable::verify(EgrVlanXlateParam const& param) const {
  verifySingle(*this, param, 4, "verify", [&](std::uint32_t id) { verifyShadow(id, param); });
}
void EgrVlanXlateHwTable::verifyVxlanDvp(EgrVlanXlateDvpParam const& param) const {
  verifySingle(*this, param, 4, "verifyVxlanDvp", [&](std::uint32_t id) { verifyVxlanDvpShadow(id, param); });
}
void EgrVlanXlateHwTable::verifyVxlanVfi(EgrVlanXlateVxlanVfiParam const& param) const {
  verifySingle(*this, param, 4, "verifyVxlanVfi", [&](std::uint32_t id) { verifyVxlanVfiShadow(id, param); });
}
void EgrVlanXlateHwTable::verifyEgrVlanXlateDvpVfi(EgrVlanXlateDvpVfiParam const& param) const {
  verifySingle(*this, param, 4, "verifyEgrVlanXlateDvpVfi",
               [&](std::uint32_t id) { verifyEgrVlanXlateDvpVfiShadow(id, param); });
}

void EgrVlanXlateHwTable::verifyShadow(std::uint32_t entryId, EgrVlanXlateParam const& param) const {
  checkEntry<EgrVlanXlateEntry>(*this, entryId, param, kEgrVlanXlate, __PRETTY_FUNCTION__);
}

void EgrVlanXlateHwTable::verifyVxlanDvpShadow(std::uint32_t entryId,
                                               EgrVlanXlateDvpParam const& param) const {
  checkEntry<EgrVlanXlateEntry>(*this, entryId, param, kEgrVlanXlateDvp, __PRETTY_FUNCTION__);
}

void EgrVlanXlateHwTable::verifyVxlanVfiShadow(std::uint32_t entryId,
                                               EgrVlanXlateVxlanVfiParam const& param) const {
  checkEntry<EgrVlanXlateVxlanVfiEntry>(*this, entryId, param, kEgrVlanXlateVxlanVfi, __PRETTY_FUNCTION__);
}

void EgrVlanXlateHwTable::verifyEgrVlanXlateDvpVfiShadow(std::uint32_t entryId,
                                                         EgrVlanXlateDvpVfiParam const& param) const {
  checkEntry<EgrVlanXlateDvpVfiEntry>(*this, entryId, param, kEgrVlanXlateDvpVfi, __PRETTY_FUNCTION__);
}

EgrVlanXlateParam EgrVlanXlateHwTable::getParam(std::uint32_t entryId) const {
  auto p = readBack<EgrVlanXlateParam>(this, 4, "getParam", entryId, egrVlanXlate);
  checkEntryId(entryId);
  return p;
}

EgrVlanXlateDvpParam EgrVlanXlateHwTable::getVxlanDvpParam(std::uint32_t entryId) const {
  auto p = readBack<EgrVlanXlateDvpParam>(this, 4, "getVxlanDvpParam", entryId, egrVlanXlateDvp);
  EgrVlanXlateEntry const e = existingView<EgrVlanXlateEntry>(*this, entryId);
  readFields(kEgrVlanXlateDvp, e, p);
  return p;
}

EgrVlanXlateDvpParam EgrVlanXlateHwTable::byNameGetVxlanDvpParam(std::uint32_t entryId) const {
  requireWritten(*this, entryId, "EGR_VLAN_XLATE DVP", &EgrVlanXlateEntry::isEgrVlanXlateEntry);
  return getVxlanDvpParam(entryId);
}

EgrVlanXlateVxlanVfiParam EgrVlanXlateHwTable::byNameGetVxlanVfiParam(std::uint32_t entryId) const {
  requireWritten(*this, entryId, "EGR_VLAN_XLATE VXLAN VFI",
                 &EgrVlanXlateVxlanVfiEntry::isEgrVlanXlateVxlanVfiEntry);
  return getVxlanVfiParam(entryId);
}

EgrVlanXlateDvpVfiParam EgrVlanXlateHwTable::byNameGetEgrVlanXlateDvpVfiParam(std::uint32_t entryId) const {
  requireWritten(*this, entryId, "EGR_VLAN_XLATE DVP VFI",
                 &EgrVlanXlateDvpVfiEntry::isEgrVlanXlateDvpVfiEntry);
  return getEgrVlanXlateDvpVfiParam(entryId);
}

EgrVlanXlateVxlanVfiParam EgrVlanXlateHwTable::getVxlanVfiParam(std::uint32_t entryId) const {
  auto p = readBack<EgrVlanXlateVxlanVfiParam>(this, 4, "getVxlanVfiParam", entryId, vxlanVfi);
  EgrVlanXlateVxlanVfiEntry const e = existingView<EgrVlanXlateVxlanVfiEntry>(*this, entryId);
  readFields(kEgrVlanXlateVxlanVfi, e, p);
  return p;
}

EgrVlanXlateDvpVfiParam EgrVlanXlateHwTable::getEgrVlanXlateDvpVfiParam(std::uint32_t entryId) const {
  auto p = readBack<EgrVlanXlateDvpVfiParam>(this, 4, "getEgrVlanXlateDvpVfiParam", entryId, vlanXlateVfi);
  EgrVlanXlateDvpVfiEntry const e = existingView<EgrVlanXlateDvpVfiEntry>(*this, entryId);
  readFields(kEgrVlanXlateDvpVfi, e, p);
  return p;
}

bool EgrVlanXlateHwTable::isEntryEgrVlanXlateVfi(std::uint32_t entryId) const {
  QTRACE(hwTableTrace(), 2,
         addr(this) << "isEntryEgrVlanXlateVfi"
                    << " entryId " << entryId);
  EntryCopy c(*this, entryId);
  EgrVlanXlateDvpVfiEntry const v(fapType(), c.bytes.data(), c.len, false, 0);
  if (!v.isEntryTypeValid()) return false;
  return v.entryType() == 12;
}

Qit::Ptr<VlanXlateShadowTable> vlanXlateHwTableFactory(Qit::String8 const& name) {
  return new VlanXlateHwTable(name);
}
Qit::Ptr<VlanXlateShadowTable> vlanXlateEccHwTableFactory(Qit::String8 const& name) {
  return new VlanXlateEccHwTable(name);
}
Qit::Ptr<EgrVlanXlateShadowTable> egrVlanXlateHwTableFactory(Qit::String8 const& name) {
  return new EgrVlanXlateHwTable(name);
}

}  // namespace KeldaL2

// ---- type records and list construction ----------------------------------------------------------------

namespace KeldaL2 {

Qit::Ptr<VlanXlateHwTable> VlanXlateHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "VlanXlateHwTable", 1);
  return new VlanXlateHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<VlanXlateEccHwTable> VlanXlateEccHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "VlanXlateEccHwTable", 1);
  return new VlanXlateEccHwTable(a.at<Qit::String8>(0, "name"));
}

Qit::Ptr<EgrVlanXlateHwTable> EgrVlanXlateHwTable::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "EgrVlanXlateHwTable", 1);
  return new EgrVlanXlateHwTable(a.at<Qit::String8>(0, "name"));
}

}  // namespace KeldaL2

// The tables of one entry form (KELDAL2_HW_TABLES_OF_ONE_FORM) are built here, each with its type record,
// one a line (a record's registration is named after its line).
#define KELDAL2_HW_TABLE_OF_ONE_FORM(Table)                                                       \
  template <>                                                                                     \
  QIT_DEFINE_PLAIN_TYPE(KeldaL2::Table, "KeldaL2::" #Table, "KeldaCentral::HwTableBaseMultiChip") \
  template class KeldaL2::HwTable<KeldaL2::Table##Form>;
KELDAL2_HW_TABLE_OF_ONE_FORM(SourceVpHwTable)
KELDAL2_HW_TABLE_OF_ONE_FORM(VfiHwTable)
KELDAL2_HW_TABLE_OF_ONE_FORM(EgrVfiHwTable)
KELDAL2_HW_TABLE_OF_ONE_FORM(IngVlanTagActionProfileHwTable)
KELDAL2_HW_TABLE_OF_ONE_FORM(EgrVlanTagActionProfileHwTable)
#undef KELDAL2_HW_TABLE_OF_ONE_FORM

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanXlateHwTable, "KeldaL2::VlanXlateHwTable",
                      "KeldaCentral::HwTableBaseSingleChip")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanXlateEccHwTable, "KeldaL2::VlanXlateEccHwTable",
                      "KeldaL2::VlanXlateHwTable")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrVlanXlateHwTable, "KeldaL2::EgrVlanXlateHwTable",
                      "KeldaCentral::HwTableBaseSingleChip")

namespace KeldaL2 {

Qit::Ptr<IvtapShadowTable> ingVlanTagActionProfileHwTableFactory(Qit::String8 const& name) {
  return new IngVlanTagActionProfileHwTable(name);
}
Qit::Ptr<EvtapShadowTable> egrVlanTagActionProfileHwTableFactory(Qit::String8 const& name) {
  return new EgrVlanTagActionProfileHwTable(name);
}

Qit::Ptr<SourceVpShadowTable> sourceVpHwTableFactory(Qit::String8 const& name) {
  return new SourceVpHwTable(name);
}
Qit::Ptr<VfiShadowTable> vfiHwTableFactory(Qit::String8 const& name) { return new VfiHwTable(name); }
Qit::Ptr<EgrVfiShadowTable> egrVfiHwTableFactory(Qit::String8 const& name) { return new EgrVfiHwTable(name); }

}  // namespace KeldaL2
