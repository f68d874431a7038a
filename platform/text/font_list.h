#pragma once
// The scalable font faces installed on this system for a language, as fontconfig lists them.
#include <string>
#include <vector>

namespace platform::text {

struct InstalledFace {
  std::string family;  // UTF-8
  std::string style;   // UTF-8; "Regular" when the font names none
  int weight = 400;    // OpenType weight, 100..900
  bool upright = true; // neither italic nor oblique
};

// Every scalable face that covers `language` (such as "ja"); empty when fontconfig fails.
std::vector<InstalledFace> ListInstalledFaces(const char* language);

}  // namespace platform::text
