/*
 * Keeps a process-wide map from type name to type record, which records join in their constructor
 * and leave in their destructor. The static functions find a record by name and hand the work to
 * it, raising an internal exception when they must make something of an unknown name. The map
 * holds plain pointers and owns no record.
 */
#include "Qit/QitType.h"

#include <map>

#include "Qit/Entity.h"
#include "Qit/Exception.h"
#include "Qit/NboAttrLog.h"

namespace Qit {

namespace {
// Built on first use, so records constructed during static initialization find it in whatever
// order they run, and never deleted, so a record destroyed at exit can still reach it.
std::map<String8, QitType const*>& registry() {
  static auto* types = new std::map<String8, QitType const*>;
  return *types;
}
}  // namespace

QitType::QitType(char const* name, char const* baseName, MemberLister members, ListConstructor construct,
                 InterfaceMaker makeIf)
    : name_(name),
      baseName_(baseName != nullptr ? baseName : ""),
      members_(members),
      construct_(construct),
      makeIf_(makeIf) {
  registry()[name_] = this;
}

QitType::~QitType() {
  auto it = registry().find(name_);
  // A later record of the same name takes over the entry, so the earlier one's destruction must
  // leave it alone.
  if (it != registry().end() && it->second == this) registry().erase(it);
}

std::vector<Member> QitType::members() const {
  std::vector<Member> out;
  if (members_ != nullptr) members_(out);
  return out;
}

Ptr<GenericIf> QitType::newInstance(GenericIf::List const& args) const {
  if (construct_ == nullptr)
    throwInternalException("type " + name_ + " cannot be made from an argument list");
  return construct_(args);
}

Ptr<GenericIf> QitType::newInstance(String8 const& typeName, GenericIf::List const& args) {
  QitType const* t = type(typeName);
  if (!t) throwInternalException("unknown type " + typeName);
  return t->newInstance(args);
}

Ptr<Entity> QitType::newEntity(Name const&, Dir*) const {
  throwInternalException("type " + name_ + " cannot be made by name");
}

void QitType::childAttrLogIs(Ptr<QitAttr const>, Ptr<PtrInterface>, Ptr<NboAttrLog::Out>) const {}

QitType const* QitType::type(String8 const& name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<String8> QitType::typeNames() {
  std::vector<String8> names;
  // Names come out in ascending order, the map's own.
  for (auto const& [n, t] : registry()) names.push_back(n);
  return names;
}

Ptr<Entity> QitType::newEntity(String8 const& typeName, Name const& name, Dir* dir) {
  QitType const* t = type(typeName);
  if (!t) throwInternalException("unknown type " + typeName);
  return t->newEntity(name, dir);
}

}  // namespace Qit
