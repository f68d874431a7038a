#pragma once
// The Japanese face dialogs are drawn in (IPA Gothic) and the ImGui fonts made from it: one
// per pixel height a dialog uses, holding the common Japanese characters plus every character
// the dialog's texts have shown so far.
#include <imgui.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::imgui {

// The face's file: the Debian package's path, else what fontconfig offers for "IPAGothic";
// empty when neither exists.
std::string FindDialogFontFile();

class DialogFonts {
 public:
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
  std::set<int> heights_;
  std::set<ImWchar> extra_;     // characters beyond the common Japanese set
  std::set<ImWchar> missing_;   // asked for but absent from the face: never asked again
  std::map<int, ImFont*> built_;
  ImVector<ImWchar> ranges_;    // must outlive the atlas's build
  bool dirty_ = true;
};

}  // namespace platform::imgui
