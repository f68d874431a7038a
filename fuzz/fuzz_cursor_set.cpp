// The cursor set file "mainCursor.dat": fixed records of names, cell sizes, hot spots and
// animations, any number of them, with a trailing part of any length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/overlay/cursor_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<CursorRecord> records = ParseCursorRecords(data, size);
  if (records.size() != size / kCursorRecordSize) std::abort();
  for (const CursorRecord& record : records) {
    if (record.name.size() > 64 || record.imageName.size() > 32) std::abort();
    (void)record.UsesSystemCursor();
  }
  return 0;
}
