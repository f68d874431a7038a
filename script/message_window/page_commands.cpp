/*
 * Turns the lines a script has queued into a page that waits for the reader. CommitPage drives it:
 * LayoutQueuedLine records each line in the log entry and lays it out on the window, and only then
 * can the wait be worked out, because layout moves the page's reveal end and automatic wait. The
 * results go into g_PageWait and g_SavePoint, which other code reads. With the backlog view
 * present, lines are laid out but not recorded again.
 */
#include "script/message_window/page_commands.h"

#include <algorithm>

#include "device/graphics/resources/d3d_render_target.h"
#include "device/sound/ds_sound.h"
#include "device/text/markup_text.h"
#include "platform/codepage/codepage.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/global_words.h"
#include "script/message_window/line_layout.h"
#include "script/message_window/message_frame.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/window_planes.h"
#include "script/records/read_record.h"
#include "script/script_music.h"
#include "script/script_stack.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"
#include "vlib/log.h"

PageWaitState g_PageWait;
SavePointState g_SavePoint;

void SetMessageFrame(const std::string& sprite_name, const std::string& background_name, bool force) {
  MessageWindowRecord& window = CurrentMessageWindow();
  // Without force, a call that repeats both names returns here and keeps the loaded frames.
  if (!force && sprite_name == window.frame_name && background_name == window.background_name) return;
  window.frame_name = sprite_name;
  window.background_name = background_name;
  DropMessageFrames();
}

void MarkSavePoint() {
  // The answer lags one mark behind the flag, as allowed_at_last_mark still holds the state of the
  // mark before. With the flag at 0, 1, 1 over three marks, the second still requests a snapshot
  // and the third does not. A nonzero suppression blocks the request but not the bookkeeping
  // below.
  if ((g_SavePoint.allowed_at_last_mark || g_SystemFlags[kDisableSavePoint] == 0) && g_SavePoint.suppression == 0) {
    g_SavePoint.snapshot_requested = true;
  }
  g_SavePoint.allowed_at_last_mark = g_SystemFlags[kDisableSavePoint] == 0;
}

bool LayoutQueuedLine(const std::string& source) {
  MessageWindowRecord& window = CurrentMessageWindow();
  CMessageWindow& log = GetMessageWindow();
  const std::string text = ExpandGlobalWords(source);
  const bool backlog = log.backlog != nullptr;
  if (!backlog) {
    // A leading '*' means that the name has already been laid out for this page, so the entry
    // keeps the name it has.
    if (window.speaker_name.empty() || window.speaker_name[0] != '*') log.current.name = window.speaker_name;
    log.current.lines.push_back(text);
  }
  // Lines add up to one label until a restart is asked for; while fast-forwarding, each line
  // replaces the label.
  if (g_SavePoint.label_restart || FastForwarding()) {
    g_SavePoint.label.clear();
    g_SavePoint.label_restart = false;
  }
  g_SavePoint.label += text;

  const int index = CurrentMessageWindowIndex();
  D3DFont* font = MessageWindowFont(index);
  if (!backlog) EnsureEntryFont(log.current);
  const int interval = MessageWindowLinks().msg_auto_interval();
  // The wait that this line builds on: the page's sum so far, or the bare interval when no line
  // has been counted yet.
  const int previous = window.line_counter > 0 ? g_MessagePage.auto_wait_ms : interval;
  bool ok = true;
  if (EnsureMessageLayers()) {
    LineSink& sink = WindowLineSink(font);
    uint32_t colour_state = 0;
    // The name line opens the page (clearing the texture and the queued runs) without counting
    // as a line; the text after it must not open the page again, or the name is wiped at once.
    bool new_page = true;
    if (!window.speaker_name.empty() && window.speaker_name[0] != '*') {
      FinishPageLayout(window.speaker_name.c_str(), "", nullptr, &colour_state, true, true, sink, false);
      window.speaker_name = "*";
      new_page = false;
    }
    int consumed = 0;
    colour_state = 0;
    const int length = static_cast<int>(text.size());
    // The <= gives an empty text one pass too. A pass that leaves consumed where it was ends the
    // loop as a failure, since it would otherwise repeat for ever.
    while (consumed <= length) {
      const int before = consumed;
      if (FinishPageLayout(nullptr, text.c_str() + consumed, &consumed, &colour_state, new_page, false, sink, false) == 0) {
        ok = false;
      }
      if (consumed == before) {
        ok = false;
        break;
      }
    }
    // A line that raises the wait adds at least 200 ms and at least one interval. With interval
    // 500, previous 500 and a layout result of 620, the sum is 500 + max(200, 500, 120) = 1000.
    if (g_MessagePage.auto_wait_ms > previous) {
      g_MessagePage.auto_wait_ms =
          previous + std::max({200, interval, g_MessagePage.auto_wait_ms - previous});
    }
    D3D_SetRenderTarget(nullptr);
  } else {
    ok = false;
  }
  if (!ok) {
    LogPrintf("%s", "");
    LogPrintf("%s:%s: warning. %s", "script", "_text", text.c_str());
    DumpMessageWindowState();
    LogPrintf("%s", "");
  }
  return ok;
}

