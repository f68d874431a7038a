/*
 * Splits marked-up text into elements, one for each successful call of Next, which moves p_ past
 * what it read. The first character picks the kind, and the flags decide whether brackets and
 * backslashes count as mark-up or as plain glyphs. A tag's closing character is skipped whole, so
 * a double-byte one is not cut in half. Text that ends inside a tag still yields an element with
 * what was read so far.
 */
#include "device/text/markup_text.h"
#include "vlib/text/cp932_lead_byte.h"

namespace {

// A tag number digit: letters past 'f' are not refused, they count on from 10.
bool TagDigit(unsigned char c, uint32_t* digit) {
  if (c >= '0' && c <= '9') {
    *digit = c - '0';
    return true;
  }
  if (c >= 'a' && c <= 'z') {
    *digit = 10u + (c - 'a');
    return true;
  }
  if (c >= 'A' && c <= 'Z') {
    *digit = 10u + (c - 'A');
    return true;
  }
  return false;
}

}  // namespace

size_t MarkupScanner::CharLength() const {
  if (p_ >= end_) return 0;
  const auto lead = static_cast<unsigned char>(*p_);
  // A lead byte at the very end of the text, or before a NUL, counts as one byte, so the length
  // never reaches past end_.
  if (IsCp932LeadByte(lead) && end_ - p_ >= 2 && p_[1] != '\0') return 2;
  return 1;
}

// Digits up to the first other character, which closes the tag and is consumed.
uint32_t MarkupScanner::ReadTagNumber(bool* hasDigits) {
  uint32_t value = 0;
  *hasDigits = false;
  while (p_ < end_) {
    uint32_t digit = 0;
    if (!TagDigit(static_cast<unsigned char>(*p_), &digit)) {
      SkipChar();
      break;
    }
    // Digits above 15 carry into the next place: "1g" reads as 1 * 16 + 16 = 32. With long numbers
    // only the low 32 bits remain.
    value = value * 16u + digit;
    *hasDigits = true;
    ++p_;
  }
  return value;
}

int MarkupScanner::ReadSigned() {
  bool negative = false;
  // A sign is consumed even when no digit follows, and the result is then 0.
  if (p_ < end_ && (*p_ == '-' || *p_ == '+')) negative = *p_++ == '-';
  long long value = 0;
  while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
    if (value < 1000000000) value = value * 10 + (*p_ - '0');
    ++p_;
  }
  return static_cast<int>(negative ? -value : value);
}

void MarkupScanner::ReadGlyph(MarkupElement* out) {
  const size_t length = CharLength();
  out->kind = MarkupKind::kGlyph;
  out->begin = p_;
  out->end = p_ + length;
  out->doubleByte = length == 2;
  const auto first = static_cast<unsigned char>(p_[0]);
  // The trail byte goes high: bytes 0x81 0x4A give 0x4A81, which is kVoicedSoundMark.
  out->code = length == 2 ? static_cast<uint16_t>(first | (static_cast<unsigned char>(p_[1]) << 8))
                          : first;
  p_ += length;
}

bool MarkupScanner::Next(MarkupElement* out) {
  const bool markup = !(flags_ & kMarkupPlain);
  while (p_ < end_) {
    const char c = *p_;
    if (c == '\0') {
      ++p_;
      continue;
    }
    *out = MarkupElement{};
    // Tested before the mark-up and without regard to the flags, so plain text breaks into lines
    // too.
    if (c == '\r' || c == '\n') {
      out->kind = MarkupKind::kLineBreak;
      out->begin = p_;
      p_ += (c == '\r' && end_ - p_ >= 2 && p_[1] == '\n') ? 2 : 1;
      out->end = p_;
      return true;
    }
    if (markup && c == '[') {
      ++p_;
      out->kind = MarkupKind::kColour;
      out->value = ReadTagNumber(&out->hasDigits);
      return true;
    }
    if (markup && c == '{') {
      ++p_;
      out->kind = MarkupKind::kIcon;
      out->value = ReadTagNumber(&out->hasDigits);
      return true;
    }
    if (markup && c == '<' && (flags_ & kMarkupTransforms)) {
      ++p_;
      out->kind = MarkupKind::kTransform;
      out->transform.angle = ReadSigned();
      if (p_ < end_ && *p_ == ':') {
        ++p_;
        const int first = ReadSigned();
        // A single number after the colon is dy: "<90:20>" gives dy 20, while "<90:5,20>" gives dx
        // 5 and dy 20.
        if (p_ < end_ && *p_ == ',') {
          ++p_;
          out->transform.dx = first;
          out->transform.dy = ReadSigned();
        } else {
          out->transform.dy = first;
        }
      }
      SkipChar();  // the closing character, normally '>'
      return true;
    }
    if (markup && c == '\\') {
      ++p_;
      while (p_ < end_ && *p_ == '\0') ++p_;
      // A backslash followed by nothing but NUL bytes yields no element.
      if (p_ >= end_) return false;
      ReadGlyph(out);
      return true;
    }
    ReadGlyph(out);
    return true;
  }
  return false;
}
