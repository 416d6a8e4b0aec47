// Framework types of a test library: made by type name once the library is loaded.
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace QitTypesTest {

class Widget : public Qit::Entity {
 public:
#define QITTYPES_WIDGET_ATTRS(A) A(SCALAR, size, Size, Qit::U32, 3)
  QIT_DECLARE(Widget, Qit::Entity, "QitTypesTest::Widget", QITTYPES_WIDGET_ATTRS)
  explicit Widget(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class Gadget : public Qit::Entity {
 public:
  explicit Gadget(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

QIT_DEFINE_TYPE(QitTypesTest::Widget, "QitTypesTest::Widget")
QIT_DEFINE_NEW_ENTITY(QitTypesTest::Widget)
QIT_DEFINE_TYPE(QitTypesTest::Gadget, "QitTypesTest::Gadget")

// A type made through its own code, as a hand-written newEntity would.
Qit::Ptr<Qit::Entity> Gadget::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  return new Gadget(Qit::Name(name + "-made"));
}

}  // namespace QitTypesTest

// The exported factory a host may call instead.
extern "C" Qit::Entity* qitTypesTestWidgetFactory(char const* name) {
  Qit::Ptr<Qit::Entity> w = new QitTypesTest::Widget(name);
  w->newRef();  // handed over with one reference
  return w.ptr();
}
