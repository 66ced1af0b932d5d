#pragma once
// Random numbers of the analysis. Each consumer (an EM task, a clustering, a
// bootstrap) owns its generator, so concurrent workers never share state. A
// run seed makes a whole run reproducible: each task's seed is derived from the
// run seed and the task's index, whatever the number of workers.
#include <cstdint>
#include <random>

namespace quillon {

using TRandomEngine = std::mt19937_64;

// A fresh seed from the system's random device.
std::uint64_t RandomDeviceSeed();

// A well-mixed seed for stream `index` of the run seeded with runSeed (SplitMix64).
std::uint64_t DeriveSeed(std::uint64_t runSeed, std::uint64_t index);

// Uniform on [0, 1), 53 random bits; never returns 1.
inline double UniformDraw(TRandomEngine& engine) { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }

// Uniform index in 0 .. n - 1 (n >= 1).
inline std::uint64_t UniformIndex(TRandomEngine& engine, std::uint64_t n) {
  return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(engine);
}

}  // namespace quillon
