// Value types: copied, compared and hashed attribute by attribute, with the framework's text form.
//
//   class StagedModId : public Qit::Value {
//    public:
//     QIT_NESTED_ENUM(Stage, Qit::U32, "StagedModId::Stage", KELDA_STAGES)
//   #define KELDA_STAGED_MOD_ID_ATTRS(A)  (each line but the last ends with a backslash)
//     A(SCALAR, modId, ModId, KeldaCentral::ModId, 64)
//     A(SCALAR, stage, Stage, Stage, uninitialized)
//     QIT_VALUE(StagedModId, Qit::Value, "KeldaL2::StagedModId", KELDA_STAGED_MOD_ID_ATTRS)
//   };
//
// A value type derived from another names it as its base (and derives from it) in place of
// Qit::Value; its attributes follow the base's in ids, text form, comparison and parsing.
//
// QIT_VALUE gives: per attribute x() and xIs(v) (no notification: values have no reactors) and, for
// numbers, xInc(n); AttrId::x (2 upward after the base's); the default constructor (every attribute at
// its default) and one taking the type's own attributes in order; the parse constructor
// T(Qit::String8::IteratorConst& it, Qit::String8::IteratorConst const& end); qitStrep() (the text
// form, also written by operator<< and returned by Qit::valueToStrep); operator== (every attribute
// equal; != follows); qitCompare(other) (attribute order, for ordered collections) and qitHash(); the
// member table qitMembers(out) and the list constructor qitConstruct(list) for the type record
// (Qit/QitType.h): an empty list gives the default value, a list of all the type's own attributes in
// order the value of them, and any other list fails naming the first missing parameter, or the type
// when there are too many.
//
// Parsing reads "Value('<type name>', ** {", then attributes as 'name': value in any order and any
// subset (a missing one keeps its default, a repeated one its last value), then "})". It raises
// Qit::RangeException "premature end of value type <Short>" when the text ends before the closing
// brace, "<Short> has no such attribute: <name>" for a name the type lacks, and passes a value's own
// range error on through Qit::rethrowFromDeserializeAttr with the attribute's name. <Short> is the type
// name after its last "::".
#pragma once

#include <ostream>
#include <string>
#include <type_traits>

#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/Hash.h"
#include "Qit/Strep.h"
#include "Qit/Types.h"

