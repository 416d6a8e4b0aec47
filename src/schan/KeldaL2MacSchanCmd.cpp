#include "schan/KeldaL2MacSchanCmd.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2MetaInfo.h"
#include "schan/KeldaL2ColdTrace.h"
#include "schan/KeldaL2SchanMsg.h"
#include "types/KeldaL2MacTrace.h"
#include "types/KeldaL2Types.h"
#include "types/KeldaL2xConversionUtil.h"

namespace KeldaL2 {

namespace {

std::uint32_t word(std::uint8_t const* buf, std::uint32_t index) {
  std::uint32_t w;
  std::memcpy(&w, buf + 4 * index, 4);
  return w;
}

// The answer decode's trace handle (typesTrace()'s), kept on the first answer: the decode is too large for
// the compiler to take typesTrace() inline, and this is one load.
std::atomic<Qit::TraceHandle*> answerTraceHandle{nullptr};
inline Qit::TraceHandle& answerTrace() {
  Qit::TraceHandle* h = answerTraceHandle.load(std::memory_order_relaxed);
  if (h == nullptr) [[unlikely]] {
    h = &typesTrace();
    answerTraceHandle.store(h, std::memory_order_relaxed);
  }
  return *h;
}

// The answer decode calls the answer's setters of its own class: the commands keep them.
template <class Cmd>
constexpr bool keepsAnswerSetters =
    std::is_same_v<decltype(&Cmd::respTypeIs), void (KeldaMacSchanCmd::*)(int)>&&
        std::is_same_v<decltype(&Cmd::tblIndexIs), void (KeldaMacSchanCmd::*)(std::uint32_t)>&&
            std::is_same_v<decltype(&Cmd::errInfoIs), void (KeldaMacSchanCmd::*)(int)>;
static_assert(keepsAnswerSetters<KeldaMacAddSchanCmd> && keepsAnswerSetters<KeldaMacDelSchanCmd>);

}  // namespace

// ---- KeldaMacSchanCmd ------------------------------------------------------------------------------------

// [[gnu::hot]]: the MAC command road's per-command functions (docs/architecture.md, Conventions).
[[gnu::hot]] KeldaMacSchanCmd::KeldaMacSchanCmd(std::uint32_t hver) { hverIs(hver); }

void KeldaMacSchanCmd::fillCmdIntoBuf(std::uint8_t*) const {
  Qit::assertFailed("0 && \"unimplemented overridable function\"", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

L2MemRegParam const& KeldaMacSchanCmd::memParamInfo(L2MemRegId memId) const {
  KeldaSchanMacProgrammerIf const* p = programmer();
  // A programmer that went (or was let go after the answer) leaves no record to use, kept or not.
  if (p == nullptr || record_ == nullptr) {
    record_ = p != nullptr ? L2MemRegInfo::memRegRecord(p->chipInfo().chipModel, memId) : nullptr;
    QIT_ASSERT_TEXT(record_ != nullptr, "memParamInfo");
  }
  return *record_;
}

// Inline in both commands' hints (one call per command the ring shows ahead).
[[gnu::always_inline]] inline std::uint32_t KeldaMacSchanCmd::fillKeyAhead(
    std::uint8_t* buf, std::uint32_t bufWords, L2MemRegId memId, std::uint8_t opcode,
    Nexo::EthAddr const& macaddr, std::uint32_t vlanId, Bridging::EntryType entryType,
    VxlanInfo const& vxlInfo) const {
  KeldaSchanMacProgrammerIf const* p = programmer();
  // The header fill traces (a wide entry) while the trace's levels or coverage are on.
  if (p == nullptr || !Qit::TraceHandle::quietAt(Qit::TraceHandle::anyLevel, typesTrace)) return 0;
  KeldaCentral::ChipInfo const& chip = p->chipInfo();
  // Found as memParamInfo finds and keeps it, but a hint never stops the agent.
  if (record_ == nullptr) record_ = L2MemRegInfo::memRegRecord(chip.chipModel, memId);
  if (record_ == nullptr) return 0;
  L2MemRegParam const& memParam = *record_;
  std::uint32_t const words = memParam.entryWords() + 2u;
  if (words > bufWords) return 0;
  keldaFillSchanCmd(buf, words, memParam, memParam.version(), chip, memId, opcode, p->schanHver());
  if (!populateL2Key(static_cast<int>(chip.chipModel), memParam.version(), buf + 8, memParam.entryWords() * 4,
                     macaddr, vlanId, entryType, vxlInfo))
    return 0;
  return words;
}

namespace {
// No trace the fill of an insert or delete could write is on (besides the views': its own and the header's,
// the programmer's and the encoder's): while no handle of the process formats anything, one load; else the
// four facilities' own words (the first test binds the views' handle).
[[gnu::cold, gnu::noinline]] bool fillTracesNothingSlow() {
  using Qit::TraceHandle;
  return TraceHandle::quietAt(TraceHandle::anyLevel, typesTrace) &&
         TraceHandle::quietAt(TraceHandle::anyLevel, macTrace) &&
         TraceHandle::quietAt(TraceHandle::anyLevel, xConversionTrace) && !MetaInfo::traceMayFormatAnySlow();
}
[[gnu::always_inline]] inline bool fillTracesNothing() {
  if (!Qit::TraceHandle::anyFormats()) [[likely]]
    return true;
  return fillTracesNothingSlow();
}
}  // namespace

// Inline in both commands' requests written ahead.
[[gnu::always_inline]] inline KeldaMacSchanCmd::AheadFill KeldaMacSchanCmd::aheadFill(
    std::uint32_t bufWords, L2MemRegId memId) const {
  AheadFill a;
  KeldaSchanMacProgrammerIf const* p = programmer();
  if (p == nullptr) return a;
  bool const quiet = !Qit::TraceHandle::anyFormats();
  if (!quiet && !fillTracesNothingSlow()) [[unlikely]]
    return a;
  KeldaSchanMacProgrammerIf::FillKept const& kept = p->fillKept();
  KeldaCentral::ChipInfo const& chip = kept.chip != nullptr ? *kept.chip : p->chipInfo();
  // Found as memParamInfo finds and keeps it, but nothing written ahead stops the agent.
  if (record_ == nullptr) record_ = L2MemRegInfo::memRegRecord(chip.chipModel, memId);
  if (record_ == nullptr) return a;
  std::uint32_t const words = record_->entryWords() + 2u;
  if (words > bufWords) return a;
  return {p, &chip, record_, words, kept.chip != nullptr ? &kept : nullptr, quiet};
}

// The programmer's schanHver(), read through the reader it keeps where it keeps one.
[[gnu::always_inline]] inline std::uint32_t KeldaMacSchanCmd::aheadHver(AheadFill const& a) {
  return a.kept != nullptr ? a.kept->hver->hver() : a.p->schanHver();
}

// Inline in both commands' requests written ahead.
[[gnu::always_inline]] inline bool KeldaMacSchanCmd::requestHead(AheadFill const& a, L2MemRegId memId,
                                                                 std::uint8_t opcode, L2RequestHead& head) {
  int const keyType = keldaL2KeyTypeOf(a.chip->chipModel, memId);
  std::uint32_t const entryBytes = a.record->entryWords() * 4u;
  // The header's data byte count is the entry's (the entry fill's one pass asks the same).
  if (keyType < 0 || (entryBytes & 0x7cu) != entryBytes) return false;
  head = {{keldaSchanHeader(aheadHver(a), opcode, a.record->dstBlk(), a.record->accType(), entryBytes),
           a.record->startAddr()},
          static_cast<std::uint8_t>(keyType)};
  return true;
}

// Inline in both commands' requests written ahead.
[[gnu::always_inline]] inline bool KeldaMacSchanCmd::packRequestAhead(std::uint8_t* buf, AheadFill const& a,
                                                                      L2MemRegId memId, std::uint8_t opcode,
                                                                      L2EntryFields const& fields,
                                                                      L2EntryOwnBits own) const {
  L2RequestHead head;
  if (!requestHead(a, memId, opcode, head)) return false;
  std::uint32_t const model = a.chip->chipModel;
  std::uint32_t const entryBytes = a.record->entryWords() * 4u;
  // Without a trace on, an entry of neither the VXLAN form nor a trunk goes to its model's pack at once.
  bool const packed =
      a.quiet && fields.portType != PortType::trunkPort && !isL2VxlanForm(fields.entryType, fields.vxlInfo)
          ? populateInsertRequestUntraced(model, a.record->version(), buf, entryBytes, head, fields, own)
          : populateInsertRequest(static_cast<int>(model), a.record->version(), buf,
                                  static_cast<int>(entryBytes), head, fields, own);
  if (!packed) return false;
  filledAheadIs();
  return true;
}

[[gnu::hot]] bool KeldaMacSchanCmd::filledAheadStill() const {
  return __builtin_expect(filledAhead_ && programmer() != nullptr, 1) && fillTracesNothing();
}

bool KeldaMacSchanCmd::isFailedAddrValid(std::uint32_t) const { return true; }

void KeldaMacSchanCmd::handleCmdError(std::uint32_t failedAddr) {
  QTRACE(typesTrace(), 8,
         "KeldaMacSchanCmd::"
             << "handleCmdError"
             << " modId " << modId_ << " failedAddr 0x" << std::hex << failedAddr);
  BLINKLOG(8, "KeldaMacSchanCmd::handleCmdError modId %llu failedAddr 0x%x",
           static_cast<unsigned long long>(modId_), failedAddr);
  cmdSkippedIs(true);
}

// Inline in the answer's paths (the decoded one runs once per command).
[[gnu::always_inline]] inline bool KeldaMacSchanCmd::report(char const* path) {
  KeldaSchanMacProgrammerIf* p = programmer();
  if (p == nullptr) [[unlikely]] {
    KELDA_QTRACE(typesTrace(), 3,
                 "KeldaMacSchanCmd::readRespFromBuf modId "
                     << modId_ << " transactionId " << transactionId_ << " " << path
                     << ": no programmer to report to, answer dropped");
    return false;
  }
  p->handleCmdResponse(transactionId_, tblIndex_, cmdStatus_);
  return true;
}

namespace {
// The response types of a plain success: the decode sets the status to success and reports it, with nothing
// else to do for them than a trace line and a log line.
constexpr std::uint32_t kPlainSuccessResps =
    1u << l2RespDone | 1u << l2RespDoneAlt | 1u << l2RespInserted | 1u << l2RespDeleted | 1u << l2RespOld;

// An answer's word 0 is a good acknowledgement of an insert or a delete (no error bit).
inline bool goodAck(std::uint32_t w0) {
  std::uint32_t const opcode = keldaSchanOpcode(w0);
  return (opcode == keldaSchanL2InsertAck || opcode == keldaSchanL2DeleteAck) && keldaSchanEbit(w0) == 0;
}
}  // namespace

// This class's own setters (the commands do not change them: checked at the top of this file), called
// without the vtable.
inline void KeldaMacSchanCmd::answerWordIs(std::uint32_t w1) {
  KeldaMacSchanCmd::respTypeIs(static_cast<int>(w1 >> 28));
  KeldaMacSchanCmd::tblIndexIs(w1 & 0xfffffu);
  KeldaMacSchanCmd::errInfoIs(static_cast<int>((w1 >> 24) & 0xfu));
}

[[gnu::hot]] void KeldaMacSchanCmd::readRespFromBuf(std::uint8_t const* buf) {
  // Nearly every answer is a good one of a plain success, to a command that has its programmer, while no
  // trace can format and no log is open: it is decoded and reported here, in a few registers. Every other
  // answer takes the whole decode below, whose results are the same for this one.
  KeldaSchanMacProgrammerIf* const p = programmer();
  if (!Qit::TraceHandle::anyFormats() && !Blinklog::isOpen() && p != nullptr && !cmdSkipped_) [[likely]] {
    std::uint32_t const w1 = word(buf, 1);
    if (goodAck(word(buf, 0)) && ((kPlainSuccessResps >> (w1 >> 28)) & 1u) != 0) [[likely]] {
      answerWordIs(w1);
      KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramSuccess);
      p->handleCmdResponse(transactionId_, tblIndex_, cmdStatus_);
      programmer_ = nullptr;
      record_ = nullptr;
      return;
    }
  }
  readRespFromBuf(buf, WholeDecode{});
}

// Of the same name as the virtual one, whose traces name it.
void KeldaMacSchanCmd::readRespFromBuf(std::uint8_t const* buf, WholeDecode) {
  Qit::TraceHandle& trace = answerTrace();
  KELDA_QTRACE(trace, 8,
               "KeldaMacSchanCmd::"
                   << "readRespFromBuf"
                   << " modId " << modId_ << " cmdSkipped " << (cmdSkipped_ ? 1 : 0));
  if (programmer() == nullptr) {
    // Answered after the programmer went, or a second time: nothing of it may be used.
    KELDA_QTRACE(trace, 3,
                 "KeldaMacSchanCmd::readRespFromBuf modId " << modId_ << " transactionId " << transactionId_
                                                            << ": late answer dropped");
    return;
  }
  if (cmdSkipped_) {
    KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramFailed);
    report("skipped");
    return;
  }
  std::uint32_t const w0 = word(buf, 0);
  std::uint32_t const w1 = word(buf, 1);
  if (!goodAck(w0)) {
    std::uint32_t const opcode = keldaSchanOpcode(w0);
    std::uint32_t const ebit = keldaSchanEbit(w0);
    std::uint32_t const ecode = keldaSchanEcode(w0);
    KELDA_QTRACE(trace, 0,
                 "readRespFromBuf"
                     << " Error: Schan error"
                     << " opcode: " << opcode << " ebit: " << ebit << " ecode: " << ecode);
    BLINKLOG(0, "readRespFromBuf Error: Schan error. opcode: %u ebit: %u ecode: %u", opcode, ebit, ecode);
    KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramFailed);
    report("schan error");
    return;
  }
  answerWordIs(w1);

