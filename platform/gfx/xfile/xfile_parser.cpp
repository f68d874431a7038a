// One parser over the token stream of any encoding. Template declarations:
//   template Name { <GUID> members [restriction] }   member: [array] Type name {[dim]} ;
// Data objects:
//   Type [name] [<GUID>] { member values, then child objects and { references } }
// Separators between values are optional, so the text and binary forms read alike. References
// are resolved once the whole file is read; a file whose references would make a walk that
// follows them loop, nest beyond bounds or visit far more objects than the file holds is refused.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "platform/gfx/xfile/xfile_document.h"
#include "platform/gfx/xfile/xfile_tokens.h"

namespace platform::xfile {
namespace {

// None marks a type that is not built in and has to be looked up among the templates.
enum class Primitive { None, Word, Dword, Float, Double, Char, Uchar, Sword, Sdword, String };

// Folds ASCII case before comparing, so "float" and "FLOAT" are the same type. Built-in names win
// over templates, because ReadStruct looks a type up only when this returns None.
Primitive PrimitiveOf(const std::string& type) {
  std::string upper(type);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper == "WORD") return Primitive::Word;
  if (upper == "DWORD" || upper == "ULONGLONG") return Primitive::Dword;
  if (upper == "FLOAT") return Primitive::Float;
  if (upper == "DOUBLE") return Primitive::Double;
  if (upper == "CHAR") return Primitive::Char;
  if (upper == "UCHAR" || upper == "BYTE") return Primitive::Uchar;
  if (upper == "SWORD") return Primitive::Sword;
  if (upper == "SDWORD") return Primitive::Sdword;
  if (upper == "STRING" || upper == "LPSTR" || upper == "CSTRING" || upper == "UNICODE") return Primitive::String;
  return Primitive::None;
}

// Bounds the recursion of ParseDataObject. Depth starts at 0 and 64 still passes, so 65 nested
// objects are read and the next is refused.
constexpr int kMaxObjectDepth = 64;
// Bounds the recursion of ReadStruct, which a template with a member of its own type would
// otherwise drive without end.
constexpr int kMaxTemplateDepth = 16;
// Through references a walk may go deeper than the file nests its objects, but not without end.
constexpr uint32_t kMaxWalkDepth = 4 * kMaxObjectDepth;
// A walk following every reference visits the objects it names again; it may visit this many
// times the objects and references of the file, plus a margin for small files.
constexpr uint64_t kWalkVisitsPerObject = 16;
constexpr uint64_t kWalkVisitsMargin = 65536;

// Remembers where a resolved pointer has to go. The slot is kept as an index because the children
// vector may reallocate as it grows; the owner can be a pointer because each node has its own
// allocation.
struct PendingReference {
  XDataNode* owner;
  size_t child;
  std::string name;
  std::optional<GUID> id;
};

class XParser {
 public:
  XParser(XTokenSource& tokens, XTemplateSet& templates, XDocument& document, std::string& error)
      : tokens_(tokens), templates_(templates), document_(document), error_(error) {}

  // Templates and data objects may alternate at the top level, but a template must come before the
  // first object that uses it, since its layout is looked up as the object is read.
  bool Run() {
    if (!Advance()) return false;
    while (!atEnd_) {
      if (IsPunct(';') || IsPunct(',')) {
        if (!Advance()) return false;
      } else if (IsName("template")) {
        if (!ParseTemplate()) return false;
      } else {
        const XDataNode* node = nullptr;
        if (!ParseDataObject(0, node)) return false;
        document_.topLevel.push_back(node);
      }
    }
    // The order matters: CheckWalks follows child pointers, and those of references are null until
    // ResolveReferences has filled them.
    return ResolveReferences() && CheckWalks();
  }

