#pragma once
// Fonts by font description, at most 33 of them: before each lookup with more than 32 held,
// the one used longest ago goes. Keys keep the height as given; the fonts are always made with
// the negative (character) height.
#include <memory>
#include <vector>

#include "device/text/gdiplus_objects.h"
#include "device/text/logfont.h"

class GdiplusFontCache {
 public:
  static constexpr size_t kEvictAbove = 32;

  // `now` is the process time in seconds.
  std::shared_ptr<Gdiplus::Font> Get(const LOGFONTA& description, double now);
  void Clear() { entries_.clear(); }
  size_t Size() const { return entries_.size(); }
  bool Contains(const LOGFONTA& description) const;

 private:
  struct Entry {
    LOGFONTA key;
    std::shared_ptr<Gdiplus::Font> font;
    double lastUse = 0;
  };
  // In insertion order, so that ties of the last-use time go to the earliest entry.
  std::vector<Entry> entries_;
};
