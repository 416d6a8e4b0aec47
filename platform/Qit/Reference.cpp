#include "Qit/Reference.h"

#include <map>
#include <string>

#include "Qit/QitType.h"

namespace Qit {

namespace {

struct Referenced {
  PtrInterface const* obj;
  String8 typeName;  // as first printed
};

struct ReferenceTable {
  U64 next = 1;
  std::map<PtrInterface const*, U64> numbers;
  std::map<U64, Referenced> objects;
};

// The type name a reference is printed with before the object has a number.
char const* pendingTypeName = "";

// Kept until exit: objects going during static destruction still forget their numbers.
ReferenceTable& referenceTable() {
  static ReferenceTable* table = new ReferenceTable;
  return *table;
}

}  // namespace

U64 PtrInterface::qitReferenceNumber() const {
  ReferenceTable& t = referenceTable();
  if (flags_ & kReferenced) return t.numbers.at(this);
  U64 const n = t.next++;
  t.numbers.emplace(this, n);
  t.objects.emplace(n, Referenced{this, objectTypeName(*this, pendingTypeName)});
  flags_ |= kReferenced;
  return n;
}

void PtrInterface::qitForgetReference() noexcept {
  ReferenceTable& t = referenceTable();
  auto it = t.numbers.find(this);
  if (it == t.numbers.end()) return;
  t.objects.erase(it->second);
  t.numbers.erase(it);
}

String8 objectTypeName(PtrInterface const& obj, char const* fallback) {
  QitType const* type = obj.fwkType();
  return type != nullptr ? type->name() : String8(fallback);
}

String8 referenceText(PtrInterface const& obj, char const* className) {
  pendingTypeName = className;
  U64 const n = obj.qitReferenceNumber();
  pendingTypeName = "";
  return "Ref(" + quoted(referenceTable().objects.at(n).typeName) + ", " + std::to_string(n) + ")";
}

PtrInterface* readReferenceObject(StrIt& it, StrIt const& end, String8* typeName) {
  skipWhite(it, end);
  if (it != end && *it == 'N') {
    needString(it, end, "None");
    return nullptr;
  }
  needString(it, end, "Ref( ");
  String8 name;
  sequenceToValue(it, end, &name);
  needString(it, end, " , ");
  U64 const n = sequenceToValue(it, end, static_cast<U64*>(nullptr));
  needString(it, end, " )");
  ReferenceTable const& t = referenceTable();
  auto const found = t.objects.find(n);
  // The object printed under this number is gone (or never was): the text names nothing.
  if (found == t.objects.end() || found->second.typeName != name)
    throwRangeException("no object for reference " + std::to_string(n) + " of type " + name);
  if (typeName) *typeName = name;
  return const_cast<PtrInterface*>(found->second.obj);
}

}  // namespace Qit
