/*
 * Supplies the non-template half of by-name access: the error throwers, the fallbacks that end
 * each virtual look-up, and the choice of interface for an object. An override handles the names,
 * ids or types it knows and passes the rest to the GenericIf base version, which throws. The
 * object functions consult the type record from fwkType() to pick an interface.
 */
#include "Qit/GenericIf.h"

#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace Qit {

void GenericIf::throwConstException(std::string const& text) { throw ConstException(text, text); }
void GenericIf::throwBadIndexAttrException(std::string const& name) {
  throw BadIndexAttrException("bad index for attribute " + name, name);
}
void GenericIf::throwTypeException(std::string const& name) {
  throw TypeException("type mismatch: " + name, name);
}
void GenericIf::throwOpNotSupportedException(std::string const& name, unsigned op, bool) {
  throw OpNotSupportedException("operation " + std::to_string(op) + " not supported by attribute " + name,
                                name);
}
void GenericIf::throwUnknownArgException(std::string const& name) {
  throw UnknownArgException("unexpected argument for " + name, name);
}
void GenericIf::throwNoSuchAttribute(std::string const& name) {
  throw AttributeNotFoundException("no such attribute: " + name, name);
}

AttributeId GenericIf::attributeId(String8 const& name) const { throwNoSuchAttribute(name); }

Ptr<GenericIf> GenericIf::attributeOp(AttributeOp const& op, Ptr<GenericIf const> const&,
                                      Ptr<GenericIf> const&) {
  // Checked before the id, so a set (128) with an unknown id on a const interface raises
  // ConstException, while a read (0) goes on to the unsupported-operation error.
  if (op.modifying() && isConst()) throwConstException("attempting to modify a const instance");
  Reflect::noSuchAttributeId(op.id, op.op);
}

void const* GenericIf::voidPtrIs(std::type_info const&) const {
  String8 name = typeName();
  throwTypeException(shortTypeName(name.c_str()));
}

String8 GenericIf::List::strRep() const {
  String8 s = "[";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) s += ", ";
    // A null item is legal in a list and prints as None.
    s += items_[i] ? items_[i]->strRep() : String8("None");
  }
  return s + "]";
}

void const* GenericIf::List::voidPtrIs(std::type_info const& type) const {
  if (type == typeid(List)) return this;
  return GenericIf::voidPtrIs(type);
}

void const* GenericIfEntity::voidPtrIs(std::type_info const& type) const {
  if (type == typeid(PtrInterface)) return obj_.ptr();
  if (type == typeid(Entity)) {
    // An object that is not an Entity falls through to the type error below.
    if (auto* e = dynamic_cast<Entity const*>(obj_.ptr())) return e;
  }
  return GenericIf::voidPtrIs(type);
}

Ptr<GenericIf> objectGenericIf(PtrInterface const* obj, bool isConst) {
  if (obj == nullptr) return nullptr;
  // Constness is dropped from the pointer and carried on by isConst alone, so it must be passed
  // along correctly.
  auto* o = const_cast<PtrInterface*>(obj);
  if (QitType const* t = obj->fwkType(); t != nullptr && t->hasInterface()) return t->interfaceOf(o, isConst);
  return new GenericIfPlain(Ptr<PtrInterface>(o), isConst);
}

Ptr<GenericIf> derivedGenericIf(PtrInterface const* obj, bool isConst, char const* typeName,
                                std::size_t (*members)()) {
  if (obj == nullptr) return nullptr;
  QitType const* t = obj->fwkType();
  if (t == nullptr || !t->hasInterface() || t->name() == typeName) return nullptr;
  // Equal counts also give null: with 5 members on both sides the caller keeps its own interface,
  // with 6 against 5 the derived one is used.
  if (t->members().size() <= members()) return nullptr;
  return t->interfaceOf(const_cast<PtrInterface*>(obj), isConst);
}

String8 GenericIfPlain::typeName() const {
  QitType const* t = obj_ ? obj_->fwkType() : nullptr;
  return t != nullptr ? t->name() : String8("Qit::PtrInterface");
}

namespace Reflect {

void noSuchAttributeId(AttributeId id, unsigned op) {
  GenericIf::throwOpNotSupportedException("id " + std::to_string(id), op, false);
}

std::vector<GenericIf const*> callArgs(GenericIf const* value, std::size_t want, char const* name) {
  std::vector<GenericIf const*> args;
  // A List is spread into its items, and null items still count as arguments. The pointers are
  // borrowed, so value must outlive the result. With want 2, a List of 3 raises
  // UnknownArgException and a lone value TypeException.
  if (value && typeid(*value) == typeid(GenericIf::List)) {
    for (auto const& item : static_cast<GenericIf::List const*>(value)->items()) args.push_back(item.ptr());
  } else if (value) {
    args.push_back(value);
  }
  if (args.size() > want) GenericIf::throwUnknownArgException(name);
  if (args.size() < want) GenericIf::throwTypeException(name);
  return args;
}

}  // namespace Reflect
}  // namespace Qit
