#pragma once
// A set of enumeration values held as bits, one per ordinal (at most 32).
#include <cstdint>
#include <initializer_list>

namespace rtl {

// A small set of enumeration values.
template <class E>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }
  constexpr bool Has(E v) const { return (bits_ >> static_cast<unsigned>(v)) & 1u; }
  constexpr EnumSet& Include(E v) {
    bits_ |= 1u << static_cast<unsigned>(v);
    return *this;
  }
  constexpr EnumSet& Exclude(E v) {
    bits_ &= ~(1u << static_cast<unsigned>(v));
    return *this;
  }
  constexpr uint32_t Bits() const { return bits_; }
  friend constexpr bool operator==(EnumSet, EnumSet) = default;

 private:
  uint32_t bits_ = 0;
};

}  // namespace rtl
