/*
 * Measures and clears byte runs, checking the bound before each compared byte.
 */
#include "engine/storage/engine_utils.h"

#include <cstring>

namespace norvik {

std::size_t SamePrefixLength(const std::uint8_t* A, const std::uint8_t* B, std::size_t Count) {
  std::size_t n = 0;
  while (n < Count && A[n] == B[n]) ++n;
  return n;
}

// For bytes 7, 0, 0 with P at the last, gives 2.
std::size_t ZeroRunBackwards(const std::uint8_t* P, std::size_t Count) {
  std::size_t n = 0;
  while (n < Count && *(P - n) == 0) ++n;
  return n;
}

void ZeroBytes(std::uint8_t* P, std::size_t Count) {
  if (Count > 0) std::memset(P, 0, Count);
}

}  // namespace norvik
