#pragma once
// The Japanese face dialogs are drawn in (IPA Gothic) and the ImGui fonts made from it: one
// per pixel height a dialog uses, holding the common Japanese characters (or only ASCII) plus
// every character the texts have shown so far.
#include <imgui.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::imgui {

// The face's file: the Debian package's path, else what fontconfig offers for "IPAGothic";
// empty when neither exists.
std::string FindDialogFontFile();

// The characters every build holds besides those noted.
enum class BaseGlyphs {
  kCommonJapanese,  // for texts that may change without being noted first (typed text)
  kAscii,           // for texts that are all noted before they are drawn (menus)
};

class DialogFonts {
 public:
  explicit DialogFonts(BaseGlyphs base = BaseGlyphs::kCommonJapanese) : base_(base) {}
  // Asks for a font of this pixel height from the next rebuild on.
  void Require(int pixel_height);
  // Notes characters that must be in the fonts (UTF-8 text).
  void NoteText(const std::string& utf8);
  // True when the atlas must be built again before the next frame.
  bool NeedsRebuild() const { return dirty_; }
  // Rebuilds `atlas` (the ImGui context's own) with every height and character asked for.
  void Rebuild(ImFontAtlas* atlas);
  // The font of that height (the nearest one built), or null before the first build.
  ImFont* Get(int pixel_height) const;

 private:
  BaseGlyphs base_;
  std::set<int> heights_;
  std::set<ImWchar> extra_;     // characters beyond the base set
  std::set<ImWchar> missing_;   // asked for but absent from the face: never asked again
  std::map<int, ImFont*> built_;
  ImVector<ImWchar> ranges_;    // must outlive the atlas's build
  bool dirty_ = true;
};

}  // namespace platform::imgui
