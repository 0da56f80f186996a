#pragma once
// A floating value's bits, for exact comparisons and for answers that travel
// as raw bits between a test and its host.
#include <cstdint>
#include <cstring>

inline uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
