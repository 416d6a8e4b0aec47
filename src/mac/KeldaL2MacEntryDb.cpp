#include "mac/KeldaL2MacEntryDb.h"

#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  return handle;
}

}  // namespace

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::MacEntryDb, "KeldaL2::MacEntryDb")

PortMacDb* MacEntryDb::KeyMap::find(std::uint64_t k) const {
  if (!size_) return nullptr;
  std::size_t mask = capacity_ - 1;
  for (std::size_t i = home(k);; i = (i + 1) & mask) {
    Slot const& s = slots_[i];
    if (s.key == k) return s.node;
    if (s.key == 0) return nullptr;
  }
}

void MacEntryDb::KeyMap::set(std::uint64_t k, PortMacDb* node) {
  if ((size_ + 1) * 4 > capacity_ * 3) grow();
  std::size_t mask = capacity_ - 1;
  for (std::size_t i = home(k);; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.key == k) {
      s.node = node;
      return;
    }
    if (s.key == 0) {
      s.key = k;
      s.node = node;
      ++size_;
      return;
    }
  }
}

bool MacEntryDb::KeyMap::erase(std::uint64_t k) {
  if (!size_) return false;
  std::size_t mask = capacity_ - 1;
  std::size_t i = home(k);
  while (slots_[i].key != k) {
    if (slots_[i].key == 0) return false;
    i = (i + 1) & mask;
  }
  // Backward-shift deletion: pull later members of the probe run into the hole when their home allows it.
  std::size_t hole = i;
  for (std::size_t j = (hole + 1) & mask; slots_[j].key != 0; j = (j + 1) & mask) {
    std::size_t h = home(slots_[j].key);
    bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
    if (movable) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = Slot{0, nullptr};
  --size_;
  return true;
}

void MacEntryDb::KeyMap::clear() {
  slots_.reset();
  capacity_ = 0;
  size_ = 0;
  shift_ = 64;
}

void MacEntryDb::KeyMap::grow() {
  std::size_t n = capacity_ ? capacity_ * 2 : 64;
  unsigned bits = 0;
  while ((std::size_t(1) << bits) < n) ++bits;
  std::unique_ptr<Slot[]> old = std::move(slots_);
  std::size_t oldCapacity = capacity_;
  slots_.reset(new Slot[n]());
  capacity_ = n;
  shift_ = 64 - bits;
  size_ = 0;
  for (std::size_t i = 0; i < oldCapacity; ++i)
    if (old[i].key != 0) set(old[i].key, old[i].node);
}

MacEntryDb::MacEntryDb(MacTblShadow const* macTblShadow) : macTblShadow_(macTblShadow) {}

MacEntryDb::~MacEntryDb() {
  vlanMacDbDelAll();
  portMacDbDelAll();
  macInfoDelAll();
}

MacInfo MacEntryDb::macInfo(Bridging::MacVlanPair const& key) const {
  PortMacDb* node = macInfo_.find(packMacVlanKey(key));
  return node ? MacInfo(node->intfId()) : MacInfo();
}

void MacEntryDb::macInfoDelAll() { macInfo_.clear(); }

void MacEntryDb::vlanMacDbDelAll() {
  for (auto& v : vlanMacDb_) v = nullptr;
  vlanCount_ = 0;
}

void MacEntryDb::portMacDbDelAll() { portMacDb_.clear(); }

void MacEntryDb::updateMacEntryDb(Bridging::MacVlanPair const& key, Nexo::IntfId intfId, bool add) {
  QTRACE(_defaultTraceHandle(), 5,
         "updateMacEntryDb"
             << " vlanId: " << key.vlanId().value() << " mac: " << key.macAddr().stringValue()
             << " intfId: " << intfId.stringValue() << " add: " << (add ? 1 : 0));
  QIT_ASSERT_TEXT(key.vlanId().value() != 0, "key.vlanId()");
  Bridging::VlanId vlanId(key.vlanId().value());  // refuses VLANs above 4094
  Qit::Ptr<VlanMacDb>& vlanNode = vlanMacDb_[vlanId.value()];
  if (!vlanNode) {
    vlanNode = new VlanMacDb(vlanId);
    ++vlanCount_;
  }
  std::uint64_t packed = packMacVlanKey(key);
  if (intfId.empty()) {
    if (add) return;
    PortMacDb* filed = macInfo_.find(packed);
    if (!filed) return;
    intfId = filed->intfId();
  }
  QIT_ASSERT_TEXT(!intfId.empty(), "!!intfId");

  Qit::Ptr<PortMacDb>& portNode = portMacDb_[intfId.stringValue()];
  if (!portNode) portNode = new PortMacDb(intfId);
  Qit::Ptr<PortVlanMacDb>& portVlanNode = vlanNode->portVlanMacDb_[intfId];
  if (!portVlanNode) portVlanNode = new PortVlanMacDb(intfId, vlanId, portNode);

  if (add) {
    if (portNode->list_.insert(packed)) ++portVlanNode->size_;
    macInfo_.set(packed, portNode.ptr());
    return;
  }
  QIT_ASSERT_TEXT(portVlanNode->macList(key), "portVlanMacDb->macList( key )");
  QIT_ASSERT_TEXT(portNode->macList(key), "portMacDb->macList( key )");
  portNode->list_.erase(packed);
  if (--portVlanNode->size_ == 0) vlanNode->portVlanMacDb_.erase(intfId);
  if (vlanNode->portVlanMacDb_.empty()) {
    vlanNode = nullptr;
    --vlanCount_;
  }
  if (portNode->list_.size() == 0) portMacDb_.erase(intfId.stringValue());
  macInfo_.erase(packed);
}

}  // namespace KeldaL2
