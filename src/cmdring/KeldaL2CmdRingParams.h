// The two value records of command-ring writes: what addresses one table-write command, and one 32-bit
// register write.
//
// SchanCmdParam is copied into every table-write command (KeldaL2CmdRingPrgm.h): the chips (`cmdmask`),
// the entry's transaction id, command type, table, entry, chip address, where the entry's image lies in
// the mapped shadow (`dmaAddr`, an address of this process), the S-channel blocks, the entry size and the
// trace level. `module` is carried but never read. RegWriteParam is the argument of the accelerator's
// register writer: every attached chip gets `regVal` at `regAddr` + `offset`.
//
// Both are plain values with the framework's text form, "Value('KeldaL2::SchanCmdParam', ** {'cmdmask':
// {0,3}, ...})", read back in any attribute order. A number that does not fit its attribute (an `offset`
// of 300, an address above 32 bits) is a range error raised with the attribute's name, so a by-name write
// never reaches another register than the one named.
#pragma once

#include <cstdint>
#include <ostream>

#include "KeldaCentral/CmdsType.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/SchanCmdParam.h"
#include "Qit/Types.h"
#include "SchanAccel/Fapmask.h"
#include "types/KeldaL2Reflect.h"

namespace KeldaL2 {

class SchanCmdParam : public KeldaCentral::SchanCmdParamBcast {
 public:
  SchanCmdParam() = default;
  SchanCmdParam(SchanAccel::Fapmask const& cmdmask, std::uint64_t transactionId,
                KeldaCentral::CmdsType cmdsType, KeldaCentral::TableId tableId, std::uint32_t entryId,
                std::uint32_t addr, std::uint64_t dmaAddr, std::uint32_t srcBlk, std::uint32_t dstBlk,
                std::uint32_t entrySzWords, std::uint32_t traceLvl)
      : SchanCmdParamBcast(cmdmask, transactionId),
        cmdsType_(cmdsType),
        tableId_(tableId),
        entryId_(entryId),
        addr_(addr),
        dmaAddr_(dmaAddr),
        srcBlk_(srcBlk),
        dstBlk_(dstBlk),
        entrySzWords_(entrySzWords),
        traceLvl_(traceLvl) {}
  // Reads the text form from `pos`, leaving `pos` after it.
  SchanCmdParam(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  KeldaCentral::CmdsType cmdsType() const { return cmdsType_; }
  void cmdsTypeIs(KeldaCentral::CmdsType v) { cmdsType_ = v; }
  KeldaCentral::TableId tableId() const { return tableId_; }
  void tableIdIs(KeldaCentral::TableId v) { tableId_ = v; }
  std::uint32_t entryId() const { return entryId_; }
  void entryIdIs(std::uint32_t v) { entryId_ = v; }
  std::uint32_t addr() const { return addr_; }
  void addrIs(std::uint32_t v) { addr_ = v; }
  std::uint64_t dmaAddr() const { return dmaAddr_; }
  void dmaAddrIs(std::uint64_t v) { dmaAddr_ = v; }
  std::uint32_t srcBlk() const { return srcBlk_; }
  void srcBlkIs(std::uint32_t v) { srcBlk_ = v; }
  std::uint32_t dstBlk() const { return dstBlk_; }
  void dstBlkIs(std::uint32_t v) { dstBlk_ = v; }
  std::uint32_t entrySzWords() const { return entrySzWords_; }
  void entrySzWordsIs(std::uint32_t v) { entrySzWords_ = v; }
  std::uint32_t traceLvl() const { return traceLvl_; }
  void traceLvlIs(std::uint32_t v) { traceLvl_ = v; }
  std::uint32_t module() const { return module_; }
  void moduleIs(std::uint32_t v) { module_ = v; }

  KELDAL2_REFLECTED_VALUE(SchanCmdParam, "KeldaL2::SchanCmdParam")

  friend bool operator==(SchanCmdParam const& a, SchanCmdParam const& b);
  // Over the ten own attributes in order (cmdsType and tableId as signed numbers); cmdmask and
  // transactionId take no part.
  friend bool operator<(SchanCmdParam const& a, SchanCmdParam const& b);
  friend bool operator>(SchanCmdParam const& a, SchanCmdParam const& b) { return b < a; }
  friend bool operator<=(SchanCmdParam const& a, SchanCmdParam const& b) { return !(b < a); }
  friend bool operator>=(SchanCmdParam const& a, SchanCmdParam const& b) { return !(a < b); }

 private:
  KeldaCentral::CmdsType cmdsType_ = KeldaCentral::CmdsType(0);
  KeldaCentral::TableId tableId_ = KeldaCentral::TableId(0);
  std::uint32_t entryId_ = 0;
  std::uint32_t addr_ = 0;
  std::uint64_t dmaAddr_ = 0;
  std::uint32_t srcBlk_ = 0;
  std::uint32_t dstBlk_ = 0;
  std::uint32_t entrySzWords_ = 0;
  std::uint32_t traceLvl_ = 0;
  std::uint32_t module_ = 0;
};

Qit::String8 valueToStrep(SchanCmdParam const& v);
std::ostream& operator<<(std::ostream& os, SchanCmdParam const& v);

class RegWriteParam {
 public:
  RegWriteParam() = default;
  RegWriteParam(Qit::Name regName, KeldaCentral::ModId modId, std::uint32_t srcBlk, std::uint32_t dstBlk,
                std::uint32_t regAddr, std::uint8_t offset, std::uint32_t regVal)
      : regName_(std::move(regName)),
        modId_(modId),
        srcBlk_(srcBlk),
        dstBlk_(dstBlk),
        regAddr_(regAddr),
        offset_(offset),
        regVal_(regVal) {}
  RegWriteParam(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  Qit::Name const& regName() const { return regName_; }
  void regNameIs(Qit::Name const& v) { regName_ = v; }
  KeldaCentral::ModId modId() const { return modId_; }
  void modIdIs(KeldaCentral::ModId v) { modId_ = v; }
  std::uint32_t srcBlk() const { return srcBlk_; }
  void srcBlkIs(std::uint32_t v) { srcBlk_ = v; }
  std::uint32_t dstBlk() const { return dstBlk_; }
  void dstBlkIs(std::uint32_t v) { dstBlk_ = v; }
  std::uint32_t regAddr() const { return regAddr_; }
  void regAddrIs(std::uint32_t v) { regAddr_ = v; }
  std::uint8_t offset() const { return offset_; }
  void offsetIs(std::uint8_t v) { offset_ = v; }
  std::uint32_t regVal() const { return regVal_; }
  void regValIs(std::uint32_t v) { regVal_ = v; }

  KELDAL2_REFLECTED_VALUE(RegWriteParam, "KeldaL2::RegWriteParam")

  friend bool operator==(RegWriteParam const&, RegWriteParam const&) = default;

 private:
  Qit::Name regName_;
  KeldaCentral::ModId modId_;
  std::uint32_t srcBlk_ = 0;
  std::uint32_t dstBlk_ = 0;
  std::uint32_t regAddr_ = 0;
  std::uint8_t offset_ = 0;
  std::uint32_t regVal_ = 0;
};

Qit::String8 valueToStrep(RegWriteParam const& v);
std::ostream& operator<<(std::ostream& os, RegWriteParam const& v);

}  // namespace KeldaL2