 private:
  // Reads the next token into `token_`; at the end `atEnd_` is set and the result is still true.
  bool Advance() {
    if (tokens_.Next(token_, error_)) return true;
    // The token source returns false both at the end and on failure, and only the message tells
    // them apart. The error string must therefore be empty when parsing starts.
    if (!error_.empty()) return false;
    atEnd_ = true;
    // Clears the last token so that nothing stale can be taken for input after the end.
    token_ = XToken{};
    token_.kind = TokenKind::Punct;
    token_.at = SIZE_MAX;
    return true;
  }
  bool IsPunct(char mark) const { return !atEnd_ && token_.kind == TokenKind::Punct && token_.punct == mark; }
  bool IsName(const char* text) const { return !atEnd_ && token_.kind == TokenKind::Name && token_.text == text; }
  bool Is(TokenKind kind) const { return !atEnd_ && token_.kind == kind; }
  bool Expect(char mark, const char* where) {
    if (!IsPunct(mark)) return Unexpected("'", mark, where);
    return Advance();
  }
  bool Unexpected(const char* quote, char mark, const char* where) {
    if (atEnd_) return XFail(error_, "expected %s%c%s %s at the end of the file", quote, mark, quote, where);
    return XFail(error_, "expected %s%c%s %s at %zu", quote, mark, quote, where, token_.at);
  }
  // Moves the text out of token_, so the token is spent and must be replaced by Advance at once.
  bool TakeName(std::string& name, const char* what) {
    if (!Is(TokenKind::Name)) {
      if (atEnd_) return XFail(error_, "expected %s at the end of the file", what);
      return XFail(error_, "expected %s at %zu", what, token_.at);
    }
    name = std::move(token_.text);
    return Advance();
  }
  bool SkipSeparators() {
    while (IsPunct(';') || IsPunct(',')) {
      if (!Advance()) return false;
    }
    return true;
  }
  // No value, nor element of an array, takes less than one byte of the file.
  uint64_t ValuesLeft() const { return atEnd_ ? 0 : uint64_t{tokens_.BytesLeft()} + 1; }

  bool ParseTemplate() {
    if (!Advance()) return false;
    XTemplate declared;
    if (!TakeName(declared.name, "template name") || !Expect('{', "after the template name")) return false;
    if (Is(TokenKind::Guid)) {
      declared.guid = token_.guid;
      if (!Advance()) return false;
    }
    while (!IsPunct('}')) {
      if (atEnd_) return XFail(error_, "template %s has no end", declared.name.c_str());
      if (IsPunct('[')) {
        // A restriction is skipped up to its closing bracket and not recorded, so nothing later
        // limits which child objects a data object may hold.
        while (!IsPunct(']')) {
          if (!Advance()) return false;
          if (atEnd_) return XFail(error_, "restriction of %s has no end", declared.name.c_str());
        }
        if (!Advance()) return false;
        continue;
      }
      XTemplateMember member;
      if (IsName("array")) {
        member.isArray = true;
        if (!Advance()) return false;
      }
      if (!TakeName(member.type, "member type")) return false;
      // A member may go unnamed; its value is then read and stored, but no array can be sized by
      // it.
      if (Is(TokenKind::Name)) {
        member.name = std::move(token_.text);
        if (!Advance()) return false;
      }
      while (member.isArray && IsPunct('[')) {
        if (!Advance()) return false;
        XTemplateMember::Dimension dimension;
        // A size is either a number or the name of a member read earlier; ElementCount tells the
        // two apart by whether dimension.member is empty.
        if (Is(TokenKind::Integer)) {
          dimension.count = token_.integer;
          if (!Advance()) return false;
        } else if (!TakeName(dimension.member, "array size")) {
          return false;
        }
        if (!Expect(']', "after an array size")) return false;
        member.dimensions.push_back(std::move(dimension));
      }
      if (member.isArray && member.dimensions.empty())
        return XFail(error_, "array %s of %s has no size", member.name.c_str(), declared.name.c_str());
      if (!Expect(';', "after a member")) return false;
      declared.members.push_back(std::move(member));
    }
    std::string name = declared.name;
    // A later declaration of the same name replaces the earlier one. Objects already read keep
    // their bytes, as these do not depend on the template any more.
    templates_[name] = std::move(declared);
    return Advance();
  }

  // Appends one value to `out` in the machine's own byte order and leaves a number's integer form
  // in `integer`, where ReadStruct picks it up as a possible array size.
  bool ReadPrimitive(Primitive kind, std::vector<uint8_t>& out, uint32_t& integer) {
    if (!SkipSeparators()) return false;
    if (atEnd_) return XFail(error_, "data ends inside an object");
    const XToken& token = token_;
    if (kind == Primitive::String) {
      if (token.kind != TokenKind::String) return XFail(error_, "expected a string at %zu", token.at);
      // The string is stored with a terminator and no length, so a NUL inside would end it early
      // for a reader and shift every member after it.
      if (token.text.find('\0') != std::string::npos) return XFail(error_, "string at %zu holds a NUL", token.at);
      out.insert(out.end(), token.text.begin(), token.text.end());
      out.push_back(0);
      return Advance();
    }
    if (token.kind != TokenKind::Integer && token.kind != TokenKind::Float)
      return XFail(error_, "expected a number at %zu", token.at);
    const bool real = token.kind == TokenKind::Float;
    // The opposite case is allowed: an integer token may fill a float or double member. Its value
    // is then taken from token.real, so a token source has to set `real` for integers too.
    if (real && kind != Primitive::Float && kind != Primitive::Double)
      return XFail(error_, "expected an integer at %zu, found %g", token.at, token.real);
    integer = token.integer;
    auto append = [&out](const void* bytes, size_t size) {
      const auto* p = static_cast<const uint8_t*>(bytes);
      out.insert(out.end(), p, p + size);
    };
    switch (kind) {
      case Primitive::Word:
      case Primitive::Sword: {
        const uint16_t value = static_cast<uint16_t>(integer);
        append(&value, 2);
        break;
      }
      case Primitive::Char:
      case Primitive::Uchar: {
        const uint8_t value = static_cast<uint8_t>(integer);
        append(&value, 1);
        break;
      }
      case Primitive::Float: {
        const float value = static_cast<float>(token.real);
        append(&value, 4);
        break;
      }
      case Primitive::Double:
        append(&token.real, 8);
        break;
      // Dword and Sdword end here: both are the same four bytes, and signedness is up to whoever
      // reads them.
      default:
        append(&integer, 4);
    }
    return Advance();
  }

