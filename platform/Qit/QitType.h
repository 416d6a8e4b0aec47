// The type registry: one record per framework type, found by its qualified name ("KeldaL2::KeldaL2Agent").
//
// A type's record (its nested `_Type`, a QitType) is made when the library that defines the type is
// loaded and removed when it is unloaded. The host makes an entity by type name through the record's
// newEntity(name, dir). A library also lists its type names in its ELF section ".qit.type" (one
// NUL-terminated name each), which Qit/ElfTypeReader.h reads back from the file.
//
// In a type's class body:      QIT_TYPE_RECORD()
// In the type's source file:   QIT_DEFINE_TYPE(KeldaL2::Foo, "KeldaL2::Foo")
//                              and either QIT_DEFINE_NEW_ENTITY(KeldaL2::Foo) (builds Foo(name)) or a
//                              hand-written  Qit::Ptr<Qit::Entity> Foo::_Type::newEntity(...) const.
// QIT_TYPE_SECTION_NAME("KeldaL2::Foo") alone puts a name into ".qit.type".
#pragma once

#include <vector>

#include "Qit/Ptr.h"
#include "Qit/Types.h"

namespace Qit {

class Entity;
class Dir;

class QitType {
 public:
  explicit QitType(char const* name);
  QitType(QitType const&) = delete;
  QitType& operator=(QitType const&) = delete;
  virtual ~QitType();

  String8 const& name() const noexcept { return name_; }
  // Makes an entity of this type; a type that cannot be made by name raises Qit::InternalException.
  virtual Ptr<Entity> newEntity(Name const& name, Dir* dir) const;

  // The record of a type name, or null.
  static QitType const* type(String8 const& name);
  static std::vector<String8> typeNames();
  // Makes an entity by type name; an unknown name raises Qit::InternalException
  // "unknown type <name>".
  static Ptr<Entity> newEntity(String8 const& typeName, Name const& name, Dir* dir);

 private:
  String8 name_;
};

}  // namespace Qit

#define QIT_CAT2_(a, b) a##b
#define QIT_CAT_(a, b) QIT_CAT2_(a, b)

#define QIT_TYPE_SECTION_NAME(text)                                                                     \
  namespace {                                                                                           \
  [[gnu::section(".qit.type"), gnu::used]] char const QIT_CAT_(qitTypeSectionName_, __LINE__)[] = text; \
  }

#define QIT_TYPE_RECORD()                                                                         \
 public:                                                                                          \
  class _Type : public ::Qit::QitType {                                                           \
   public:                                                                                        \
    using ::Qit::QitType::QitType;                                                                \
    ::Qit::Ptr<::Qit::Entity> newEntity(::Qit::Name const& name, ::Qit::Dir* dir) const override; \
  };                                                                                              \
  static _Type const& _fwkType();                                                                 \
  ::Qit::QitType const* fwkType() const override { return &_fwkType(); }

#define QIT_DEFINE_TYPE(Class, text)                                                                   \
  Class::_Type const& Class::_fwkType() {                                                              \
    static Class::_Type const* record = new Class::_Type(text);                                        \
    return *record;                                                                                    \
  }                                                                                                    \
  namespace {                                                                                          \
  [[maybe_unused]] ::Qit::QitType const& QIT_CAT_(qitTypeRegistration_, __LINE__) = Class::_fwkType(); \
  }                                                                                                    \
  QIT_TYPE_SECTION_NAME(text)

#define QIT_DEFINE_NEW_ENTITY(Class)                                                              \
  ::Qit::Ptr<::Qit::Entity> Class::_Type::newEntity(::Qit::Name const& name, ::Qit::Dir*) const { \
    return ::Qit::Ptr<::Qit::Entity>(new Class(name));                                            \
  }
