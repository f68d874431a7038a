#pragma once
// Opening a document, a folder or an address with the desktop's program for it (xdg-open),
// as the shell's default verb does.
#include <functional>
#include <string>
#include <string_view>

namespace platform::shell {

// `target` is a file path or a URL (UTF-8). True when the opener was started; what the
// desktop then does with the target is not waited for.
bool OpenWithDesktop(std::string_view target);
// The same for wide text.
bool OpenWithDesktop(std::wstring_view target);

// Receives every target in place of the desktop (tests); an empty handler restores it.
using OpenHandler = std::function<bool(const std::string& target)>;
void SetOpenHandler(OpenHandler handler);

}  // namespace platform::shell