  // Multiplies the dimensions and refuses a count the rest of the file cannot fill, so a forged or
  // damaged size fails before the reading loop starts. With sizes [4][3] and 20 values left the
  // count is 12.
  bool ElementCount(const XTemplate& owner, const XTemplateMember& member,
                    const std::map<std::string, uint32_t>& scope, uint64_t& count) {
    count = 1;
    const uint64_t left = ValuesLeft();
    for (const auto& dimension : member.dimensions) {
      uint64_t size = dimension.count;
      if (!dimension.member.empty()) {
        // The scope holds members of this same struct read so far, so an array cannot be sized by
        // a later member or by one of an enclosing struct.
        const auto found = scope.find(dimension.member);
        if (found == scope.end())
          return XFail(error_, "array %s of %s is sized by unknown member %s", member.name.c_str(),
                       owner.name.c_str(), dimension.member.c_str());
        size = found->second;
      }
      // Dividing first avoids overflow in the product. With 10 left and sizes [4][3], 4 exceeds 10
      // / 3 = 3, so the count becomes the maximum and is refused below. A size of 0 gives an empty
      // array.
      if (size != 0 && count > left / size) count = UINT64_MAX;
      else count *= size;
      if (count > left)
        return XFail(error_, "array %s of %s sized %llu needs more than the %llu bytes left", member.name.c_str(),
                     owner.name.c_str(), static_cast<unsigned long long>(size),
                     static_cast<unsigned long long>(left));
    }
    return true;
  }

  // Lays members out back to back in template order with no padding, nested templates included. A
  // MeshFace with three indices becomes 4 + 3 * 4 = 16 bytes.
  bool ReadStruct(const XTemplate& layout, int depth, std::vector<uint8_t>& out) {
    if (depth > kMaxTemplateDepth) return XFail(error_, "template %s nests deeper than %d", layout.name.c_str(), depth);
    std::map<std::string, uint32_t> scope;
    for (const auto& member : layout.members) {
      const Primitive primitive = PrimitiveOf(member.type);
      const XTemplate* nested = nullptr;
      if (primitive == Primitive::None) {
        const auto found = templates_.find(member.type);
        if (found == templates_.end())
          return XFail(error_, "member %s of %s has unknown type %s", member.name.c_str(), layout.name.c_str(),
                       member.type.c_str());
        nested = &found->second;
        // An element of an empty type would consume no input, so it is refused before its array is
        // looped over.
        if (nested->members.empty())
          return XFail(error_, "member %s of %s has empty type %s", member.name.c_str(), layout.name.c_str(),
                       member.type.c_str());
      }
      uint64_t count = 1;
      if (member.isArray && !ElementCount(layout, member, scope, count)) return false;
      uint32_t value = 0;
      for (uint64_t i = 0; i < count; ++i) {
        // ElementCount's bound assumes that each element uses up input. A nested type can have
        // members and still read nothing, for instance a lone array of size 0, so progress is
        // checked per element; a change in either position counts.
        const size_t before = atEnd_ ? SIZE_MAX : tokens_.BytesLeft();
        const size_t beforeAt = token_.at;
        if (nested ? !ReadStruct(*nested, depth + 1, out) : !ReadPrimitive(primitive, out, value)) return false;
        if (!atEnd_ && tokens_.BytesLeft() == before && token_.at == beforeAt)
          return XFail(error_, "member %s of %s holds no data", member.name.c_str(), layout.name.c_str());
      }
      // Later arrays of this struct may take their size from here: nFaceVertexIndices read as 3
      // gives faceVertexIndices three elements.
      if (!member.isArray && primitive != Primitive::None && !member.name.empty()) scope[member.name] = value;
    }
    return true;
  }

