#include "types/KeldaL2Bitmap64.h"

#include <string>

#include "Qit/QitType.h"
#include "Qit/Strep.h"

namespace KeldaL2 {

Bitmap64::Bitmap64(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  try {
    value_ = Qit::readUnsignedNumber(pos, end, UINT64_MAX);
  } catch (Qit::RangeException const& e) {
    Qit::rethrowFromDeserializeAttr(e, "value");
  }
}

std::vector<reflect::Row<Bitmap64>> const& Bitmap64::qitRows() {
  using B = Bitmap64;
  static constexpr char const* position[] = {"pos"};
  static std::vector<reflect::Row<B>> const rows = {
      {"value", 2, reflect::reader<B>([](B& b) { return b.value(); }), nullptr},
      {"set", 3,
       reflect::namedOperation<B, std::uint8_t>("set", position, [](B& b, std::uint8_t pos) { b.set(pos); }),
       nullptr},
      {"clear", 4,
       reflect::namedOperation<B, std::uint8_t>("clear", position,
                                                [](B& b, std::uint8_t pos) { b.clear(pos); }),
       nullptr},
      {"isSet", 5,
       reflect::namedOperation<B, std::uint8_t>("isSet", position,
                                                [](B& b, std::uint8_t pos) { return b.isSet(pos); }),
       nullptr},
      {"isClear", 6, reflect::operation<B>("isClear", [](B& b) { return b.isClear(); }), nullptr},
  };
  return rows;
}

Qit::String8 valueToStrep(Bitmap64 const& v) { return Qit::String8(std::to_string(v.value())); }

std::ostream& operator<<(std::ostream& os, Bitmap64 const& v) { return os << v.value(); }

Bitmap64 Bitmap64::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "Bitmap64", 1);
  return Bitmap64(a.at<std::uint64_t>(0, "value", 0));
}

}  // namespace KeldaL2

QIT_DEFINE_VALUE_TYPE(KeldaL2::Bitmap64, "KeldaL2::Bitmap64", "")
