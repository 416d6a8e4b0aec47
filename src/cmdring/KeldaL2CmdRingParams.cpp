/*
 * Turns the two parameter records of command-ring writes into text and back, and exposes them to
 * by-name and positional access. The text constructors hand a cursor to Qit::parseValueText, whose
 * callback matches one attribute name at a time and reads its value from that same cursor.
 * Printing goes the other way through operator<<, which valueToStrep wraps. The qitRows tables
 * pair a reader and a setter with each listed attribute, while qitConstruct builds a record from
 * arguments in constructor order. An attribute's name is therefore repeated in several places, and
 * these must change together.
 */
#include "cmdring/KeldaL2CmdRingParams.h"

#include <sstream>
#include <tuple>

#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace KeldaL2 {

namespace {

using It = Qit::StrIt;

// "{0,3}": the chips between braces.
SchanAccel::Fapmask readFapmask(It& pos, It end) {
  // Moves the caller's cursor past the closing brace and passes on the text with both braces: from
  // " {0,3}, 'addr'" it hands "{0,3}" to fapmaskFromStrep and leaves pos at the comma. What stands
  // between the braces is not examined here.
  Qit::skipWhite(pos, end);
  It const start = pos;
  while (pos != end && *pos != '}') ++pos;
  // This test must come before the increment below, since stepping past end would be invalid. Text
  // such as "{0,3" or an empty rest ends here with a range error.
  if (pos == end) Qit::throwRangeException("premature end of Fapmask");
  ++pos;
  return SchanAccel::fapmaskFromStrep(std::string(start, pos));
}

// Reads the enum as an unsigned 32-bit number and casts it. The number is not compared with the
// known enumerators here.
template <class E>
E readEnumNumber(It& pos, It end) {
  return static_cast<E>(Qit::readOne<std::uint32_t>(pos, end));
}

}  // namespace

SchanCmdParam::SchanCmdParam(It& pos, It const& end) {
  // The lambda captures pos by reference, so each read advances the cursor that parseValueText
  // goes on with. Attributes missing from the text keep the defaults from the member initializers.
  Qit::parseValueText("KeldaL2::SchanCmdParam", pos, end, [&](Qit::String8 const& name) {
    if (name == "cmdmask") {
      // The mask and the transaction id belong to the base class and go through its setters; the
      // branches after them assign this class's own fields directly.
      cmdmaskIs(readFapmask(pos, end));
    } else if (name == "transactionId") {
      transactionIdIs(Qit::readOne<std::uint64_t>(pos, end));
    } else if (name == "cmdsType") {
      cmdsType_ = readEnumNumber<KeldaCentral::CmdsType>(pos, end);
    } else if (name == "tableId") {
      tableId_ = readEnumNumber<KeldaCentral::TableId>(pos, end);
    } else if (name == "entryId") {
      entryId_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "addr") {
      addr_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "dmaAddr") {
      dmaAddr_ = Qit::readOne<std::uint64_t>(pos, end);
    } else if (name == "srcBlk") {
      srcBlk_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "dstBlk") {
      dstBlk_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "entrySzWords") {
      entrySzWords_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "traceLvl") {
      traceLvl_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "module") {
      module_ = Qit::readOne<std::uint32_t>(pos, end);
    } else {
      // False reports that the name is no attribute of this record; nothing has been read from the
      // cursor for it.
      return false;
    }
    return true;
  });
}

bool operator==(SchanCmdParam const& a, SchanCmdParam const& b) {
  // The casts select the base class's comparison for the inherited part. Without them this
  // operator would call itself without end.
  return static_cast<KeldaCentral::SchanCmdParamBcast const&>(a) ==
             static_cast<KeldaCentral::SchanCmdParamBcast const&>(b) &&
         a.cmdsType_ == b.cmdsType_ && a.tableId_ == b.tableId_ && a.entryId_ == b.entryId_ &&
         a.addr_ == b.addr_ && a.dmaAddr_ == b.dmaAddr_ && a.srcBlk_ == b.srcBlk_ && a.dstBlk_ == b.dstBlk_ &&
         a.entrySzWords_ == b.entrySzWords_ && a.traceLvl_ == b.traceLvl_ && a.module_ == b.module_;
}

