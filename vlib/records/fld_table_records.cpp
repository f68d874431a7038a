#include "vlib/records/fld_table_records.h"

#include <cstring>

#include "vlib/text/cp932_lead_byte.h"

namespace velkor::stratum {

namespace {

constexpr uint32_t kTerrainMarker = 0x2DFFFFFF;
constexpr size_t kNameSize = sizeof(fieldinf_t::name);


// The next character of a name as the multibyte comparison sees it: a lead byte and its
// trail byte form one 16-bit character, a lead byte before the end reads as the end. The
// name field's end counts as its terminator, so an unterminated name is never read past.
uint32_t NextCharacter(const char* name, size_t& at) {
  if (at >= kNameSize) return 0;
  const uint8_t byte = static_cast<uint8_t>(name[at++]);
  if (!IsCp932LeadByte(byte)) return byte;
  if (at >= kNameSize || name[at] == '\0') return 0;
  return static_cast<uint32_t>(byte) << 8 | static_cast<uint8_t>(name[at++]);
}

}  // namespace

bool fieldinf_t::fld_less::operator()(const fieldinf_t& left, const fieldinf_t& right) const {
  size_t left_at = 0;
  size_t right_at = 0;
  for (;;) {
    const uint32_t a = NextCharacter(left.name, left_at);
    const uint32_t b = NextCharacter(right.name, right_at);
    if (a != b) return a < b;
    if (a == 0) return false;
  }
}

void fieldinf_t::presort_t::operator()(fieldinf_t* first, fieldinf_t* last) const {
  for (fieldinf_t* record = first; record != last; ++record) {
    if (record->terrain == kTerrainMarker) {
      record->name[0] = ':';
      record->name[1] = '\0';
      continue;
    }
    // Single-byte letters are upper-cased; the trail byte of a double-byte character is not.
    for (size_t at = 0; at < kNameSize && record->name[at] != '\0'; ++at) {
      const uint8_t byte = static_cast<uint8_t>(record->name[at]);
      if (IsCp932LeadByte(byte)) {
        ++at;
        if (at >= kNameSize || record->name[at] == '\0') break;
      } else if (byte >= 'a' && byte <= 'z') {
        record->name[at] = static_cast<char>(byte - 'a' + 'A');
      }
    }
  }
}

}  // namespace velkor::stratum
