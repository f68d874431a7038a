#pragma once
// The process-wide seed source and the seed splitter that derives per-purpose seeds from a
// saved four-word state.
#include <array>
#include <cstdint>

namespace velkor {

// Four 32-bit words; NewRandomSeed never returns a word that stays 0 after its redraws.
using random_seed128_t = std::array<std::uint32_t, 4>;

// A counter-style mixer: updates the four words and returns the new first word. No word of
// the state is left 0.
std::uint32_t derive_seed(random_seed128_t& state) noexcept;

}  // namespace velkor

// A fresh seed from the process's seed generator (a Mersenne Twister seeded once from the
// system's secure random source). Safe from any thread. Throws std::out_of_range
// ("invalid random_device value") when the secure random source fails.
velkor::random_seed128_t NewRandomSeed();

// The secure random source behind NewRandomSeed: stores one 32-bit value, false on failure.
// Setting a source (nullptr restores the system's) also drops the seed generator, so the next
// NewRandomSeed seeds a new one from it; tests use this to get fixed seeds.
using RandomDeviceFunction = bool (*)(std::uint32_t& value);
void SetRandomDeviceFunction(RandomDeviceFunction source);
