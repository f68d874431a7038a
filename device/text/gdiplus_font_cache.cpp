/*
 * Keeps fonts in a vector searched by description and hands them out as shared pointers, so a font
 * dropped here lives on while a caller holds it. Get evicts first, then searches, then creates
 * what is missing, and finally stamps the entry with the caller's time, which later evictions
 * compare.
 */
#include "device/text/gdiplus_font_cache.h"

#include <algorithm>
#include <cstdlib>

std::shared_ptr<Gdiplus::Font> GdiplusFontCache::Get(const LOGFONTA& description, double now) {
  // Runs before the search, so the requested font itself can be the one dropped and made anew.
  // With 33 held one goes, and a miss brings the count back to 33.
  if (entries_.size() > kEvictAbove) {
    auto oldest = std::min_element(
        entries_.begin(), entries_.end(),
        [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    entries_.erase(oldest);
  }
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return SameFontDescription(entry.key, description);
  });
  if (found == entries_.end()) {
    entries_.push_back(Entry{description, nullptr, now});
    found = entries_.end() - 1;
  }
  // The entry is stored before its font exists, so if making the font throws, the null stays and
  // the next lookup tries again.
  if (!found->font) {
    LOGFONTA made = description;
    // 64-bit so that the smallest height has an absolute value; the font refuses such sizes.
    const int64_t height = std::llabs(static_cast<int64_t>(made.lfHeight));
    // Heights 25 and -25 both make a font of height -25 but stay separate entries, because the key
    // is not changed.
    made.lfHeight = height > INT32_MAX ? INT32_MIN : static_cast<int32_t>(-height);
    found->font = std::make_shared<Gdiplus::Font>(made);
  }
  found->lastUse = now;
  return found->font;
}

bool GdiplusFontCache::Contains(const LOGFONTA& description) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return SameFontDescription(entry.key, description);
  });
}