  unsigned long long const module = modId_;
  std::uint32_t const index = tblIndex_;
  std::uint32_t const resp = static_cast<std::uint32_t>(respType_);
  switch (respType_) {
    case l2RespDone:
    case l2RespDoneAlt:
      KELDA_QTRACE(trace, 3,
                   "readRespFromBuf"
                       << " Mac address operation in module: " << module << " at index: " << index
                       << " response: " << resp);
      BLINKLOG(3, "readRespFromBuf Mac address operation in module: %llu at index: %u response: %u", module,
               index, resp);
      KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramSuccess);
      break;
    case l2RespTableFull:
      KELDA_QTRACE(trace, 0,
                   "readRespFromBuf"
                       << " Error: Mac table full");
      BLINKLOG(0, "readRespFromBuf Error: Mac table full");
      KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramTableFull);
      break;
    case l2RespInserted:
      KELDA_QTRACE(trace, 3,
                   "readRespFromBuf"
                       << " Mac address inserted in module: " << module << " at index: " << index);
      BLINKLOG(3, "readRespFromBuf Mac address inserted in module: %llu at index: %u", module, index);
      KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramSuccess);
      break;
    case l2RespReplaced: {
      KELDA_QTRACE(trace, 3,
                   "readRespFromBuf"
                       << " Mac address replaced in module: " << module << " at index: " << index);
      BLINKLOG(3, "readRespFromBuf Mac address replaced in module: %llu at index: %u", module, index);
      // The replaced entry follows word 1; its length comes from the chip, so it is held to the answer's
      // size. An entry shorter than the table's entries is no entry image: decoding it would read fields
      // the chip did not send, so it is traced and not handed on (the insert itself succeeded).
      std::uint32_t const readWords = dwc_read();
      std::uint32_t const answerBytes = readWords > 2 ? (readWords - 2) * 4 : 0;
      std::uint32_t const len = std::min(keldaSchanDataBytes(w0), answerBytes);
      if (len < answerBytes) {
        KELDA_QTRACE(trace, 0,
                     "readRespFromBuf"
                         << " replaced entry of " << len << " bytes is shorter than the table's "
                         << answerBytes << ": not decoded");
        BLINKLOG(0, "readRespFromBuf replaced entry of %u bytes is shorter than the table's %u: not decoded",
                 len, answerBytes);
      } else if (KeldaSchanMacProgrammerIf* p = programmer(); p->readsReplacedEntry()) {
        std::uint8_t entry[124] = {};
        std::memcpy(entry, buf + 8, len);
        MacEntry const replaced = p->populateMacEntry(entry, static_cast<int>(len));
        p->handleReplacedEntry(static_cast<int>(index), replaced);
      }
      KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramSuccess);
      break;
    }
    case l2RespDeleted:
      KELDA_QTRACE(trace, 3,
                   "readRespFromBuf"
                       << " Mac address deleted in module: " << module << " at index: " << index);
      BLINKLOG(3, "readRespFromBuf Mac address deleted in module: %llu at index: %u", module, index);
      KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramSuccess);
      break;
    case l2RespOld:
      KELDA_QTRACE(trace, 3,
                   "readRespFromBuf"
                       << " Mac address in module: " << module << " at index: " << index << " is old");
      BLINKLOG(3, "readRespFromBuf Mac address in module: %llu at index: %u is old", module, index);
      KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramSuccess);
      break;
    case l2RespOtherError:
      if (errInfo_ == l2ErrInfoModFifoFull) {
        KELDA_QTRACE(trace, 0,
                     "readRespFromBuf"
                         << " Error: Mod fifo full in module:" << module);
        BLINKLOG(0, "readRespFromBuf Error: Mod fifo full in module:%llu", module);
        KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramBusy);
      }
      break;
    default:  // 7 to 14
      KELDA_QTRACE(trace, 0,
                   "readRespFromBuf"
                       << " Error: Internal failure: " << resp << " in module: " << module);
      BLINKLOG(0, "readRespFromBuf Error: Internal failure: %u in module: %llu", resp, module);
      KeldaMacSchanCmd::cmdStatusIs(Ozo::macProgramFailed);
      break;
  }
  report("decoded");
  // Lets go of the programmer as programmerIs(nullptr) does, without the virtual call.
  programmer_ = nullptr;
  record_ = nullptr;
}

