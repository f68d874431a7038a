#pragma once
// Where an effect's resource name leads. A plain name is looked up in the kind's folder; a name
// that begins with a backslash is taken from the program folder as it stands. Names that would
// leave the program folder and the archives (a drive letter, "..") are refused with a log line.
#include <optional>
#include <string>

// The path of `name` for resource `kind`, or nothing (logged under `caller`) when refused.
std::optional<std::string> EffectResourcePath(const char* caller, int kind, const char* name);
