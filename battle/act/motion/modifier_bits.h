#pragma once
// The bits of a motion event's code: its kind, its anchor flags and the modifier bits that route
// its part and select the units it acts on.
#include <cstdint>

namespace velkor::battle::act::modifier {

constexpr std::uint32_t kKindMask = 0xFF;
constexpr std::uint32_t kAnchorMask = 0x1F00;
constexpr std::uint32_t kMask = 0x0FFF0000;
constexpr std::uint32_t kStaged = 1u << 16;    // also: hit subjects
constexpr std::uint32_t kUnmarked = 1u << 17;
constexpr std::uint32_t kMoved = 1u << 19;
constexpr std::uint32_t kStill = 1u << 20;
constexpr std::uint32_t kUser = 1u << 21;
constexpr std::uint32_t kSubjects = 1u << 22;
constexpr std::uint32_t kMarked = 1u << 26;

}  // namespace velkor::battle::act::modifier
