// Save bodies: any bytes, as a ZF file or already inflated, must read or fail cleanly, and a
// body that reads must serialise to a body that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "save/format/save_body.h"
#include "save/format/script_var_chunk.h"
#include "vlib/log.h"
#include "vlib/files/zf_container.h"

namespace {

void ReadBody(const uint8_t* data, size_t size) {
  velkor::save::SaveBody body;
  if (!velkor::save::ParseSaveBody(data, size, body, "fuzz")) return;
  std::vector<velkor::save::ScriptVarEntry> entries;
  size_t total = 0;
  velkor::save::ReadScriptVarChunk(body.data.data(), body.data.size(), entries, total);
  velkor::save::ResumeArea resume;
  velkor::save::ParseResumeArea(body.resume, resume);
  const std::vector<uint8_t> again = velkor::save::SerialiseSaveBody(body);
  velkor::save::SaveBody back;
  if (!velkor::save::ParseSaveBody(again.data(), again.size(), back, "fuzz") || back.data != body.data ||
      back.resume != body.resume) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  ReadBody(data, size);
  uint32_t raw_size = 0;
  if (size >= kZipHeaderSize) {
    uint32_t claimed = 0;
    for (int i = 0; i < 4; ++i) claimed |= static_cast<uint32_t>(data[4 + i]) << (8 * i);
    if (claimed > velkor::save::kMaxSaveBodySize) return 0;  // the reader refuses these unread
  }
  if (void* raw = ZipToByte(data, size, &raw_size)) {
    ReadBody(static_cast<const uint8_t*>(raw), raw_size);
    std::free(raw);
  }
  return 0;
}
