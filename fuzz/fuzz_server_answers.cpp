// Answers of the update and upload servers: the status token, the key=value entries, the
// release they describe, the download name taken from them, and the upload message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/network/screenshot_upload.h"
#include "app/network/update_check.h"
#include "vlib/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  // The answer buffers hold at most 4,096 bytes and end in a zero.
  if (size > 4096) return 0;
  const std::string answer(reinterpret_cast<const char*>(data), size);
  std::string rest;
  (void)UpdateAnswerStatus(answer, &rest);
  const UpdateEntryTable entries = ParseUpdateEntries(rest);
  const UpdateRelease release = DescribeRelease(entries);
  (void)ReleaseLabel(release);
  for (const auto& [key, value] : entries) {
    if (key < 0 || key >= kUpdateKeyCount) std::abort();
    const std::string name = SafeDownloadName(value);
    if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
      std::abort();
  }
  const UploadMessage message = InterpretUploadAnswer(answer.c_str());
  if (!message.caption) std::abort();
  return 0;
}
