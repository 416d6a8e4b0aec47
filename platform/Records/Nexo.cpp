#include "Records/Nexo.h"

#include <arpa/inet.h>

#include <cstdio>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "Qit/Exception.h"

namespace Nexo {

std::string const* IntfId::intern(std::string name) {
  if (name.empty()) return nullptr;
  // Never destroyed: an id may be read while the process ends. The set's members keep their addresses.
  static std::mutex* const lock = new std::mutex;
  static std::unordered_set<std::string>* const names = new std::unordered_set<std::string>;
  std::lock_guard<std::mutex> const g(*lock);
  return &*names->insert(std::move(name)).first;
}

std::string const& IntfId::emptyName() noexcept {
  static std::string const* const empty = new std::string;
  return *empty;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "<prefix><n>" or "<prefix><n>/<n>..." with decimal numbers.
// Views, not strings: the port-form tests run several times on every learned address.
// Most tests are of a name of another form: the first letter turns those away before the prefix compare.
inline bool hasNumberedForm(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name[0] != prefix[0] ||
      std::char_traits<char>::compare(name.data(), prefix.data(), prefix.size()) != 0)
    return false;
  bool wantDigit = true;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    char c = name[i];
    if (isDigit(c)) {
      wantDigit = false;
    } else if (c == '/' && !wantDigit) {
      wantDigit = true;
    } else {
      return false;
    }
  }
  return !wantDigit;
}

struct Form {
  char const* prefix;
  char const* shortPrefix;
};
constexpr Form kForms[] = {
    {"Ethernet", "Et"}, {"Port-Channel", "Po"}, {"Recirc-Channel", "Rc"}, {"Vxlan", "Vx"},
    {"Fabric", "Fa"},   {"Vlan", "Vl"},         {"PeerEthernet", "PeEt"}, {"PeerPort-Channel", "PePo"}};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string IntfId::shortName() const {
  for (auto const& f : kForms) {
    std::string_view const prefix = f.prefix;
    if (hasNumberedForm(stringValue(), prefix)) return f.shortPrefix + stringValue().substr(prefix.size());
  }
  return stringValue();
}

bool EthIntfId::isEthIntfId(IntfId const& intf) { return hasNumberedForm(intf.stringValue(), "Ethernet"); }
bool PortChannelIntfId::isPortChannelIntfId(IntfId const& intf) {
  return hasNumberedForm(intf.stringValue(), "Port-Channel") || isRecirc(intf);
}
bool PortChannelIntfId::isRecirc(IntfId const& intf) {
  return hasNumberedForm(intf.stringValue(), "Recirc-Channel");
}
bool VxlanTunnelIntfId::isVxlanTunnelIntfId(IntfId const& intf) {
  return hasNumberedForm(intf.stringValue(), "Vxlan");
}
bool FabricIntfId::isFabricIntfId(IntfId const& intf) {
  return hasNumberedForm(intf.stringValue(), "Fabric");
}
bool CpuIntfId::isCpuIntfId(IntfId const& intf) { return intf.stringValue() == "Cpu"; }
bool VlanIntfId::isVlanIntfId(IntfId const& intf) { return hasNumberedForm(intf.stringValue(), "Vlan"); }
bool PeerEthIntfId::isPeerEthIntfId(IntfId const& intf) {
  return hasNumberedForm(intf.stringValue(), "PeerEthernet");
}
bool PeerPortChannelIntfId::isPeerPortChannelIntfId(IntfId const& intf) {
  return hasNumberedForm(intf.stringValue(), "PeerPort-Channel");
}

std::string EthAddr::stringValue() const {
  char buf[18];
  std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", b_[0], b_[1], b_[2], b_[3], b_[4], b_[5]);
  return buf;
}

std::string EthAddr::displayString() const {
  char buf[15];
  std::snprintf(buf, sizeof buf, "%02x%02x.%02x%02x.%02x%02x", b_[0], b_[1], b_[2], b_[3], b_[4], b_[5]);
  return buf;
}