void AppendQueuedLinesToEntry() {
  MessageWindowRecord& window = CurrentMessageWindow();
  CMessageWindow& log = GetMessageWindow();
  // While the backlog view exists the lines are discarded unrecorded; the queue is emptied either
  // way.
  if (log.backlog == nullptr) {
    for (const std::string& line : window.queued_lines) {
      if (window.speaker_name.empty() || window.speaker_name[0] != '*') log.current.name = window.speaker_name;
      EnsureEntryFont(log.current);
      log.current.lines.push_back(ExpandGlobalWords(line));
    }
  }
  window.queued_lines.clear();
}

void LayoutQueuedLines() {
  MessageWindowRecord& window = CurrentMessageWindow();
  // The queue is taken over before the loop, so a line queued during layout cannot disturb the
  // iteration and stays for the next call.
  std::vector<std::string> lines = std::move(window.queued_lines);
  window.queued_lines.clear();
  for (const std::string& line : lines) LayoutQueuedLine(line);
}

void CommitPage(int page_number, double auto_seconds, bool record) {
  ++g_PageWait.page_counter;
  if (record) {
    const char* script = GetScriptStackFile(0);
    MarkPageRead(script ? script : "", page_number);
  }
  LayoutQueuedLines();
  MarkSavePoint();
  g_PageWait.voice_played = 1;
  MessageWindowRecord& window = CurrentMessageWindow();
  // Cleared only after the layout, which needs the name and leaves '*' in its place; the next page
  // starts without a speaker.
  window.speaker_name.clear();
  if (window.text_plane_notifier) {
    // Taken out while it runs, so it may replace itself.
    std::function<int()> notifier = std::move(window.text_plane_notifier);
    window.text_plane_notifier = nullptr;
    // A nonzero result keeps the notifier for the next page and zero drops it; one installed
    // during the call takes precedence.
    if (notifier() != 0 && !window.text_plane_notifier) window.text_plane_notifier = std::move(notifier);
  }
  g_PageWait.WaitMs = 0;
  g_PageWait.PageWait = 1;
  // -1 marks a strict wait that this page has cut short; GetSystemFlag reports it as
  // kStrictWaitSkipped.
  if (g_PageWait.StrictWaitId != 0) g_PageWait.StrictWaitId = -1;
  g_PageWait.StrictWaitEnd = 0.0;
  g_PageWait.PageWaitSaved = 1;

  RefreshButtonEnables();
  if (g_SystemFlags[kMsgAutoMode] == 0 && g_SystemFlags[kMsgSkipFlag] == 0) ShowStandardMode();
  else UpdateAutoSkipMode();
  SetEnterCursorVisible(true);

  const double d = CharacterDelay();
  // Time until the last character is out, in ms: a reveal_end of 1.5 and a delay of 0.25 give
  // 1250. The comparison keeps a negative difference from being converted to unsigned.
  const uint32_t reveal =
      g_MessagePage.reveal_end < d ? 0u : static_cast<uint32_t>(1000.0 * (g_MessagePage.reveal_end - d));
  const message_window_links_t& links = MessageWindowLinks();
  // A time given by the script wins over auto mode and starts after the reveal: 2.0 seconds with a
  // reveal of 1250 waits 3250 ms.
  if (auto_seconds > 0.0) {
    g_PageWait.WaitMs = static_cast<uint32_t>(auto_seconds * 1000.0) + reveal;
    g_PageWait.AutoWaitRemainder = auto_seconds;
  } else if (g_SystemFlags[kMsgAutoMode] != 0) {
    const std::vector<DSSound*>& voices = PlayingVoices();
    // While the first voice still plays, only the interval is set, without the reveal time or the
    // page's summed wait.
    if (!voices.empty() && voices.front() && (voices.front()->GetStatus() & 1) != 0) {
      g_PageWait.WaitMs = g_PageWait.AutoWaitSaved = static_cast<uint32_t>(links.msg_auto_interval());
    } else {
      const uint32_t x = links.msg_auto_no_voice_to_skip() ? 0u : reveal + static_cast<uint32_t>(links.msg_auto_interval());
      // The longer wait counts. With reveal 1250, interval 500 and auto_wait_ms 1000 the result is
      // 1750, or 1000 when the no-voice setting turns x into 0. The copy in AutoWaitSaved tells
      // ToggleAuto that there is a countdown to drop.
      g_PageWait.WaitMs = g_PageWait.AutoWaitSaved = std::max(x, static_cast<uint32_t>(std::max(g_MessagePage.auto_wait_ms, 0)));
    }
  }
  OpenMessageWindowNow();
  // Overrides the earlier show: the cursor stays hidden while input is disabled or when the window
  // has counted no line.
  SetEnterCursorVisible(g_SystemFlags[kDisableInput] == 0 && CurrentMessageWindow().line_counter > 0);
}

std::vector<std::pair<std::string, int>> MeasureEntryLines(const std::vector<std::wstring>& lines) {
  std::vector<std::pair<std::string, int>> out;
  out.reserve(lines.size());
  for (const std::wstring& wide : lines) {
    std::string narrow;
    platform::codepage::from_wide(wide, platform::codepage::kAnsi, narrow);
    // One byte more than the source leaves room for a terminator; the resize below cuts the string
    // to the stripped length.
    std::string plain(narrow.size() + 1, '\0');
    const size_t length = StripTextTags(plain.data(), narrow.data(), narrow.data() + narrow.size(), 0);
    plain.resize(length);
    // Counts bytes of the converted text, not characters, so a double-byte character counts as
    // two.
    const int bytes = static_cast<int>(plain.size());
    out.emplace_back(std::move(plain), bytes);
  }
  return out;
}
