/*
 * Checks a registry that keeps its keys and values in a text file, both through the in-memory pair
 * write_settings and parse_settings and through Key, which goes by way of the file. The fixture
 * gives each test a folder of its own and points XDG_CONFIG_HOME at it before the test body makes
 * a key. Several tests then change the file or its lock behind the registry's back and look at the
 * error codes and at the text left on disk. Values travel as raw bytes with a type number, so
 * comparisons are byte for byte.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/registry/settings_document.h"
#include "platform/registry/settings_store.h"
#include "tests/support/temp_folder.h"

namespace reg = platform::registry;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The members are built before SetUp runs, so the folder exists when its path goes into the
// environment. They are destroyed in reverse order, folder_ first and saved_environment_ after it;
// keep that in mind before reordering them.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 1 replaces a value that is already set. Without it a machine with its own
    // XDG_CONFIG_HOME would run these tests on the user's real settings.
    setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
  }

  // The two helpers below repeat this relative path as text, so all three must change together.
  std::filesystem::path file() const { return folder_.path() / "Ostrelan" / "registry.txt"; }
  std::string file_text() const { return folder_.read("Ostrelan/registry.txt"); }
  void write_file(const std::string& text) const { folder_.write("Ostrelan/registry.txt", text); }

  // Uses EXPECT_EQ because ASSERT_EQ returns without a value and cannot stand in a function that
  // returns a Key. After a failure the test therefore goes on with whatever create left in the
  // key.
  static reg::Key created(const wchar_t* path) {
    reg::Key key;
    EXPECT_EQ(reg::Key::create(reg::kCurrentUser, path, key), reg::kErrorSuccess);
    return key;
  }

  // Asks twice, as registry callers do: first with no buffer to learn the size, then with a buffer
  // of just that size. An error in the first call returns at once and leaves `data` untouched;
  // after the second, `data` is cut to the size reported.
  static uint32_t read(const reg::Key& key, const char* name, uint32_t& type, Bytes& data) {
    uint32_t size = 0;
    uint32_t error = key.query_value(name, &type, nullptr, &size);
    if (error) return error;
    data.assign(size, 0);
    error = key.query_value(name, &type, data.data(), &size);
    data.resize(size);
    return error;
  }

  test_support::SavedEnvironment saved_environment_;
  test_support::TempFolder folder_;
};

// The name is a byte string in the program's own text encoding, not wide like key paths, and the
// type is a plain number so that a type the registry has no name for fits too.
struct TypedValue {
  const char* what;
  std::string name;
  uint32_t type;
  Bytes data;
};

// Builds the list afresh on each call, in a fixed order that the tests rely on when they match by
// index. Strings with a zero inside are given an explicit length, since the constructor from a
// plain pointer would stop at the first zero: "a\0bc\0\0" with length 6 keeps all six bytes. The
// Japanese text includes 0x83 0x5C, a single character whose second byte equals a backslash, so
// escaping byte by byte would split it.
std::vector<TypedValue> awkward_values() {
  Bytes every_byte;
  for (int i = 0; i < 256; ++i) every_byte.push_back(static_cast<unsigned char>(i));
  return {
      {"dword", "SafetyQuit", reg::kTypeDword, {1, 0, 0, 0}},
      {"dword max", "Max", reg::kTypeDword, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"qword", "Big", reg::kTypeQword, {1, 2, 3, 4, 5, 6, 7, 0x80}},
      {"string", "Title", reg::kTypeString, bytes_of(std::string("a \"q\" \\ tab\t nl\n cr\r bel\x07 del\x7F") + '\0')},
      {"japanese", "\x93\xFA\x96\x7B", reg::kTypeString, bytes_of(std::string("\x83\x5C\x83\x74\x83\x67") + '\0')},
      {"bytes without a character", "odd", reg::kTypeString, bytes_of(std::string("\xED\x40|\xFD|\x81", 6) + '\0')},
      {"string without terminator", "raw text", reg::kTypeString, bytes_of("abc")},
      {"string with inner zero", "two", reg::kTypeString, bytes_of(std::string("a\0b\0", 4))},
      {"expand", "Path", reg::kTypeExpandString, bytes_of(std::string("%TEMP%\\x") + '\0')},
      {"multi", "Multi", reg::kTypeMultiString, bytes_of(std::string("a\0bc\0\0", 6))},
      {"short dword", "Short", reg::kTypeDword, {1, 2, 3}},
      {"binary", "WndColorHSV", reg::kTypeBinary, every_byte},
      {"empty binary", "Empty", reg::kTypeBinary, {}},
      {"unknown type", "Odd type", 0x12345678, {9}},
      {"default value", "", reg::kTypeDword, {7, 0, 0, 0}},
      {"name with escapes", "a\"b\\c\x01", reg::kTypeDword, {0, 0, 0, 0}},
  };
}

}  // namespace

TEST_F(Registry, EveryTypeAndAwkwardTextSurvivesTheTextFile) {
  reg::SettingsDocument document;
  document.sections.push_back({L"Software\\Ostrelan\\marrowen_1\\main", true, {}, {}});
  // Entries go straight into the document, without Key or a file, so a failure here points to the
  // writer or parser alone.
  for (const TypedValue& v : awkward_values())
    document.sections.back().entries.push_back({v.name, true, false, {}, v.type, v.data});
  const std::string text = reg::write_settings(document);
  const reg::SettingsDocument back = reg::parse_settings(text);
  ASSERT_EQ(back.sections.size(), 1u);
  EXPECT_EQ(back.sections[0].path, L"Software\\Ostrelan\\marrowen_1\\main");
  const auto values = awkward_values();
  // Must stop the test on a mismatch, because the loop below indexes the parsed entries by the
  // position in `values`.
  ASSERT_EQ(back.sections[0].entries.size(), values.size()) << text;
  for (size_t i = 0; i < values.size(); ++i) {
    const reg::SettingsEntry& entry = back.sections[0].entries[i];
    EXPECT_FALSE(entry.damaged) << values[i].what << "\n" << text;
    EXPECT_EQ(entry.name, values[i].name) << values[i].what;
    EXPECT_EQ(entry.type, values[i].type) << values[i].what;
    EXPECT_EQ(entry.data, values[i].data) << values[i].what;
  }
  // Readable: numbers as numbers, Japanese as UTF-8.
  EXPECT_NE(text.find("[Software\\Ostrelan\\marrowen_1\\main]\n"), std::string::npos);
  // The four bytes 1, 0, 0, 0 are read lowest first and appear as the decimal 1.
  EXPECT_NE(text.find("\"SafetyQuit\" = dword 1\n"), std::string::npos);
  // The name bytes 93 FA 96 7B come out as the six UTF-8 bytes of the same two characters. The
  // string's closing zero is not shown in the text, while the round trip above still has to bring
  // it back.
  EXPECT_NE(text.find("\"\xE6\x97\xA5\xE6\x9C\xAC\" = string \"\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\"\n"),
            std::string::npos) << text;
}

TEST_F(Registry, WrittenValuesReadBackThroughTheFile) {
  {
    // The inner block ends this key's life before the file is edited, so what follows depends on
    // the reopened key.
    reg::Key key = created(L"Software\\Ostrelan\\marrowen_1\\main");
    for (const TypedValue& v : awkward_values())
      ASSERT_EQ(key.set_value(v.name, v.type, v.data.data(), static_cast<uint32_t>(v.data.size())), reg::kErrorSuccess);
  }
  // Another text of the same meaning forces a fresh read of the file.
  write_file(file_text() + "\n# edited\n");
  reg::Key key;
  // Opens with different capitals than the key was created with: paths match without regard to
  // case.
  ASSERT_EQ(reg::Key::open(reg::kCurrentUser, L"software\\OSTRELAN\\marrowen_1\\Main", key), reg::kErrorSuccess);
  for (const TypedValue& v : awkward_values()) {
    uint32_t type = 0;
    Bytes data;
    ASSERT_EQ(read(key, v.name.c_str(), type, data), reg::kErrorSuccess) << v.what;
    EXPECT_EQ(type, v.type) << v.what;
    EXPECT_EQ(data, v.data) << v.what;
  }
  // Makes sure the folder holds something; over an empty folder the loop below would pass without
  // checking anything.
  EXPECT_EQ(std::filesystem::directory_iterator(file().parent_path()) != std::filesystem::directory_iterator(), true);
  for (const auto& entry : std::filesystem::directory_iterator(file().parent_path()))
    EXPECT_NE(entry.path().extension(), ".tmp") << "temporary file left behind";
}

TEST_F(Registry, QueriesFollowTheRegistryRules) {
  reg::Key key;
  EXPECT_EQ(reg::Key::open(reg::kCurrentUser, L"Software\\Nobody", key), reg::kErrorFileNotFound);
  // A failed open leaves the key closed.
  EXPECT_FALSE(key.is_open());
  EXPECT_EQ(reg::Key::open(static_cast<reg::Root>(0), L"Software", key), reg::kErrorInvalidHandle);

  // Only the deepest path is created, yet its parent opens below: creating a key also makes the
  // levels above it.
  key = created(L"Software\\Ostrelan\\Common\\v1_font");
  reg::Key parent;
  EXPECT_EQ(reg::Key::open(reg::kCurrentUser, L"Software\\Ostrelan", parent), reg::kErrorSuccess);
  const unsigned char record[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_EQ(key.set_value("Rect", reg::kTypeBinary, record, 16), reg::kErrorSuccess);

  uint32_t type = 0, size = 0;
  unsigned char buffer[16] = {};
  // A null buffer turns the query into a question about size and type. Value names, like paths,
  // ignore case.
  EXPECT_EQ(key.query_value("rect", &type, nullptr, &size), reg::kErrorSuccess);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(type, reg::kTypeBinary);
  // Offers 4 bytes for a 16-byte value. The call fails and puts the size needed, 16, in place of
  // the 4, so a caller can allocate and retry.
  size = 4;
  EXPECT_EQ(key.query_value("RECT", nullptr, buffer, &size), reg::kErrorMoreData);
  EXPECT_EQ(size, 16u);
  // A buffer without a size is refused, since the call could not know how much fits.
  EXPECT_EQ(key.query_value("Rect", nullptr, buffer, nullptr), reg::kErrorInvalidParameter);
  EXPECT_EQ(key.query_value("Missing", &type, buffer, &size), reg::kErrorFileNotFound);
  EXPECT_EQ(key.delete_value("Missing"), reg::kErrorFileNotFound);
  EXPECT_EQ(key.delete_value("rect"), reg::kErrorSuccess);
  EXPECT_EQ(key.query_value("Rect", &type, nullptr, &size), reg::kErrorFileNotFound);
  // Null data is refused when the length, here 3, is not zero.
  EXPECT_EQ(key.set_value("x", reg::kTypeBinary, nullptr, 3), reg::kErrorInvalidParameter);
}

// The second bytes 0x41 and 0x61 are 'A' and 'a' when taken alone. Case folding that ignored the
// lead byte 0x83 would treat both names as one; the second write would then replace the first and
// both queries would give 2.
TEST_F(Registry, TwoByteNamesAreNotFoldedInTheirSecondByte) {
  reg::Key key = created(L"Software\\Ostrelan\\marrowen_1\\main");
  const uint32_t one = 1, two = 2;
  ASSERT_EQ(key.set_value("\x83\x41", reg::kTypeDword, &one, 4), reg::kErrorSuccess);  // two different
  ASSERT_EQ(key.set_value("\x83\x61", reg::kTypeDword, &two, 4), reg::kErrorSuccess);  // characters
  uint32_t value = 0, size = 4;
  ASSERT_EQ(key.query_value("\x83\x41", nullptr, &value, &size), reg::kErrorSuccess);
  EXPECT_EQ(value, 1u);
  ASSERT_EQ(key.query_value("\x83\x61", nullptr, &value, &size), reg::kErrorSuccess);
  EXPECT_EQ(value, 2u);
}

TEST_F(Registry, DamagedLinesFailAloneAndAreKeptUntilRewritten) {
  // Mixes line ends of both kinds and gives one section twice. 99999999999 is above 4294967295,
  // the largest dword, and 0g is not a hex byte; such lines still leave their names known, so a
  // query reports corruption rather than a missing value. The header with two closing brackets
  // opens no key.
  write_file(
      "garbage before any key\n"
      "[Software\\Ostrelan\\marrowen_1\\main]\r\n"
      "\"Good\" = dword 5\r\n"
      "\"Broken\" = dword 99999999999\n"
      "\"Nonsense\" = colour red\n"
      "\"Unclosed = dword 1\n"
      "\"Hex\" = binary 0g\n"
      "\"Late\" = dword 0x10\n"
      "[Software\\Bad]]\n"
      "\"Lost\" = dword 1\n"
      "[Software\\Ostrelan\\marrowen_1\\main]\n"
      "\"Good\" = dword 6\n");
  reg::Key key;
  ASSERT_EQ(reg::Key::open(reg::kCurrentUser, L"Software\\Ostrelan\\marrowen_1\\main", key), reg::kErrorSuccess);
  uint32_t value = 0, size = 4;
  ASSERT_EQ(key.query_value("Good", nullptr, &value, &size), reg::kErrorSuccess);
  EXPECT_EQ(value, 6u);  // the later line wins
  ASSERT_EQ(key.query_value("Late", nullptr, &value, &size), reg::kErrorSuccess);
  // The text 0x10 is accepted as hexadecimal, giving 16.
  EXPECT_EQ(value, 16u);
  EXPECT_EQ(key.query_value("Broken", nullptr, &value, &size), reg::kErrorRegistryCorrupt);
  EXPECT_EQ(key.query_value("Nonsense", nullptr, &value, &size), reg::kErrorRegistryCorrupt);
  EXPECT_EQ(key.query_value("Hex", nullptr, &value, &size), reg::kErrorRegistryCorrupt);
  reg::Key lost;
  EXPECT_EQ(reg::Key::open(reg::kCurrentUser, L"Software\\Bad", lost), reg::kErrorFileNotFound);

  const uint32_t fixed = 7;
  // Writing under a differently cased name replaces the damaged line, after which the value reads
  // normally.
  ASSERT_EQ(key.set_value("broken", reg::kTypeDword, &fixed, 4), reg::kErrorSuccess);
  ASSERT_EQ(key.query_value("Broken", nullptr, &value, &size), reg::kErrorSuccess);
  EXPECT_EQ(value, 7u);
  const std::string text = file_text();
  // The old text of the replaced value must be gone; the loop below then checks that other
  // unreadable lines came through the same rewrite unchanged.
  EXPECT_EQ(text.find("99999999999"), std::string::npos);
  for (const char* kept : {"garbage before any key\n", "\"Nonsense\" = colour red\n", "\"Unclosed = dword 1\n",
                           "[Software\\Bad]]\n", "\"Lost\" = dword 1\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
}

TEST_F(Registry, ArbitraryBytesNeverCrashAndWritesStillWork) {
  std::string noise;
  // A fixed start value makes the noise the same on each run, so a failure can be repeated. The
  // unsigned arithmetic wraps by definition, and the top byte of the state is taken for each
  // character.
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    noise += static_cast<char>(state >> 24);
    // Pure noise would hardly form a header, so every 97th step, beginning with step 0, adds a
    // valid section and the start of a value, leaving noise to be parsed as that value.
    if (i % 97 == 0) noise += "\n[Software\\Ostrelan]\n\"a\" = ";
  }
  write_file(noise);
  reg::Key key;
  // Either outcome of open is accepted. If the key opens, its value must be reported as corrupt or
  // absent, not as a success.
  if (reg::Key::open(reg::kCurrentUser, L"Software\\Ostrelan", key) == reg::kErrorSuccess) {
    uint32_t size = 0;
    const uint32_t error = key.query_value("a", nullptr, nullptr, &size);
    EXPECT_TRUE(error == reg::kErrorRegistryCorrupt || error == reg::kErrorFileNotFound) << error;
  }
  key = created(L"Software\\Ostrelan\\marrowen_1\\main");
  const uint32_t one = 1;
  ASSERT_EQ(key.set_value("SafetyQuit", reg::kTypeDword, &one, 4), reg::kErrorSuccess);
  uint32_t value = 0, size = 4;
  EXPECT_EQ(key.query_value("SafetyQuit", nullptr, &value, &size), reg::kErrorSuccess);
  EXPECT_EQ(value, 1u);
}

TEST_F(Registry, OversizedFileIsNeitherReadNorOverwritten) {
  // The content is one long comment, so it is the size and not the syntax that gets the file
  // refused.
  write_file(std::string(17 * 1024 * 1024, '#'));
  reg::Key key;
  EXPECT_EQ(reg::Key::open(reg::kCurrentUser, L"Software", key), reg::kErrorRegistryCorrupt);
  EXPECT_EQ(reg::Key::create(reg::kCurrentUser, L"Software\\Ostrelan\\x", key), reg::kErrorRegistryCorrupt);
  // An unchanged size shows that create did not swap the file it refused to read for a new, short
  // one.
  EXPECT_EQ(std::filesystem::file_size(file()), 17u * 1024 * 1024);
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 8, kValues = 12;
  {
    // The jthreads join when this block ends, so all 96 writes are finished before the check below
    // starts.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t] {
        // Each thread opens a key of its own, so the threads meet only in the registry behind the
        // keys.
        reg::Key key;
        ASSERT_EQ(reg::Key::create(reg::kCurrentUser, L"Software\\Ostrelan\\marrowen_1\\main", key), 0u);
        for (int i = 0; i < kValues; ++i) {
          // Distinct for each thread and step because i stays below 100: thread 3, step 7 writes
          // 307. A value that landed under the wrong name would show.
          const uint32_t value = static_cast<uint32_t>(t * 100 + i);
          const std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
          EXPECT_EQ(key.set_value(name, reg::kTypeDword, &value, 4), 0u);
        }
      });
  }
  reg::Key key;
  ASSERT_EQ(reg::Key::open(reg::kCurrentUser, L"Software\\Ostrelan\\marrowen_1\\main", key), 0u);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kValues; ++i) {
      uint32_t value = 0, size = 4;
      const std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
      // A missing name means one writer saved over another's change.
      ASSERT_EQ(key.query_value(name, nullptr, &value, &size), 0u) << name;
      EXPECT_EQ(value, static_cast<uint32_t>(t * 100 + i));
    }
}

// A process that holds the lock file and never lets go (stopped, or stuck) must not stop a
// change for ever: the change fails after its wait and the file stays as it was.
TEST_F(Registry, AChangeGivesUpWhenAnotherProcessKeepsTheLock) {
  reg::Key key = created(L"Software\\Ostrelan\\marrowen_1\\main");
  const uint32_t first = 1, second = 2;
  ASSERT_EQ(key.set_value("SafetyQuit", reg::kTypeDword, &first, 4), reg::kErrorSuccess);
  const std::string before = file_text();

  // A lock through another open of the file conflicts as another process's would.
  const std::string lock_path = (folder_.path() / "Ostrelan" / "registry.lock").string();
  // Opened without O_CREAT, so the lock file must already exist; the write above has to come
  // first.
  const int holder = open(lock_path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  // Puts the wait back to 5000 ms from a destructor, which also runs when an ASSERT leaves the
  // test early. Later tests in the same process would otherwise keep the short wait.
  struct WaitRestored {
    ~WaitRestored() { reg::set_change_lock_wait_ms(5000); }
  } restored;
  reg::set_change_lock_wait_ms(100);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(key.set_value("SafetyQuit", reg::kTypeDword, &second, 4), reg::kErrorLockViolation);
  // Finishing below 5 seconds shows that the 100 ms wait was used, not the usual 5000.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(file_text(), before);

  // Closing the only descriptor of this open drops its flock lock, so the same change now goes
  // through with the same key.
  close(holder);
  EXPECT_EQ(key.set_value("SafetyQuit", reg::kTypeDword, &second, 4), reg::kErrorSuccess);
  uint32_t value = 0, size = 4;
  EXPECT_EQ(key.query_value("SafetyQuit", nullptr, &value, &size), reg::kErrorSuccess);
  EXPECT_EQ(value, second);
}
