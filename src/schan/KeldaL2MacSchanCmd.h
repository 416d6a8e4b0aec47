// The MAC insert and delete commands: one L2 table insert (opcode 36) or delete (opcode 46) of one MAC
// entry on one chip module, and the decoding of the chip's answer into the module's programming result.
//
// A module's MAC table programmer builds one command per MAC command record, sets its transaction id,
// module id and programmer, and queues it in a batch on the module's command ring. The ring asks the
// command for its sizes (`dwc_write`, `dwc_read`: entry words + 2, from the catalogue record of `memId` on
// the programmer's chip) and its chip mask, has it write its request (`fillCmdIntoBuf`: header, address of
// entry 0, the entry image with key and destination), and hands it the chip's answer
// (`readRespFromBuf`), which the common base decodes the same way for both commands. While an earlier
// command runs, the ring may ask for the look-ahead hint (`fillAheadIntoBuf`: header, address and the
// entry's key, no trace), which the chip uses to fetch the entry's bucket ahead, or for the whole request
// (`fillCmdAheadIntoBuf`), which it then sends as it is while the command says it holds
// (`filledAheadStill`). The request is written ahead only while no trace of the fill is on, and not for an
// entry whose fill reads a LAG's members or may stop the agent (a trunk destination, the VXLAN form); what
// else the fill reads (the command's fields, the programmer's chip and module, the catalogue, the chip's
// header version and VFI forwarding) no answer changes:
//
//   word 0  bits 31..26 answer opcode (37 or 47, either accepted), bit 6 error bit, 5..4 error code
//   word 1  bits 31..28 response type, 27..24 error information, 19..0 table index
//   word 2+ for response type 4: the entry the insert replaced (handed to the programmer only when the
//           answer's data byte count, bits 13..7 of word 0, covers a whole entry; a shorter one is traced)
//
//   response  0, 1 done   2 table full (3)   3 inserted   4 replaced   5 deleted   6 old   7..14 failed (4)
//             15 with error information 1: the modification FIFO is full, busy (2)
//
// and reports (transaction id, table index, status) to the programmer once. An error the ring reports
// while running the command (a failed S-channel address) marks it skipped: its answer then reports 4
// without being read.
//
// Borrows the programmer through its completion anchor; owns nothing. A command answered after its
// programmer went, or answered a second time (the decoded path lets go of the programmer), drops the
// answer with a trace: a late answer is never used.
#pragma once

#include <cstdint>

#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/ReadMemSchanCmd.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/BlockAlloc.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "SchanAccel/Fapmask.h"
#include "chip/KeldaL2MemRegParams.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"
#include "schan/KeldaL2SchanReflect.h"
#include "types/KeldaL2L2EntryFields.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"

namespace KeldaL2 {

struct L2RequestHead;

// The response types of an L2 insert or delete answer.
enum KeldaL2SchanRespType : int {
  l2RespDone = 0,
  l2RespDoneAlt = 1,
  l2RespTableFull = 2,
  l2RespInserted = 3,
  l2RespReplaced = 4,
  l2RespDeleted = 5,
  l2RespOld = 6,
  l2RespOtherError = 15,
};
// The error information of response type 15 that says the chip's L2 modification FIFO is full.
inline constexpr int l2ErrInfoModFifoFull = 1;

// The command's by-name members and list constructor arguments (schan/KeldaL2SchanReflect.h): the header
// version, into the record its qitConstruct fills.
#define KELDA_MAC_SCHAN_CMD_FIELDS(X)                                      \
  X(argument, hver, std::uint32_t, hver)                                   \
  X(operation, fillCmdIntoBuf, void(std::uint8_t*) const, "buf")           \
  X(operation, readRespFromBuf, void(std::uint8_t*), "buf")                \
  X(operation, isFailedAddrValid, bool(std::uint32_t) const, "failedAddr") \
  X(operation, handleCmdError, void(std::uint32_t), "failedAddr")          \
  X(readWrite, transactionId, std::uint64_t)                               \
  X(readWrite, cmdType, Ozo::IndirectAccessMacCmdType)                     \
  X(readWrite, respType, int)                                              \
  X(readWrite, tblIndex, std::uint32_t)                                    \
  X(readWrite, errInfo, int)                                               \
  X(readWrite, cmdStatus, Ozo::MacProgramStatus)                           \
  X(readWrite, programmer, KeldaSchanMacProgrammerIf*)                     \
  X(readWrite, modId, std::uint64_t)                                       \
  X(readWrite, cmdSkipped, bool)

class KeldaMacSchanCmd : public KeldaCentral::ReadMemSchanCmd {
  KELDA_SCHAN_FIELDS(KeldaCentral::ReadMemSchanCmd, "KeldaL2::KeldaMacSchanCmd", KELDA_MAC_SCHAN_CMD_FIELDS)
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<KeldaMacSchanCmd> qitConstruct(Qit::GenericIf::List const& args);

