#pragma once
// The page commands behind `_frame` and `_page`: the frame names, committing a page (layout of
// its queued lines, read record, save point, waits), and the lines of a backlog entry.
#include <string>
#include <utility>
#include <vector>

void SetMessageFrame(const std::string& sprite_name, const std::string& background_name, bool force);
void CommitPage(int page_number, double auto_seconds, bool record);
void LayoutQueuedLines();
// The current window's queued lines go into the message entry unlaid (a choice opens), and the
// queue is emptied.
void AppendQueuedLinesToEntry();
bool LayoutQueuedLine(const std::string& text);
void MarkSavePoint();
std::vector<std::pair<std::string, int>> MeasureEntryLines(const std::vector<std::wstring>& lines);
