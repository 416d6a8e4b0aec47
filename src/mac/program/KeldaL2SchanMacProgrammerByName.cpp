// The programmer's operations on entry images, by name: the images travel as lists of byte values.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/NamedOperation.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"

namespace KeldaL2 {

namespace {

using Qit::GenericIf;
using Bytes = std::vector<std::uint8_t>;

// One by-name call's arguments, read in order so that the first missing or bad one is the one named.
class Args {
 public:
  template <std::size_t N>
  Args(char const* name, char const* const (&params)[N], GenericIf::AttributeOp const& op,
       GenericIf const* index, GenericIf const* value)
      : params_(params) {
    if (index) GenericIf::throwBadIndexAttrException(name);
    if (op.op != GenericIf::AttributeOp::read) GenericIf::throwOpNotSupportedException(name, op.op, false);
    if (value && typeid(*value) == typeid(GenericIf::List)) {
      for (auto const& item : static_cast<GenericIf::List const*>(value)->items())
        args_.push_back(item.ptr());
    } else if (value) {
      args_.push_back(value);
    }
    if (args_.size() > N) GenericIf::throwUnknownArgException(name);
  }

  template <class T>
  T at(std::size_t k) const {
    return Qit::Reflect::namedArg<T>(k < args_.size() ? args_[k] : nullptr, params_[k]);
  }

  // An entry image: a list of `len` byte values; an empty list too where `emptyAllowed`.
  Bytes bytes(std::size_t k, std::size_t len, bool emptyAllowed = false) const {
    GenericIf const* g = k < args_.size() ? args_[k] : nullptr;
    if (!g || typeid(*g) != typeid(GenericIf::List)) GenericIf::throwTypeException(params_[k]);
    auto const& items = static_cast<GenericIf::List const*>(g)->items();
    if (items.size() != len && !(emptyAllowed && items.empty())) GenericIf::throwTypeException(params_[k]);
    Bytes out;
    out.reserve(items.size());
    for (auto const& item : items) out.push_back(byteOf(item.ptr(), params_[k]));
    return out;
  }

 private:
  static std::uint8_t byteOf(GenericIf const* g, char const* param) {
    if (!g) GenericIf::throwTypeException(param);
    try {
      return g->valueAs<std::uint8_t>();
    } catch (Qit::TypeException const&) {
    }
    std::uint32_t v = 0;
    try {
      v = g->valueAs<std::uint32_t>();
    } catch (Qit::TypeException const&) {
      GenericIf::throwTypeException(param);
    }
    if (v > 0xff) GenericIf::throwTypeException(param);
    return static_cast<std::uint8_t>(v);
  }

  std::vector<GenericIf const*> args_;
  char const* const* params_;
};

Qit::Ptr<GenericIf> bytesIf(Bytes const& bytes, bool isConst) {
  std::vector<Qit::Ptr<GenericIf>> items;
  items.reserve(bytes.size());
  for (std::uint8_t b : bytes) items.push_back(Qit::genericIfValue(b, isConst));
  return new GenericIf::List(std::move(items), isConst);
}

// The bytes of one entry of `id` on `chipModel`; no record, none (every image is then refused).
std::size_t recordBytes(std::uint32_t chipModel, L2MemRegId id) {
  L2MemRegParam::PtrConst const p = L2MemRegInfo::memRegParam(chipModel, id);
  return p ? 4u * p->entryWords() : 0u;
}

}  // namespace

Qit::Ptr<GenericIf> KeldaSchanMacProgrammer::byNameSetEntryCommonFields(GenericIf::AttributeOp const& op,
                                                                        GenericIf const* index,
                                                                        GenericIf const* value) const {
  static constexpr char const* params[] = {"version", "l2x", "len", "portType", "sp", "lag"};
  Args const a("setEntryCommonFields", params, op, index, value);
  std::int32_t const version = a.at<std::int32_t>(0);
  // The image's length is the module's entry length, and `len` says the same.
  std::size_t const entryBytes = recordBytes(chipModel(), l2Entry);
  Bytes entry = a.bytes(1, entryBytes);
  std::int32_t const len = a.at<std::int32_t>(2);
  if (len < 0 || static_cast<std::size_t>(len) != entryBytes) GenericIf::throwTypeException("len");
  PortType const portType = a.at<PortType>(3);
  auto const sp = a.at<KeldaCentral::KeldaPortId>(4);
  auto const lag = a.at<KeldaCentral::KeldaLag>(5);
  setEntryCommonFields(version, entry.data(), len, portType, sp, lag);
  return bytesIf(entry, false);
}

Qit::Ptr<GenericIf> KeldaSchanMacProgrammer::byNameDoBulkOperation(GenericIf::AttributeOp const& op,
                                                                   GenericIf const* index,
                                                                   GenericIf const* value, bool isConst) {
  static constexpr char const* params[] = {"reg",         "matchData", "matchMask",     "replaceData",
                                           "replaceMask", "fapmask",   "transactionId", "macCmd"};
  Args const a("doBulkOperation", params, op, index, value);
  // Each image is as long as the bulk engine's match memory entry, which is what the walk sends.
  std::size_t const n = recordBytes(chipModel(), l2BulkMatchMask);
  std::uint32_t const reg = a.at<std::uint32_t>(0);
  Bytes const matchData = a.bytes(1, n);
  Bytes const matchMask = a.bytes(2, n);
  Bytes const replaceData = a.bytes(3, n, true);
  // Replace images come as a pair: with none, the replace mask is none too.
  Bytes const replaceMask = a.bytes(4, replaceData.empty() ? 0 : n);
  auto const fapmask = a.at<SchanAccel::Fapmask>(5);
  auto const transactionId = a.at<std::uint64_t>(6);
  auto const macCmd = a.at<MacCmdPtr>(7);
  if (isConst) GenericIf::throwConstException("attempting to modify a const instance");
  doBulkOperation(reg, matchData.data(), matchMask.data(), replaceData.empty() ? nullptr : replaceData.data(),
                  replaceMask.empty() ? nullptr : replaceMask.data(), fapmask, transactionId, macCmd);
  return nullptr;
}

}  // namespace KeldaL2
