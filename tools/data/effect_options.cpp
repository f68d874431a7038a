/*
 * Fills the run options from the arguments: the effect id, then the output path if one is wanted,
 * then named options in any order. Each value goes through a reader that refuses text left over at
 * the end, and a repeated option overwrites the earlier one. On failure `error` holds the reason
 * and the options may be partly filled, so the caller must not run with them.
 */
#include "tools/data/effect_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool ReadDouble(const char* text, double& out) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  // `end == text` catches text with no number in it, errno a value out of range, and the last test
  // "inf" and "nan".
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool ReadFloat(const char* text, float& out) {
  double value = 0.0;
  // The bound lies just below the largest float, so the cast cannot overflow.
  if (!ReadDouble(text, value) || std::fabs(value) > 3.4e38) return false;
  out = static_cast<float>(value);
  return true;
}

bool ReadInt(const char* text, int32_t& out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 0);
  // The range is tested separately because long is wider than 32 bits on some platforms.
  if (end == text || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// "X,Y,Z".
bool ReadVector(const char* text, D3DXVECTOR3& out) {
  std::string parts[3];
  size_t part = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ',') {
      // A third comma would open a fourth part. "1,2" fails below for having too few, and "1,,3"
      // because ReadFloat refuses the empty part.
      if (++part == 3) return false;
    } else {
      parts[part] += *c;
    }
  }
  return part == 2 && ReadFloat(parts[0].c_str(), out.x) && ReadFloat(parts[1].c_str(), out.y) &&
         ReadFloat(parts[2].c_str(), out.z);
}

bool ReadSeed(const char* text, std::array<uint32_t, 4>& out) {
  const char* at = text;
  for (size_t i = 0; i < 4; ++i) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(at, &end, 0);
    if (end == at || errno != 0 || value > UINT32_MAX) return false;
    out[i] = static_cast<uint32_t>(value);
    // The first three numbers must be followed directly by a comma and the fourth by the end of
    // the text, so "1,2,3" and "1,2,3,4,5" both fail.
    if (i < 3 && *end != ',') return false;
    if (i == 3 && *end != '\0') return false;
    at = end + 1;
  }
  // Four zeros are refused even though each of them parses.
  return (out[0] | out[1] | out[2] | out[3]) != 0;
}

}  // namespace

bool ParseEffectRunOptions(int argc, char** argv, bool wantsOut, effect_run_options_t& options, std::string& error) {
  int at = 0;
  if (at >= argc || !ReadInt(argv[at], options.request.id)) {
    error = "an effect id is needed";
    return false;
  }
  ++at;
  if (wantsOut) {
    // A leading '-' is taken for an option, so a forgotten path in "render 5 --rects" is reported
    // and does not become a file name.
    if (at >= argc || argv[at][0] == '-') {
      error = "an output PNG is needed";
      return false;
    }
    options.out = argv[at++];
  }
  efEffect::SEffectRequest& request = options.request;
  for (; at < argc; ++at) {
    const char* name = argv[at];
    // The one option without a value, so it is handled before a value is asked for.
    if (std::strcmp(name, "--rects") == 0) {
      options.rects = true;
      continue;
    }
    if (at + 1 >= argc) {
      error = std::string("no value after ") + name;
      return false;
    }
    // The next argument is the value whatever it begins with, which lets negative numbers through,
    // as in "--variant -1".
    const char* value = argv[++at];
    float f = 0.0f;
    bool ok;
    if (std::strcmp(name, "--time") == 0) {
      ok = ReadDouble(value, options.time) && options.time >= 0.0 && options.time <= 600.0;
    } else if (std::strcmp(name, "--step") == 0) {
      ok = ReadDouble(value, options.step) && options.step > 0.0 && options.step <= 10.0;
    } else if (std::strcmp(name, "--seed") == 0) {
      ok = ReadSeed(value, options.seed);
    } else if (std::strcmp(name, "--scale") == 0) {
      ok = ReadFloat(value, request.scale);
    } else if (std::strcmp(name, "--direction") == 0) {
      ok = ReadVector(value, request.direction);
    } else if (std::strcmp(name, "--position") == 0) {
      ok = ReadVector(value, request.position);
    } else if (std::strcmp(name, "--target") == 0) {
      ok = ReadVector(value, request.target);
    } else if (std::strcmp(name, "--variant") == 0) {
      ok = ReadInt(value, request.variant);
    } else if (std::strcmp(name, "--param1") == 0) {
      ok = ReadFloat(value, f);
      request.param1 = efEffect::SEffectParam::FromFloat(f);
    } else if (std::strcmp(name, "--param2") == 0) {
      ok = ReadFloat(value, f);
      request.param2 = efEffect::SEffectParam::FromFloat(f);
    } else {
      error = std::string("unknown option ") + name;
      return false;
    }
    if (!ok) {
      error = std::string("bad value '") + value + "' for " + name;
      return false;
    }
  }
  // Time and step may come in either order, so their ratio can be judged only after the loop.
  // "--time 600 --step 0.0001" passes both range checks but would make six million steps.
  if (options.time / options.step > 1.0e6) {
    error = "more than a million steps";
    return false;
  }
  return true;
}
