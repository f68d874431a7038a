#pragma once
// Result codes of the pad interfaces, with the numbers Windows gives them, so that the game's
// tests of particular codes and its logged numbers stay the same. Negative codes are failures.
#include <cstdint>

namespace platform::input {

inline constexpr int32_t kPadOk = 0;
inline constexpr int32_t kPadNoEffect = 1;  // succeeded without anything to do

inline constexpr int32_t kPadErrorFail = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kPadErrorInvalidArgument = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kPadErrorOtherApplicationHasPriority = static_cast<int32_t>(0x80070005);
inline constexpr int32_t kPadErrorNotAcquired = static_cast<int32_t>(0x8007000C);
inline constexpr int32_t kPadErrorNotInitialized = static_cast<int32_t>(0x80070015);
inline constexpr int32_t kPadErrorInputLost = static_cast<int32_t>(0x8007001E);
inline constexpr int32_t kPadErrorDeviceNotRegistered = static_cast<int32_t>(0x80040154);
inline constexpr int32_t kPadErrorUnplugged = static_cast<int32_t>(0x80040209);

// Windows error numbers of the controller queries.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorBadArguments = 160;
inline constexpr uint32_t kErrorDeviceNotConnected = 1167;

}  // namespace platform::input