bool operator<(SchanCmdParam const& a, SchanCmdParam const& b) {
  // The tuple compares field by field, so a later field counts only when all earlier ones are
  // equal. Two records that differ only in transactionId, say 1 and 2, are unequal under
  // operator== yet neither is less, so an ordered set would keep just one of them.
  auto key = [](SchanCmdParam const& p) {
    // The signed casts affect the order: a cmdsType numbered 0x80000000 becomes negative and sorts
    // before 0.
    return std::make_tuple(static_cast<std::int32_t>(p.cmdsType_), static_cast<std::int32_t>(p.tableId_),
                           p.entryId_, p.addr_, p.dmaAddr_, p.srcBlk_, p.dstBlk_, p.entrySzWords_,
                           p.traceLvl_, p.module_);
  };
  return key(a) < key(b);
}

// The attribute names written here have to match the branches of the text constructor, or the
// output could not be read back. Their order is free, because that constructor looks each one up
// by name.
std::ostream& operator<<(std::ostream& os, SchanCmdParam const& v) {
  return os << "Value('KeldaL2::SchanCmdParam', ** {'cmdmask': " << SchanAccel::valueToStrep(v.cmdmask())
            << ", 'transactionId': " << v.transactionId() << ", 'cmdsType': " << v.cmdsType()
            << ", 'tableId': " << v.tableId() << ", 'entryId': " << v.entryId() << ", 'addr': " << v.addr()
            << ", 'dmaAddr': " << v.dmaAddr() << ", 'srcBlk': " << v.srcBlk() << ", 'dstBlk': " << v.dstBlk()
            << ", 'entrySzWords': " << v.entrySzWords() << ", 'traceLvl': " << v.traceLvl()
            << ", 'module': " << v.module() << "})";
}

Qit::String8 valueToStrep(SchanCmdParam const& v) {
  std::ostringstream os;
  os << v;
  return Qit::String8(os.str());
}

// cmdmask has no row, so it cannot be reached through this table, although the text form and
// qitConstruct both carry it.
std::vector<reflect::Row<SchanCmdParam>> const& SchanCmdParam::qitRows() {
  using V = SchanCmdParam;
  using reflect::reader;
  using reflect::setter;
  // Built once, on the first call, and kept for the rest of the program, so the returned reference
  // stays valid. The two enums cross this table as plain 32-bit numbers, converted in both
  // directions by the lambdas.
  static std::vector<reflect::Row<V>> const rows = {
      {"transactionId", 3, reader<V>([](V& v) { return v.transactionId(); }),
       setter<V, std::uint64_t>("transactionId", [](V& v, std::uint64_t x) { v.transactionIdIs(x); })},
      {"cmdsType", 4, reader<V>([](V& v) { return static_cast<std::uint32_t>(v.cmdsType()); }),
       setter<V, std::uint32_t>("cmdsType",
                                [](V& v, std::uint32_t x) { v.cmdsTypeIs(KeldaCentral::CmdsType(x)); })},
      {"tableId", 5, reader<V>([](V& v) { return static_cast<std::uint32_t>(v.tableId()); }),
       setter<V, std::uint32_t>("tableId",
                                [](V& v, std::uint32_t x) { v.tableIdIs(KeldaCentral::TableId(x)); })},
      {"entryId", 6, reader<V>([](V& v) { return v.entryId(); }),
       setter<V, std::uint32_t>("entryId", [](V& v, std::uint32_t x) { v.entryIdIs(x); })},
      {"addr", 7, reader<V>([](V& v) { return v.addr(); }),
       setter<V, std::uint32_t>("addr", [](V& v, std::uint32_t x) { v.addrIs(x); })},
      {"dmaAddr", 8, reader<V>([](V& v) { return v.dmaAddr(); }),
       setter<V, std::uint64_t>("dmaAddr", [](V& v, std::uint64_t x) { v.dmaAddrIs(x); })},
      {"srcBlk", 9, reader<V>([](V& v) { return v.srcBlk(); }),
       setter<V, std::uint32_t>("srcBlk", [](V& v, std::uint32_t x) { v.srcBlkIs(x); })},
      {"dstBlk", 10, reader<V>([](V& v) { return v.dstBlk(); }),
       setter<V, std::uint32_t>("dstBlk", [](V& v, std::uint32_t x) { v.dstBlkIs(x); })},
      {"entrySzWords", 11, reader<V>([](V& v) { return v.entrySzWords(); }),
       setter<V, std::uint32_t>("entrySzWords", [](V& v, std::uint32_t x) { v.entrySzWordsIs(x); })},
      {"traceLvl", 12, reader<V>([](V& v) { return v.traceLvl(); }),
       setter<V, std::uint32_t>("traceLvl", [](V& v, std::uint32_t x) { v.traceLvlIs(x); })},
      {"module", 13, reader<V>([](V& v) { return v.module(); }),
       setter<V, std::uint32_t>("module", [](V& v, std::uint32_t x) { v.moduleIs(x); })},
  };
  return rows;
}

