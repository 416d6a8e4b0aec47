// Ozo::OzoPortList: the forwarding library's port list of a flow's port group: a set of interfaces, each
// carrying a flag (the flow port-group machine adds every interface with the flag true).
//
// A value: compared and hashed on its entries, printed as "[intf, intf, ...]" in interface order.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>

#include "Records/Nexo.h"

namespace Ozo {

class OzoPortList {
 public:
  using Entries = std::map<Nexo::IntfId, bool>;

  OzoPortList() = default;
  OzoPortList(std::initializer_list<Nexo::IntfId> intfs) {
    for (auto const& i : intfs) intfIs(i, true);
  }

  // The interface's flag; false when it is not in the list.
  bool intf(Nexo::IntfId const& i) const {
    auto const it = entries_.find(i);
    return it != entries_.end() && it->second;
  }
  void intfIs(Nexo::IntfId const& i, bool flag) { entries_[i] = flag; }
  void intfDel(Nexo::IntfId const& i) { entries_.erase(i); }
  std::size_t intfSize() const { return entries_.size(); }
  Entries const& entries() const { return entries_; }

  std::string stringValue() const;
  std::size_t qitHash() const;

  friend bool operator==(OzoPortList const&, OzoPortList const&) = default;
  friend bool operator<(OzoPortList const& a, OzoPortList const& b) { return a.entries_ < b.entries_; }

 private:
  Entries entries_;
};

std::ostream& operator<<(std::ostream& os, OzoPortList const& l);

}  // namespace Ozo
