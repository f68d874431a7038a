#pragma once
// Where the text layer's few diagnostics go (which installed face stands in for a game face).
// The caller that owns a log installs a sink; without one, lines go to standard error.
#include <string>

namespace platform::text {

// `line` is UTF-8 without a line end.
using TextLogSink = void (*)(const std::string& line);

// Replaces the sink (null restores standard error) and returns the previous one.
TextLogSink SetTextLogSink(TextLogSink sink);

void LogTextLine(const std::string& line);

}  // namespace platform::text