EthAddr EthAddr::fromString(std::string const& text) {
  // "xx:xx:xx:xx:xx:xx" (one or two digits per byte) or "xxxx.xxxx.xxxx".
  std::uint8_t b[6] = {};
  bool ok = false;
  if (text.size() == 14 && text[4] == '.' && text[9] == '.') {
    ok = true;
    int n = 0;
    for (std::size_t i = 0; i < text.size() && ok; ++i) {
      if (i == 4 || i == 9) continue;
      int h = hexValue(text[i]);
      if (h < 0) {
        ok = false;
      } else {
        b[n / 2] = static_cast<std::uint8_t>((b[n / 2] << 4) | h);
        ++n;
      }
    }
  } else {
    ok = true;
    int byte = 0, digits = 0;
    for (std::size_t i = 0; i <= text.size() && ok; ++i) {
      char c = i < text.size() ? text[i] : ':';
      if (c == ':') {
        ok = digits >= 1 && digits <= 2 && byte < 6;
        ++byte;
        digits = 0;
        continue;
      }
      int h = hexValue(c);
      if (h < 0 || byte >= 6) {
        ok = false;
      } else {
        b[byte] = static_cast<std::uint8_t>((b[byte] << 4) | h);
        ++digits;
      }
    }
    ok = ok && byte == 6;
  }
  if (!ok) Qit::throwRangeException("invalid Ethernet address: " + text);
  return EthAddr(b[0], b[1], b[2], b[3], b[4], b[5]);
}

IpAddr IpAddr::fromHostOrder(std::uint32_t hostOrder) { return IpAddr(htonl(hostOrder)); }
std::uint32_t IpAddr::hostOrder() const { return ntohl(v_); }

std::string IpAddr::stringValue() const {
  std::uint32_t h = hostOrder();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", h >> 24, (h >> 16) & 0xff, (h >> 8) & 0xff, h & 0xff);
  return buf;
}

IpAddr IpAddr::fromString(std::string const& text) {
  std::uint32_t h = 0;
  int parts = 0, digits = 0;
  unsigned part = 0;
  bool ok = !text.empty();
  for (std::size_t i = 0; i <= text.size() && ok; ++i) {
    char c = i < text.size() ? text[i] : '.';
    if (c == '.') {
      ok = digits > 0 && part <= 255 && parts < 4;
      h = (h << 8) | part;
      ++parts;
      part = 0;
      digits = 0;
    } else if (isDigit(c) && digits < 3) {
      part = part * 10 + static_cast<unsigned>(c - '0');
      ++digits;
    } else {
      ok = false;
    }
  }
  if (!ok || parts != 4) Qit::throwRangeException("invalid IP address: " + text);
  return fromHostOrder(h);
}

Qit::String8 valueToStrep(IntfId const& v) { return Qit::quoted(v.stringValue()); }
IntfId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, IntfId* out) {
  IntfId v(Qit::sequenceToValue(it, end, static_cast<Qit::String8*>(nullptr)));
  if (out) *out = v;
  return v;
}
Qit::String8 valueToStrep(EthAddr const& v) { return Qit::quoted(v.stringValue()); }
EthAddr sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, EthAddr* out) {
  EthAddr v = EthAddr::fromString(Qit::sequenceToValue(it, end, static_cast<Qit::String8*>(nullptr)));
  if (out) *out = v;
  return v;
}
Qit::String8 valueToStrep(IpAddr const& v) { return Qit::quoted(v.stringValue()); }
IpAddr sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, IpAddr* out) {
  IpAddr v = IpAddr::fromString(Qit::sequenceToValue(it, end, static_cast<Qit::String8*>(nullptr)));
  if (out) *out = v;
  return v;
}

std::ostream& operator<<(std::ostream& os, IntfId const& v) { return os << v.stringValue(); }
std::ostream& operator<<(std::ostream& os, EthAddr const& v) { return os << v.stringValue(); }
std::ostream& operator<<(std::ostream& os, IpAddr const& v) { return os << v.stringValue(); }

}  // namespace Nexo
