/*
 * Turns a battle input id into the text of the keys bound to it. get_input_key_text is the full
 * path: it has compose_key_text look up the id, optionally keeps only the first alternative,
 * appends a direction modifier and finally swaps pad button names. compose_key_text sends the
 * keyboard and the pad to compose_bound and takes fixed text for other devices. All input comes
 * through key_text_source_t, so the composing code does not touch the configuration or devices
 * itself.
 */
#include "interface/hud/input_key_text.h"

#include "battle_records/bt_text.h"
#include "data/keys/input_names.h"
#include "data/keys/key_config.h"
#include "device/input/input_application.h"

namespace velkor::Interface {
namespace {

// Two numberings are in use: fixed texts are indexed by device (2 and 3), binding slots by kind (1
// and 2). compose_bound needs both and maps the kind back to its device.
constexpr int kKeyboardDevice = 2;
constexpr int kPadDevice = 3;
constexpr int kKeyboardKind = 1;
constexpr int kPadKind = 2;
constexpr std::int32_t kConfirmId = 308;
constexpr std::int32_t kDirectionId = 312;
constexpr unsigned kEscapeKey = 0x1B;
constexpr int kRenamedPadButtons = 10;

const char* const kAlternatives = " / ";
const char* const kTogether = " + ";

bool bound_device(int device) { return device == kKeyboardDevice || device == kPadDevice; }

std::wstring wide(const basic_string_t<char>& text) {
  return MultiByteToWideString(text.c_str(), text.length(), 3);
}

basic_string_t<char> narrow(const std::wstring& text) {
  return basic_string_t<char>(WideToMultiByteString(text.c_str(), static_cast<std::ptrdiff_t>(text.size()), 3));
}

basic_string_t<char> together(const basic_string_t<char>& first, const basic_string_t<char>& second) {
  basic_string_t<char> text = first + kTogether;
  text += second;
  return text;
}

// The white space of the wide pattern class \s.
bool is_space(wchar_t c) {
  switch (c) {
    case L'\t': case L'\n': case L'\v': case L'\f': case L'\r': case L' ':
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool ends_line(wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029; }

void replace_all(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement) {
  // An empty pattern matches at every position, so the loop would insert text without end.
  if (pattern.empty()) return;
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // replaced again.
  for (std::size_t at = text.find(pattern); at != std::wstring::npos; at = text.find(pattern, at + replacement.size())) {
    text.replace(at, pattern.size(), replacement);
  }
}

class live_source_t final : public key_text_source_t {
 public:
  basic_string_t<char> binding_text(int kind, int slot) const override {
    return data::KEYCFG::instance().key_text(kind, slot, [](int) { return true; });
  }
  // The configuration keeps no option byte of its own: the alternative layout never applies.
  bool alternative(int) const override { return false; }
  std::array<std::uint8_t, 4> direction_keys() const override {
    const data::KEYCFG& config = data::KEYCFG::instance();
    return {config.direction_key(50), config.direction_key(51), config.direction_key(52), config.direction_key(53)};
  }
  std::string key_display_name(unsigned key) const override { return data::get_key_display_name(key); }
  basic_string_t<char> fixed_text(std::int32_t id, std::int32_t index) const override {
    return get_bt_text_at(0, id, index);
  }
  bool pad_present() const override {
    // Held until the return, so the instance, its pad object and the index are read under one
    // lock. A missing object counts as no pad, like index -1.
    platform::sync::LockGuard guard(DIApplication::Lock());
    const DIApplication* input = DIApplication::Instance();
    return input != nullptr && input->xinput() != nullptr && input->xinput()->user_index != -1;
  }
  std::string pad_button_name(int button, int naming) const override { return data::get_input_name(button, naming); }
};

}  // namespace

const key_text_source_t& live_key_text_source() {
  // Lives until the process ends, which matters because key_texts_t keeps only a reference to its
  // source.
  static const live_source_t source;
  return source;
}

basic_string_t<char> join_key_texts(const basic_string_t<char>& a, const basic_string_t<char>& b,
                                    const basic_string_t<char>& c, bool wrap) {
  const basic_string_t<char>* parts[] = {&a, &b, &c};
  basic_string_t<char> joined;
  int count = 0;
  for (int index = 0; index < 3; ++index) {
    const basic_string_t<char>& part = *parts[index];
    bool repeat = part.empty();
    // Compares with all earlier texts, not just the previous one: "Enter", "Space", "Enter" with
    // wrap gives "(Enter / Space)". With "Enter" twice the count stays 1 and no brackets are
    // added.
    for (int before = 0; before < index && !repeat; ++before) repeat = *parts[before] == part;
    if (repeat) continue;
    if (count++ > 0) joined = joined + kAlternatives;
    joined += part;
  }
  if (!wrap || count < 2) return joined;
  basic_string_t<char> wrapped("(");
  wrapped += joined;
  return wrapped + ")";
}

// Copies the stretches between the cuts. For "A / B\nC / D" the first cut runs from the space
// after A up to the line break, the second from the space after C to the end, leaving "A\nC".
std::wstring first_key_alternative(const std::wstring& text) {
  std::wstring result;
  std::size_t from = 0;
  for (std::size_t slash = text.find(L'/'); slash != std::wstring::npos; slash = text.find(L'/', slash + 1)) {
    // A slash that ends its line or the text has no alternative after it and is kept.
    if (slash + 1 >= text.size() || ends_line(text[slash + 1])) continue;
    std::size_t start = slash;
    while (start > from && is_space(text[start - 1])) --start;
    std::size_t end = slash + 1;
    while (end < text.size() && !ends_line(text[end])) ++end;
    result.append(text, from, start - from);
    from = end;
    // Continues from the line break, since everything before it on this line has been dealt with.
    slash = end == text.size() ? end - 1 : end;
  }
  result.append(text, from, std::wstring::npos);
  return result;
}

basic_string_t<char> key_texts_t::compose_key_text(int device, std::int32_t id, bool wrap) const {
  if (!bound_device(device)) return source_.fixed_text(id, device);
  return compose_bound(device == kKeyboardDevice ? kKeyboardKind : kPadKind, id, wrap);
}

basic_string_t<char> key_texts_t::compose_bound(int kind, std::int32_t id, bool wrap) const {
  const int device = kind == kKeyboardKind ? kKeyboardDevice : kPadDevice;
  auto text = [this, kind](int slot) { return source_.binding_text(kind, slot); };
  const basic_string_t<char> confirm = source_.fixed_text(kConfirmId, 0);
  // The two layouts assign different slots to ids 309 to 311. An id not caught here goes on to the
  // switch, whose default leads to the fixed text, as 309 does in the normal layout.
  if (source_.alternative(kind)) {
    if (id == 309) return together(text(1), confirm);
    if (id == 310) return text(4);
    if (id == 311) return together(text(1), source_.fixed_text(310, 0));
  } else {
    if (id == 310) return together(text(3), confirm);
    if (id == 311) return together(text(1), confirm);
  }
  switch (id) {
    case kConfirmId: return text(2);
    case kDirectionId:
      if (kind == kKeyboardKind) {
        const std::array<std::uint8_t, 4> keys = source_.direction_keys();
        // The Windows codes for left, up, right and down, in the order of slots 50 to 53. While
        // these are bound, the fixed text for directions is used; one changed key is enough to
        // spell out all four names.
        const std::array<std::uint8_t, 4> cursor_keys = {0x25, 0x26, 0x27, 0x28};
        if (keys != cursor_keys) return direction_text(wrap);
      }
      break;
    case 313: return text(1);
    case 314: return text(5);
    case 315: return text(6);
    case 317:
      // If slot 7 is itself bound to Escape under the same name, the join shows that name once.
      if (kind == kKeyboardKind) return join_key_texts(text(7), source_.key_display_name(kEscapeKey), {}, wrap);
      return text(7);
    case 318: return join_key_texts(text(12), text(13), text(14), wrap);
    case 319: return join_key_texts(text(8), text(9), {}, wrap);
    case 320: return join_key_texts(text(10), text(11), {}, wrap);
    default: break;
  }
  return source_.fixed_text(id, device);
}

// Up, left, down, right.
basic_string_t<char> key_texts_t::direction_text(bool wrap) const {
  const int slots[] = {51, 50, 53, 52};
  basic_string_t<char> names[4];
  bool single_characters = true;
  for (int index = 0; index < 4; ++index) {
    names[index] = source_.binding_text(kKeyboardKind, slots[index]);
    // Measured on the wide text because one character may take several bytes in the narrow one.
    single_characters = single_characters && wide(names[index]).size() == 1;
  }
  basic_string_t<char> joined = names[0];
  for (int index = 1; index < 4; ++index) {
    if (!single_characters) joined = joined + kAlternatives;
    joined += names[index];
  }
  if (single_characters || !wrap) return joined;
  basic_string_t<char> wrapped("(");
  wrapped += joined;
  return wrapped + ")";
}

basic_string_t<char> key_texts_t::modifier_text(int device, int mode) const {
  // Mode 1 passes device 0, which has no bindings, and so gets the fixed direction text. Other
  // modes use the device's own directions.
  return compose_key_text(mode == 1 ? 0 : device, kDirectionId, true);
}

const std::vector<std::pair<std::wstring, std::wstring>>& key_texts_t::pad_renaming_table() {
  if (renaming_built_) return renaming_;
  // A separate flag, not the table being empty, marks the work as done, so a source without names
  // is not asked again on every call.
  renaming_built_ = true;
  for (int button = 0; button < kRenamedPadButtons; ++button) {
    const std::string numbered = source_.pad_button_name(button, data::kInputNameNumbered);
    const std::string lettered = source_.pad_button_name(button, data::kInputNameLettered);
    // A button lacking either name is left out; otherwise its numbered name could be replaced by
    // nothing.
    if (numbered.empty() || lettered.empty()) continue;
    renaming_.emplace_back(wide(numbered), wide(lettered));
  }
  return renaming_;
}

basic_string_t<char> key_texts_t::get_input_key_text(std::int32_t id, int device, int mode, bool first_only) {
  // Only ids 313 to 315 on the keyboard or pad take a direction modifier, and only with a nonzero
  // mode.
  const bool modified = mode != 0 && bound_device(device) && id >= 313 && id <= 315;
  basic_string_t<char> main = compose_key_text(device, id, modified);
  // Tested before the modifier is added, so an unbound key shows "-" and not a lone direction.
  if (main.empty()) return "-";
  const bool pad = device == kPadDevice && source_.pad_present();
  // Without a cut or a pad renaming the text needs no trip through wide characters.
  if (!first_only && !pad) {
    if (modified) {
      const basic_string_t<char> modifier = modifier_text(device, mode);
      if (!modifier.empty()) main = together(main, modifier);
    }
    return main;
  }
  std::wstring text = wide(main);
  // Cut before the modifier is appended: a modifier such as "(Up / Left / Down / Right)" contains
  // slashes and would be cut too.
  if (first_only) text = first_key_alternative(text);
  if (modified) {
    const basic_string_t<char> modifier = modifier_text(device, mode);
    if (!modifier.empty()) text += L" + " + wide(modifier);
  }
  if (pad) {
    // Runs last so that button names inside the modifier are replaced as well.
    for (const auto& [numbered, lettered] : pad_renaming_table()) replace_all(text, numbered, lettered);
  }
  return narrow(text);
}

basic_string_t<char> get_input_key_text(std::int32_t id, int device, int mode, bool first_only) {
  // Static so that the renaming table, once built, serves later calls.
  static key_texts_t texts(live_key_text_source());
  return texts.get_input_key_text(id, device, mode, first_only);
}

basic_string_t<char> compose_key_text(int device, std::int32_t id, bool wrap) {
  // A temporary is enough here, since composing does not use the renaming table.
  return key_texts_t(live_key_text_source()).compose_key_text(device, id, wrap);
}

}  // namespace velkor::Interface
