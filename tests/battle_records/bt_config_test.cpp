/*
 * Checks how a value-tree array of battle settings turns into typed values looked up by position,
 * and how floor weights are capped from three of those settings. TreeArray builds the file bytes,
 * LoadGlobalConfig puts them behind the process-wide configuration, and LocalConfig loads
 * separately named configurations from a folder of its own. The program folder, the logging switch
 * and the global configuration are process-wide state, so they are set before anything is read,
 * and a load has to run inside the stderr capture whose text is examined.
 */
#include "battle_records/bt_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/log.h"
#include "tests/support/fld_file.h"

namespace {
using test_support::U32;

using ::testing::HasSubstr;
using ::testing::Not;

// The elements of a value-tree array, written header by header.
class TreeArray {
 public:
  TreeArray& Int(int32_t value) { return Put('\x34', U32(static_cast<uint32_t>(value))); }
  TreeArray& Uint(uint32_t value) { return Put('\x35', U32(value)); }
  TreeArray& Real(double value) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return Put('\x46', bytes);
  }
  TreeArray& Bool(bool value) { return Put(value ? '\x03' : '\x02', ""); }
  TreeArray& Null() { return Put('\x01', ""); }
  // The length takes a single byte in front of the text, so a text may have at most 255 bytes; "s"
  // is stored as 0x17, 0x01, 's'.
  TreeArray& String(const std::string& text) {
    return Put('\x17', std::string(1, static_cast<char>(text.size())) + text);
  }
  TreeArray& EmptyObject() { return Put('\x09', "\x80"); }
  // Adds 17 elements for ids 240 to 256. An id is not written anywhere, it is the element's
  // position, so the array must hold exactly 240 elements before this call.
  TreeArray& Checkers() {
    for (int id = 240; id <= 256; ++id) Uint(velkor::battle::kConfigCheckValue);
    return *this;
  }
  // Pads with integers equal to their own index, so the next element added gets the id passed as
  // count; a longer array is left alone.
  TreeArray& FillTo(int count) {
    while (elements_ < count) Int(elements_);
    return *this;
  }
  std::string Bytes() const { return "\x08" + body_ + "\x80"; }

 private:
  // Every element passes through here, which keeps elements_ equal to the number of elements in
  // body_; FillTo relies on that.
  TreeArray& Put(char header, const std::string& payload) {
    body_ += header;
    body_ += payload;
    ++elements_;
    return *this;
  }
  std::string body_;
  int elements_ = 0;
};

// The process-wide configuration, loaded once from a fixed file; returns the log of that load.
const test_support::TempFolder& GlobalConfigFolder() {
  static test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  return folder;
}

// The first call writes the file and keeps the log of that load in a static string. Each call, the
// first included, then resets the configuration and loads it again with the output thrown away, so
// the values are right even after another test read its own file, while the returned log stays
// that of the first load.
const std::string& LoadGlobalConfig() {
  static const std::string log = [] {
    TreeArray data;
    // Position fixes the ids: 0.25 is id 0, the string id 5, the object id 8 and null id 9.
    // Padding to 97 puts the floor settings at 97, 98 and 99, and padding to 240 puts the check
    // values at 240 to 256.
    data.Real(0.25).Real(0.1).Real(2.9).Real(-2.9).Bool(true).String("s").Uint(0xFFFFFFFF).Int(-3)
        .EmptyObject().Null().FillTo(97).Int(2).Real(0.5).Real(0.25).FillTo(240).Checkers();
    GlobalConfigFolder().write("data/btConfig.dat", data.Bytes());
    SetProgramFolder(GlobalConfigFolder().path().wstring());
    loggingEnabled = 1;
    testing::internal::CaptureStderr();
    velkor::battle::config().reset();
    velkor::battle::config().ensure_loaded();
    return testing::internal::GetCapturedStderr();
  }();
  // Other tests of this program read configurations of their own: read this one again.
  SetProgramFolder(GlobalConfigFolder().path().wstring());
  velkor::battle::config().reset();
  testing::internal::CaptureStderr();
  velkor::battle::config().ensure_loaded();
  testing::internal::GetCapturedStderr();
  return log;
}

TEST(BattleConfigTest, ElementsBecomeTypedValuesByConfigId) {
  LoadGlobalConfig();
  const any::CAny* quarter = velkor::battle::config().find(0);
  ASSERT_NE(quarter, nullptr);
  // 0.25 is exact as a float and is expected in that form; 0.1 is not, so id 1 has to stay a
  // double.
  EXPECT_EQ(quarter->type(), any::CAny::float_type);
  EXPECT_EQ(quarter->float_value(), 0.25f);
  EXPECT_TRUE(velkor::battle::config().find(1)->holds_double());
  EXPECT_EQ(velkor::battle::config().find(6)->type(), any::CAny::uint_type);
  EXPECT_EQ(velkor::battle::config().find(7)->type(), any::CAny::int_type);
  EXPECT_EQ(velkor::battle::config().find(256)->type(), any::CAny::uint_type);
  EXPECT_EQ(velkor::battle::config().find(257), nullptr);
  EXPECT_EQ(velkor::battle::config().find(-1), nullptr);
}

