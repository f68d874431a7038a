// wav IN.txt OUT.wav [IN.txt OUT.wav ...]: for each pair, a mono 16-bit PCM WAV file from a
// description, one instruction a line:
//   rate HZ                 samples per second for what follows (8000..48000; 22050 at first)
//   volume LEVEL            the peak of the following tones (0..1; 0.5 at first)
//   tone HZ SECONDS         a sine tone, faded in and out over 5 ms so that it does not click
//   silence SECONDS
// The rate may only change before the first sound. At most 60 seconds in all.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/data/argument_groups.h"
#include "tools/data/commands.h"
#include "tools/data/description_lines.h"

namespace {

// The limit also bounds the file: 60 s at 48000 Hz is 2,880,000 samples, or 5,760,000 bytes, far
// inside the 32-bit sizes of the header.
constexpr double kMaxSeconds = 60.0;
constexpr double kRampSeconds = 0.005;
constexpr double kPi = 3.14159265358979323846;

int WavUsage() {
  std::fputs("usage: marrowen-data wav IN.txt OUT.wav [IN.txt OUT.wav ...]\n", stderr);
  return 2;
}

// WAV numbers are little-endian, so the low byte goes first whatever the host's order: 22050 is
// 0x5622 and is written as 22 56.
void PutU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

int Fail(const char* path, int line, const char* what) {
  std::fprintf(stderr, "marrowen-data: %s:%d: %s\n", path, line, what);
  return 1;
}

int WriteWav(const char* in_path, const char* out_path) {
  std::vector<DescriptionLine> lines;
  if (!ReadDescription(in_path, lines, nullptr)) return 1;
  uint32_t rate = 22050;
  double volume = 0.5;
  std::vector<int16_t> samples;
  for (const DescriptionLine& line : lines) {
    const std::string& verb = line.words[0];
    const size_t count = line.words.size();
    // The count includes the verb itself, so a known verb with too many or too few words falls
    // through to the last branch and is refused there.
    if (verb == "rate" && count == 2) {
      long long value = 0;
      if (!ParseWholeNumber(line.words[1], value) || value < 8000 || value > 48000) {
        return Fail(in_path, line.number, "the rate must be 8000..48000");
      }
      // The header states one rate for the whole file, and samples already made were computed with
      // the old one; a later change would shift their pitch and length.
      if (!samples.empty()) return Fail(in_path, line.number, "the rate comes before the first sound");
      rate = static_cast<uint32_t>(value);
    } else if (verb == "volume" && count == 2) {
      if (!ParseRealNumber(line.words[1], volume) || volume < 0.0 || volume > 1.0) {
        return Fail(in_path, line.number, "the volume must be 0..1");
      }
    } else if ((verb == "tone" && count == 3) || (verb == "silence" && count == 2)) {
      double hz = 0.0;
      double seconds = 0.0;
      const bool tone = verb == "tone";
      // A tone must stay below half the rate, since a higher one would come out as another pitch:
      // at 22050 Hz, 11025 is refused. For silence the frequency test is skipped, and the length
      // is the last word in both forms.
      if ((tone && (!ParseRealNumber(line.words[1], hz) || hz <= 0.0 || hz >= rate / 2.0)) ||
          !ParseRealNumber(line.words[count - 1], seconds) || seconds <= 0.0) {
        return Fail(in_path, line.number, "expected a frequency below half the rate and a positive length");
      }
      // Time used so far is counted from the samples, before any are added: at 8000 Hz, 472000
      // samples are 59 s, so one more second passes and 1.5 does not.
      if (samples.size() / static_cast<double>(rate) + seconds > kMaxSeconds) {
        return Fail(in_path, line.number, "the sound would be longer than 60 seconds");
      }
      // Rounds to whole samples, so a length under half a sample adds none, and a description of
      // only such lengths ends as one without sound.
      const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
      const double ramp = kRampSeconds * rate;
      for (size_t i = 0; i < frames; ++i) {
        double value = 0.0;
        if (tone) {
          // The gain is 0 at the first and last sample and climbs linearly to 1 over the ramp,
          // 110.25 samples at 22050 Hz; sample 55 gets about 0.5. A tone shorter than two ramps
          // never reaches its full volume. The subtraction cannot wrap, because i stays below
          // frames.
          const double edge = std::min({1.0, i / ramp, (frames - 1 - i) / ramp});
          value = std::sin(2.0 * kPi * hz * i / rate) * volume * edge;
        }
        // Scaling by 32767 rather than 32768 keeps a full-volume peak of +1 inside int16_t.
        samples.push_back(static_cast<int16_t>(std::lround(value * 32767.0)));
      }
    } else {
      return Fail(in_path, line.number, "expected 'rate HZ', 'volume LEVEL', 'tone HZ SECONDS' or 'silence SECONDS'");
    }
  }
  if (samples.empty()) return Fail(in_path, 0, "the description holds no sound");
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, then the samples.
  PutU32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, rate);
  // Bytes per second, then bytes per frame, then bits per sample; all three follow from mono
  // 16-bit and must change together with the format.
  PutU32(out, rate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  out += "data";
  PutU32(out, data_bytes);
  for (int16_t sample : samples) PutU16(out, static_cast<uint16_t>(sample));
  std::ofstream file(out_path, std::ios::binary);
  // A stream that failed to open fails here too, so one test covers both cases.
  if (!file.write(out.data(), static_cast<std::streamsize>(out.size()))) {
    std::fprintf(stderr, "marrowen-data: cannot write '%s'\n", out_path);
    return 1;
  }
  return 0;
}

}  // namespace

int RunWavCommand(int argc, char** argv) {
  if (!IsWholeGroups(argc, 2)) return WavUsage();
  // Rate and volume are locals of WriteWav, so each pair starts again from the defaults.
  return WriteEachGroup(argc, argv, 2, [](char** pair) { return WriteWav(pair[0], pair[1]); });
}
