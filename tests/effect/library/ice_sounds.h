/*
 * Installs itself as the effect sound observer on construction, appends each reported name and
 * delay to a public list, and clears the observer on destruction.
 */
#pragma once
// Records the effect sounds asked for while it lives: name and delay, in order.
#include <string>
#include <utility>
#include <vector>

#include "effect/effect_sound.h"

namespace fx_test {

class sound_log_t {
 public:
  sound_log_t() {
    efEffect::set_effect_sound_observer(
        [this](const char* name, int, double delay) { calls.emplace_back(name, delay); });
  }
  ~sound_log_t() { efEffect::set_effect_sound_observer({}); }
  // The observer holds this object's address, so a copy would not be the one recording, and its
  // destructor would end the original's recording.
  sound_log_t(const sound_log_t&) = delete;
  sound_log_t& operator=(const sound_log_t&) = delete;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.first);
    return names;
  }
  size_t Count(const std::string& name) const {
    size_t count = 0;
    for (const auto& call : calls) count += call.first == name ? 1 : 0;
    return count;
  }

  std::vector<std::pair<std::string, double>> calls;
};

}  // namespace fx_test
