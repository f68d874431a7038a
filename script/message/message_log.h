#pragma once
// The message log: every page the scenario player showed (and every message recorded into it),
// kept for the backlog with its speaker, face, voices and font; and the entry being filled for
// the page on screen.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "device/text/d3d_font.h"

struct CMessageEntry {
  CMessageEntry();

  std::string name;  // speaker; empty for narration
  std::string face;
  std::vector<std::string> voices;  // in the order they started
  D3DFont::SDescription font{};     // the message layer's font when the entry was reset
  std::vector<std::string> lines;
};

// The backlog view, made by the backlog's own code; the log asks it only these.
class CBacklogWindow {
 public:
  static constexpr int kViewSlots = 4;
  virtual ~CBacklogWindow() = default;
  // Open and not fading out.
  virtual bool IsOpen() const = 0;
  // The entry a view slot shows (0 top .. 3), or null.
  virtual const CMessageEntry* SlotEntry(int slot) const = 0;
};

struct CMessageWindow {
  std::unique_ptr<CBacklogWindow> backlog;
  // Only appended at the back and emptied whole, so shown entries keep their addresses.
  std::deque<CMessageEntry> log;
  CMessageEntry current;
};

CMessageWindow& GetMessageWindow();

// Empties the lines, copies the current message layer's font description, empties the voices,
// the face and the name.
void ResetMessageEntry(CMessageEntry& entry);
// An entry never reset (the first page of the process) takes the current message layer's font
// as a reset would, so the backlog can draw it; an entry with a font keeps it.
void EnsureEntryFont(CMessageEntry& entry);
// Appends `current` to the log unless the backlog is open, logging is suppressed or the page
// is blank without a voice; then resets `current`.
void CommitMessageEntry();
bool IsBacklogOpen();
// Open, and no toplevel system menu is active (there is none yet, so: open).
bool IsBacklogInteractive();
bool IsBacklogSlotValid(int slot);
// Whether a voice of the entry in that view slot can be played again.
bool CanReplayVoice(int slot);
// The log's state as log lines (the status dump).
void DumpMessageWindow();
void DumpMessageEntry(const CMessageEntry& entry);
// The scenario reset: drops the backlog view, resets `current`, empties the log and the text runs.
void ResetMessageLog();
