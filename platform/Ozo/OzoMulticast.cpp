/*
 * Implements the switch-wide port bitmap as a value, the numbering of switch units within it and
 * the lookup of the process-wide flood group. A mapper turns an interface into a unit index and a
 * bit, and the bitmap keeps that bit in one of 32 fixed slots. Storing into a slot raises the
 * number in use, so slots past it stay empty; the text, the hash and the emptiness test rely on
 * that and stop there.
 */
#include "Ozo/OzoMulticast.h"

#include <cstdio>
#include <sstream>

#include "Qit/Exception.h"
#include "Qit/Hash.h"
#include "Qit/QitType.h"

namespace OzoTypes {

namespace {

void checkIndex(std::uint32_t index) {
  if (index >= Bitmap::maxUnits)
    throw Qit::RangeException("BitmapIndex::value < 0 or > BitmapIndex::max not allowed");
}

}  // namespace

Qit::String8 attributeNameOf(Qit::PtrInterface const& obj, Qit::AttributeId id) {
  if (Qit::QitType const* t = obj.fwkType()) {
    for (Qit::Member const& m : t->members())
      if (m.id == id) return m.name;
  }
  return Qit::String8();
}

// The bound is the 32 slots, not the number in use: with two units in use, index 5 gives an empty
// unit and index 32 throws.
Kest::PerUnitBitmap const& Bitmap::unit(std::uint32_t index) const {
  checkIndex(index);
  return units_[index];
}

void Bitmap::unitIs(std::uint32_t index, Kest::PerUnitBitmap const& bmp) {
  checkIndex(index);
  units_[index] = bmp;
  if (numUnits_ < index + 1) numUnits_ = index + 1;
}

// The position's invalid flag is not consulted here, nor in bitSet and bitClear, so callers must
// drop invalid positions first; a default one would address unit 0, bit 0.
bool Bitmap::bit(BitmapPosition const& pos) const { return unit(pos.bitmapIndex).bit(pos.bitPos); }

std::string valueToStrep(Bitmap const& b) {
  std::string s = "{";
  for (std::uint32_t i = 0; i < b.numUnits(); ++i) {
    if (i) s += ", ";
    s += std::to_string(i) + ": ";
    for (int w = 0; w < 5; ++w) s += (w ? "-" : "") + std::to_string(b.unit(i).word(w));
  }
  return s + "}";
}

void Bitmap::bitSet(BitmapPosition const& pos) {
  checkIndex(pos.bitmapIndex);
  units_[pos.bitmapIndex].bitSet(pos.bitPos);
  if (numUnits_ < pos.bitmapIndex + 1) numUnits_ = pos.bitmapIndex + 1;
}

void Bitmap::bitClear(BitmapPosition const& pos) {
  checkIndex(pos.bitmapIndex);
  units_[pos.bitmapIndex].bitClear(pos.bitPos);
}

void Bitmap::bitmapAndNot(Bitmap const& other) {
  for (std::uint32_t i = 0; i < numUnits_ && i < other.numUnits_; ++i)
    for (int w = 0; w < Kest::PerUnitBitmap::words; ++w)
      units_[i].wordIs(w, units_[i].word(w) & ~other.units_[i].word(w));
}

bool Bitmap::empty() const {
  for (std::uint32_t i = 0; i < numUnits_; ++i)
    if (!units_[i].empty()) return false;
  return true;
}

// Equal bitmaps give equal text because empty units are skipped, which lets MulticastSm key its
// groups by it.
std::string Bitmap::stringValue() const {
  std::string out = "{";
  bool first = true;
  for (std::uint32_t i = 0; i < numUnits_; ++i) {
    if (units_[i].empty()) continue;
    char buf[80];
    std::snprintf(buf, sizeof buf, "%s%u: %08x-%08x-%08x-%08x-%08x", first ? "" : ", ", i, units_[i].word(4),
                  units_[i].word(3), units_[i].word(2), units_[i].word(1), units_[i].word(0));
    out += buf;
    first = false;
  }
  return out + "}";
}

std::size_t Bitmap::qitHash() const {
  std::size_t h = 0;
  for (std::uint32_t i = 0; i < numUnits_; ++i) {
    // Skipping empty units keeps the hash in step with operator==, which ignores the number in
    // use; mixing in the index tells equal words in units 0 and 1 apart.
    if (units_[i].empty()) continue;
    h = Qit::hashCombine(h, i);
    for (int w = 0; w < Kest::PerUnitBitmap::words; ++w) h = Qit::hashCombine(h, units_[i].word(w));
  }
  return h;
}

// Units beyond those in use are empty, so two bitmaps with the same ports are equal whatever their numbers
// in use.
bool operator==(Bitmap const& a, Bitmap const& b) {
  for (std::uint32_t i = 0; i < Bitmap::maxUnits; ++i)
    if (!(a.units_[i] == b.units_[i])) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, Bitmap const& b) { return os << b.stringValue(); }

std::optional<std::uint32_t> IntfToBitmapPosition::unitIdToBmpIndex(KeldaCentral::ModId unitId) const {
  auto const it = unitIdToBmpIndex_.find(unitId.value());
  if (it == unitIdToBmpIndex_.end()) return std::nullopt;
  return it->second;
}

std::uint32_t IntfToBitmapPosition::unitIdToBmpIndexIs(KeldaCentral::ModId unitId) {
  auto const it = unitIdToBmpIndex_.find(unitId.value());
  if (it != unitIdToBmpIndex_.end()) return it->second;
  // Entries are never removed, so the map's size is the next free index: the third unit to ask
  // gets 2. A 33rd unit throws before the map changes.
  auto const index = static_cast<std::uint32_t>(unitIdToBmpIndex_.size());
  if (index >= Bitmap::maxUnits)
    throw Qit::RangeException("BitmapIndex::value < 0 or > BitmapIndex::max not allowed");
  unitIdToBmpIndex_.emplace(unitId.value(), index);
  return index;
}

}  // namespace OzoTypes

namespace Ozo {

MulticastOverflow& MulticastOverflow::instance() {
  static MulticastOverflow overflow;
  return overflow;
}

std::optional<std::int64_t> MulticastOverflow::floodGroupIndex() const {
  if (!floodBitmap_) return std::nullopt;
  return floodBitmap_->groupIndex();
}

}  // namespace Ozo