TEST(BattleConfigTest, ReadsConvertWithDefaultsForMissingIds) {
  LoadGlobalConfig();
  EXPECT_EQ(get_config_real(0, 9.0), 0.25);
  EXPECT_EQ(get_config_real(1, 9.0), 0.1);
  // Fractions are cut towards zero, not rounded: 2.9 reads as 2 and -2.9 as -2.
  EXPECT_EQ(get_config_int(2, 0), 2);
  EXPECT_EQ(get_config_int(3, 0), -2);
  EXPECT_EQ(get_config_int(4, 0), 1);
  EXPECT_EQ(get_config_real(4, 0.0), 1.0);
  EXPECT_EQ(get_config_int(6, 0), -1) << "the low 32 bits of 4294967295";
  EXPECT_EQ(get_config_int(7, 0), -3);
  EXPECT_EQ(get_config_real(7, 0.0), -3.0);
  EXPECT_EQ(get_config_real(5, 7.5), 7.5) << "a string element has no value form";
  // Unlike the real read above, an integer read of a string gives 0 and not the caller's default.
  EXPECT_EQ(get_config_int(5, 9), 0);
  EXPECT_EQ(get_config_real(8, 7.5), 7.5);
  EXPECT_EQ(get_config_float(0, 9.0f), 0.25f);
  EXPECT_EQ(get_config_float(1, 9.0f), 0.1f) << "the double narrowed once";
  EXPECT_EQ(get_config_float(4, 9.0f), 1.0f);
  EXPECT_EQ(get_config_float(7, 9.0f), -3.0f);
  EXPECT_EQ(get_config_float(5, 7.5f), 7.5f);
  EXPECT_EQ(get_config_float(257, 3.5f), 3.5f);

  testing::internal::CaptureStderr();
  EXPECT_EQ(get_config_real(257, 3.5), 3.5);
  EXPECT_EQ(get_config_int(100000, 4), 4);
  EXPECT_EQ(get_config_int(-1, 4), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "ids past the end are not logged";
}

TEST(BattleConfigTest, UnsupportedElementsAreLoggedWithIndexAndDump) {
  const std::string& log = LoadGlobalConfig();
  EXPECT_THAT(log, HasSubstr("battle\\btConfig(-1): error: unknown config type. 5\"s\"\r\n"));
  EXPECT_THAT(log, HasSubstr("battle\\btConfig(-1): error: unknown config type. 8{}"));
  EXPECT_THAT(log, HasSubstr("battle\\btConfig(-1): error: unknown config type. 9null"));
  EXPECT_THAT(log, Not(HasSubstr("mismatch"))) << "the checker ids hold the check value";
}

class LocalConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
  }
  void TearDown() override { SetProgramFolder(L""); }

  // Returns the log of this one call; an empty result is how a test sees that nothing was loaded
  // again.
  std::string Load(velkor::battle::config_t& config) {
    testing::internal::CaptureStderr();
    config.ensure_loaded();
    return testing::internal::GetCapturedStderr();
  }

  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(LocalConfig, MissingFileIsLoadedEmptyOnceWithErrorAndCheckerLines) {
  velkor::battle::config_t config("btConfigMissing");
  const std::string log = Load(config);
  EXPECT_THAT(log, HasSubstr("vlib\\vdlDeserialize(-1): error: deserialize. not array \"btConfigMissing\""));
  // The checker number is the id less 240. With no element at that id, the line ends there,
  // without an "is" part.
  EXPECT_THAT(log, HasSubstr("battle\\btConfig(-1): error: mismatch config id. #240 checker0\r\n"));
  EXPECT_THAT(log, HasSubstr("battle\\btConfig(-1): error: mismatch config id. #256 checker16\r\n"));
  EXPECT_EQ(config.find(0), nullptr);

  // This file would give id 0 the value 1, yet the earlier failed attempt already counts as the
  // load.
  program_.write("data/btConfigMissing.dat", TreeArray().Int(1).Bytes());
  EXPECT_EQ(Load(config), "") << "never loaded again";
  EXPECT_EQ(config.find(0), nullptr);
}

TEST_F(LocalConfig, RootThatIsNoArrayIsADeserializeError) {
  program_.write("data/btConfigObject.dat", std::string("\x09\x80", 2));
  velkor::battle::config_t config("btConfigObject");
  EXPECT_THAT(Load(config), HasSubstr("error: deserialize. not array \"btConfigObject\""));
  EXPECT_EQ(config.find(0), nullptr);
}

