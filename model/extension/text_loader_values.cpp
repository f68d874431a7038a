// The value reads that both keyword grammars share.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "model/extension/contained_path.h"
#include "model/extension/text_loader.h"
#include "vlib/text/cp932_case.h"

bool CTextLoader::ReadInt(int32_t& value) {
  if (GetToken() == nullptr || !IsNumberStart(token)) return false;
  value = TokenToInt(token);
  return true;
}

bool CTextLoader::ReadReal(float& value) {
  if (GetToken() == nullptr || !IsNumber(token)) return false;
  value = TokenToFloat(token);
  return true;
}

int CTextLoader::ReadOptionalValues(std::initializer_list<STextOptional> values) {
  int read = 0;
  for (const STextOptional& value : values) {
    if (GetToken() == nullptr) return read;
    if (value.integer != nullptr ? IsNumberStart(token) : IsNumber(token)) {
      if (value.integer != nullptr) {
        *value.integer = TokenToInt(token);
      } else {
        *value.real = TokenToFloat(token);
      }
      ++read;
      continue;
    }
    if (!IsDirective(token)) return -1;
    PushBack();
    return read;
  }
  return read;
}

bool CTextLoader::ReadFile(std::string& file) {
  if (GetToken() == nullptr || IsDirective(token) || !IsContainedPath(token)) return false;
  file = token;
  return true;
}

bool CTextLoader::ReadWord(const STextKeyword* words, size_t count, int32_t& value) {
  if (GetToken() == nullptr) return false;
  const std::string word = LowerCaseCp932(token);
  for (size_t i = 0; i < count; ++i) {
    if (word == words[i].word) {
      value = words[i].value;
      return true;
    }
  }
  return false;
}

// atoi as the original runtime has it: leading white space, a sign, the digits that follow;
// a value beyond the int32 range gives the nearest end of it.
int32_t CTextLoader::TokenToInt(const char* text) {
  const char* at = text;
  while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
  const bool negative = *at == '-';
  if (*at == '+' || *at == '-') ++at;
  int64_t magnitude = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    magnitude = magnitude * 10 + (*at - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) magnitude = int64_t{INT32_MAX} + 1;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// atof, rounded to a float; a value beyond the float range becomes the largest float or an
// infinity as rounding to nearest gives it.
float CTextLoader::TokenToFloat(const char* text) {
  const double value = std::strtod(text, nullptr);
  const double magnitude = std::fabs(value);
  if (std::isfinite(value) && magnitude > FLT_MAX) {
    const float nearest = magnitude < 0x1.ffffffp127 ? FLT_MAX : INFINITY;
    return value < 0 ? -nearest : nearest;
  }
  return static_cast<float>(value);
}
