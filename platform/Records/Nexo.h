// Nexo: the host's basic network value types.
//
// Only the MAC address so far, with what the chip formats need (its six bytes in written order); the
// host records work adds the rest of the library here (text form, interface ids, IP addresses).
#pragma once

#include <array>
#include <cstdint>

namespace Nexo {

// A MAC address; byte 0 is the first byte as written (00 of 00:11:22:33:44:55).
class EthAddr {
 public:
  constexpr EthAddr() = default;
  constexpr EthAddr(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                    std::uint8_t b5)
      : bytes_{b0, b1, b2, b3, b4, b5} {}
  constexpr std::uint8_t operator[](int i) const { return bytes_[static_cast<std::size_t>(i)]; }
  constexpr std::uint8_t& operator[](int i) { return bytes_[static_cast<std::size_t>(i)]; }
  constexpr std::array<std::uint8_t, 6> const& bytes() const { return bytes_; }
  bool isMulticast() const { return (bytes_[0] & 0x01) != 0; }
  friend constexpr bool operator==(EthAddr const&, EthAddr const&) = default;

 private:
  std::array<std::uint8_t, 6> bytes_{};
};

}  // namespace Nexo