namespace Qit {

// The root of value types: no attributes.
class Value {
 public:
  static constexpr AttributeId qitAttrEnd = 2;
  // A record built only by its setters declares `static constexpr bool qitEmptyListOnly = true;` in its
  // class (its derived types inherit it): its list constructor takes the empty list alone and refuses
  // any element with the unexpected-argument error naming the type.
  static constexpr bool qitEmptyListOnly = false;
  static AttributeId qitAttributeId(String8 const&) { return -1; }
  static void qitMembers(std::vector<Member>&) {}
  template <class D = void>
  Ptr<GenericIf> qitAttributeOp(GenericIf::AttributeOp const& op, Ptr<GenericIf const> const&,
                                Ptr<GenericIf> const&, bool) {
    Reflect::noSuchAttributeId(op.id, op.op);
  }
  void qitStrepFields(std::string&, bool&) const {}
  bool qitParseField(String8 const&, StrIt&, StrIt const&) { return false; }
  bool operator==(Value const&) const { return true; }
  template <class D = void>
  int qitCompare(Value const&) const {
    return 0;
  }
  template <class D = void>
  std::size_t qitHash() const {
    return 0;
  }
};

struct QitLastArg {};

// Reads a value's text form into `v` (see above).
void parseValueText(char const* typeName, StrIt& it, StrIt const& end,
                    bool (*field)(void*, String8 const&, StrIt&, StrIt const&), void* v);
// The same for a value type written by hand: readAttr(name) reads the named attribute's value at `it`
// and answers whether the type has such an attribute; a range error inside it is raised again with the
// attribute's name in front.
template <class ReadAttr>
requires std::is_invocable_r_v<bool, ReadAttr&, String8 const&>
void parseValueText(char const* typeName, StrIt& it, StrIt const& end, ReadAttr&& readAttr) {
  parseValueText(
      typeName, it, end,
      [](void* f, String8 const& name, StrIt&, StrIt const&) {
        try {
          return (*static_cast<std::remove_reference_t<ReadAttr>*>(f))(name);
        } catch (RangeException const& e) {
          rethrowFromDeserializeAttr(e, name);
        }
      },
      &readAttr);
}

template <class T>
int qitCompareField(T const& a, T const& b) {
  if constexpr (requires { a.qitCompare(b); })
    return a.qitCompare(b);
  else
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace Qit

#define QIT_VACC_(kind, ...) QIT_VACC_##kind(__VA_ARGS__)
#define QIT_VROP_(kind, ...) QIT_VROP_##kind(__VA_ARGS__)
#define QIT_VROP_SCALAR(name, Name, Type, ...)                                                           \
  case AttrId::name:                                                                                     \
    return ::Qit::Reflect::scalar<Type, ::Qit::Reflect::valueTypeError<QitSelf>()>(                      \
        #name, qitOp, qitIdx.ptr(), qitVal.ptr(), qitConst, [this]() -> Type const& { return name##_; }, \
        [this](Type const& qitV) { name##_ = qitV; });
#define QIT_VSTORE_(kind, ...) QIT_VSTORE_##kind(__VA_ARGS__)
#define QIT_VMEMBER_(kind, name, ...) qitOut.push_back({#name, AttrId::name});
#define QIT_VARGID_(kind, ...) QIT_VARGID_##kind(__VA_ARGS__)
#define QIT_VLARG_(kind, ...) QIT_VLARG_##kind(__VA_ARGS__)
#define QIT_VBARE_(kind, ...) QIT_VBARE_##kind(__VA_ARGS__)
#define QIT_VPARSEBARE_(kind, ...) QIT_VPARSEBARE_##kind(__VA_ARGS__)
#define QIT_VPARAM_(kind, ...) QIT_VPARAM_##kind(__VA_ARGS__)
#define QIT_VASSIGN_(kind, ...) QIT_VASSIGN_##kind(__VA_ARGS__)
#define QIT_VSTREP_(kind, ...) QIT_VSTREP_##kind(__VA_ARGS__)
#define QIT_VPARSE_(kind, ...) QIT_VPARSE_##kind(__VA_ARGS__)
#define QIT_VEQ_(kind, ...) QIT_VEQ_##kind(__VA_ARGS__)
#define QIT_VCMP_(kind, ...) QIT_VCMP_##kind(__VA_ARGS__)
#define QIT_VHASH_(kind, ...) QIT_VHASH_##kind(__VA_ARGS__)

#define QIT_VACC_SCALAR(name, Name, Type, ...)                               \
  Type const& name() const noexcept { return name##_; }                      \
  void name##Is(::Qit::Arg<Type> qitV) { name##_ = qitV; }                   \
  template <class QitD = Type>                                               \
  requires(::Qit::Incrementable<QitD>) void name##Inc(QitD qitN = QitD(1)) { \
    name##_ = static_cast<Type>(name##_ + qitN);                             \
  }
#define QIT_VSTORE_SCALAR(name, Name, Type, ...) Type name##_{__VA_ARGS__};
#define QIT_VPARAM_SCALAR(name, Name, Type, ...) ::Qit::Arg<Type> name##In,
#define QIT_VASSIGN_SCALAR(name, Name, Type, ...) name##_ = name##In;
#define QIT_VSTREP_SCALAR(name, Name, Type, ...) \
  if (!qitFirst) qitS += ", ";                   \
  qitFirst = false;                              \
  qitS += "'" #name "': ";                       \
  qitS += ::Qit::textOf(name##_);
#define QIT_VPARSE_SCALAR(name, Name, Type, ...)      \
  if (qitAttr == #name) {                             \
    try {                                             \
      ::Qit::readValue(qitIt, qitEnd, &name##_);      \
    } catch (::Qit::RangeException const& qitE) {     \
      ::Qit::rethrowFromDeserializeAttr(qitE, #name); \
    }                                                 \
    return true;                                      \
  }
#define QIT_VEQ_SCALAR(name, Name, Type, ...) name##_ == qitO.name##_&&
#define QIT_VCMP_SCALAR(name, Name, Type, ...) \
  if (int qitC = ::Qit::qitCompareField(name##_, qitO.name##_)) return qitC;
#define QIT_VHASH_SCALAR(name, Name, Type, ...) qitH = ::Qit::hashCombine(qitH, ::Qit::Hasher()(name##_));
#define QIT_VARGID_SCALAR(name, ...) name,
#define QIT_VLARG_SCALAR(name, Name, Type, ...) qitV.name##_ = qitA.template at<Type>(ArgId::name, #name);
#define QIT_VBARE_SCALAR(...)
#define QIT_VPARSEBARE_SCALAR(...)

#define QIT_VALUE(Self, Base, TypeName, LIST)                                                              \
 public:                                                                                                   \
  using QitSelf = Self;                                                                                    \
  using QitBase = Base;                                                                                    \
  static constexpr char const* qitTypeName() noexcept { return TypeName; }                                 \
  struct AttrId {                                                                                          \
    enum : ::Qit::AttributeId { qitFirst_ = Base::qitAttrEnd - 1, LIST(QIT_ID_) qitEnd_ };                 \
  };                                                                                                       \
  static constexpr ::Qit::AttributeId qitAttrEnd = AttrId::qitEnd_;                                        \
  /* The place of each constructor argument among the type's own (a NOARG attribute is none). */           \
  struct ArgId {                                                                                           \
    enum : std::size_t { LIST(QIT_VARGID_) qitEnd_ };                                                      \
  };                                                                                                       \
  /* Whether the text form is one BARE attribute's own text, without the value frame. */                   \
  static constexpr bool qitBare = LIST(QIT_VBARE_) false;                                                  \
  LIST(QIT_VACC_)                                                                                          \
  Self() = default;                                                                                        \
  Self(LIST(QIT_VPARAM_)::Qit::QitLastArg = {}){LIST(QIT_VASSIGN_)} Self(::Qit::StrIt& qitIt,              \
                                                                         ::Qit::StrIt const& qitEnd)       \
      : Self() {                                                                                           \
    if constexpr (qitBare) {                                                                               \
      LIST(QIT_VPARSEBARE_)                                                                                \
    } else {                                                                                               \
      ::Qit::parseValueText(                                                                               \
          TypeName, qitIt, qitEnd,                                                                         \
          [](void* qitV, ::Qit::String8 const& qitA, ::Qit::StrIt& qitI, ::Qit::StrIt const& qitE) {       \
            return static_cast<Self*>(qitV)->qitParseField(qitA, qitI, qitE);                              \
          },                                                                                               \
          this);                                                                                           \
    }                                                                                                      \
  }                                                                                                        \
  void qitStrepFields(std::string& qitS, bool& qitFirst) const {                                           \
    Base::qitStrepFields(qitS, qitFirst);                                                                  \
    LIST(QIT_VSTREP_)                                                                                      \
  }                                                                                                        \
  ::Qit::String8 qitStrep() const {                                                                        \
    std::string qitS = qitBare ? "" : "Value('" TypeName "', ** {";                                        \
    bool qitFirst = true;                                                                                  \
    qitStrepFields(qitS, qitFirst);                                                                        \
    if (!qitBare) qitS += "})";                                                                            \
    return qitS;                                                                                           \
  }                                                                                                        \
  bool qitParseField(::Qit::String8 const& qitAttr, ::Qit::StrIt& qitIt, ::Qit::StrIt const& qitEnd) {     \
    LIST(QIT_VPARSE_)                                                                                      \
    return Base::qitParseField(qitAttr, qitIt, qitEnd);                                                    \
  }                                                                                                        \
  bool operator==(Self const& qitO) const {                                                                \
    return LIST(QIT_VEQ_) static_cast<Base const&>(*this) == static_cast<Base const&>(qitO);               \
  }                                                                                                        \
  template <class QitD = void>                                                                             \
  int qitCompare(Self const& qitO) const {                                                                 \
    if (int qitC = Base::template qitCompare<QitD>(qitO)) return qitC;                                     \
    LIST(QIT_VCMP_)                                                                                        \
    return 0;                                                                                              \
  }                                                                                                        \
  template <class QitD = void>                                                                             \
  std::size_t qitHash() const {                                                                            \
    std::size_t qitH = Base::template qitHash<QitD>();                                                     \
    LIST(QIT_VHASH_)                                                                                       \
    return qitH;                                                                                           \
  }                                                                                                        \
  friend std::ostream& operator<<(std::ostream& qitOs, Self const& qitV) {                                 \
    return qitOs << qitV.qitStrep();                                                                       \
  }                                                                                                        \
  static ::Qit::AttributeId qitAttributeId(::Qit::String8 const& qitName) {                                \
    LIST(QIT_RID_)                                                                                         \
    return Base::qitAttributeId(qitName);                                                                  \
  }                                                                                                        \
  static void qitMembers(std::vector<::Qit::Member>& qitOut) {                                             \
    Base::qitMembers(qitOut);                                                                              \
    LIST(QIT_VMEMBER_)                                                                                     \
  }                                                                                                        \
  static Self qitConstruct(::Qit::GenericIf::List const& qitL) {                                           \
    ::Qit::Reflect::ListArgs const qitA(qitL, ::Qit::shortTypeName(TypeName),                              \
                                        Self::qitEmptyListOnly ? 0 : std::size_t(ArgId::qitEnd_));         \
    Self qitV;                                                                                             \
    if (qitA.size() == 0) return qitV;                                                                     \
    /* Each argument read into its attribute in order: the first that fails is named. */                   \
    LIST(QIT_VLARG_)                                                                                       \
    return qitV;                                                                                           \
  }                                                                                                        \
  template <class QitD = void>                                                                             \
  ::Qit::Ptr<::Qit::GenericIf> qitAttributeOp(::Qit::GenericIf::AttributeOp const& qitOp,                  \
                                              ::Qit::Ptr<::Qit::GenericIf const> const& qitIdx,            \
                                              ::Qit::Ptr<::Qit::GenericIf> const& qitVal, bool qitConst) { \
    switch (qitOp.id) {                                                                                    \
      LIST(QIT_VROP_)                                                                                      \
      default:                                                                                             \
        break;                                                                                             \
    }                                                                                                      \
    return Base::template qitAttributeOp<QitD>(qitOp, qitIdx, qitVal, qitConst);                           \
  }                                                                                                        \
                                                                                                           \
 protected:                                                                                                \
  LIST(QIT_VSTORE_)                                                                                        \
                                                                                                           \
 public:
