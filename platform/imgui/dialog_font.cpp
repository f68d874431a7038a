/*
 * Turns requested pixel heights and noted text into ImGui fonts. Require and NoteText record what
 * is new and mark the set dirty; Rebuild then remakes the atlas from everything recorded, and Get
 * picks from the result. A rebuild invalidates the ImFont pointers handed out before it, so they
 * must be fetched again afterwards. The face's bytes are read once per process and shared by all
 * DialogFonts objects.
 */
#include "platform/imgui/dialog_font.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace platform::imgui {
namespace {

constexpr const char* kDebianFontPaths[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

// Tests by opening for reading, so a file that exists but cannot be read counts as absent and the
// search goes on.
bool FileExists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Fontconfig answers with its closest match, so the path may belong to another face when IPAGothic
// is not installed.
std::string AskFontconfig() {
  std::string found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
  if (pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to the match pattern, so it is copied before the pattern is
        // destroyed.
        found = reinterpret_cast<const char*>(file);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return found;
}

// The face's bytes, read once in one piece; the atlases borrow them.
const std::vector<char>& FontBytes() {
  // A failed read is remembered too: the vector then stays empty for the life of the process.
  static const std::vector<char> bytes = [] {
    std::vector<char> data;
    const std::string path = FindDialogFontFile();
    if (path.empty()) return data;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // The file was opened at its end, so the position is its size.
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size <= 0) return data;
    data.resize(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(data.data(), size)) data.clear();
    return data;
  }();
  return bytes;
}

// Decodes one UTF-8 character; advances `at`. Malformed input gives 0xFFFD.
unsigned NextCodepoint(const std::string& text, size_t& at) {
  const auto byte = static_cast<unsigned char>(text[at++]);
  if (byte < 0x80) return byte;
  int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte. For E3 81 82, extra is 2 and the mask 0x0F, giving 3;
  // the loop then makes 0xC1 and finally 0x3042.
  unsigned value = byte & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (at >= text.size()) return 0xFFFD;
    const auto next = static_cast<unsigned char>(text[at]);
    // The offending byte is not consumed, so it is decoded next as the start of a character of its
    // own.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (next & 0x3F);
    ++at;
  }
  return value;
}

}  // namespace

std::string FindDialogFontFile() {
  for (const char* path : kDebianFontPaths) {
    if (FileExists(path)) return path;
  }
  return AskFontconfig();
}

void DialogFonts::Require(int pixel_height) {
  if (pixel_height <= 0) return;
  if (heights_.insert(pixel_height).second) dirty_ = true;
}

void DialogFonts::NoteText(const std::string& utf8) {
  // All heights are built from the same ranges, so one font can answer for the others. Before the
  // first build there is none, and base characters land in extra_ as well, which the range builder
  // merges.
  ImFont* any = built_.empty() ? nullptr : built_.begin()->second;
  for (size_t at = 0; at < utf8.size();) {
    const unsigned c = NextCodepoint(utf8, at);
    // Printable ASCII is in both base sets, and values above 0xFFFF are not supported here.
    if (c < 0x80 || c > 0xFFFF) continue;
    const auto glyph = static_cast<ImWchar>(c);
    if (missing_.count(glyph) || extra_.count(glyph)) continue;
    if (any && any->FindGlyphNoFallback(glyph)) continue;
    extra_.insert(glyph);
    dirty_ = true;
  }
}

void DialogFonts::Rebuild(ImFontAtlas* atlas) {
  // Clearing the atlas deletes its fonts, so the pointers in built_ must go with them.
  atlas->Clear();
  built_.clear();
  ImFontGlyphRangesBuilder builder;
  if (base_ == BaseGlyphs::kCommonJapanese) {
    builder.AddRanges(atlas->GetGlyphRangesJapanese());
    // Box drawing, arrows and the symbols of the dialog texts' punctuation blocks.
    static const ImWchar kSymbols[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2500, 0x25FF,
                                       0x3000, 0x303F, 0xFF00, 0xFFEF, 0};
    builder.AddRanges(kSymbols);
  } else {
    // The replacement character stays in, so that a character the face lacks is drawn as the
    // Japanese set's build draws it.
    static const ImWchar kAsciiAndReplacement[] = {0x0020, 0x007E, 0xFFFD, 0xFFFD, 0};
    builder.AddRanges(kAsciiAndReplacement);
  }
  for (ImWchar c : extra_) builder.AddChar(c);
  // BuildRanges appends; without this the old list's terminating zero would hide the new ranges.
  ranges_.clear();
  builder.BuildRanges(&ranges_);

  const std::vector<char>& bytes = FontBytes();
  // Guarantees at least one font, so Get has something to return after a build.
  if (heights_.empty()) heights_.insert(12);
  for (int height : heights_) {
    ImFont* font = nullptr;
    if (!bytes.empty()) {
      ImFontConfig config;
      // The bytes belong to the static vector in FontBytes; the atlas must not free them.
      config.FontDataOwnedByAtlas = false;
      config.OversampleH = 1;
      config.OversampleV = 1;
      config.PixelSnapH = true;
      font = atlas->AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()),
                                         static_cast<float>(height), &config, ranges_.Data);
    }
    // Without a usable face, ImGui's built-in font stands in at the same height.
    if (!font) {
      ImFontConfig config;
      config.SizePixels = static_cast<float>(height);
      font = atlas->AddFontDefault(&config);
    }
    built_[height] = font;
  }
  atlas->Build();
  // What the face lacks stays missing; remember it so it is not asked for again.
  if (!built_.empty()) {
    // Without this move to missing_, NoteText would find the character absent each time and set
    // off another rebuild.
    ImFont* any = built_.begin()->second;
    for (auto it = extra_.begin(); it != extra_.end();) {
      if (!any->FindGlyphNoFallback(*it)) {
        missing_.insert(*it);
        it = extra_.erase(it);
      } else {
        ++it;
      }
    }
  }
  dirty_ = false;
}

// Takes the next height up, or the largest when none is as tall: with 12 and 16 built, 14 and 20
// both give 16.
ImFont* DialogFonts::Get(int pixel_height) const {
  if (built_.empty()) return nullptr;
  auto it = built_.lower_bound(pixel_height);
  if (it == built_.end()) return std::prev(it)->second;
  return it->second;
}

}  // namespace platform::imgui