TEST_F(LocalConfig, CheckerMismatchesShowTheValueFound) {
  TreeArray data;
  // Three different departures from an unsigned check value: a wrong number at 240, a type without
  // a value at 241, and the same 32 bits stored as signed at 242.
  data.FillTo(240).Int(5).String("x").Int(static_cast<int32_t>(velkor::battle::kConfigCheckValue));
  for (int id = 243; id <= 256; ++id) data.Uint(velkor::battle::kConfigCheckValue);
  program_.write("data/btConfigShifted.dat", data.Bytes());
  velkor::battle::config_t config("btConfigShifted");
  const std::string log = Load(config);
  EXPECT_THAT(log, HasSubstr("battle\\btConfig(-1): error: mismatch config id. #240 checker0 is 5\r\n"));
  EXPECT_THAT(log, HasSubstr("battle\\btConfig(-1): error: mismatch config id. #241 checker1 is unknown\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("#242"))) << "a signed integer with the check value passes";
  EXPECT_THAT(log, Not(HasSubstr("#243")));
  ASSERT_NE(config.find(240), nullptr);
  EXPECT_EQ(config.find(240)->int_value(), 5) << "the check only logs";
}

TEST(FloorWeightCapTest, ExcessOfTheConfiguredWeightIsShared) {
  LoadGlobalConfig();  // weight 2 (index 1), caps 0.5 and 0.25
  auto floor = [](int32_t id, uint8_t flags, std::initializer_list<float> weights) {
    velkor::info::floorinf_t record;
    // Weights a case leaves out are 0, and a weight of 0 takes no share of the excess.
    std::memset(&record, 0, sizeof record);
    record.id = id;
    record.flags = flags;
    int at = 0;
    for (float weight : weights) record.weights[at++] = weight;
    return record;
  };
  velkor::info::floorinf_t records[] = {
      floor(1, 0x01, {1.0f, 2.0f, 0.5f}),        // first cap
      floor(2, 0x02, {0.0f, 1.0f, 0.0f, 0.5f}),  // second cap
      floor(3, 0x03, {0.0f, 1.0f, 0.0f, 0.5f}),  // bit 1 wins
      floor(4, 0x00, {1.0f, 2.0f, 0.5f}),        // not marked
      floor(5, 0x01, {0.0f, 3.0f}),              // no other weight to take the excess
      floor(6, 0x01, {1.0f, 0.5f, 1.0f}),        // not above the cap
  };
  velkor::info::floorinf_t::modify_t()(std::begin(records), std::end(records));
  auto weights = [](const velkor::info::floorinf_t& record) {
    return std::vector<float>(record.weights, record.weights + 4);
  };
  // Weight 2.0 is cut to 0.5, and the excess of 1.5 is split evenly between the two other non-zero
  // weights: 1.0 + 0.75 and 0.5 + 0.75.
  EXPECT_THAT(weights(records[0]), ::testing::ElementsAre(1.75f, 0.5f, 1.25f, 0.0f));
  EXPECT_THAT(weights(records[1]), ::testing::ElementsAre(0.0f, 0.25f, 0.0f, 1.25f));
  EXPECT_THAT(weights(records[2]), ::testing::ElementsAre(0.0f, 0.25f, 0.0f, 1.25f));
  EXPECT_THAT(weights(records[3]), ::testing::ElementsAre(1.0f, 2.0f, 0.5f, 0.0f));
  EXPECT_THAT(weights(records[4]), ::testing::ElementsAre(0.0f, 3.0f, 0.0f, 0.0f));
  EXPECT_THAT(weights(records[5]), ::testing::ElementsAre(1.0f, 0.5f, 1.0f, 0.0f));
}

TEST(FloorWeightCapTest, FloorTableAppliesTheCapBeforeSorting) {
  LoadGlobalConfig();
  velkor::info::floorinf_t first, second;
  std::memset(&first, 0, sizeof first);
  std::memset(&second, 0, sizeof second);
  first.id = 9;
  first.flags = 0x01;
  first.weights[0] = 1.0f;
  first.weights[1] = 2.0f;
  second.id = 4;
  const std::string body = std::string(reinterpret_cast<const char*>(&first), sizeof first) +
                           std::string(reinterpret_cast<const char*>(&second), sizeof second);
  // The size field counts the 8 header bytes as well as the body. Id 9 is written before id 4, so
  // the order read back shows the sort.
  GlobalConfigFolder().write("data/btFloor.dat", "FLD0" + U32(8 + body.size()) + body);
  SetProgramFolder(GlobalConfigFolder().path().wstring());
  auto& table = velkor::fld_table<velkor::info::floorinf_t>();
  // Drops a floor table loaded earlier so that records() reads the new file. The caps come from
  // the configuration during that load, hence LoadGlobalConfig first.
  table.unload();
  ASSERT_EQ(table.records().size(), 2u);
  EXPECT_EQ(table.begin()[0].id, 4);
  EXPECT_EQ(table.begin()[1].id, 9);
  EXPECT_EQ(table.begin()[1].weights[1], 0.5f);
  EXPECT_EQ(table.begin()[1].weights[0], 2.5f);
  table.unload();
}

}  // namespace
