// A small seeded generator whose sequence is the same on every compiler and
// library, so a seed printed by a failing run replays the same stream.
#pragma once

#include <cstdint>

namespace soak {

class RandomSource {
  public:
    explicit RandomSource(std::uint64_t seed) : state_(seed) {}

    // splitmix64
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high]; the bias of the modulo is far below what matters here.
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<std::int64_t>(Next() % span);
    }
    // True with the given chance in a thousand.
    bool PerMille(int chance) { return Between(0, 999) < chance; }

  private:
    std::uint64_t state_;
};

}  // namespace soak
