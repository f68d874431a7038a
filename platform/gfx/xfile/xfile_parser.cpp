// One parser over the token stream of any encoding. Template declarations:
//   template Name { <GUID> members [restriction] }   member: [array] Type name {[dim]} ;
// Data objects:
//   Type [name] [<GUID>] { member values, then child objects and { references } }
// Separators between values are optional, so the text and binary forms read alike.
#include <cstring>

#include "platform/gfx/xfile/xfile_document.h"
#include "platform/gfx/xfile/xfile_tokens.h"

namespace platform::xfile {
namespace {

enum class Primitive { None, Word, Dword, Float, Double, Char, Uchar, Sword, Sdword, String };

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

constexpr int kMaxObjectDepth = 64;
constexpr int kMaxTemplateDepth = 16;

struct PendingReference {
  XDataNode* owner;
  size_t child;
  std::string name;
  std::optional<GUID> id;
};

class XParser {
 public:
  XParser(std::vector<XToken>& tokens, XTemplateSet& templates, XDocument& document, std::string& error)
      : tokens_(tokens), templates_(templates), document_(document), error_(error) {}

  bool Run() {
    while (pos_ < tokens_.size()) {
      if (IsPunct(';') || IsPunct(',')) {
        ++pos_;
      } else if (IsName("template")) {
        if (!ParseTemplate()) return false;
      } else {
        const XDataNode* node = nullptr;
        if (!ParseDataObject(0, node)) return false;
        document_.topLevel.push_back(node);
      }
    }
    return ResolveReferences();
  }

 private:
  bool IsPunct(char mark) const {
    return pos_ < tokens_.size() && tokens_[pos_].kind == TokenKind::Punct && tokens_[pos_].punct == mark;
  }
  bool IsName(const char* text) const {
    return pos_ < tokens_.size() && tokens_[pos_].kind == TokenKind::Name && tokens_[pos_].text == text;
  }
  bool Is(TokenKind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }
  bool Expect(char mark, const char* where) {
    if (!IsPunct(mark)) return XFail(error_, "expected '%c' %s at token %zu", mark, where, pos_);
    ++pos_;
    return true;
  }
  bool TakeName(std::string& name, const char* what) {
    if (!Is(TokenKind::Name)) return XFail(error_, "expected %s at token %zu", what, pos_);
    name = std::move(tokens_[pos_++].text);
    return true;
  }
  void SkipSeparators() {
    while (IsPunct(';') || IsPunct(',')) ++pos_;
  }
  size_t TokensLeft() const { return tokens_.size() - pos_; }

  bool ParseTemplate() {
    ++pos_;
    XTemplate declared;
    if (!TakeName(declared.name, "template name") || !Expect('{', "after the template name")) return false;
    if (Is(TokenKind::Guid)) declared.guid = tokens_[pos_++].guid;
    while (!IsPunct('}')) {
      if (pos_ >= tokens_.size()) return XFail(error_, "template %s has no end", declared.name.c_str());
      if (IsPunct('[')) {
        while (!IsPunct(']')) {
          if (++pos_ >= tokens_.size()) return XFail(error_, "restriction of %s has no end", declared.name.c_str());
        }
        ++pos_;
        continue;
      }
      XTemplateMember member;
      if (IsName("array")) {
        member.isArray = true;
        ++pos_;
      }
      if (!TakeName(member.type, "member type")) return false;
      if (Is(TokenKind::Name)) member.name = std::move(tokens_[pos_++].text);
      while (member.isArray && IsPunct('[')) {
        ++pos_;
        XTemplateMember::Dimension dimension;
        if (Is(TokenKind::Integer)) dimension.count = tokens_[pos_++].integer;
        else if (!TakeName(dimension.member, "array size")) return false;
        if (!Expect(']', "after an array size")) return false;
        member.dimensions.push_back(std::move(dimension));
      }
      if (member.isArray && member.dimensions.empty())
        return XFail(error_, "array %s of %s has no size", member.name.c_str(), declared.name.c_str());
      if (!Expect(';', "after a member")) return false;
      declared.members.push_back(std::move(member));
    }
    ++pos_;
    std::string name = declared.name;
    templates_[name] = std::move(declared);
    return true;
  }

  bool ReadPrimitive(Primitive kind, std::vector<uint8_t>& out, uint32_t& integer) {
    SkipSeparators();
    if (pos_ >= tokens_.size()) return XFail(error_, "data ends inside an object");
    const XToken& token = tokens_[pos_];
    if (kind == Primitive::String) {
      if (token.kind != TokenKind::String) return XFail(error_, "expected a string at token %zu", pos_);
      if (token.text.find('\0') != std::string::npos) return XFail(error_, "string at token %zu holds a NUL", pos_);
      out.insert(out.end(), token.text.begin(), token.text.end());
      out.push_back(0);
      ++pos_;
      return true;
    }
    if (token.kind != TokenKind::Integer && token.kind != TokenKind::Float)
      return XFail(error_, "expected a number at token %zu", pos_);
    const bool real = token.kind == TokenKind::Float;
    if (real && kind != Primitive::Float && kind != Primitive::Double)
      return XFail(error_, "expected an integer at token %zu, found %g", pos_, token.real);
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
      default:
        append(&integer, 4);
    }
    ++pos_;
    return true;
  }

