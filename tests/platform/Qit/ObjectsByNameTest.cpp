// By name an object is the object, whatever pointer reaches it: a counted or plain pointer reads as the
// object's own interface (named by its type), and what a read answers can be put back; operations that
// change their object are refused through a read-only interface and the others are not; a hand-written
// value that announces its changes is set by name; a key of the wrong type is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qit/Attributes.h"
#include "Qit/GenericIf.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"

namespace Ow {

// An interface class without by-name access of its own, and a reflected type behind it.
class Face : public Qit::PtrInterface {
 public:
  virtual Qit::U32 level() const = 0;
};

class Impl : public Face {
 public:
#define OW_IMPL_ATTRS(A) A(SCALAR, depth, Depth, Qit::U32, 7)
  QIT_DECLARE(Impl, Qit::PtrInterface, "Ow::Impl", OW_IMPL_ATTRS)
#undef OW_IMPL_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  Qit::U32 level() const override { return depth(); }
};

// A type with a record but no by-name access, and a class with neither (a reactor, say).
class Plain : public Qit::PtrInterface {
 public:
  QIT_PLAIN_TYPE_RECORD()
};
class Bare : public Qit::PtrInterface {};

class Holder : public Qit::PtrInterface {
 public:
#define OW_HOLDER_ATTRS(A)                            \
  A(SCALAR, face, Face, Qit::Ptr<Ow::Face>)           \
  A(SCALAR, record, Record, Qit::Ptr<Ow::Impl const>) \
  A(SCALAR, plain, Plain, Qit::Ptr<Ow::Plain>)        \
  A(SCALAR, bare, Bare, Qit::Ptr<Ow::Bare>)           \
  A(SCALAR, owner, Owner, Ow::Impl*, nullptr)         \
  A(COLL, slot, Slot, Qit::HashMap, Qit::U32, bool)   \
  A(NOTIFIED_PROPERTY, ready, Ready, bool)            \
  A(OPERATION, count, Count)                          \
  A(NAMED_OP, peek, Peek, ("slot"), Qit::U32)         \
  A(OPERATION_MODIFYING, reset, Reset)                \
  A(NAMED_OP_MODIFYING, store, Store, ("slot", "value"), Qit::U32, bool)
  QIT_DECLARE(Holder, Qit::PtrInterface, "Ow::Holder", OW_HOLDER_ATTRS)
#undef OW_HOLDER_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // From a list of "owner" and "face".
  static Qit::Ptr<Holder> qitConstruct(Qit::GenericIf::List const& args) {
    Qit::Reflect::ListArgs const a(args, "Holder", 2);
    Qit::Ptr<Holder> h = new Holder();
    h->ownerIs(a.at<Impl*>(0, "owner"));
    h->faceIs(a.at<Qit::Ptr<Face>>(1, "face"));
    return h;
  }

  bool ready() const { return ready_; }
  // A change runs the handler (once per change), then announces it.
  void readyIs(bool r) {
    if (r == ready_) return;
    ready_ = r;
    ++handled;
    QIT_NOTIFY_(ready, onReady());
  }
  Qit::U32 count() const { return static_cast<Qit::U32>(slotSize()); }
  bool peek(Qit::U32 s) const { return slot(s); }
  void reset() { slotDelAll(); }
  void store(Qit::U32 s, bool v) { slotIs(s, v); }

  int handled = 0;

 private:
  bool ready_ = false;
};

class ReadyWatch : public Holder::NotifieeConst {
 public:
  explicit ReadyWatch(Qit::Ptr<Holder const> const& h) { notifierIs(h); }
  void onReady() override { ++seen; }
  int seen = 0;
};

}  // namespace Ow

QIT_DEFINE_PLAIN_TYPE(Ow::Impl, "Ow::Impl", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Ow::Plain, "Ow::Plain", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Ow::Holder, "Ow::Holder", "Qit::PtrInterface")

