// The chip memory catalogue's types in the type registry: registered at load and listed in the plug-in's
// type section, with their bases and members; the memory id as a framework enumeration (text form, its
// one member, its hash); the catalogue's attributes and operations by name, with their errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "KeldaTestPaths.h"
#include "Qit/ElfTypeReader.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "chip/KeldaL2MemRegParams.h"

namespace {

using namespace KeldaL2;
using Qit::GenericIf;
using Qit::QitType;
using Op = GenericIf::AttributeOp;

std::vector<Qit::Member> numbered(std::vector<char const*> const& names) {
  std::vector<Qit::Member> out;
  Qit::AttributeId id = 130;
  for (char const* n : names) out.push_back({n, id++});
  return out;
}

// The framework error a statement raises and the name it carries.
template <class E>
std::string failure(std::function<void()> const& f) {
  try {
    f();
  } catch (E const& e) {
    return e.detail().empty() ? e.what() : e.detail();
  }
  return "<no error>";
}

TEST(CatalogueTypeRecord, typesRegisteredWithTheirMembers) {
  auto const util = numbered({"chipType", "asicInfo", "initialized", "populateMemRegParam", "chipVariant",
                              "getAllAsicInfo", "handleInitialized"});
  struct Case {
    char const* type;
    char const* base;
    std::vector<Qit::Member> members;
  };
  Case const cases[] = {
      {"KeldaL2::L2MemRegId", "", {{"value", 2}}},
      {"KeldaL2::L2MemRegParam", "Qit::PtrInterface",
       numbered({"accType", "dstBlk", "entryWords", "startAddr", "maxEntries", "version"})},
      {"KeldaL2::L2AsicUtil", "Qit::PtrInterface", util},
      {"KeldaL2::L2MemRegInfo", "Qit::PtrInterface",
       numbered(
           {"asicUtil", "initialized", "getInstance", "l2AsicUtil", "memRegParam", "handleInitialized"})},
      {"KeldaL2::TitanChip", "KeldaL2::L2AsicUtil", util},
      {"KeldaL2::ZurovIradUraz", "KeldaL2::L2AsicUtil", util},
      {"KeldaL2::TorrentChip", "KeldaL2::L2AsicUtil", util},
      // The short names name the same types.
      {"L2MemRegId", "", {{"value", 2}}},
      {"L2MemRegParam", "Qit::PtrInterface",
       numbered({"accType", "dstBlk", "entryWords", "startAddr", "maxEntries", "version"})},
  };
  std::vector<std::string> const listed = Qit::elfQitTypeNames(KELDAL2_PLUGIN_PATH);
  for (Case const& c : cases) {
    QitType const* t = QitType::type(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->baseName(), c.base) << c.type;
    EXPECT_EQ(t->members(), c.members) << c.type;
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.type), listed.end()) << c.type;
  }
  EXPECT_EQ(&_fwkType_L2MemRegId(), QitType::type("KeldaL2::L2MemRegId"));
  EXPECT_EQ(QitType::type("L2MemRegParam")->listConstructible(),
            QitType::type("KeldaL2::L2MemRegParam")->listConstructible());
  Qit::Ptr<TitanChip> const titan = new TitanChip(0);
  EXPECT_EQ(titan->fwkType()->name(), "KeldaL2::TitanChip");
}

TEST(CatalogueTypeRecord, theMemoryIdIsAFrameworkEnumeration) {
  EXPECT_EQ(Qit::strepToValue<L2MemRegId>("'l2EntryDwide'"), l2EntryDwide);
  EXPECT_EQ(l2MemRegIdOfStrep("'egrVlanXlateCtrl'"), egrVlanXlateCtrl);
  EXPECT_THROW(Qit::strepToValue<L2MemRegId>("'L2Entry'"), Qit::RangeException);
  Qit::Ptr<GenericIf> const g = Qit::genericIfValue(l2Mc);
  EXPECT_EQ(g->strRep(), "'l2Mc'");
  EXPECT_EQ(g->attributeOp(Op(g->attributeId("value"), Op::read), nullptr, nullptr)->valueAs<U32>(), 1u);
  EXPECT_EQ(failure<Qit::AttributeNotFoundException>([&] { g->attributeId("number"); }), "L2MemRegId");
  EXPECT_EQ(QitType::newInstance("KeldaL2::L2MemRegId", GenericIf::List({Qit::genericIfValue(l2HitSaOnlyY)}))
                ->valueAs<L2MemRegId>(),
            l2HitSaOnlyY);
  // Keyed in a collection, an id hashes as the bit reversal of its number.
  EXPECT_EQ(std::hash<L2MemRegId>()(l2Entry), 0u);
  EXPECT_EQ(std::hash<L2MemRegId>()(l2Mc), 0x80000000u);
  EXPECT_EQ(Qit::Hasher()(l2EntryDwide), Qit::bitReverse(10));
}

