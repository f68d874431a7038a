/*
 * Tests the end of the shell's typed text against one word per call, changing that text in place
 * through the returned pointer.
 */
#include "battle/debug/debug_words.h"

#include <cstring>
#include <strings.h>

#include "scene/links/scene_links.h"

namespace velkor::battle {
namespace {

constexpr std::size_t kBufferBytes = 80;

}  // namespace

char* debug_command_buffer() {
  const auto& typed = scene_links::shell().typed_text;
  return typed ? typed() : nullptr;
}

bool match_debug_word(const char* word) {
  char* buffer = debug_command_buffer();
  if (buffer == nullptr) return false;
  if (word == nullptr) {
    std::memset(buffer, 0, kBufferBytes);
    return false;
  }
  const std::size_t length = strnlen(buffer, kBufferBytes - 1);
  const std::size_t word_length = std::strlen(word);
  if (word_length == 0 || word_length > length) return false;
  // With "abcnext" typed and the word "next", the lengths are 7 and 4, so comparison starts at
  // offset 3.
  if (strncasecmp(buffer + length - word_length, word, word_length) != 0) return false;
  buffer[0] = '\0';
  return true;
}

}  // namespace velkor::battle
