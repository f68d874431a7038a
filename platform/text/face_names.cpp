#include "platform/text/face_names.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <set>

#include "platform/codepage/codepage.h"
#include "platform/text/text_log.h"

namespace platform::text {
namespace {

using Families = std::vector<std::string>;

// The order is the preference: FindInstalledFor takes the first family that is installed. The
// proportional lists end with the fixed-pitch face as a last resort.
const Families kGothic = {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "TakaoGothic",
                          "VL Gothic"};
const Families kPGothic = {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "TakaoPGothic",
                           "VL PGothic", "IPAGothic"};
const Families kMincho = {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho"};
const Families kPMincho = {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoPMincho",
                           "IPAMincho"};
// Gives StandInFamilies something lasting to return a reference to when a name is not in the
// table.
const Families kNone;

Families WithFirst(const char* family, const Families& rest) {
  Families all{family};
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

// Keys are folded names (FoldFaceName).
const std::map<std::string, Families>& StandInTable() {
  static const std::map<std::string, Families> table = {
      {"msゴシック", kGothic},
      {"msgothic", kGothic},
      {"mspゴシック", kPGothic},
      {"mspgothic", kPGothic},
      {"msuigothic", kPGothic},
      {"ms明朝", kMincho},
      {"msmincho", kMincho},
      {"msp明朝", kPMincho},
      {"mspmincho", kPMincho},
      {"メイリオ", kPGothic},
      {"meiryo", kPGothic},
      {"meiryoui", kPGothic},
      {"游ゴシック", kPGothic},
      {"游ゴシック体", kPGothic},
      {"yugothic", kPGothic},
      {"yugothicui", kPGothic},
      {"游明朝", kPMincho},
      {"游明朝体", kPMincho},
      {"yumincho", kPMincho},
      {"bizudゴシック", WithFirst("BIZ UDGothic", kGothic)},
      {"bizudgothic", WithFirst("BIZ UDGothic", kGothic)},
      {"bizudpゴシック", WithFirst("BIZ UDPGothic", kPGothic)},
      {"bizudpgothic", WithFirst("BIZ UDPGothic", kPGothic)},
      {"bizud明朝", WithFirst("BIZ UDMincho", kMincho)},
      {"bizudmincho", WithFirst("BIZ UDMincho", kMincho)},
  };
  return table;
}

// Guards the caches in IsFamilyInstalledLocked and ResolveFaceName. It is not recursive, so code
// already holding it must call the Locked variant and not IsFamilyInstalled.
std::mutex g_lock;

// Any installed face for Japanese text, for a system without the default face.
std::string AnyJapaneseFamily() {
  // Here the nearest match is wanted, whatever its family, so FcFontMatch is used. The result is
  // empty only if fontconfig yields no pattern, match or family name.
  std::string family;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:scalable=true"));
  if (!pattern) return family;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
    family = reinterpret_cast<const char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

// The caller must hold g_lock, since the map below is changed without further locking.
bool IsFamilyInstalledLocked(const std::string& family) {
  static std::map<std::string, bool> known;
  auto found = known.find(family);
  if (found != known.end()) return found->second;
  bool installed = false;
  if (!family.empty()) {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern && objects) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      // FcFontList returns only fonts that really have this family, whereas FcFontMatch would
      // offer a substitute for an absent one. An empty set therefore means not installed.
      if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
        installed = fonts->nfont > 0;
        FcFontSetDestroy(fonts);
      }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
  }
  known.emplace(family, installed);
  return installed;
}

// The installed stand-in or family for a name; empty when there is none.
std::string FindInstalledFor(const std::string& utf8Name) {
  for (const std::string& family : StandInFamilies(utf8Name))
    if (IsFamilyInstalledLocked(family)) return family;
  if (IsFamilyInstalledLocked(utf8Name)) return utf8Name;
  return {};
}

std::string ToUtf8(const std::string& cp932Name) {
  std::wstring wide;
  // A name that cannot be converted becomes empty, which matches no table key and no family.
  if (!codepage::to_wide(cp932Name, codepage::kShiftJis, wide)) return {};
  return codepage::wide_to_utf8(wide);
}

}  // namespace

std::string FoldFaceName(const std::string& utf8Name) {
  std::wstring wide = codepage::utf8_to_wide(utf8Name);
  std::wstring folded;
  for (wchar_t c : wide) {
    // Full-width ASCII lies 0xFEE0 above plain ASCII: U+FF2D minus 0xFEE0 is 0x4D, "M". This step
    // must precede the lower-casing, so that "ＭＳ ゴシック" ends as "msゴシック". The ideographic space is
    // outside the range and is tested separately.
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<wchar_t>(c - 0xFEE0);
    if (c == L' ' || c == 0x3000) continue;
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    folded.push_back(c);
  }
  return codepage::wide_to_utf8(folded);
}

const std::vector<std::string>& StandInFamilies(const std::string& utf8Name) {
  const auto& table = StandInTable();
  auto found = table.find(FoldFaceName(utf8Name));
  // The reference stays valid for the rest of the program, as both the table and the empty list
  // are static.
  return found == table.end() ? kNone : found->second;
}

bool IsFamilyInstalled(const std::string& utf8Family) {
  std::lock_guard<std::mutex> guard(g_lock);
  return IsFamilyInstalledLocked(utf8Family);
}

ResolvedFace ResolveFaceName(const std::string& cp932Name) {
  static std::map<std::string, ResolvedFace> resolved;
  std::lock_guard<std::mutex> guard(g_lock);
  auto found = resolved.find(cp932Name);
  // Returning here is what limits the log to one line per name; the key is the unfolded name, so
  // two spellings are logged separately.
  if (found != resolved.end()) return found->second;

  std::string utf8Name = ToUtf8(cp932Name);
  ResolvedFace face;
  face.family = FindInstalledFor(utf8Name);
  if (!face.family.empty()) {
    LogTextLine("Font face \"" + utf8Name + "\" -> " + face.family);
  } else {
    face.fallback = true;
    // An unconvertible name also arrives here. The default face is checked first, because
    // AnyJapaneseFamily leaves the choice to fontconfig.
    face.family = IsFamilyInstalledLocked(kDefaultJapaneseFamily) ? kDefaultJapaneseFamily
                                                                  : AnyJapaneseFamily();
    if (face.family.empty())
      LogTextLine("Font face \"" + utf8Name + "\": no font is installed");
    else
      LogTextLine("Font face \"" + utf8Name + "\" is not installed; " + face.family +
                  " stands in");
  }
  // Cached even when no font was found, so the search is not repeated.
  resolved.emplace(cp932Name, face);
  return face;
}

bool IsFaceAvailable(const std::string& cp932Name) {
  // Asks the same question as ResolveFaceName but neither logs nor stores a resolution, so a later
  // ResolveFaceName still writes its line.
  std::string utf8Name = ToUtf8(cp932Name);
  if (utf8Name.empty()) return false;
  std::lock_guard<std::mutex> guard(g_lock);
  return !FindInstalledFor(utf8Name).empty();
}

bool IsFaceInstalledAsItself(const std::string& cp932Name) {
  const std::string utf8Name = ToUtf8(cp932Name);
  // No guard is held here because IsFamilyInstalled takes the lock itself.
  return !utf8Name.empty() && IsFamilyInstalled(utf8Name);
}

}  // namespace platform::text
