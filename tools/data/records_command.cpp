// records IN.txt OUT [IN.txt OUT ...]: for each pair, a file of fixed-size little-endian records
// from a description:
//   fields TYPE...          the record layout, once, before the first record; a TYPE is textN
//                           (N bytes of code page 932 text, zero-padded), i8, u8, i16, u16,
//                           i32, u32 or f32
//   record VALUE...         one record, a value per field: texts in double quotes (written
//                           here in UTF-8), numbers in decimal or 0x hexadecimal
// A text longer than its field, a number outside its type or a wrong count of values fails.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "tools/data/argument_groups.h"
#include "tools/data/commands.h"
#include "tools/data/description_lines.h"

namespace {

struct Field {
  char kind = 'u';  // 't' text, 'i' signed, 'u' unsigned, 'f' float
  size_t bytes = 4;
};

int RecordsUsage() {
  std::fputs("usage: marrowen-data records IN.txt OUT [IN.txt OUT ...]\n", stderr);
  return 2;
}

bool ParseField(const std::string& word, Field& field) {
  if (word.rfind("text", 0) == 0) {
    long long bytes = 0;
    if (!ParseWholeNumber(word.substr(4), bytes) || bytes < 1 || bytes > 4096) return false;
    field = {'t', static_cast<size_t>(bytes)};
    return true;
  }
  const struct {
    const char* name;
    Field field;
  } kinds[] = {{"i8", {'i', 1}},  {"u8", {'u', 1}},  {"i16", {'i', 2}}, {"u16", {'u', 2}},
               {"i32", {'i', 4}}, {"u32", {'u', 4}}, {"f32", {'f', 4}}};
  for (const auto& kind : kinds) {
    if (word == kind.name) {
      field = kind.field;
      return true;
    }
  }
  return false;
}

void PutLittleEndian(std::string& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Empty on success, else what is wrong.
std::string PutValue(std::string& out, const Field& field, const std::string& word, bool quoted) {
  if (field.kind == 't') {
    if (!quoted) return "a text field takes a quoted text";
    std::string narrow;
    if (!platform::codepage::from_wide(platform::codepage::utf8_to_wide(word), platform::codepage::kShiftJis, narrow) ||
        (!word.empty() && narrow.empty())) {
      return "the text has no code page 932 form";
    }
    if (narrow.size() > field.bytes) return "the text is longer than its field";
    out += narrow;
    out.append(field.bytes - narrow.size(), '\0');
    return "";
  }
  if (quoted) return "a number field takes a number";
  if (field.kind == 'f') {
    double value = 0.0;
    if (!ParseRealNumber(word, value)) return "not a number";
    const float single = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    PutLittleEndian(out, bits, 4);
    return "";
  }
  long long value = 0;
  if (!ParseWholeNumber(word, value)) return "not a whole number";
  const int bits = static_cast<int>(field.bytes * 8);
  const long long low = field.kind == 'i' ? -(1LL << (bits - 1)) : 0;
  const long long high = field.kind == 'i' ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
  if (value < low || value > high) return "the number does not fit its field";
  PutLittleEndian(out, static_cast<uint64_t>(value), field.bytes);
  return "";
}

int WriteRecords(const char* in_path, const char* out_path) {
  std::vector<DescriptionLine> lines;
  std::vector<std::vector<bool>> quoted;
  if (!ReadDescription(in_path, lines, &quoted)) return 1;
  std::vector<Field> fields;
  std::string out;
  for (size_t n = 0; n < lines.size(); ++n) {
    const DescriptionLine& line = lines[n];
    const std::string& verb = line.words[0];
    if (verb == "fields") {
      if (!fields.empty() || !out.empty() || line.words.size() < 2) {
        std::fprintf(stderr, "marrowen-data: %s:%d: one 'fields' line with at least one type comes first\n", in_path,
                     line.number);
        return 1;
      }
      for (size_t i = 1; i < line.words.size(); ++i) {
        Field field;
        if (!ParseField(line.words[i], field)) {
          std::fprintf(stderr, "marrowen-data: %s:%d: unknown field type '%s'\n", in_path, line.number,
                       line.words[i].c_str());
          return 1;
        }
        fields.push_back(field);
      }
    } else if (verb == "record") {
      if (fields.empty() || line.words.size() != fields.size() + 1) {
        std::fprintf(stderr, "marrowen-data: %s:%d: a record needs one value per field of the 'fields' line\n", in_path,
                     line.number);
        return 1;
      }
      for (size_t i = 0; i < fields.size(); ++i) {
        const std::string error = PutValue(out, fields[i], line.words[i + 1], quoted[n][i + 1]);
        if (!error.empty()) {
          std::fprintf(stderr, "marrowen-data: %s:%d: value %zu: %s\n", in_path, line.number, i + 1, error.c_str());
          return 1;
        }
      }
    } else {
      std::fprintf(stderr, "marrowen-data: %s:%d: expected 'fields' or 'record'\n", in_path, line.number);
      return 1;
    }
  }
  std::ofstream file(out_path, std::ios::binary);
  if (!file.write(out.data(), static_cast<std::streamsize>(out.size()))) {
    std::fprintf(stderr, "marrowen-data: cannot write '%s'\n", out_path);
    return 1;
  }
  return 0;
}

}  // namespace

int RunRecordsCommand(int argc, char** argv) {
  if (!IsWholeGroups(argc, 2)) return RecordsUsage();
  return WriteEachGroup(argc, argv, 2, [](char** pair) { return WriteRecords(pair[0], pair[1]); });
}
