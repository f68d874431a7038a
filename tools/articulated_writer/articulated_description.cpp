/*
 * Turns description lines into an ArticulatedFigure, checking each line against what was read
 * before it. One FigureLineReader takes the lines in order and appends to the figure, so cells
 * must come before the parts that show them, parents before their children, and an animation
 * before its keys. The first bad line ends the reading with its number and a reason, and the
 * figure then keeps what was read so far. Once all lines are in, the figure as a whole is checked
 * and AddStartingKeys fills in what the animations leave unsaid at frame 0.
 */
#include "tools/articulated_writer/articulated_description.h"

#include <algorithm>

#include "tools/articulated_writer/attribute_tags.h"
#include "tools/articulated_writer/key_value_reader.h"
#include "tools/articulated_writer/relative_path.h"

namespace articulated_writer {
namespace {

// These two are places in kTags in attribute_tags.cpp and must change with it if its order does.
constexpr int kCellTag = 0;
constexpr int kHideTag = 13;
// The game reads frame numbers as ints.
constexpr uint32_t kMostFrames = 2147483647;

// Gives the place of the first element with that name, or -1, which is also what
// FigurePart::parent holds for a root.
template <typename Named>
int IndexOf(const std::vector<Named>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}

bool HasKey(const FigureAnimation& animation, int part, int tag, uint32_t frame) {
  return std::any_of(animation.keys.begin(), animation.keys.end(), [&](const FigureKey& key) {
    return key.part == part && key.tag == tag && key.frame == frame;
  });
}

// Keeps references to the figure and the error text, so both must outlive the reader. words_ and
// number_ belong to the line in hand and are set anew by Read before a helper uses them.
class FigureLineReader {
 public:
  FigureLineReader(ArticulatedFigure& figure, std::string& error) : figure_(figure), error_(error) {}

  // The line must have at least one word. Verb and word count are tested together, so a known verb
  // with the wrong number of words also ends as "not understood".
  bool Read(const DescriptionLine& line) {
    words_ = &line.words;
    number_ = line.number;
    const std::string& verb = line.words[0];
    const size_t count = line.words.size();
    if (verb == "image" && (count == 2 || count == 3)) return ReadImage(count);
    if (verb == "cell" && (count == 8 || count == 9)) return ReadCell(count);
    if (verb == "part" && (count == 4 || count == 5)) return ReadPart(count);
    if (verb == "anime" && (count == 4 || count == 5)) return ReadAnimation(count);
    // There is no upper limit here because the length of the value depends on the tag;
    // ReadKeyValue checks it. Six words are the least: key, part, tag, frame, kind and one value
    // word.
    if (verb == "key" && count >= 6) return ReadKey();
    return Fail("not understood");
  }

 private:
  // The result is false in every case, so a caller can return it directly or put it behind ||
  // after a failed read.
  bool Fail(const std::string& what) {
    error_ = std::to_string(number_) + ": " + what;
    return false;
  }
  const std::string& Word(size_t index) const { return (*words_)[index]; }
  bool Real(size_t index, float& value) { return ReadReal(Word(index), value) || Fail("expected a number"); }
  bool Whole(size_t index, uint32_t& value) {
    return ReadWhole(Word(index), value) || Fail("expected a whole number of 32 bits");
  }

  bool ReadImage(size_t count) {
    // A filled imagePath is the mark that an image line has been read.
    if (!figure_.imagePath.empty()) return Fail("the image is named twice");
    if (!StaysInsideFolder(Word(1)) || (count == 3 && !StaysInsideFolder(Word(2))))
      return Fail("the image's path leaves the figure's folder");
    figure_.imagePath = Word(1);
    if (count == 3) figure_.imageFolder = Word(2);
    return true;
  }

  bool ReadCell(size_t count) {
    FigureCell cell;
    cell.name = Word(1);
    if (IndexOf(figure_.cells, cell.name) >= 0) return Fail("the cell is named twice");
    // Stops at the first word that does not read; Whole or Real has set the error by then, so a
    // plain false is enough.
    if (!Whole(2, cell.x) || !Whole(3, cell.y) || !Whole(4, cell.width) || !Whole(5, cell.height) ||
        !Real(6, cell.pivotX) || !Real(7, cell.pivotY))
      return false;
    if (cell.width == 0 || cell.height == 0) return Fail("a cell is at least one pixel wide and high");
    if (count == 9) {
      if (Word(8) != "rotated") return Fail("the last word of a cell is 'rotated' or nothing");
      cell.rotated = true;
    }
    figure_.cells.push_back(cell);
    return true;
  }

  bool ReadPart(size_t count) {
    FigurePart part;
    part.name = Word(1);
    if (IndexOf(figure_.parts, part.name) >= 0) return Fail("the part is named twice");
    if (Word(2) != "-") {
      // The part itself is not in the list yet, so a parent's index is always smaller than its
      // child's. This rules out loops and a part hung from itself.
      part.parent = IndexOf(figure_.parts, Word(2));
      if (part.parent < 0) return Fail("the parent is not an earlier part");
    }
    if (Word(3) != "-") {
      if (IndexOf(figure_.cells, Word(3)) < 0) return Fail("the part's cell is unknown");
      part.cell = Word(3);
    }
    if (count == 5) {
      if (!IsBlendName(Word(4))) return Fail("a part blends by mix, mul, add or sub");
      part.blend = Word(4);
    }
    figure_.parts.push_back(part);
    return true;
  }