 public:
  explicit KeldaMacSchanCmd(std::uint32_t hver);

  // A bare command carries no message: no words, no chips; its fill is a broken invariant.
  std::uint32_t dwc_write() const override { return 0; }
  std::uint32_t dwc_read() const override { return 0; }
  SchanAccel::Fapmask fapmask() const override { return SchanAccel::Fapmask(); }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  void readRespFromBuf(std::uint8_t const* buf) override;
  bool isFailedAddrValid(std::uint32_t failedAddr) const override;
  void handleCmdError(std::uint32_t failedAddr) override;

  std::uint64_t transactionId() const { return transactionId_; }
  Ozo::IndirectAccessMacCmdType cmdType() const { return cmdType_; }
  int respType() const { return respType_; }
  std::uint32_t tblIndex() const { return tblIndex_; }
  int errInfo() const { return errInfo_; }
  Ozo::MacProgramStatus cmdStatus() const { return cmdStatus_; }
  // The programmer, or null (never set, let go after the answer, or gone).
  KeldaSchanMacProgrammerIf* programmer() const { return programmer_ ? programmer_->target() : nullptr; }
  std::uint64_t modId() const { return modId_; }
  bool cmdSkipped() const { return cmdSkipped_; }

  virtual void transactionIdIs(std::uint64_t const& v) { transactionId_ = v; }
  virtual void cmdTypeIs(Ozo::IndirectAccessMacCmdType v) { cmdType_ = v; }
  virtual void respTypeIs(int v) { respType_ = v; }
  virtual void tblIndexIs(std::uint32_t v) { tblIndex_ = v; }
  virtual void errInfoIs(int v) { errInfo_ = v; }
  virtual void cmdStatusIs(Ozo::MacProgramStatus v) { cmdStatus_ = v; }
  // Inline: set once per command, by the programmer that made it.
  virtual void programmerIs(KeldaSchanMacProgrammerIf* p) {
    if (p != nullptr)
      programmer_ = p->completionAnchor();
    else
      programmer_ = nullptr;
    record_ = nullptr;  // another programmer may be of another chip model
    filledAhead_ = false;
  }
  virtual void modIdIs(std::uint64_t v) { modId_ = v; }
  void cmdSkippedIs(bool v) override { cmdSkipped_ = v; }

