#pragma once
// While one lives on a thread, X files read on that thread with the same templates registered
// and the same bytes share one parsed document, and registering the same templates again takes
// the set made the first time: a load of many placements of a few small files (a battle stage)
// parses each file once. Only what parsed is kept: a file that fails is read again each time and
// fails as before. What is kept goes with the outermost one, and it keeps no more once the keys
// and the documents' data kept reach kKeptBytesLimit.
#include <cstddef>

namespace platform::xfile {

class XFileParseCache {
 public:
  static constexpr size_t kKeptBytesLimit = 32u << 20;

  XFileParseCache();
  ~XFileParseCache();
  XFileParseCache(const XFileParseCache&) = delete;
  XFileParseCache& operator=(const XFileParseCache&) = delete;

  // Of the outermost cache open on this thread; 0 when none is.
  static size_t DocumentsKept();
  static size_t DocumentsShared();
};

}  // namespace platform::xfile
