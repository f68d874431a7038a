/*
 * Parses the animation letter language into steps and starts the resulting sets on a layer.
 * AppendFrameAnimeScript walks the text through a ScriptReader and passes each piece to a
 * SetWriter, which appends the steps and holds the size limit. A set is never emptied here, so a
 * second `_setanime` with the same name adds to the first.
 */
#include "script/frame_anime_commands.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "device/sprite/frame_anime.h"
#include "device/sprite/scene_layers.h"
#include "vlib/log.h"

namespace {

// Patches live in memory, so a longer set is a mistake in the script, not a picture sequence.
constexpr size_t kMostSteps = 65536;

// A cursor over text ending in a null character. Peek at the end gives that null, which fails the
// digit and mark tests, so no separate length is needed.
struct ScriptReader {
  const char* text;
  size_t at = 0;

  char Peek() const { return text[at]; }
  bool AtEnd() const { return text[at] == '\0'; }
  bool Take(char c) {
    if (text[at] != c) return false;
    ++at;
    return true;
  }
  // Decimal digits as a number (capped at the int32 range); false when none follow.
  bool Number(int32_t* value) {
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
    int64_t number = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      // Capping at each digit keeps the 64-bit product from overflowing, however long the number
      // is.
      number = std::min<int64_t>(number * 10 + (text[at] - '0'), INT32_MAX);
      ++at;
    }
    *value = static_cast<int32_t>(number);
    return true;
  }
};

class SetWriter {
 public:
  explicit SetWriter(FrameAnimeSet& set) : set_(set) {}

  void Page(int32_t patch, double duration) {
    if (!Room()) return;
    FrameAnimeStep step;
    step.kind = 0;
    step.patch = patch;
    step.duration = duration;
    set_.push_back(std::move(step));
  }
  // From the last page switch's patch (excluded) to `last`; without one the range starts at 0.
  void Range(int32_t last, double duration) {
    // "p3-6" has already written page 3, so this adds 4, 5 and 6; "p5-2" counts down through 4, 3
    // and 2. With nothing to go on from, "p-2" gives 0, 1 and 2.
    int32_t from = 0;
    if (!set_.empty() && set_.back().kind == 0) {
      from = set_.back().patch;
    } else {
      Page(0, duration);
    }
    const int32_t direction = last > from ? 1 : -1;
    for (int32_t patch = from; patch != last && Room();) {
      patch += direction;
      Page(patch, duration);
    }
  }
  void Wait(double minimum, double maximum) {
    if (!Room()) return;
    FrameAnimeStep step;
    step.kind = 1;
    step.minimum = minimum;
    step.maximum = maximum;
    // The midpoint of the bounds: "w100-300" stores 0.1, 0.3 and a duration of 0.2.
    step.duration = (minimum + maximum) / 2.0;
    set_.push_back(std::move(step));
  }
  void Name(std::string name) {
    // Joining adds no step, so it works even when the set is full: "a[x,y]a[z]" is one step with
    // three names.
    if (!set_.empty() && !set_.back().names.empty()) {
      set_.back().names.push_back(std::move(name));
      return;
    }
    if (!Room()) return;
    FrameAnimeStep step;
    step.kind = 2;
    step.duration = 0.1;
    step.names.push_back(std::move(name));
    set_.push_back(std::move(step));
  }

 private:
  bool Room() {
    if (set_.size() < kMostSteps) return true;
    if (!warned_) LogPrintf("_setanime: more than %zu steps; the rest is left out", kMostSteps);
    warned_ = true;
    return false;
  }

  FrameAnimeSet& set_;
  bool warned_ = false;
};

void ReadNames(ScriptReader& reader, SetWriter& writer) {
  while (true) {
    std::string name;
    while (!reader.AtEnd() && reader.Peek() != ',' && reader.Peek() != ']') name += reader.text[reader.at++];
    writer.Name(std::move(name));
    if (reader.Take(',')) continue;
    // A missing bracket is accepted; the list then ends with the text.
    reader.Take(']');
    return;
  }
}

void ReadPages(ScriptReader& reader, SetWriter& writer, double frame) {
  do {
    int32_t number = 0;
    // The first number may be left out: in "p2,-4" the second part goes on from page 2 with 3 and
    // 4.
    if (reader.Number(&number)) writer.Page(number, frame);
    if (reader.Take('-')) {
      int32_t last = 0;
      if (reader.Number(&last)) writer.Range(last, frame);
    }
  } while (reader.Take(','));
}

CLayer* TargetPlane(const char* layer) {
  return FindLayerPlane(layer && *layer ? layer : g_LastLayerName.c_str());
}

}  // namespace

void AppendFrameAnimeScript(FrameAnimeSet& set, const char* script) {
  ScriptReader reader{script ? script : ""};
  SetWriter writer(set);
  double frame = 0.1;
  double waitLow = 0.0, waitHigh = 0.0;
  while (!reader.AtEnd()) {
    const char command = static_cast<char>(std::tolower(static_cast<unsigned char>(reader.text[reader.at++])));
    int32_t number = 0;
    switch (command) {
      case 'a':
        if (reader.Take('[')) ReadNames(reader, writer);
        break;
      case 'p':
        ReadPages(reader, writer, frame);
        break;
      case 's':
        if (reader.Number(&number)) frame = number / 1000.0;
        break;
      case 'w':
        // A first bound sets both, so "w200" waits exactly 0.2 s; a later "w-500" keeps 0.2 as the
        // lower bound and makes the upper one 0.5.
        if (reader.Number(&number)) waitLow = waitHigh = number / 1000.0;
        if (reader.Take('-') && reader.Number(&number)) waitHigh = number / 1000.0;
        writer.Wait(waitLow, waitHigh);
        break;
      default:
        break;
    }
  }
}

void RunSetAnimeCommand(const char* layer, const char* name, const char* script) {
  CLayer* plane = TargetPlane(layer);
  if (!plane) return;
  AppendFrameAnimeScript(plane->animeSets[name ? name : ""], script);
}

void RunPlayAnimeCommand(const char* layer, const char* name) {
  if (CLayer* plane = TargetPlane(layer)) PlayLayerAnime(*plane, name);
}