 protected:
  // The catalogue record of `memId` on the programmer's chip; none (or no programmer) is a broken
  // invariant ("memParamInfo"). Found on the first call after the programmer was set and kept (the
  // catalogue's records live as long as the process): the ring asks for the sizes four times and the
  // fill once per command.
  L2MemRegParam const& memParamInfo(L2MemRegId memId) const;
  // The record's entry words, as memParamInfo finds them; the record kept for a programmer still there is
  // read in place (the sizes the ring asks for).
  std::uint32_t entryWordsOf(L2MemRegId memId) const {
    L2MemRegParam const* record = record_;
    if (record == nullptr || programmer() == nullptr) [[unlikely]]
      record = &memParamInfo(memId);
    return record->entryWords();
  }
  // The look-ahead hint of an insert or delete (`opcode`): header, address and the entry's key fields as the
  // fill writes them, the rest zero; 0 (no hint) without a programmer or a catalogue record, while a trace
  // of the fill could write, or when the request is longer than bufWords.
  std::uint32_t fillKeyAhead(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegId memId, std::uint8_t opcode,
                             Nexo::EthAddr const& macaddr, std::uint32_t vlanId,
                             Bridging::EntryType entryType, VxlanInfo const& vxlInfo) const;
  // What the whole request written ahead (fillCmdAheadIntoBuf) is written with: the programmer, its chip,
  // the catalogue record (kept as memParamInfo keeps it) and the request's words; words 0 where it is not
  // written: without a programmer or a catalogue record, while a trace of the fill could write, or when
  // the request is longer than bufWords.
  struct AheadFill {
    KeldaSchanMacProgrammerIf const* p = nullptr;
    KeldaCentral::ChipInfo const* chip = nullptr;
    L2MemRegParam const* record = nullptr;
    std::uint32_t words = 0;
    // What the programmer keeps for the fill (its chip, header version reader, module), or null: ask it.
    KeldaSchanMacProgrammerIf::FillKept const* kept = nullptr;
    // No trace of the process was on (Qit::TraceHandle::anyFormats() read 0).
    bool quiet = false;
  };
  AheadFill aheadFill(std::uint32_t bufWords, L2MemRegId memId) const;
  // What the ring is told of a request written ahead with `a`: its words, and as many for the answer (the
  // sizes dwc_write and dwc_read give from the same record).
  static SchanAccel::AheadRequest written(AheadFill const& a) { return {a.words, a.words}; }
  static std::uint32_t aheadHver(AheadFill const& a);
  // The header and address words of an insert or delete (`opcode`) and its new entry's key type, as the
  // packer writes them; false where the one pass below refuses the request (no key type, a data byte count
  // the header cannot hold).
  static bool requestHead(AheadFill const& a, L2MemRegId memId, std::uint8_t opcode, L2RequestHead& head);
  // The whole request of an insert or delete (`opcode`) in one pass (populateInsertRequest: the packer's
  // header, address and new entry, then `fields` and `own`), marked written ahead; false, nothing marked,
  // where that pass refuses it.
  bool packRequestAhead(std::uint8_t* buf, AheadFill const& a, L2MemRegId memId, std::uint8_t opcode,
                        L2EntryFields const& fields, L2EntryOwnBits own) const;
  // Marks the request written ahead: it holds until the programmer is set again (filledAheadStill).
  void filledAheadIs() const { filledAhead_ = true; }

 public:
  // The request written ahead still holds: the same programmer (so the same sizes; the chips are the
  // command's own), and still no trace of the fill on.
  bool filledAheadStill() const override;

 private:
  // Reports `cmdStatus` to the programmer; false (traced) when there is none to report to.
  bool report(char const* path);
  // The whole decode of an answer, which readRespFromBuf leaves to it but for a plain success while nothing
  // traces or logs.
  struct WholeDecode {};
  void readRespFromBuf(std::uint8_t const* buf, WholeDecode);
  // Stores the response type, table index and error information of an answer's word 1.
  void answerWordIs(std::uint32_t w1);