Qit::Ptr<GenericIf> val(auto const& x) { return Qit::genericIfValue(x); }
Qit::Ptr<GenericIf> list(std::vector<Qit::Ptr<GenericIf>> items = {}) {
  return new GenericIf::List(std::move(items));
}

TEST(CatalogueTypeRecord, theCatalogueByName) {
  Qit::Ptr<GenericIf> info = Qit::genericIf(L2MemRegInfo::getInstance());
  auto call = [](Qit::Ptr<GenericIf> const& g, char const* name, std::vector<Qit::Ptr<GenericIf>> args) {
    return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, list(std::move(args)));
  };
  EXPECT_TRUE(
      info->attributeOp(Op(info->attributeId("initialized"), Op::read), nullptr, nullptr)->valueAs<bool>());
  Qit::Ptr<GenericIf> record = call(info, "memRegParam", {val(U32(7)), val(l2Entry)});
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->isConst());
  L2MemRegParam::PtrConst const direct = L2MemRegInfo::memRegParam(7, l2Entry);
  EXPECT_EQ(
      record->attributeOp(Op(record->attributeId("entryWords"), Op::read), nullptr, nullptr)->valueAs<U16>(),
      direct->entryWords());
  EXPECT_EQ(failure<Qit::ConstException>([&] {
              record->attributeOp(Op(record->attributeId("version"), Op::set), nullptr, val(U16(1)));
            }),
            "attempting to modify a const instance");
  EXPECT_EQ(call(info, "memRegParam", {val(U32(7)), val(l2HitSaOnlyX)}), nullptr);  // chip type 3 lacks it
  EXPECT_EQ(failure<Qit::TypeException>([&] { call(info, "memRegParam", {val(U32(7))}); }), "memRegId");
  EXPECT_EQ(failure<Qit::TypeException>([&] {
              call(info, "memRegParam", {val(7), val(l2Entry)});
            }),
            "chipModel");
  EXPECT_EQ(failure<Qit::UnknownArgException>([&] { call(info, "getInstance", {val(1)}); }), "getInstance");
  EXPECT_EQ(failure<Qit::TypeException>(
                [&] { info->attributeOp(Op(info->attributeId("getInstance"), Op::read), nullptr, nullptr); }),
            "Qit::GenericIf::List_");
  EXPECT_EQ(failure<Qit::AttributeNotFoundException>([&] { info->attributeId("asicInfo"); }), "asicInfo");

  // A util by name: its records by id, its operations reaching the chip family's overrides.
  Qit::Ptr<GenericIf> util = call(info, "l2AsicUtil", {val(U32(7))});
  ASSERT_NE(util, nullptr);
  EXPECT_EQ(call(util, "chipVariant", {val(l2EntryDwide)})->valueAs<U8>(), 3);
  EXPECT_EQ(util->attributeOp(Op(util->attributeId("chipType"), Op::read), nullptr, nullptr)->valueAs<U32>(),
            3u);
  EXPECT_EQ(failure<Qit::OpNotSupportedException>(
                [&] { util->attributeOp(Op(util->attributeId("chipType"), Op::set), nullptr, val(U32(1))); }),
            "chipType");
  Qit::Ptr<L2MemRegParam> const fresh = new L2MemRegParam();
  EXPECT_TRUE(call(util, "populateMemRegParam", {val(l2Mc), Qit::genericIf(fresh), val(U16(0)), val(U32(2))})
                  ->valueAs<bool>());
  EXPECT_EQ(fresh->startAddr(), L2MemRegInfo::memRegParam(7, l2Mc)->startAddr() + 2);
  EXPECT_EQ(failure<Qit::TypeException>([&] { call(util, "populateMemRegParam", {val(l2Mc)}); }),
            "memRegParam");
}

TEST(CatalogueTypeRecord, asicInfoDeletedByIterator) {
  Qit::Ptr<TitanChip> const util = new TitanChip(0);
  util->getAllAsicInfo();
  std::size_t const before = util->asicInfoCount();
  std::vector<L2MemRegId> seen;
  for (auto it = util->asicInfoIterator(); it; ++it) {
    seen.push_back(it.key());
    if (it.key() == l2Mc) {
      L2MemRegParam::Ptr const removed = util->asicInfoDel(it);
      EXPECT_NE(removed, nullptr);
    }
  }
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.size(), before);
  EXPECT_EQ(util->asicInfoCount(), before - 1);
  EXPECT_EQ(util->asicInfo(l2Mc), nullptr);
  auto end = util->asicInfoIterator();
  while (end) ++end;
  EXPECT_EQ(util->asicInfoDel(end), nullptr);  // an iterator on nothing removes nothing
  EXPECT_EQ(util->asicInfoCount(), before - 1);
}

}  // namespace
