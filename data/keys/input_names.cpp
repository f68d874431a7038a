#include "data/keys/input_names.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "device/input/input_application.h"
#include "vlib/text/basic_string.h"

namespace velkor::data {

namespace {

constexpr unsigned kThreadCodePage = 3;

// The classic locale's white space is ASCII only; key names in code page 932 may hold the
// full-width space, which the key configuration's names lose as well.
bool is_name_space(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == L'\u3000'; }

// A DirectInput joystick shows its buttons by number; a controller by its printed letters.
bool pad_buttons_are_numbered() {
  platform::sync::LockGuard guard(DIApplication::Lock());
  const DIApplication* input = DIApplication::Instance();
  return input != nullptr && input->has_pad_device() && input->xinput() == nullptr;
}

const std::array<const char*, 20>& numbered_button_names() {
  static const std::array<const char*, 20> names = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩",
                                                    "⑪", "⑫", "⑬", "⑭", "⑮", "⑯", "⑰", "⑱", "⑲", "⑳"};
  return names;
}

// In the order the device layer maps the controller's buttons; the colour tags are the text
// renderer's.
const std::array<const char*, 10>& lettered_button_names() {
  static const std::array<const char*, 10> names = {
      "[67ff00]Ａ[]", "[ff4200]Ｂ[]", "[00bdff]Ｘ[]", "[ffff00]Ｙ[]",   "LB",
      "RB",           "Back",         "Start",        "左アナログ押込", "右アナログ押込"};
  return names;
}

template <std::size_t N>
const char* table_entry(const std::array<const char*, N>& names, int button) {
  return button >= 0 && static_cast<std::size_t>(button) < N ? names[static_cast<std::size_t>(button)]
                                                             : nullptr;
}

}  // namespace

std::string get_key_display_name(unsigned key) { return join_key_name_words(DIApplication::GetKeyName(key)); }

std::string join_key_name_words(const std::string& name) {
  std::wstring joined =
      MultiByteToWideString(name.c_str(), static_cast<std::ptrdiff_t>(name.size()), kThreadCodePage);
  joined.erase(std::remove_if(joined.begin(), joined.end(), is_name_space), joined.end());
  return WideToMultiByteString(joined.c_str(), static_cast<std::ptrdiff_t>(joined.size()), kThreadCodePage);
}

std::string get_input_name(int button, int style) {
  if (button == -1) return std::string();
  if (style == kInputNameAutomatic)
    style = pad_buttons_are_numbered() ? kInputNameNumbered : kInputNameLettered;
  const char* name = nullptr;
  if (style == kInputNameNumbered) name = table_entry(numbered_button_names(), button);
  if (style == kInputNameLettered) name = table_entry(lettered_button_names(), button);
  if (name != nullptr) return name;
  char text[16];
  std::snprintf(text, sizeof text, "%d", button);
  return text;
}

}  // namespace velkor::data