  std::uint64_t transactionId_ = 0;
  Ozo::IndirectAccessMacCmdType cmdType_ = Ozo::macCmdAddUnicast;
  int respType_ = 0;
  std::uint32_t tblIndex_ = 0;
  int errInfo_ = 0;
  Ozo::MacProgramStatus cmdStatus_ = Ozo::macProgramFailed;
  // The two flags fill the place before the pointers, so that a command's own members start right after
  // modId_ (the insert's entry and chip mask then keep it at three cache lines).
  bool cmdSkipped_ = false;
  mutable bool filledAhead_ = false;  // fillCmdAheadIntoBuf wrote the request for this programmer
  Qit::Ptr<KeldaSchanMacProgrammerIf::Anchor> programmer_;
  mutable L2MemRegParam const* record_ = nullptr;  // of the programmer's chip, once found
  std::uint64_t modId_ = 0;
};

// Made and dropped once per MAC insert and module, and a table download holds one per entry at once: cells
// come from the class's blocks (Qit::BlockAlloc). Final, as the delete: what the programmer and the ring
// call on a command of the exact type goes without the vtable.
// The insert's by-name members and list constructor arguments: the header version and the constructor
// members, into the record its qitConstruct fills (the entry's fields, chip mask and memory).
#define KELDA_MAC_ADD_SCHAN_CMD_FIELDS(X)                          \
  X(argument, hver, std::uint32_t, hver)                           \
  X(computed, dwc_write, std::uint32_t)                            \
  X(computed, dwc_read, std::uint32_t)                             \
  X(computed, fapmask, SchanAccel::Fapmask)                        \
  X(constructor, macaddr, Nexo::EthAddr, fields.mac)               \
  X(constructor, vlanId, std::uint32_t, fields.vlanId)             \
  X(constructor, entryType, Bridging::EntryType, fields.entryType) \
  X(constructor, mcId, std::int64_t, fields.mcId)                  \
  X(constructor, classId, std::uint32_t, fields.classId)           \
  X(constructor, cmdmask, SchanAccel::Fapmask, cmdmask)            \
  X(constructor, portType, PortType, fields.portType)              \
  X(constructor, sp, KeldaCentral::KeldaPortId, fields.sp)         \
  X(constructor, lag, KeldaCentral::KeldaLag, fields.lag)          \
  X(constructor, memId, L2MemRegId, memId)                         \
  X(constructor, vxlInfo, VxlanInfo, fields.vxlInfo)

class KeldaMacAddSchanCmd final : public KeldaMacSchanCmd, public Qit::BlockAlloc<KeldaMacAddSchanCmd> {
  KELDA_SCHAN_FIELDS(KeldaMacSchanCmd, "KeldaL2::KeldaMacAddSchanCmd", KELDA_MAC_ADD_SCHAN_CMD_FIELDS)
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<KeldaMacAddSchanCmd> qitConstruct(Qit::GenericIf::List const& args);

 public:
  ~KeldaMacAddSchanCmd() override;
  KeldaMacAddSchanCmd(std::uint32_t hver, Nexo::EthAddr const& macaddr, std::uint32_t vlanId,
                      Bridging::EntryType entryType, std::int64_t const& mcId, std::uint32_t classId,
                      SchanAccel::Fapmask const& cmdmask, PortType portType,
                      KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag, L2MemRegId memId,
                      VxlanInfo vxlInfo);
  // The same with the entry's fields at once (mac, vlanId, entryType, mcId, classId, portType, sp, lag,
  // vxlInfo).
  KeldaMacAddSchanCmd(std::uint32_t hver, L2EntryFields const& fields, SchanAccel::Fapmask const& cmdmask,
                      L2MemRegId memId);

  std::uint32_t dwc_write() const override;
  std::uint32_t dwc_read() const override;
  SchanAccel::Fapmask fapmask() const override { return cmdmask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  std::uint32_t fillAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const override;
  SchanAccel::AheadRequest fillCmdAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const override;

  Nexo::EthAddr const& macaddr() const { return fields_.mac; }
  std::uint32_t vlanId() const { return fields_.vlanId; }
  Bridging::EntryType entryType() const { return fields_.entryType; }
  std::int64_t mcId() const { return fields_.mcId; }
  std::uint32_t classId() const { return fields_.classId; }
  SchanAccel::Fapmask const& cmdmask() const { return cmdmask_; }
  PortType portType() const { return fields_.portType; }
  KeldaCentral::KeldaPortId const& sp() const { return fields_.sp; }
  KeldaCentral::KeldaLag lag() const { return fields_.lag; }
  L2MemRegId memId() const { return memId_; }
  VxlanInfo vxlInfo() const { return fields_.vxlInfo; }
  // The entry the insert writes: its key, entry type, destination and class id.
  L2EntryFields entryFields() const { return fields_; }

 private:
  // The entry image after the header the fill wrote (the fill's last step; no trace).
  void fillEntry(std::uint8_t* buf, KeldaSchanMacProgrammerIf const& p, KeldaCentral::ChipInfo const& chip,
                 L2MemRegParam const& memParam) const;

  // The entry's fields as one struct, which the fill hands on by reference. The chip mask goes first and
  // the memory after the struct, in its tail padding ([[no_unique_address]]): the command stays at 192
  // bytes (three cache lines, which the ring fetches ahead).
  SchanAccel::Fapmask cmdmask_;
  [[no_unique_address]] L2EntryFields fields_;
  L2MemRegId memId_;
};

// The delete's by-name members and list constructor arguments: the header version and the constructor
// members, into the record its qitConstruct fills.
#define KELDA_MAC_DEL_SCHAN_CMD_FIELDS(X)                   \
  X(argument, hver, std::uint32_t, hver)                    \
  X(computed, dwc_write, std::uint32_t)                     \
  X(computed, dwc_read, std::uint32_t)                      \
  X(computed, fapmask, SchanAccel::Fapmask)                 \
  X(constructor, macaddr, Nexo::EthAddr, macaddr)           \
  X(constructor, vlanId, std::uint32_t, vlanId)             \
  X(constructor, entryType, Bridging::EntryType, entryType) \
  X(constructor, cmdmask, SchanAccel::Fapmask, cmdmask)     \
  X(constructor, memId, L2MemRegId, memId)                  \
  X(constructor, vxlInfo, VxlanInfo, vxlInfo)

class KeldaMacDelSchanCmd final : public KeldaMacSchanCmd, public Qit::BlockAlloc<KeldaMacDelSchanCmd> {
  KELDA_SCHAN_FIELDS(KeldaMacSchanCmd, "KeldaL2::KeldaMacDelSchanCmd", KELDA_MAC_DEL_SCHAN_CMD_FIELDS)
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<KeldaMacDelSchanCmd> qitConstruct(Qit::GenericIf::List const& args);

