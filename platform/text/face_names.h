#pragma once
// The game asks for Windows font faces by name ("ＭＳ ゴシック", "Meiryo" ...). Each name is
// resolved once to an installed family: through a table of stand-ins, then as an installed
// family of that name, else the default Japanese face. Every resolution is logged once per name.
#include <string>
#include <vector>

namespace platform::text {

// The face that stands in when a name resolves to nothing installed.
inline constexpr const char* kDefaultJapaneseFamily = "IPAGothic";

struct ResolvedFace {
  std::string family;  // UTF-8 family name as installed; empty only when no font is installed
  bool fallback = false;  // the name was unknown and the default face stands in
};

// Folds a face name for comparison: full-width ASCII to ASCII, ASCII letters to lower case,
// spaces (ASCII and ideographic) removed. UTF-8 in and out.
std::string FoldFaceName(const std::string& utf8Name);

// The stand-in families for a Windows face name, most wanted first; empty for names the table
// does not know.
const std::vector<std::string>& StandInFamilies(const std::string& utf8Name);

// Whether fontconfig lists a scalable face of this family (any of its names, such as
// "IPAゴシック" for IPAGothic).
bool IsFamilyInstalled(const std::string& utf8Family);

// Resolves a face name given in code page 932 (as a Windows font description holds it).
// Logs "Font face \"<name>\" -> <family>" (or the fallback) the first time a name is seen.
ResolvedFace ResolveFaceName(const std::string& cp932Name);

// True when the name resolves without falling back: a table name with an installed stand-in or
// an installed family.
bool IsFaceAvailable(const std::string& cp932Name);

// True when the name is itself an installed family, so that no stand-in draws it.
bool IsFaceInstalledAsItself(const std::string& cp932Name);

}  // namespace platform::text