namespace {

using Op = Qit::GenericIf::AttributeOp;
using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;

std::string outcome(std::function<Qit::Ptr<Qit::GenericIf>()> const& f) {
  try {
    Qit::Ptr<Qit::GenericIf> const r = f();
    return r ? "value" : "done";
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

struct ObjectsByName : ::testing::Test {
  Qit::Ptr<Ow::Holder> h = new Ow::Holder();
  Qit::Ptr<Ow::Impl> impl = new Ow::Impl();
  Qit::Ptr<Qit::GenericIf> rw = Qit::genericIf(h);
  Qit::Ptr<Qit::GenericIf> ro = Qit::genericIf(Qit::Ptr<Ow::Holder const>(h));

  Qit::Ptr<Qit::GenericIf> read(char const* name) const {
    return rw->attributeOp(Op(rw->attributeId(name), Op::read), nullptr, nullptr);
  }
  std::string set(Qit::Ptr<Qit::GenericIf> const& g, char const* name, Qit::Ptr<Qit::GenericIf> const& v) {
    return outcome([&] { return g->attributeOp(Op(g->attributeId(name), Op::set), nullptr, v); });
  }
  std::string call(Qit::Ptr<Qit::GenericIf> const& g, char const* name, Items args) {
    return outcome([&] {
      return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, new Qit::GenericIf::List(args));
    });
  }
};

// Each pointer reads as the object behind it, named by its most derived type: its own interface where that
// type has by-name access (an interface class reads as the reflected object that implements it), else the
// name of its record, else "Qit::PtrInterface"; never as an opaque value named by an encoded type name.
TEST_F(ObjectsByName, aPointerReadsAsTheObject) {
  h->faceIs(impl);
  h->recordIs(impl);
  h->plainIs(new Ow::Plain());
  h->bareIs(new Ow::Bare());
  h->ownerIs(impl.ptr());
  struct Row {
    char const* member;
    char const* type;
    Qit::PtrInterface const* obj;
    bool readOnly;
  } const rows[] = {
      {"face", "Ow::Impl", impl.ptr(), false},         {"record", "Ow::Impl", impl.ptr(), true},
      {"plain", "Ow::Plain", h->plain().ptr(), false}, {"bare", "Qit::PtrInterface", h->bare().ptr(), false},
      {"owner", "Ow::Impl", impl.ptr(), false},
  };
  for (Row const& r : rows) {
    Qit::Ptr<Qit::GenericIf> const g = read(r.member);
    ASSERT_TRUE(g) << r.member;
    EXPECT_EQ(std::string(g->typeName()), r.type) << r.member;
    EXPECT_EQ(std::string(g->strRep()), r.type) << r.member;
    EXPECT_EQ(g->obj(), r.obj) << r.member;
    EXPECT_EQ(g->isConst(), r.readOnly) << r.member;
  }
  // The object behind the interface class answers by name as itself.
  Qit::Ptr<Qit::GenericIf> const face = read("face");
  EXPECT_EQ(
      face->attributeOp(Op(face->attributeId("depth"), Op::read), nullptr, nullptr)->valueAs<Qit::U32>(), 7u);
  // Through a read-only handle the object is read-only too.
  EXPECT_TRUE(ro->attributeOp(Op(ro->attributeId("face"), Op::read), nullptr, nullptr)->isConst());
  h->faceIs(nullptr);
  EXPECT_EQ(read("face"), nullptr);
}

// What a read answers can be put back, through a writable handle, whatever interface it came by; an object
// of another type is the type error naming the member.
TEST_F(ObjectsByName, whatAReadAnswersCanBePutBack) {
  Qit::Ptr<Ow::Impl> other = new Ow::Impl();
  h->faceIs(impl);
  h->recordIs(impl);
  h->ownerIs(impl.ptr());
  Qit::Ptr<Qit::GenericIf> const asRead[] = {read("face"), read("record"), read("owner")};
  h->faceIs(other);
  h->recordIs(other);
  h->ownerIs(other.ptr());
  EXPECT_EQ(set(rw, "face", asRead[0]), "done");
  EXPECT_EQ(set(rw, "record", asRead[1]), "done");  // read-only as read: the member holds it read-only
  EXPECT_EQ(set(rw, "owner", asRead[2]), "done");
  EXPECT_EQ(h->face(), impl);
  EXPECT_EQ(h->record(), impl);
  EXPECT_EQ(h->owner(), impl.ptr());
  // The counted pointer itself, as a value, is taken too.
  EXPECT_EQ(set(rw, "record", Qit::genericIfValue(Qit::Ptr<Ow::Impl const>(other))), "done");
  EXPECT_EQ(h->record(), other);
  struct Refusal {
    bool readOnly;
    char const* member;
    Qit::Ptr<Qit::GenericIf> value;
    std::string want;
  } const refusals[] = {
      {false, "face", Qit::genericIf(h), "type mismatch: face"},
      {false, "record", Qit::genericIfValue(Qit::U32(1)), "type mismatch: record"},
      {false, "owner", Qit::objectGenericIf(new Ow::Plain(), false), "type mismatch: owner"},
      {false, "plain", nullptr, "type mismatch: plain"},
      {true, "record", asRead[1], "attempting to modify a const instance"},
  };
  for (Refusal const& r : refusals)
    EXPECT_EQ(set(r.readOnly ? ro : rw, r.member, r.value), r.want) << r.member;
  EXPECT_EQ(h->record(), other);
}

// A list constructor takes an object for a pointer parameter as a read answers it.
TEST_F(ObjectsByName, aListConstructorTakesTheObjectsInterface) {
  Qit::QitType const* t = Qit::QitType::type("Ow::Holder");
  ASSERT_NE(t, nullptr);
  Qit::Ptr<Qit::GenericIf> const made =
      t->newInstance(Qit::GenericIf::List({Qit::genericIf(impl), Qit::objectGenericIf(impl.ptr(), false)}));
  ASSERT_TRUE(made);
  auto* const m = dynamic_cast<Ow::Holder*>(made->obj());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->owner(), impl.ptr());
  EXPECT_EQ(m->face(), impl);
  EXPECT_EQ(outcome([&] { return t->newInstance(Qit::GenericIf::List({Qit::genericIf(h)})); }),
            "type mismatch: owner");
  EXPECT_EQ(outcome([&] { return t->newInstance(Qit::GenericIf::List({Qit::genericIf(impl)})); }),
            "type mismatch: face");
}

// An operation declared as changing its object is refused through a read-only handle before its arguments
// are looked at; every other operation is callable through either handle.
TEST_F(ObjectsByName, onlyAModifyingOperationIsRefusedThroughAReadOnlyHandle) {
  auto u = [](Qit::U32 v) { return Qit::genericIfValue(v); };
  auto b = [](bool v) { return Qit::genericIfValue(v); };
  struct Row {
    bool readOnly;
    char const* op;
    Items args;
    std::string want;
  } const rows[] = {
      {false, "store", {u(1), b(true)}, "done"},
      {true, "store", {u(2), b(true)}, "attempting to modify a const instance"},
      {true, "store", {}, "attempting to modify a const instance"},
      {false, "store", {u(1)}, "type mismatch: value"},
      {false, "store", {b(true), b(true)}, "type mismatch: slot"},
      {true, "count", {}, "value"},
      {true, "peek", {u(1)}, "value"},
      {true, "reset", {}, "attempting to modify a const instance"},
      {false, "reset", {u(1)}, "unexpected argument for reset"},
  };
  for (Row const& r : rows) EXPECT_EQ(call(r.readOnly ? ro : rw, r.op, r.args), r.want) << r.op;
  EXPECT_EQ(h->count(), 1u);
  EXPECT_TRUE(h->slot(1));
  EXPECT_EQ(call(rw, "reset", {}), "done");
  EXPECT_EQ(h->count(), 0u);
}

// A hand-written value that announces its changes is read and set by name through its setter: a change
// runs the owner's handler and the reactors' callback once; the value it has already runs neither.
TEST_F(ObjectsByName, aNotifiedPropertyIsSetThroughItsSetter) {
  Qit::Ptr<Ow::ReadyWatch> const watch = new Ow::ReadyWatch(h);
  EXPECT_FALSE(read("ready")->valueAs<bool>());
  EXPECT_EQ(set(rw, "ready", Qit::genericIfValue(false)), "done");
  EXPECT_EQ(h->handled, 0);
  EXPECT_EQ(set(rw, "ready", Qit::genericIfValue(true)), "done");
  EXPECT_EQ(set(rw, "ready", Qit::genericIfValue(true)), "done");
  EXPECT_TRUE(h->ready());
  EXPECT_EQ(h->handled, 1);
  EXPECT_EQ(watch->seen, 1);
  EXPECT_EQ(set(rw, "ready", Qit::genericIfValue(Qit::U32(1))), "type mismatch: ready");
  EXPECT_EQ(set(ro, "ready", Qit::genericIfValue(false)), "attempting to modify a const instance");
  EXPECT_TRUE(h->ready());
}

// A key of another type for a collection whose values carry no key is refused with the framework's default
// index name, not the encoded name of the key offered.
TEST_F(ObjectsByName, aWrongKeyIsNamedByTheDefaultIndexName) {
  Qit::AttributeId const slot = rw->attributeId("slot");
  for (auto const& key : {Qit::genericIfValue(Qit::U16(1)), Qit::genericIfValue(std::string("1"))}) {
    EXPECT_EQ(outcome([&] { return rw->attributeOp(Op(slot, Op::read), key, nullptr); }),
              std::string("type mismatch: ") + Qit::Reflect::defaultIndexName);
    EXPECT_EQ(outcome([&] { return rw->attributeOp(Op(slot, Op::set), key, Qit::genericIfValue(true)); }),
              "type mismatch: qitIndex");
  }
  EXPECT_EQ(h->slotSize(), 0u);
}

}  // namespace
