/*
 * Passes diagnostic lines to a replaceable sink held in an atomic pointer.
 */
#include "platform/text/text_log.h"

#include <atomic>
#include <cstdio>

namespace platform::text {
namespace {
std::atomic<TextLogSink> g_sink{nullptr};
}  // namespace

TextLogSink SetTextLogSink(TextLogSink sink) { return g_sink.exchange(sink); }

void LogTextLine(const std::string& line) {
  // One load serves both the test and the call, so a concurrent replacement cannot turn it null in
  // between.
  if (TextLogSink sink = g_sink.load()) {
    sink(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace platform::text
