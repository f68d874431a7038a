#pragma once
// Words typed into the main window, matched at the end of its sliding buffer of the last 79
// characters; a fired word empties the buffer, so it must be typed whole again.
namespace velkor::battle {

// True when the typed text ends with `word`, compared without regard to case; the buffer is then
// emptied. Without a word the whole buffer is cleared and false is answered.
bool match_debug_word(const char* word);

// The typed text; null when the shell offers none.
char* debug_command_buffer();

}  // namespace velkor::battle