// ---- KeldaMacAddSchanCmd ---------------------------------------------------------------------------------

KeldaMacAddSchanCmd::KeldaMacAddSchanCmd(std::uint32_t hver, Nexo::EthAddr const& macaddr,
                                         std::uint32_t vlanId, Bridging::EntryType entryType,
                                         std::int64_t const& mcId, std::uint32_t classId,
                                         SchanAccel::Fapmask const& cmdmask, PortType portType,
                                         KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag,
                                         L2MemRegId memId, VxlanInfo vxlInfo)
    : KeldaMacAddSchanCmd(hver, {macaddr, vlanId, entryType, mcId, classId, portType, sp, lag, vxlInfo},
                          cmdmask, memId) {}

[[gnu::hot]] KeldaMacAddSchanCmd::KeldaMacAddSchanCmd(std::uint32_t hver, L2EntryFields const& fields,
                                                      SchanAccel::Fapmask const& cmdmask, L2MemRegId memId)
    : KeldaMacSchanCmd(hver), cmdmask_(cmdmask), fields_(fields), memId_(memId) {
  cmdTypeIs(Ozo::macCmdAddUnicast);
}

// Three cache lines on a 64-bit build (the members' order in the header keeps it there).
static_assert(sizeof(void*) != 8 || sizeof(KeldaMacAddSchanCmd) <= 192);