 public:
  ~KeldaMacDelSchanCmd() override;
  KeldaMacDelSchanCmd(std::uint32_t hver, Nexo::EthAddr const& macaddr, std::uint32_t vlanId,
                      Bridging::EntryType entryType, SchanAccel::Fapmask const& cmdmask, L2MemRegId memId,
                      VxlanInfo vxlInfo);

  std::uint32_t dwc_write() const override;
  std::uint32_t dwc_read() const override;
  SchanAccel::Fapmask fapmask() const override { return cmdmask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  std::uint32_t fillAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const override;
  SchanAccel::AheadRequest fillCmdAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const override;

  Nexo::EthAddr const& macaddr() const { return macaddr_; }
  std::uint32_t vlanId() const { return vlanId_; }
  Bridging::EntryType entryType() const { return entryType_; }
  SchanAccel::Fapmask const& cmdmask() const { return cmdmask_; }
  L2MemRegId memId() const { return memId_; }
  VxlanInfo vxlInfo() const { return vxlInfo_; }

 private:
  // The entry the delete writes: its key, with the fixed "none" destination.
  L2EntryFields entryFields() const { return deleteEntryFields(macaddr_, vlanId_, entryType_, vxlInfo_); }
  // The entry image after the header the fill wrote: entryFields.
  void fillEntry(std::uint8_t* buf, KeldaSchanMacProgrammerIf const& p, KeldaCentral::ChipInfo const& chip,
                 L2MemRegParam const& memParam) const;

  Nexo::EthAddr macaddr_;
  std::uint32_t vlanId_;
  Bridging::EntryType entryType_;
  SchanAccel::Fapmask cmdmask_;
  L2MemRegId memId_;
  VxlanInfo vxlInfo_;
};

Qit::Ptr<KeldaMacSchanCmd> keldaMacSchanCmdFactory(std::uint32_t hver);
Qit::Ptr<KeldaMacAddSchanCmd> keldaMacAddSchanCmdFactory(
    std::uint32_t hver, Nexo::EthAddr const& macaddr, std::uint32_t vlanId, Bridging::EntryType entryType,
    std::int64_t const& mcId, std::uint32_t classId, SchanAccel::Fapmask const& cmdmask, PortType portType,
    KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag, L2MemRegId memId, VxlanInfo vxlInfo);
Qit::Ptr<KeldaMacAddSchanCmd> keldaMacAddSchanCmdFactory(std::uint32_t hver, L2EntryFields const& fields,
                                                         SchanAccel::Fapmask const& cmdmask,
                                                         L2MemRegId memId);
Qit::Ptr<KeldaMacDelSchanCmd> keldaMacDelSchanCmdFactory(std::uint32_t hver, Nexo::EthAddr const& macaddr,
                                                         std::uint32_t vlanId, Bridging::EntryType entryType,
                                                         SchanAccel::Fapmask const& cmdmask, L2MemRegId memId,
                                                         VxlanInfo vxlInfo);

}  // namespace KeldaL2
