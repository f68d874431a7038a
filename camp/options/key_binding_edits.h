#pragma once
// The changes the key-configuration menus make to the bindings: a captured key
// or pad button taken by a command (and given up by the commands that may not
// share it), a command unbound, and one device's defaults restored. The caller
// saves.
#include <vector>

namespace velkor::data {
class KEYCFG;
}

namespace velkor::camp {

inline constexpr int kKeyboardDevice = 1;
inline constexpr int kPadDevice = 2;

enum class capture_outcome_t {
  bound,
  refused,    // a key that may not be bound: the player is told
  forbidden,  // a key that only buzzes, or a command that carries no binding
};

// Binds `key` to `command`; the commands that may not share it lose it, and the
// partner of command 3 or 4 loses its key.
capture_outcome_t bind_captured_key(data::KEYCFG& config, int command, unsigned key);
// Binds pad button `button` (from 0) the same way; a pad has no refused
// buttons.
capture_outcome_t bind_captured_button(data::KEYCFG& config, int command, int button);

// Whether any record of the command (or its direction key) holds a key, or a
// pad button.
bool has_binding(const data::KEYCFG& config, int device, int command);
// False when no record carries the command.
bool unbind(data::KEYCFG& config, int device, int command);
// Copies the device's bytes of every record (and for the keyboard the direction
// keys) from the defaults; the other device keeps its bindings. False for an
// unknown device.
bool restore_device_defaults(data::KEYCFG& config, int device);

// The commands of a device's list, in list order: 32 for the keyboard, 14 for
// the pad.
const std::vector<int>& listed_commands(int device);

}  // namespace velkor::camp