[[gnu::hot]] KeldaMacAddSchanCmd::~KeldaMacAddSchanCmd() = default;

[[gnu::hot]] std::uint32_t KeldaMacAddSchanCmd::dwc_write() const { return entryWordsOf(memId_) + 2u; }
[[gnu::hot]] std::uint32_t KeldaMacAddSchanCmd::dwc_read() const { return entryWordsOf(memId_) + 2u; }

void KeldaMacAddSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  Qit::TraceHandle& trace = typesTrace();
  QTRACE(trace, 8, "fillCmdIntoBuf");
  L2MemRegParam const& memParam = memParamInfo(memId_);
  KeldaSchanMacProgrammerIf const* p = programmer();
  std::uint32_t const words = memParam.entryWords() + 2u;
  KeldaCentral::ChipInfo const& chip = p->chipInfo();
  keldaFillSchanCmd(buf, words, memParam, memParam.version(), chip, memId_, keldaSchanL2Insert,
                    p->schanHver());
  QTRACE(trace, 5,
         "KeldaMacAddSchanCmd::"
             << "fillCmdIntoBuf"
             << " vesion: " << memParam.version() << " modId: " << modId() << " macaddr "
             << fields_.mac.stringValue() << " vlanId " << fields_.vlanId << " entryType "
             << fields_.entryType << " mcId " << fields_.mcId << " classId " << fields_.classId
             << " portType " << fields_.portType << " sp " << fields_.sp << " lag "
             << std::int32_t(fields_.lag) << " vfi " << fields_.vxlInfo.vfi() << " vp "
             << fields_.vxlInfo.vp());
  fillEntry(buf, *p, chip, memParam);
}

