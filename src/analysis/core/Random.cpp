/*
 * Makes run seeds from the system's random device and mixes a run seed with an index into
 * per-stream seeds.
 */
#include "core/Random.h"

namespace quillon {

std::uint64_t RandomDeviceSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::uint64_t DeriveSeed(std::uint64_t runSeed, std::uint64_t index) {
  // With index + 1, stream 0 also starts away from the bare run seed.
  std::uint64_t z = runSeed + 0x9E3779B97F4A7C15ULL * (index + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace quillon
