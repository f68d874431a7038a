/*
 * Turns the text script of one animation into a block of 16-bit codes and appends it to a buffer
 * shared by a file's animations. The entry function lays out size word and name in a local block,
 * then a single forward pass over the text adds the codes, one handler per command letter. The
 * handlers share the read position, the block and the delay in force, and each stops at the first
 * character it cannot use. The end code and size go in last, and only then is the block copied, so
 * a failure leaves the shared buffer untouched.
 */
#include "device/sprite/sprite_script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// Two readings of one token: "-20.5" gives bits 0xFFFFFFEC, whose low 16 bits are -20 as int16,
// and value -20.5.
struct Number {
  uint32_t bits = 0;  // the integer part modulo 2^32, sign applied: truncation to 16 bits
  double value = 0.0;
};

class Compiler {
 public:
  Compiler(SpriteFamily family, std::string_view script, const SpriteSoundSlotFn& soundSlot,
           size_t capacityWords, std::vector<uint16_t>* block, SpriteScriptTotals* totals)
      : family_(family),
        text_(script),
        soundSlot_(soundSlot),
        capacity_(capacityWords),
        block_(block),
        totals_(totals) {}

  // False when damaged; true otherwise, with the block emptied after an unknown command.
  bool Run(size_t headerWords) {
    for (;;) {
      SkipSeparators();
      if (AtEnd()) return true;
      const char command = Lower(text_[pos_]);
      ++pos_;
      bool ok = true;
      if (command == 's') {
        ok = Delay();
      } else if (command == 'p') {
        ok = FrameRun();
      } else if (command == 'm') {
        ok = Move();
      } else {
        block_->resize(headerWords);  // plays nothing; the totals stay as counted
        return true;
      }
      if (!ok) return false;
    }
  }

  const std::string& error() const { return error_; }

 private:
  static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Blanks, control characters and commas.
  void SkipSeparators() {
    // The cast keeps bytes from 0x80 up from turning negative, and so counting as blanks, where
    // char is signed.
    while (!AtEnd() && (static_cast<unsigned char>(text_[pos_]) < 0x21 || text_[pos_] == ',')) {
      ++pos_;
    }
  }

  // The format must take exactly one unsigned. The constant false lets callers return the call
  // directly.
  bool Fail(const char* format, unsigned value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    error_ = text;
    return false;
  }

  bool Emit(uint16_t word) {
    if (block_->size() >= capacity_) {
      return Fail("compiled scripts over %u bytes", static_cast<unsigned>(kSpriteScriptBufferBytes));
    }
    block_->push_back(word);
    return true;
  }