  bool ElementCount(const XTemplate& owner, const XTemplateMember& member,
                    const std::map<std::string, uint32_t>& scope, uint64_t& count) {
    count = 1;
    for (const auto& dimension : member.dimensions) {
      uint64_t size = dimension.count;
      if (!dimension.member.empty()) {
        const auto found = scope.find(dimension.member);
        if (found == scope.end())
          return XFail(error_, "array %s of %s is sized by unknown member %s", member.name.c_str(),
                       owner.name.c_str(), dimension.member.c_str());
        size = found->second;
      }
      if (size != 0 && count > TokensLeft() / size) count = UINT64_MAX;
      else count *= size;
      if (count > TokensLeft())
        return XFail(error_, "array %s of %s sized %llu holds more than the %zu tokens left", member.name.c_str(),
                     owner.name.c_str(), static_cast<unsigned long long>(size), TokensLeft());
    }
    return true;
  }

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
        if (nested->members.empty())
          return XFail(error_, "member %s of %s has empty type %s", member.name.c_str(), layout.name.c_str(),
                       member.type.c_str());
      }
      uint64_t count = 1;
      if (member.isArray && !ElementCount(layout, member, scope, count)) return false;
      uint32_t value = 0;
      for (uint64_t i = 0; i < count; ++i) {
        const size_t before = pos_;
        if (nested ? !ReadStruct(*nested, depth + 1, out) : !ReadPrimitive(primitive, out, value)) return false;
        if (pos_ == before)
          return XFail(error_, "member %s of %s holds no data", member.name.c_str(), layout.name.c_str());
      }
      if (!member.isArray && primitive != Primitive::None && !member.name.empty()) scope[member.name] = value;
    }
    return true;
  }

  bool ParseReference(XDataNode& owner) {
    ++pos_;
    PendingReference reference{&owner, owner.children.size(), {}, std::nullopt};
    if (Is(TokenKind::Name)) reference.name = std::move(tokens_[pos_++].text);
    if (Is(TokenKind::Guid)) reference.id = tokens_[pos_++].guid;
    if (reference.name.empty() && !reference.id) return XFail(error_, "empty reference at token %zu", pos_);
    if (!Expect('}', "after a reference")) return false;
    owner.children.push_back({nullptr, true});
    references_.push_back(std::move(reference));
    return true;
  }

  bool ParseDataObject(int depth, const XDataNode*& parsed) {
    if (depth > kMaxObjectDepth) return XFail(error_, "data objects nest deeper than %d", kMaxObjectDepth);
    std::string type;
    if (!TakeName(type, "a data object")) return false;
    const auto layout = templates_.find(type);
    if (layout == templates_.end()) return XFail(error_, "data object of unknown template %s", type.c_str());
    auto node = std::make_unique<XDataNode>();
    node->type = layout->second.guid;
    if (Is(TokenKind::Name)) node->name = std::move(tokens_[pos_++].text);
    if (Is(TokenKind::Guid)) {
      node->id = tokens_[pos_++].guid;
      node->hasId = true;
    }
    if (!Expect('{', "opening a data object")) return false;
    if (!ReadStruct(layout->second, 0, node->data)) return false;
    XDataNode* owner = node.get();
    document_.nodes.push_back(std::move(node));
    for (;;) {
      SkipSeparators();
      if (pos_ >= tokens_.size()) return XFail(error_, "data object %s has no end", owner->name.c_str());
      if (IsPunct('}')) break;
      if (IsPunct('{')) {
        if (!ParseReference(*owner)) return false;
      } else {
        const XDataNode* child = nullptr;
        if (!ParseDataObject(depth + 1, child)) return false;
        owner->children.push_back({child, false});
      }
    }
    ++pos_;
    parsed = owner;
    return true;
  }

  bool ResolveReferences() {
    for (const auto& reference : references_) {
      const XDataNode* target = nullptr;
      for (const auto& node : document_.nodes) {
        const bool match = reference.id ? node->hasId && node->id == *reference.id : node->name == reference.name;
        if (match) {
          target = node.get();
          break;
        }
      }
      if (!target) return XFail(error_, "reference to unknown object \"%s\"", reference.name.c_str());
      reference.owner->children[reference.child].node = target;
    }
    return true;
  }

  std::vector<XToken>& tokens_;
  XTemplateSet& templates_;
  XDocument& document_;
  std::string& error_;
  size_t pos_ = 0;
  std::vector<PendingReference> references_;
};

}  // namespace

bool ParseXFile(std::span<const uint8_t> file, XTemplateSet& templates, XDocument& document, std::string& error) {
  std::vector<XToken> tokens;
  XTemplateSet extended = templates;
  XDocument parsed;
  if (!TokenizeXFile(file, tokens, error) || !XParser(tokens, extended, parsed, error).Run()) return false;
  templates = std::move(extended);
  document = std::move(parsed);
  return true;
}

}  // namespace platform::xfile