// Works like the SchanCmdParam text constructor: absent attributes keep their defaults, and an
// unknown name returns false.
RegWriteParam::RegWriteParam(It& pos, It const& end) {
  Qit::parseValueText("KeldaL2::RegWriteParam", pos, end, [&](Qit::String8 const& name) {
    if (name == "regName") {
      regName_ = Qit::readOne<Qit::Name>(pos, end);
    } else if (name == "modId") {
      modId_ = Qit::readOne<KeldaCentral::ModId>(pos, end);
    } else if (name == "srcBlk") {
      srcBlk_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "dstBlk") {
      dstBlk_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "regAddr") {
      regAddr_ = Qit::readOne<std::uint32_t>(pos, end);
    } else if (name == "offset") {
      // Read straight into the field's 8-bit type, unlike the row setter and qitConstruct, which
      // take 32 bits and check the range themselves.
      offset_ = Qit::readOne<std::uint8_t>(pos, end);
    } else if (name == "regVal") {
      regVal_ = Qit::readOne<std::uint32_t>(pos, end);
    } else {
      return false;
    }
    return true;
  });
}

std::ostream& operator<<(std::ostream& os, RegWriteParam const& v) {
  os << "Value('KeldaL2::RegWriteParam', ** {'regName': ";
  // The name is free text, so it is written quoted, unlike the numbers that follow.
  os << Qit::quoted(v.regName());
  // offset is widened because a stream prints a std::uint8_t as a character: 65 would come out as
  // "A" instead of 65.
  return os << ", 'modId': " << v.modId() << ", 'srcBlk': " << v.srcBlk() << ", 'dstBlk': " << v.dstBlk()
            << ", 'regAddr': " << v.regAddr() << ", 'offset': " << static_cast<unsigned>(v.offset())
            << ", 'regVal': " << v.regVal() << "})";
}

Qit::String8 valueToStrep(RegWriteParam const& v) {
  std::ostringstream os;
  os << v;
  return Qit::String8(os.str());
}

