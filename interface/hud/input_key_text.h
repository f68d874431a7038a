#pragma once
// The names of the keys and pad buttons that the player bound to a battle input, as the manual
// page and the scripts show them. Ids 308-320 are composed from the key configuration; every
// other id, and every device other than the keyboard (2) and the pad (3), takes the battle
// text database's fixed text of that device.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vlib/text/basic_string.h"

namespace velkor::Interface {

// What the key texts read: the key configuration, the input layer and the battle texts. The
// live source reads the process's own; tests give their own.
class key_text_source_t {
 public:
  virtual ~key_text_source_t() = default;
  // Kind 1 keyboard, 2 pad: the names bound to a slot, empty when none.
  virtual basic_string_t<char> binding_text(int kind, int slot) const = 0;
  // The key configuration's option byte of the kind.
  virtual bool alternative(int kind) const = 0;
  // The keyboard keys of the direction slots 50-53.
  virtual std::array<std::uint8_t, 4> direction_keys() const = 0;
  // The display name of a keyboard key.
  virtual std::string key_display_name(unsigned key) const = 0;
  virtual basic_string_t<char> fixed_text(std::int32_t id, std::int32_t index) const = 0;
  virtual bool pad_present() const = 0;
  // Naming 1 numbered, 2 lettered.
  virtual std::string pad_button_name(int button, int naming) const = 0;
};

const key_text_source_t& live_key_text_source();

// "(" + the texts joined with " / " + ")": empty texts and repeats drop out, and the brackets
// come only with `wrap` and two or more texts.
basic_string_t<char> join_key_texts(const basic_string_t<char>& a, const basic_string_t<char>& b,
                                    const basic_string_t<char>& c, bool wrap);

// Everything from the first "/" (and the white space before it) to the end of its line goes.
std::wstring first_key_alternative(const std::wstring& text);

class key_texts_t {
 public:
  explicit key_texts_t(const key_text_source_t& source) : source_(source) {}

  basic_string_t<char> binding_text(int kind, int slot) const { return source_.binding_text(kind, slot); }
  // One id's composition; empty when nothing is bound.
  basic_string_t<char> compose_key_text(int device, std::int32_t id, bool wrap) const;
  // The composition with its direction modifier; "-" when nothing has a name.
  basic_string_t<char> get_input_key_text(std::int32_t id, int device, int mode, bool first_only);

 private:
  basic_string_t<char> compose_bound(int kind, std::int32_t id, bool wrap) const;
  basic_string_t<char> direction_text(bool wrap) const;
  basic_string_t<char> modifier_text(int device, int mode) const;
  // The pad's numbered names to its lettered ones, made on first use.
  const std::vector<std::pair<std::wstring, std::wstring>>& pad_renaming_table();

  const key_text_source_t& source_;
  std::vector<std::pair<std::wstring, std::wstring>> renaming_;
  bool renaming_built_ = false;
};

// The live key configuration's texts.
basic_string_t<char> get_input_key_text(std::int32_t id, int device, int mode, bool first_only);
basic_string_t<char> compose_key_text(int device, std::int32_t id, bool wrap);

}  // namespace velkor::Interface
