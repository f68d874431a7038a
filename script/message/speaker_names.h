#pragma once
// How a speaker's name plate looks: the records of "mainName.dat" (decorated name, indent and
// colour per speaker name), record 0 being the default for every other name.
#include <cstdint>
#include <string>
#include <vector>

struct SpeakerNameRecord {
  std::string key;      // the name as the scripts write it
  std::string format;   // one "%s" for the name
  int32_t indent = 0;   // indent steps of the plate
  uint32_t colour = 0;  // ARGB
  bool format_usable = true;  // the format's one conversion is a single "%s"
};

// The record for a speaker name (null: record 0); loads the table on first use.
const SpeakerNameRecord& FindSpeakerName(const char* name);
// The plate text: the record's format with the name put in place of its "%s" ("%%" gives "%");
// the plain name when the format is not usable.
std::string FormatSpeakerName(const SpeakerNameRecord& record, const char* name);
// Builds the table from a file image (whole 72-byte records; none: the built-in default).
std::vector<SpeakerNameRecord> ParseSpeakerNames(const uint8_t* data, size_t size);
// Forgets the loaded table (tests).
void ForgetSpeakerNames();
