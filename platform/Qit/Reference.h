// References to framework objects in text.
//
// The text form of a reference to an object is Ref('<type name>', <number>): the object's framework type
// name (its type record's, else its class's) and its number in the process's reference table, handed out
// the first time the object's reference is printed (PtrInterface::qitReferenceNumber). The table counts
// no reference: it never keeps an object alive, and an object that goes is forgotten, so a reference
// read back either names the live object it was printed for or nothing. An empty reference is None.
//
// Reading (strepToReference<T>(text), or readReference<T>(it, end) inside a longer text):
//   None                                  an empty reference (null)
//   Ref('<name>', <n>) of a live object   the object, when it is a T (or derived from one); any other
//                                         object raises CannotConvertException naming T's type
//   a number that names no live object of that type name, or a text of another form: RangeException
//   characters left after the reference (strepToReference): RangeException
//                                         "junk at column %lld deserializing %s"
#pragma once

#include <type_traits>
#include <typeinfo>

#include "Qit/Exception.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Strep.h"

namespace Qit {

// The framework type name of an object: its type record's name, else `fallback`.
String8 objectTypeName(PtrInterface const& obj, char const* fallback);

// "Ref('<type name>', <number>)" for a live object (`className`: the name used when it has no type record).
String8 referenceText(PtrInterface const& obj, char const* className);

// Reads one reference: the object (null for None), and its type name through `typeName`.
PtrInterface* readReferenceObject(StrIt& it, StrIt const& end, String8* typeName);

template <class T>
char const* referenceClassName() {
  if constexpr (requires { T::qitTypeName(); })
    return T::qitTypeName();
  else
    return typeid(T).name();
}

template <class T>
requires std::is_base_of_v<PtrInterface, T> String8 referenceToStrep(Ptr<T> const& p) {
  if (!p) return "None";
  return referenceText(*p, referenceClassName<std::remove_const_t<T>>());
}

template <class T>
requires std::is_base_of_v<PtrInterface, T> Ptr<T> readReference(StrIt& it, StrIt const& end) {
  String8 found;
  PtrInterface* obj = readReferenceObject(it, end, &found);
  if (!obj) return nullptr;
  T* t = dynamic_cast<T*>(obj);
  if (!t) throwCannotConvertException(found, referenceClassName<std::remove_const_t<T>>());
  return Ptr<T>(t);
}

template <class T>
requires std::is_base_of_v<PtrInterface, T> Ptr<T> strepToReference(String8 const& text) {
  StrIt it = text.begin();
  StrIt const end = text.end();
  Ptr<T> p = readReference<T>(it, end);
  if (it != end) throwJunk(static_cast<std::size_t>(it - text.begin()), text);
  return p;
}

}  // namespace Qit