// Inline in the fill and in the request written ahead.
[[gnu::always_inline]] inline void KeldaMacAddSchanCmd::fillEntry(std::uint8_t* buf,
                                                                  KeldaSchanMacProgrammerIf const& p,
                                                                  KeldaCentral::ChipInfo const& chip,
                                                                  L2MemRegParam const& memParam) const {
  std::uint32_t w0;
  std::memcpy(&w0, buf, 4);
  p.fillL2Entry(static_cast<int>(chip.chipModel), memParam.version(), buf + 8, memParam.entryWords() * 4,
                static_cast<int>(keldaSchanDataBytes(w0)), fields_);
}

std::uint32_t KeldaMacAddSchanCmd::fillAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const {
  return fillKeyAhead(buf, bufWords, memId_, keldaSchanL2Insert, fields_.mac, fields_.vlanId,
                      fields_.entryType, fields_.vxlInfo);
}

[[gnu::hot]] SchanAccel::AheadRequest KeldaMacAddSchanCmd::fillCmdAheadIntoBuf(std::uint8_t* buf,
                                                                               std::uint32_t bufWords) const {
  AheadFill const a = aheadFill(bufWords, memId_);
  if (a.words == 0) return {};
  L2EntryFields const& fields = fields_;
  int const model = static_cast<int>(a.chip->chipModel);
  // Where the programmer's entry fill is the encoder's pack and its module's bits: the whole request in one
  // pass, with the header, address and new entry the fill's packer writes (its kept message is the same).
  // A programmer that keeps its module gives its bits for every destination but a trunk (aheadFill found
  // no trace of the fill on).
  L2EntryOwnBits const own = a.kept == nullptr ? a.p->insertOwnBits(fields)
                             : fields.portType == PortType::trunkPort
                                 ? L2EntryOwnBits::unknown()
                                 : moduleOwnBits(a.kept->module, fields.portType, fields.sp);
  if (own.known() && packRequestAhead(buf, a, memId_, keldaSchanL2Insert, fields, own)) return written(a);
  // Not for a trunk destination (the fill reads the LAG's members) nor the VXLAN form (its fill may stop the
  // agent), and a value too wide for the chip's entry stops the agent in the fill, after the previous
  // command's answer: entryFieldsFit refuses all three.
  if (!entryFieldsFit(model, fields)) return {};
  // As fillCmdIntoBuf writes it, where none of its traces is on.
  keldaFillSchanCmd(buf, a.words, *a.record, a.record->version(), *a.chip, memId_, keldaSchanL2Insert,
                    aheadHver(a));
  fillEntry(buf, *a.p, *a.chip, *a.record);
  filledAheadIs();
  return written(a);
}

// ---- KeldaMacDelSchanCmd ---------------------------------------------------------------------------------

[[gnu::hot]] KeldaMacDelSchanCmd::KeldaMacDelSchanCmd(std::uint32_t hver, Nexo::EthAddr const& macaddr,
                                                      std::uint32_t vlanId, Bridging::EntryType entryType,
                                                      SchanAccel::Fapmask const& cmdmask, L2MemRegId memId,
                                                      VxlanInfo vxlInfo)
    : KeldaMacSchanCmd(hver),
      macaddr_(macaddr),
      vlanId_(vlanId),
      entryType_(entryType),
      cmdmask_(cmdmask),
      memId_(memId),
      vxlInfo_(vxlInfo) {
  cmdTypeIs(Ozo::macCmdDelete);
}

[[gnu::hot]] KeldaMacDelSchanCmd::~KeldaMacDelSchanCmd() = default;

[[gnu::hot]] std::uint32_t KeldaMacDelSchanCmd::dwc_write() const { return entryWordsOf(memId_) + 2u; }
[[gnu::hot]] std::uint32_t KeldaMacDelSchanCmd::dwc_read() const { return entryWordsOf(memId_) + 2u; }

void KeldaMacDelSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  L2MemRegParam const& memParam = memParamInfo(memId_);
  KeldaSchanMacProgrammerIf const* p = programmer();
  std::uint32_t const words = memParam.entryWords() + 2u;
  KeldaCentral::ChipInfo const& chip = p->chipInfo();
  keldaFillSchanCmd(buf, words, memParam, memParam.version(), chip, memId_, keldaSchanL2Delete,
                    p->schanHver());
  fillEntry(buf, *p, chip, memParam);
}