  // Called with token_ on the opening brace. Accepts a name, a GUID or a name followed by a GUID,
  // and leaves a null child in the owner, so that references and nested objects keep their order
  // in the file.
  bool ParseReference(XDataNode& owner) {
    const size_t at = token_.at;
    if (!Advance()) return false;
    // The child index is taken before the placeholder is pushed below, so it names exactly that
    // slot.
    PendingReference reference{&owner, owner.children.size(), {}, std::nullopt};
    if (Is(TokenKind::Name)) {
      reference.name = std::move(token_.text);
      if (!Advance()) return false;
    }
    if (Is(TokenKind::Guid)) {
      reference.id = token_.guid;
      if (!Advance()) return false;
    }
    if (reference.name.empty() && !reference.id) return XFail(error_, "empty reference at %zu", at);
    if (!Expect('}', "after a reference")) return false;
    owner.children.push_back({nullptr, true});
    references_.push_back(std::move(reference));
    return true;
  }

  // Reads the values the template calls for first; only what follows them is taken as children. An
  // object with too few values therefore fails in ReadStruct and does not come out short.
  bool ParseDataObject(int depth, const XDataNode*& parsed) {
    if (depth > kMaxObjectDepth) return XFail(error_, "data objects nest deeper than %d", kMaxObjectDepth);
    std::string type;
    if (!TakeName(type, "a data object")) return false;
    // The iterator stays valid through the whole object, as templates are added only by
    // ParseTemplate, which runs between top-level objects.
    const auto layout = templates_.find(type);
    if (layout == templates_.end()) return XFail(error_, "data object of unknown template %s", type.c_str());
    auto node = std::make_unique<XDataNode>();
    node->type = layout->second.guid;
    if (Is(TokenKind::Name)) {
      node->name = std::move(token_.text);
      if (!Advance()) return false;
    }
    if (Is(TokenKind::Guid)) {
      node->id = token_.guid;
      node->hasId = true;
      if (!Advance()) return false;
    }
    if (!Expect('{', "opening a data object")) return false;
    if (!ReadStruct(layout->second, 0, node->data)) return false;
    XDataNode* owner = node.get();
    // The node joins the document before its children are read, so nodes stand in the order in
    // which the objects open in the file. ResolveReferences depends on this to find the first
    // object of a name.
    document_.nodes.push_back(std::move(node));
    for (;;) {
      if (!SkipSeparators()) return false;
      if (atEnd_) return XFail(error_, "data object %s has no end", owner->name.c_str());
      if (IsPunct('}')) break;
      if (IsPunct('{')) {
        if (!ParseReference(*owner)) return false;
      } else {
        const XDataNode* child = nullptr;
        if (!ParseDataObject(depth + 1, child)) return false;
        owner->children.push_back({child, false});
      }
    }
    parsed = owner;
    return Advance();
  }

  // A reference names the first object of that name (or GUID) in the file.
  bool ResolveReferences() {
    if (references_.empty()) return true;
    // The keys view the names inside the nodes, which no longer change at this point. emplace
    // keeps an existing entry, so the first object of a name wins over later duplicates.
    std::unordered_map<std::string_view, const XDataNode*> byName;
    std::map<std::tuple<uint32_t, uint16_t, uint16_t, uint64_t>, const XDataNode*> byId;
    for (const auto& node : document_.nodes) {
      byName.emplace(node->name, node.get());
      if (node->hasId) byId.emplace(GuidKey(node->id), node.get());
    }
    for (const auto& reference : references_) {
      const XDataNode* target = nullptr;
      // With both given, the GUID alone decides; the name is not tried when the GUID is unknown.
      if (reference.id) {
        const auto found = byId.find(GuidKey(*reference.id));
        if (found != byId.end()) target = found->second;
      } else {
        const auto found = byName.find(reference.name);
        if (found != byName.end()) target = found->second;
      }
      if (!target) return XFail(error_, "reference to unknown object \"%s\"", reference.name.c_str());
      reference.owner->children[reference.child].node = target;
    }
    return true;
  }
  // Packs the last eight bytes into one integer, first byte highest, so that the tuple's built-in
  // ordering can serve as the map's. Different GUIDs give different keys.
  static std::tuple<uint32_t, uint16_t, uint16_t, uint64_t> GuidKey(const GUID& guid) {
    uint64_t tail = 0;
    for (uint8_t byte : guid.Data4) tail = tail << 8 | byte;
    return {guid.Data1, guid.Data2, guid.Data3, tail};
  }

