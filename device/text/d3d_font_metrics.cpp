/*
 * Opens a font's face to read its outline metrics and keeps results so that repeated requests need
 * not open it again. GetFontOutlineMetrics is the base on which the pitch test and the baseline
 * offset are built. Each of the three has its own cache in a function-local static, and a face
 * that could not be opened is remembered like one that could.
 */
#include "device/text/d3d_font_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "vlib/text/cp932_case.h"

const char kBaselineReferenceFace[] = "ＭＳ ゴシック";

namespace {

struct MetricsEntry {
  LOGFONTA font;
  bool valid;
  platform::text::FontMetrics metrics;
};

bool OpenMetrics(const LOGFONTA& font, platform::text::FontMetrics* metrics) {
  platform::text::FontRequest request;
  request.faceName.assign(font.lfFaceName, FaceNameLength(font));
  request.height = font.lfHeight;
  request.width = font.lfWidth;
  request.weight = font.lfWeight;
  request.italic = font.lfItalic != 0;
  request.antialiased = font.lfQuality != NONANTIALIASED_QUALITY;
  auto face = platform::text::Font::Open(request, nullptr);
  if (!face) return false;
  *metrics = face->Metrics();
  return true;
}

// The baseline as text is drawn: the rasteriser's fonts are made with the character height.
int DrawnAscent(const LOGFONTA& font) {
  LOGFONTA drawn = font;
  // In a LOGFONT a negative height asks for character height and a positive one for cell height.
  drawn.lfHeight = -std::abs(font.lfHeight);
  platform::text::FontMetrics metrics;
  if (!GetFontOutlineMetrics(drawn, &metrics)) return 0;
  return static_cast<int>(std::lround(metrics.baseline));
}

}  // namespace

bool GetFontOutlineMetrics(const LOGFONTA& font, platform::text::FontMetrics* metrics) {
  static std::vector<MetricsEntry> recent;  // newest first, at most two
  for (const MetricsEntry& entry : recent) {
    if (SameFontDescription(entry.font, font)) {
      // The caller's metrics are written only on success, so after a false return they hold
      // whatever they held before.
      if (entry.valid) *metrics = entry.metrics;
      return entry.valid;
    }
  }
  MetricsEntry entry{font, false, {}};
  entry.valid = OpenMetrics(font, &entry.metrics);
  // A hit does not move its entry forward, so the entry dropped is the one inserted first, not the
  // one used longest ago.
  recent.insert(recent.begin(), entry);
  if (recent.size() > 2) recent.pop_back();
  if (entry.valid) *metrics = entry.metrics;
  return entry.valid;
}

bool IsFixedPitchFace(const LOGFONTA& font) {
  static std::vector<std::pair<LOGFONTA, bool>> known;
  for (const auto& [description, fixed] : known)
    if (SameFontDescription(description, font)) return fixed;
  platform::text::FontMetrics metrics;
  // A maximum of 12 and an average of 11 count as fixed, 12 and 10 do not; a face that cannot be
  // opened counts as not fixed.
  bool fixed = GetFontOutlineMetrics(font, &metrics) &&
               std::abs(metrics.maxCharWidth - metrics.averageCharWidth) < 2;
  known.emplace_back(font, fixed);
  return fixed;
}

int FontBaselineOffset(const LOGFONTA& font) {
  if (font.lfHeight == 0) return 0;
  const std::string face(font.lfFaceName, FaceNameLength(font));
  if (UpperCaseCp932(face) == UpperCaseCp932(kBaselineReferenceFace)) return 0;
  static std::map<int32_t, int> referenceAscents;
  auto found = referenceAscents.find(font.lfHeight);
  if (found == referenceAscents.end()) {
    LOGFONTA reference{};
    reference.lfHeight = font.lfHeight;
    reference.lfWidth = std::max(font.lfHeight / 2, 1);
    reference.lfWeight = 400;
    reference.lfCharSet = SHIFTJIS_CHARSET;
    reference.lfQuality = ANTIALIASED_QUALITY;
    // The terminator is copied too, so the name together with it must fit in lfFaceName.
    std::memcpy(reference.lfFaceName, kBaselineReferenceFace, sizeof kBaselineReferenceFace);
    found = referenceAscents.emplace(font.lfHeight, DrawnAscent(reference)).first;
  }
  // A reference ascent of 21 and an own ascent of 19 give 2, which Draw adds to the pen's y so
  // that both baselines meet.
  return found->second - DrawnAscent(font);
}