// Inline in the fill and in the request written ahead.
[[gnu::always_inline]] inline void KeldaMacDelSchanCmd::fillEntry(std::uint8_t* buf,
                                                                  KeldaSchanMacProgrammerIf const& p,
                                                                  KeldaCentral::ChipInfo const& chip,
                                                                  L2MemRegParam const& memParam) const {
  L2EntryFields const f = entryFields();
  p.populateL2Entry(static_cast<int>(chip.chipModel), memParam.version(), buf + 8, memParam.entryWords() * 4,
                    f);
}

std::uint32_t KeldaMacDelSchanCmd::fillAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const {
  return fillKeyAhead(buf, bufWords, memId_, keldaSchanL2Delete, macaddr_, vlanId_, entryType_, vxlInfo_);
}

[[gnu::hot]] SchanAccel::AheadRequest KeldaMacDelSchanCmd::fillCmdAheadIntoBuf(std::uint8_t* buf,
                                                                               std::uint32_t bufWords) const {
  AheadFill const a = aheadFill(bufWords, memId_);
  if (a.words == 0) return {};
  // Where the programmer keeps what its fill reads, its entry fill is the encoder's: the whole request in
  // one pass, with the header, address and new entry the fill's packer writes, then the key and the fixed
  // destination (a delete carries no bits of the module). It refuses what entryFieldsFit refuses below.
  if (a.kept != nullptr) {
    // Without a trace on and for a key not of the VXLAN form, the key and its fixed destination go to the
    // model's delete pack at once.
    L2RequestHead head;
    if (a.quiet && !isL2VxlanForm(entryType_, vxlInfo_)) {
      if (requestHead(a, memId_, keldaSchanL2Delete, head) &&
          populateDeleteRequestUntraced(a.chip->chipModel, a.record->version(), buf,
                                        a.record->entryWords() * 4u, head, macaddr_, vlanId_, entryType_)) {
        filledAheadIs();
        return written(a);
      }
    } else if (packRequestAhead(buf, a, memId_, keldaSchanL2Delete, entryFields(), L2EntryOwnBits())) {
      return written(a);
    }
  }
  L2EntryFields const fields = entryFields();
  // Not for the VXLAN form (its fill may stop the agent), and a key too wide for the chip's entry stops the
  // agent in the fill, after the previous command's answer: entryFieldsFit refuses both.
  if (!entryFieldsFit(static_cast<int>(a.chip->chipModel), fields)) return {};
  // As fillCmdIntoBuf writes it (it writes no trace of its own).
  keldaFillSchanCmd(buf, a.words, *a.record, a.record->version(), *a.chip, memId_, keldaSchanL2Delete,
                    aheadHver(a));
  fillEntry(buf, *a.p, *a.chip, *a.record);
  filledAheadIs();
  return written(a);
}

// ---- factories -------------------------------------------------------------------------------------------

Qit::Ptr<KeldaMacSchanCmd> keldaMacSchanCmdFactory(std::uint32_t hver) { return new KeldaMacSchanCmd(hver); }

