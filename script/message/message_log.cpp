/*
 * Keeps the message log and decides which pages enter it. A page is filled in `current`;
 * CommitMessageEntry moves it to the back of the log or drops it, then resets `current` with the
 * layer's font for the next page. The window object is made on first use and shared. Its backlog
 * view gates both sides: while the view is open nothing is logged, and while it is not, the slot
 * and voice queries answer false.
 */
#include "script/message/message_log.h"

#include <cstring>

#include "device/sound/sound_volume.h"
#include "script/message/message_layers.h"
#include "script/message/text_runs.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/log.h"

CMessageEntry::CMessageEntry() { lines.reserve(3); }

namespace {

// Whether a line holds a character other than "　", blank, tab, CR and LF.
bool HasVisibleText(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    // Two-byte characters are stepped over as pairs, so a trail byte is not taken for an ASCII
    // character; 0x81 0x40 is the full-width blank.
    if (IsCp932LeadByte(byte) && i + 1 < line.size()) {
      if (!(byte == 0x81 && static_cast<unsigned char>(line[i + 1]) == 0x40)) return true;
      ++i;
      continue;
    }
    // strchr also finds the terminator of its string, so a zero byte needs its own test and counts
    // as visible.
    if (std::strchr(" \t\r\n", byte) == nullptr || byte == '\0') return true;
  }
  return false;
}

}  // namespace

CMessageWindow& GetMessageWindow() {
  static CMessageWindow window;
  return window;
}

namespace {

void CopyLayerFont(CMessageEntry& entry) {
  const ScenarioTextSlot& layer = CurrentMessageLayer();
  // The font in use is preferred; stored_font serves while the layer has none.
  if (layer.layer_font && layer.layer_font->shared) {
    entry.font = layer.layer_font->shared->description;
  } else {
    entry.font = layer.stored_font;
  }
}

}  // namespace

void ResetMessageEntry(CMessageEntry& entry) {
  entry.lines.clear();
  CopyLayerFont(entry);
  entry.voices.clear();
  entry.face.clear();
  entry.name.clear();
}

void EnsureEntryFont(CMessageEntry& entry) {
  static const D3DFont::SDescription kNoFont{};
  if (std::memcmp(&entry.font, &kNoFont, sizeof kNoFont) == 0) CopyLayerFont(entry);
}

void CommitMessageEntry() {
  CMessageWindow& window = GetMessageWindow();
  if (!IsBacklogOpen() && g_SystemFlags[kDisableRecord] == 0) {
    // The number of voices is tested, not their names: RecordMessageToLog adds one even for a null
    // voice, so its messages pass with blank text.
    bool keep = !window.current.voices.empty();
    for (const std::string& line : window.current.lines) keep = keep || HasVisibleText(line);
    if (keep) {
      window.log.push_back(std::move(window.current));
      // A new entry replaces the moved-from one, which brings back a known state and the room
      // reserved for three lines.
      window.current = CMessageEntry();
    }
  }
  ResetMessageEntry(window.current);
}

bool IsBacklogOpen() {
  const CMessageWindow& window = GetMessageWindow();
  return window.backlog && window.backlog->IsOpen();
}

bool IsBacklogInteractive() { return IsBacklogOpen(); }

bool IsBacklogSlotValid(int slot) {
  const CMessageWindow& window = GetMessageWindow();
  return IsBacklogOpen() && slot >= 0 && slot < CBacklogWindow::kViewSlots && window.backlog->SlotEntry(slot);
}

bool CanReplayVoice(int slot) {
  if (!IsBacklogInteractive()) return false;
  if (AttenuateVolume(velkor::sound::volume_settings().voice_level()) <= 0) return false;
  if (!IsBacklogSlotValid(slot)) return false;
  // One voice with a name and a volume above 0 is enough.
  for (const std::string& voice : GetMessageWindow().backlog->SlotEntry(slot)->voices) {
    if (!voice.empty() && GetVoiceVolume(voice.c_str(), false) > 0) return true;
  }
  return false;
}

void DumpMessageEntry(const CMessageEntry& entry) {
  LogPrintf(" name  : %s", entry.name.c_str());
  if (!entry.face.empty()) LogPrintf(" face  : %s", entry.face.c_str());
  for (const std::string& voice : entry.voices) LogPrintf(" voice : %s", voice.c_str());
  for (size_t i = 0; i < entry.lines.size(); ++i) {
    LogPrintf(i == 0 ? " msg   : %s" : "         %s", entry.lines[i].c_str());
  }
}

void DumpMessageWindow() {
  const CMessageWindow& window = GetMessageWindow();
  if (window.log.empty()) {
    LogPrintf("<none>");
    return;
  }
  // The view is listed only when its last slot is filled; the newest log entry is printed in
  // either case.
  if (IsBacklogOpen() && window.backlog->SlotEntry(CBacklogWindow::kViewSlots - 1)) {
    for (int slot = 0; slot < CBacklogWindow::kViewSlots; ++slot) {
      const CMessageEntry* entry = window.backlog->SlotEntry(slot);
      if (!entry) break;
      LogPrintf("<back %d>", slot);
      DumpMessageEntry(*entry);
    }
    LogPrintf("<new>");
  }
  DumpMessageEntry(window.log.back());
}

void ResetMessageLog() {
  CMessageWindow& window = GetMessageWindow();
  // The view is dropped first because the entries it shows live in the log emptied below.
  window.backlog.reset();
  ResetMessageEntry(window.current);
  window.log.clear();
  ClearTextRuns();
}