  // Every walk from the top through children and references, measured once per object: a
  // reference back into its own branch, a path deeper than a walker's stack may go, or more
  // visits than the file's size allows refuses the file.
  bool CheckWalks() {
    // Without references the objects form plain trees that ParseDataObject has already kept within
    // kMaxObjectDepth, and a walk meets each object once.
    if (references_.empty()) return true;
    // Depth counts the objects on the longest way down, this one included; visits counts those a
    // full walk from here meets, repeats included.
    struct Measure {
      uint8_t state = 0;  // 0 not seen, 1 on the path, 2 measured
      uint32_t depth = 0;
      uint64_t visits = 0;
    };
    // For 100 objects and 50 references this is 16 * 150 + 65536 = 67936 visits.
    const uint64_t visitLimit =
        kWalkVisitsPerObject * (document_.nodes.size() + references_.size()) + kWalkVisitsMargin;
    std::unordered_map<const XDataNode*, Measure> measures;
    measures.reserve(document_.nodes.size());
    struct Step {
      const XDataNode* node;
      size_t child;
    };
    // An explicit stack takes the place of recursion; each step remembers which child comes next.
    std::vector<Step> path;
    uint64_t visits = 0;
    for (const XDataNode* top : document_.topLevel) {
      // An earlier top-level object may have referred to this one, in which case it is already
      // measured. Its visits are still added to the total below, since a walk would enter it
      // again.
      if (measures[top].state == 0) {
        measures[top].state = 1;
        path.push_back({top, 0});
      }
      while (!path.empty()) {
        // This reference dies when push_back below grows the path, so the child index is advanced
        // beforehand and the loop restarts without touching `step` again.
        Step& step = path.back();
        if (step.child < step.node->children.size()) {
          const XDataNode* child = step.node->children[step.child++].node;
          Measure& measure = measures[child];
          // A child still on the path is its own ancestor, as when A refers to B and B back to A;
          // a walker following it would never return.
          if (measure.state == 1)
            return XFail(error_, "a reference to \"%s\" leads back into its own branch", child->name.c_str());
          if (measure.state == 0) {
            if (path.size() >= kMaxWalkDepth)
              return XFail(error_, "references lead deeper than %u objects below \"%s\"", kMaxWalkDepth,
                           path.front().node->name.c_str());
            measure.state = 1;
            path.push_back({child, 0});
          }
          continue;
        }
        // All children are measured by now. If A holds a leaf and a reference to C, and C holds
        // two leaves, C gets depth 2 and 3 visits, and A gets depth 3 and 1 + 1 + 3 = 5 visits.
        Measure& done = measures[step.node];
        done.state = 2;
        done.depth = 1;
        done.visits = 1;
        for (const auto& child : step.node->children) {
          const Measure& below = measures[child.node];
          done.depth = std::max(done.depth, below.depth + 1);
          // Objects that each name the next one twice double the count at every step, so it is
          // held at one past the limit, which still shows as too many but cannot overflow.
          done.visits = std::min(done.visits + below.visits, visitLimit + 1);
        }
        path.pop_back();
      }
      // The path's length alone misses some cases, because a measured branch is not entered again:
      // 100 objects leading to a branch already measured at depth 200 make 300, past the limit of
      // 256.
      if (measures[top].depth > kMaxWalkDepth)
        return XFail(error_, "references lead deeper than %u objects below \"%s\"", kMaxWalkDepth,
                     top->name.c_str());
      visits = std::min(visits + measures[top].visits, visitLimit + 1);
      if (visits > visitLimit)
        return XFail(error_, "references make a walk of the file visit more than %llu objects",
                     static_cast<unsigned long long>(visitLimit));
    }
    return true;
  }

  XTokenSource& tokens_;
  XTemplateSet& templates_;
  XDocument& document_;
  std::string& error_;
  XToken token_;
  bool atEnd_ = false;
  std::vector<PendingReference> references_;
};

}  // namespace

// Parses into copies and moves them out only on success, so after a failure the caller's templates
// and document are as they were. The caller must pass `error` in empty.
bool ParseXFile(std::span<const uint8_t> file, XTemplateSet& templates, XDocument& document, std::string& error) {
  // Declared before `tokens` so that it is destroyed after it, and a source reading these bytes
  // does not outlive them.
  std::vector<uint8_t> inflated;
  std::unique_ptr<XTokenSource> tokens;
  if (!OpenXTokens(file, inflated, tokens, error)) return false;
  XTemplateSet extended = templates;
  XDocument parsed;
  if (!XParser(*tokens, extended, parsed, error).Run()) return false;
  templates = std::move(extended);
  document = std::move(parsed);
  return true;
}

}  // namespace platform::xfile
