#pragma once
// The reader of the keyword text files that extend models and fields: it reads a file whole
// through the file layer, cuts it into tokens, skips "//" comments, hands one token back on
// request and reports errors with the file name and line number. A derived reader supplies the
// grammar (`Parse`).
//
// Tokens are separated by runs of ", \t\r\n". A token that begins with a double quote runs to
// the next double quote (no escapes; without a closing quote, to the end of the text). A token
// that begins with "//" comments out the rest of its line. A token that begins with '@' is a
// directive. Numbers are read by their leading part, as atoi and atof read them.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A value word of a directive and the number it stands for.
struct STextKeyword {
  const char* word;  // lower case
  int32_t value;
};

// Where one optional value of a directive goes: a real or an integer.
struct STextOptional {
  float* real = nullptr;
  int32_t* integer = nullptr;
};

class CTextLoader {
 public:
  virtual ~CTextLoader() = default;

  // Writes the finished error text as one log line, unformatted.
  virtual void ReportError(const char* text);
  virtual const char* GetSeparators() const;
  virtual bool IsComment(const char* token) const;
  virtual bool IsDirective(const char* token) const;
  // A digit, '+' or '-': where an integer may stand.
  virtual bool IsNumberStart(const char* token) const;
  // Also '.': where a real may stand.
  virtual bool IsNumber(const char* token) const;
  // The grammar, from the first token (null for a text without tokens).
  virtual bool Parse(const char* first) = 0;
  // False for a missing or empty file (the file layer logs a missing one), else the parse.
  virtual bool Load(const char* path);

  bool LoadFromMemory(const void* bytes, size_t size);

  std::string name;       // printed in every error line
  std::string path = "*";  // the file being read; "*" until a file has been read
  std::vector<char> text;  // the file's bytes and two zero bytes, kept for line numbers

 protected:
  explicit CTextLoader(std::string reader_name) : name(std::move(reader_name)) {}
  // Copies name, path and text; a copy never points into another reader's working buffer.
  CTextLoader(const CTextLoader& other);
  CTextLoader& operator=(const CTextLoader& other);

  // The next token, or null at the end; comments are skipped and a pushed-back token comes
  // again.
  const char* GetToken();
  // The current token is read again by the next GetToken. One token at most.
  void PushBack() { pushed_back = 1; }
  // Logs "<name>: error: file(<path>): line(<n>): " and the formatted detail for the current
  // token (after the end of the text, the last line).
  void ReportErrorAt(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Values of a directive. A required value fails on any other token or at the end of the
  // text. An optional value is absent at the end of the text or at a directive (handed back, to
  // be read as the next directive); any other token that is not a number of its kind is bad.
  // A file is any token that is not a directive and names a path inside the program folder.
  // A word is one of `words`, compared without regard to case, giving the value beside it.
  bool ReadInt(int32_t& value);
  bool ReadReal(float& value);
  // Optional values in order, up to the first absent one: how many were read, or -1 when one
  // is bad.
  int ReadOptionalValues(std::initializer_list<STextOptional> values);
  bool ReadFile(std::string& file);
  bool ReadWord(const STextKeyword* words, size_t count, int32_t& value);
  // The current token for a message: "null" after the end of the text.
  const char* TokenForMessage() const { return token != nullptr ? token : "null"; }

  // Leading-part conversions of the C library's atoi (clamped to the int32 range) and atof.
  static int32_t TokenToInt(const char* token);
  static float TokenToFloat(const char* token);

  // The current token, or null once the text is used up.
  const char* token = nullptr;

 private:
  char* NextToken(char* start);
  const char* SkipComments();

  char* work = nullptr;    // the working copy the tokenizer cuts up; only during a load
  char* cursor = nullptr;  // where the tokenizer goes on
  int pushed_back = 0;
};
