#pragma once
// The names the key configuration shows for a keyboard key and for a pad button (code page 932).
#include <string>

namespace velkor::data {

// The device layer's name of the key with every white-space character removed, so that a name
// of two words reads as one.
std::string get_key_display_name(unsigned key);
// The same for a name given: ASCII white space and the full-width space removed.
std::string join_key_name_words(const std::string& name);

// Pad button styles: 0 picks by the connected pad, 1 numbered, 2 lettered.
inline constexpr int kInputNameAutomatic = 0;
inline constexpr int kInputNameNumbered = 1;
inline constexpr int kInputNameLettered = 2;

// The name of pad button `button` (from 0): "" for -1, the style's table entry, else the
// number in decimal.
std::string get_input_name(int button, int style);

}  // namespace velkor::data