std::vector<reflect::Row<RegWriteParam>> const& RegWriteParam::qitRows() {
  using V = RegWriteParam;
  using reflect::reader;
  using reflect::setter;
  // Values cross this table in simple types: regName as a String8, modId and offset as 32-bit
  // numbers. The setters convert them back to the field types.
  static std::vector<reflect::Row<V>> const rows = {
      {"regName", 2, reader<V>([](V& v) { return Qit::String8(v.regName()); }),
       setter<V, Qit::String8>("regName", [](V& v, Qit::String8 const& x) { v.regNameIs(Qit::Name(x)); })},
      {"modId", 3, reader<V>([](V& v) { return static_cast<std::uint32_t>(v.modId().value()); }),
       setter<V, std::uint32_t>("modId", [](V& v, std::uint32_t x) { v.modIdIs(KeldaCentral::ModId(x)); })},
      {"srcBlk", 4, reader<V>([](V& v) { return v.srcBlk(); }),
       setter<V, std::uint32_t>("srcBlk", [](V& v, std::uint32_t x) { v.srcBlkIs(x); })},
      {"dstBlk", 5, reader<V>([](V& v) { return v.dstBlk(); }),
       setter<V, std::uint32_t>("dstBlk", [](V& v, std::uint32_t x) { v.dstBlkIs(x); })},
      {"regAddr", 6, reader<V>([](V& v) { return v.regAddr(); }),
       setter<V, std::uint32_t>("regAddr", [](V& v, std::uint32_t x) { v.regAddrIs(x); })},
      {"offset", 7, reader<V>([](V& v) { return static_cast<std::uint32_t>(v.offset()); }),
       setter<V, std::uint32_t>("offset",
                                [](V& v, std::uint32_t x) {
                                  // Checked before the narrowing cast, which would otherwise wrap
                                  // silently: 300 is 0x12c and would be stored as 0x2c, that is
                                  // 44, selecting a different register. 255 is the largest value
                                  // accepted.
                                  if (x > 0xff) Qit::throwRangeException("offset: " + std::to_string(x));
                                  v.offsetIs(static_cast<std::uint8_t>(x));
                                })},
      {"regVal", 8, reader<V>([](V& v) { return v.regVal(); }),
       setter<V, std::uint32_t>("regVal", [](V& v, std::uint32_t x) { v.regValIs(x); })},
  };
  return rows;
}

// From a list: empty (the default value) or every constructor argument in order (eleven; seven).
SchanCmdParam SchanCmdParam::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SchanCmdParam", 11);
  if (a.size() == 0) return SchanCmdParam();
  // The indexes follow the constructor's parameters, not the numbers in qitRows. The mask arrives
  // as a 64-bit number here, not as brace text. module is not among the eleven arguments and stays
  // 0 until moduleIs sets it.
  return SchanCmdParam(
      SchanAccel::Fapmask(a.at<std::uint64_t>(0, "cmdmask")), a.at<std::uint64_t>(1, "transactionId"),
      KeldaCentral::CmdsType(a.at<std::uint32_t>(2, "cmdsType")),
      KeldaCentral::TableId(a.at<std::uint32_t>(3, "tableId")), a.at<std::uint32_t>(4, "entryId"),
      a.at<std::uint32_t>(5, "addr"), a.at<std::uint64_t>(6, "dmaAddr"), a.at<std::uint32_t>(7, "srcBlk"),
      a.at<std::uint32_t>(8, "dstBlk"), a.at<std::uint32_t>(9, "entrySzWords"),
      a.at<std::uint32_t>(10, "traceLvl"));
}

RegWriteParam RegWriteParam::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "RegWriteParam", 7);
  if (a.size() == 0) return RegWriteParam();
  // Fetched ahead of the other arguments so that its range is known before the record is built.
  // The limit is the same as in the row setter; without it 256 would become offset 0.
  std::uint32_t const offset = a.at<std::uint32_t>(5, "offset");
  if (offset > 0xff) Qit::throwRangeException("offset: " + std::to_string(offset));
  return RegWriteParam(Qit::Name(a.at<Qit::String8>(0, "regName")),
                       KeldaCentral::ModId(a.at<std::uint32_t>(1, "modId")), a.at<std::uint32_t>(2, "srcBlk"),
                       a.at<std::uint32_t>(3, "dstBlk"), a.at<std::uint32_t>(4, "regAddr"),
                       static_cast<std::uint8_t>(offset), a.at<std::uint32_t>(6, "regVal"));
}

}  // namespace KeldaL2

// These stand outside the namespace and so name the types in full. The quoted names equal those
// used by parseValueText and operator<< above and must stay the same as them.
QIT_DEFINE_VALUE_TYPE(KeldaL2::SchanCmdParam, "KeldaL2::SchanCmdParam", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::RegWriteParam, "KeldaL2::RegWriteParam", "")