Qit::Ptr<KeldaMacAddSchanCmd> keldaMacAddSchanCmdFactory(
    std::uint32_t hver, Nexo::EthAddr const& macaddr, std::uint32_t vlanId, Bridging::EntryType entryType,
    std::int64_t const& mcId, std::uint32_t classId, SchanAccel::Fapmask const& cmdmask, PortType portType,
    KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag, L2MemRegId memId, VxlanInfo vxlInfo) {
  return keldaMacAddSchanCmdFactory(hver,
                                    {.mac = macaddr,
                                     .vlanId = vlanId,
                                     .entryType = entryType,
                                     .mcId = mcId,
                                     .classId = classId,
                                     .portType = portType,
                                     .sp = sp,
                                     .lag = lag,
                                     .vxlInfo = vxlInfo},
                                    cmdmask, memId);
}

[[gnu::hot]] Qit::Ptr<KeldaMacAddSchanCmd> keldaMacAddSchanCmdFactory(std::uint32_t hver,
                                                                      L2EntryFields const& fields,
                                                                      SchanAccel::Fapmask const& cmdmask,
                                                                      L2MemRegId memId) {
  return new KeldaMacAddSchanCmd(hver, fields, cmdmask, memId);
}

[[gnu::hot]] Qit::Ptr<KeldaMacDelSchanCmd> keldaMacDelSchanCmdFactory(
    std::uint32_t hver, Nexo::EthAddr const& macaddr, std::uint32_t vlanId, Bridging::EntryType entryType,
    SchanAccel::Fapmask const& cmdmask, L2MemRegId memId, VxlanInfo vxlInfo) {
  return new KeldaMacDelSchanCmd(hver, macaddr, vlanId, entryType, cmdmask, memId, vxlInfo);
}

}  // namespace KeldaL2

namespace KeldaL2 {

// ---- by-name access ------------------------------------------------------------------------------------

KELDA_SCHAN_REFLECT_OP(KeldaMacSchanCmd, KELDA_MAC_SCHAN_CMD_FIELDS)
KELDA_SCHAN_REFLECT_OP(KeldaMacAddSchanCmd, KELDA_MAC_ADD_SCHAN_CMD_FIELDS)
KELDA_SCHAN_REFLECT_OP(KeldaMacDelSchanCmd, KELDA_MAC_DEL_SCHAN_CMD_FIELDS)

// The list constructors read their arguments in the list's order: a missing or ill-typed argument is reported
// as the first one that is.
Qit::Ptr<KeldaMacSchanCmd> KeldaMacSchanCmd::qitConstruct(Qit::GenericIf::List const& list) {
  struct Arguments {
    std::uint32_t hver;
  };
  return keldaMacSchanCmdFactory(Reflect::listArguments<KeldaMacSchanCmd, Arguments>(list).hver);
}

Qit::Ptr<KeldaMacAddSchanCmd> KeldaMacAddSchanCmd::qitConstruct(Qit::GenericIf::List const& list) {
  struct Arguments {
    std::uint32_t hver;
    L2EntryFields fields;
    SchanAccel::Fapmask cmdmask;
    L2MemRegId memId;
  };
  auto const a = Reflect::listArguments<KeldaMacAddSchanCmd, Arguments>(list);
  return keldaMacAddSchanCmdFactory(a.hver, a.fields, a.cmdmask, a.memId);
}

Qit::Ptr<KeldaMacDelSchanCmd> KeldaMacDelSchanCmd::qitConstruct(Qit::GenericIf::List const& list) {
  struct Arguments {
    std::uint32_t hver;
    Nexo::EthAddr macaddr;
    std::uint32_t vlanId;
    Bridging::EntryType entryType;
    SchanAccel::Fapmask cmdmask;
    L2MemRegId memId;
    VxlanInfo vxlInfo;
  };
  auto const a = Reflect::listArguments<KeldaMacDelSchanCmd, Arguments>(list);
  return keldaMacDelSchanCmdFactory(a.hver, a.macaddr, a.vlanId, a.entryType, a.cmdmask, a.memId, a.vxlInfo);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaMacSchanCmd, "KeldaL2::KeldaMacSchanCmd", "KeldaCentral::ReadMemSchanCmd")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaMacAddSchanCmd, "KeldaL2::KeldaMacAddSchanCmd",
                      "KeldaL2::KeldaMacSchanCmd")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaMacDelSchanCmd, "KeldaL2::KeldaMacDelSchanCmd",
                      "KeldaL2::KeldaMacSchanCmd")