  // An optional minus sign (when `signed_`), then digits with at most one decimal point. Reads
  // nothing, and gives 0, when no number stands here.
  Number ReadNumber(bool signed_) {
    std::string token;
    if (signed_ && !AtEnd() && text_[pos_] == '-') {
      token += '-';
      ++pos_;
    }
    uint32_t integer = 0;
    bool point = false;
    std::string digits;
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (IsDigit(c)) {
        // Digits after the point leave the integer alone, and overflow wraps, which keeps the low
        // 16 bits exact.
        if (!point) integer = integer * 10u + static_cast<uint32_t>(c - '0');
        digits += c;
      } else if (c == '.' && !point) {
        point = true;
        digits += c;
      } else {
        break;
      }
      ++pos_;
    }
    Number number;
    // Up to here the token holds at most the sign, so an empty one means a positive number.
    number.bits = token.empty() ? integer : 0u - integer;
    token += '0';  // "", "-" and "." still parse
    token += digits;
    if (point && token.back() == '.') token += '0';
    std::from_chars(token.data(), token.data() + token.size(), number.value);
    return number;
  }

  bool EmitFrame(uint16_t frame) {
    if (frame >= kSpriteFirstCode) return Fail("frame number %u reads as a code", frame);
    if (!Emit(frame)) return false;
    // Counted only once the word is stored. "s50 p1-3" emits 0xFFFE 50 0xFFFD 1 2 3 0xFF01 and
    // totals 150 ms over 3 frames.
    totals_->durationMs += delay_;
    ++totals_->frameCount;
    return true;
  }

  bool Delay() {
    // The number must touch its letter: in "s 50" the delay reads as 0, and the 5 then reaches Run
    // as an unknown command.
    delay_ = static_cast<uint16_t>(ReadNumber(true).bits);
    return Emit(kSpriteCodeDelay) && Emit(delay_);
  }

  bool FrameRun() {
    if (!Emit(kSpriteCodeRunStart)) return false;
    uint16_t previous = 0;
    for (;;) {
      SkipSeparators();
      if (AtEnd()) break;
      const char c = Lower(text_[pos_]);
      if (IsDigit(c)) {
        previous = static_cast<uint16_t>(ReadNumber(false).bits);
        if (!EmitFrame(previous)) return false;
      } else if (c == '-') {
        ++pos_;
        const auto last = static_cast<uint16_t>(ReadNumber(false).bits);
        // The frame before the dash is already out, so the range starts one later: "1-3" adds 2
        // and 3, a leading "-3" gives 1 to 3, and "5-3" adds nothing.
        for (uint32_t frame = previous + 1u; frame <= last; ++frame) {
          if (!EmitFrame(static_cast<uint16_t>(frame))) return false;
        }
        // Lets ranges chain: "1-3-5" goes on with 4 and 5.
        previous = last;
      } else if (c >= 'a' && c <= 'z' && c != 's' && c != 'p' && c != 'm' && c != 'n') {
        // The letters s, p and m are left to end the run as the next command; n also ends it, and
        // Run then meets it as an unknown command.
        ++pos_;
        if (!Emit(kSpriteCodeEvent) || !Emit(static_cast<uint16_t>(c - 'a'))) return false;
      } else if (c == '(') {
        if (!Sound()) return false;
      } else {
        break;
      }
    }
    // Written even when the script ends inside the run, because playback looks for this code to
    // find where the run stops.
    return Emit(kSpriteCodeRunEnd);
  }

  // "(name)": one level of parentheses, closed within the script.
  bool Sound() {
    const size_t begin = pos_ + 1;
    size_t end = begin;
    while (end < text_.size() && text_[end] != ')') {
      if (text_[end] == '(') {
        return Fail("nested parenthesis at byte %u", static_cast<unsigned>(end));
      }
      ++end;
    }
    if (end >= text_.size()) {
      return Fail("parenthesis at byte %u not closed", static_cast<unsigned>(pos_));
    }
    if (end - begin > kSpriteSoundNameMax) {
      return Fail("sound name of %u bytes", static_cast<unsigned>(end - begin));
    }
    pos_ = end + 1;
    const int slot = soundSlot_ ? soundSlot_(std::string(text_.substr(begin, end - begin))) : -1;
    // A dropped sound leaves no words behind, and the run goes on after the closing parenthesis.
    if (slot < 0) return true;
    return Emit(kSpriteCodeSound) && Emit(static_cast<uint16_t>(slot));
  }

  bool Move() {
    if (!Emit(kSpriteCodeMove)) return false;
    // Playback steps over a fixed 3 or 7 words, so missing operands are still written, as 0.
    const int operands = family_ == SpriteFamily::kSpa ? 2 : 3;
    for (int i = 0; i < operands; ++i) {
      if (i > 0) SkipSeparators();
      const Number number = ReadNumber(true);
      if (family_ == SpriteFamily::kSpa) {
        if (!Emit(static_cast<uint16_t>(number.bits))) return false;
        continue;
      }
      const float value = static_cast<float>(number.value);
      uint16_t words[2];
      // The float is split in memory order, and ISprite::ReadMove joins the two words again the
      // same way.
      std::memcpy(words, &value, sizeof words);
      if (!Emit(words[0]) || !Emit(words[1])) return false;
    }
    return true;
  }

  SpriteFamily family_;
  std::string_view text_;
  const SpriteSoundSlotFn& soundSlot_;
  size_t capacity_;
  std::vector<uint16_t>* block_;
  SpriteScriptTotals* totals_;
  size_t pos_ = 0;
  // Must match the delay that playback starts each animation with, or the totals would be wrong
  // for frames before the first delay command.
  uint16_t delay_ = kSpriteInitialDelay;
  std::string error_;
};

}  // namespace

bool CompileSpriteScript(SpriteFamily family, std::string_view name, std::string_view script,
                         const SpriteSoundSlotFn& soundSlot, std::vector<uint16_t>* buffer,
                         SpriteScriptTotals* totals, std::string* error) {
  *totals = SpriteScriptTotals{};
  const size_t capacityWords = kSpriteScriptBufferBytes / 2;
  const size_t used = buffer->size();
  // A block's size in bytes must fit its 16-bit word 0.
  const size_t blockLimit = std::min(capacityWords - std::min(used, capacityWords), size_t{0x7FFF});
  // Word 0, then the name with its NUL and a pad byte to the next even offset.
  const size_t nameWords = (name.size() + 2) / 2;
  // The smallest block is the size word, the name words and the end code. An empty name still
  // takes one word, "ab" takes two.
  if (blockLimit < 1 + nameWords + 1) {
    *error = "compiled scripts over 65536 bytes";
    return false;
  }
  // The zero fill supplies the NUL and the pad byte. StartAnimation finds the first code with the
  // same name rounding, so both must change together.
  std::vector<uint16_t> block(1 + nameWords, 0);
  std::memcpy(block.data() + 1, name.data(), name.size());
  const size_t headerWords = block.size();
  // One word stays free for the end code.
  Compiler compiler(family, script, soundSlot, blockLimit - 1, &block, totals);
  if (!compiler.Run(headerWords)) {
    *error = compiler.error();
    return false;
  }
  block.push_back(kSpriteCodeEnd);
  // Set after the end code so that it is counted: name "ab" with "s50 p1-3" makes 3 + 7 + 1 = 11
  // words, stored as 22.
  block[0] = static_cast<uint16_t>(block.size() * 2);
  buffer->insert(buffer->end(), block.begin(), block.end());
  return true;
}