  bool ReadAnimation(size_t count) {
    FigureAnimation animation;
    animation.name = Word(1);
    if (IndexOf(figure_.animations, animation.name) >= 0) return Fail("the animation is named twice");
    if (!Whole(2, animation.frameCount) || !Whole(3, animation.fps)) return false;
    // At least one frame is needed because the starting keys are placed at frame 0.
    if (animation.frameCount == 0 || animation.fps == 0) return Fail("frames and fps must be positive");
    // Whole lets through values up to 4294967295, so the smaller limit needs its own test.
    if (animation.frameCount > kMostFrames) return Fail("an animation has at most 2147483647 frames");
    if (count == 5) {
      if (!IsSortMode(Word(4))) return Fail("an animation sorts by prio or z");
      animation.sortMode = Word(4);
    }
    figure_.animations.push_back(animation);
    return true;
  }

  bool ReadKey() {
    if (figure_.animations.empty()) return Fail("no animation yet");
    // Keys go to the animation named last. The reference stays valid because nothing is added to
    // figure_.animations in this method.
    FigureAnimation& animation = figure_.animations.back();
    FigureKey key;
    key.part = IndexOf(figure_.parts, Word(1));
    if (key.part < 0) return Fail("the key names an unknown part");
    // Fills key.tag with the tag's number as well; the returned entry tells further down how to
    // read the value.
    const AttributeTag* tag = FindAttributeTag(Word(2), key.tag);
    if (!tag) return Fail("unknown tag '" + Word(2) + "'");
    if (!Whole(3, key.frame)) return false;
    // Frames count from 0, so an animation of 30 frames takes keys at 0 to 29.
    if (key.frame >= animation.frameCount) return Fail("the key lies past the animation's last frame");
    if (!FindInterpolation(Word(4), key.interpolation)) return Fail("unknown interpolation '" + Word(4) + "'");
    // Words 0 to 4 are the verb, part, tag, frame and kind. With a curve, its four numbers take
    // words 5 to 8 and the value starts at 9.
    size_t valueStart = 5;
    if (InterpolationHasCurve(key.interpolation)) {
      key.hasCurve = true;
      // Must come before the loop, because Word does not check its index. A curve key needs at
      // least 5 + 4 + 1 = 10 words.
      if (words_->size() < valueStart + key.curve.size() + 1)
        return Fail("a hermite or bezier key gives its curve ST SV ET EV before its value");
      for (float& point : key.curve)
        if (!Real(valueStart++, point)) return false;
    }
    std::string reason;
    if (!ReadKeyValue(tag->kind, *words_, valueStart, key.value, reason)) return Fail(reason);
    // ReadKeyValue only makes sure that there is one word; whether such a cell exists can be told
    // only here.
    if (tag->kind == KeyValueKind::Cell && IndexOf(figure_.cells, key.value.word) < 0)
      return Fail("the key's cell is unknown");
    if (HasKey(animation, key.part, key.tag, key.frame)) return Fail("the part's tag is keyed twice on that frame");
    animation.keys.push_back(key);
    return true;
  }

  ArticulatedFigure& figure_;
  std::string& error_;
  // Points into the line passed to Read, so it is good only while that line lives.
  const std::vector<std::string>* words_ = nullptr;
  int number_ = 0;
};

// Works on every animation and every part with a cell. CELL and HIDE are tested apart, so an
// animation that keys just one of them at frame 0 still gets the other. A first key at frame 5
// does not count, and the starting key is added before it. The new keys keep FigureKey's defaults,
// frame 0 and interpolation 0 ("none").
void AddStartingKeys(ArticulatedFigure& figure) {
  for (FigureAnimation& animation : figure.animations)
    for (size_t part = 0; part < figure.parts.size(); ++part) {
      if (figure.parts[part].cell.empty()) continue;
      FigureKey key;
      key.part = static_cast<int>(part);
      if (!HasKey(animation, key.part, kCellTag, 0)) {
        key.tag = kCellTag;
        key.value.word = figure.parts[part].cell;
        animation.keys.push_back(key);
      }
      if (!HasKey(animation, key.part, kHideTag, 0)) {
        key.tag = kHideTag;
        // The same key object may still hold the cell's name from above. A fresh value clears it
        // and leaves the flag false, which means shown.
        key.value = KeyValue{};
        animation.keys.push_back(key);
      }
    }
}

}  // namespace

// Expects an empty figure, since names already in it would count as duplicates and an image path
// as a second image.
bool ReadArticulatedDescription(const std::vector<DescriptionLine>& lines, ArticulatedFigure& figure,
                                std::string& error) {
  FigureLineReader reader(figure, error);
  for (const DescriptionLine& line : lines)
    if (!reader.Read(line)) return false;
  if (figure.imagePath.empty()) {
    error = "the figure names no image";
    return false;
  }
  if (figure.parts.empty()) {
    error = "the figure has no parts";
    return false;
  }
  // Has to wait for the last line: parts may be declared after an animation, and keys from the
  // description take precedence over the added ones.
  AddStartingKeys(figure);
  return true;
}

}  // namespace articulated_writer
