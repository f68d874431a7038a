#pragma once
// The folders a program finds itself in on Linux, each an absolute native path ending in '/'.
#include <string>

namespace platform::fs {

// The folder of the running executable (/proc/self/exe).
std::string executable_folder();
// The user's documents folder: $XDG_DATA_HOME, default ~/.local/share.
std::string documents_folder();
// The user's settings folder: $XDG_CONFIG_HOME, default ~/.config.
std::string config_folder();
// The temporary folder: $TMPDIR, default /tmp.
std::string temporary_folder();

}  // namespace platform::fs
