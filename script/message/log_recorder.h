#pragma once
// Puts a message straight into the message log (the scripts' _RecordLog and _Message, and the
// choices): cleaned of typing-time mark-up and folded to at most three lines.
struct CMessageWindow;

void RecordMessageToLog(CMessageWindow& window, const char* text, const char* name, const char* voice,
                        const char* face);
