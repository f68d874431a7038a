#include "battle_records/bt_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace {

using ::testing::HasSubstr;

// The log lines written while the texts load.
std::string LoadLog() {
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  load_bt_text();
  return testing::internal::GetCapturedStderr();
}

class BtTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(folder_.path().wstring());
    reset_bt_text();
  }
  void TearDown() override {
    reset_bt_text();
    SetProgramFolder(L"");
  }
  void WriteTexts(const std::vector<uint8_t>& bytes) {
    folder_.write("data/btText.dat", std::string(bytes.begin(), bytes.end()));
  }
  // Group 0: id 5 an array of three, id 6 an array of one, id 7 a string; group 2 templates;
  // a group "3" that is an array; group 1 names.
  static std::vector<uint8_t> Sample() {
    velkor::tree_object_writer_t root;
    root.put_string("0");
    {
      auto group = velkor::tree_object_writer_t::open_nested(root);
      group.put_string("5");
      {
        auto texts = velkor::tree_array_writer_t::open_nested(group);
        texts.put_string("a");
        texts.put_string("b");
        texts.put_string("c");
      }
      group.put_string("6");
      {
        auto texts = velkor::tree_array_writer_t::open_nested(group);
        texts.put_string("only");
      }
      group.put_string("7");
      group.put_string("plain");
      group.put_string("8");
      group.write_int(3);
    }
    root.put_string("3");
    {
      auto wrong = velkor::tree_array_writer_t::open_nested(root);
      wrong.write_int(1);
    }
    root.put_string("2");
    {
      auto group = velkor::tree_object_writer_t::open_nested(root);
      group.put_string("1");
      group.put_string("<wHello> <d>world<s1>");
      group.put_string("2");
      group.put_string("<unit> got <item> and <item2> for <num>$");
      group.put_string("3");
      group.put_string("<w>x<wx>");
    }
    root.put_string("1");
    {
      auto group = velkor::tree_object_writer_t::open_nested(root);
      group.put_string("20");
      group.put_string("Elf");
      group.put_string("21");
      group.put_string("Orc");
      group.put_string("33554433");  // 0x02000001
      group.put_string("Potion$1");
    }
    return root.finish();
  }

  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(BtTextTest, LookupsByIdAndIndex) {
  WriteTexts(Sample());
  const std::string log = LoadLog();
  EXPECT_EQ(get_bt_text(0, 5), "a");
  EXPECT_EQ(get_bt_text_at(0, 5, 0), "a");
  EXPECT_EQ(get_bt_text_at(0, 5, 1), "b");
  EXPECT_EQ(get_bt_text_at(0, 5, 2), "c");
  EXPECT_TRUE(get_bt_text_at(0, 5, 3).empty());
  EXPECT_TRUE(get_bt_text_at(0, 5, -1).empty());
  EXPECT_EQ(get_bt_text(0, 6), "only");
  EXPECT_TRUE(get_bt_text_at(0, 6, 1).empty()) << "an array of one has no text array";
  EXPECT_EQ(get_bt_text(0, 7), "plain");
  EXPECT_TRUE(get_bt_text(0, 8).empty());
  EXPECT_TRUE(get_bt_text(9, 5).empty());
  EXPECT_EQ(get_bt_text_count(0, 5), 3);
  EXPECT_EQ(get_bt_text_count(0, 6), 1);
  EXPECT_EQ(get_bt_text_count(0, 7), 1);
  EXPECT_EQ(get_bt_text_count(0, 8), 0);
  EXPECT_EQ(get_bt_text_count(9, 5), 0);
  EXPECT_EQ(get_bt_text(1, 20), "Elf") << "groups after a bad group still load";
  EXPECT_THAT(log, HasSubstr("battle\\btText(-1): warning: btText unknown group type."));
  EXPECT_THAT(log, HasSubstr("btText unknown value type. 8"));
}

TEST_F(BtTextTest, MissingResourceWarnsOnceAndGivesEmptyTexts) {
  EXPECT_THAT(LoadLog(), HasSubstr("btText load error."));
  EXPECT_TRUE(get_bt_text(0, 5).empty());
  WriteTexts(Sample());
  EXPECT_TRUE(get_bt_text(0, 5).empty()) << "a failed load is not retried";
  reset_bt_text();
  EXPECT_EQ(get_bt_text(0, 5), "a") << "the game-data reset lets it load again";
}

TEST_F(BtTextTest, MessagesDropMarkersAndFillPlaceholders) {
  WriteTexts(Sample());
  EXPECT_EQ(get_bt_message(1, 0).text, L"Hello world");
  EXPECT_EQ(get_bt_message(3, 0).text, L"xx") << "<wx> gives x, a bare <w> goes";

  bt_message_t message = get_bt_message(2, 0);
  fill_race_name(message, 20);
  fill_id_name(message, 0x02000001);
  fill_tag(message, tag_item, L"second", nullptr);
  fill_tag(message, tag_item, L"third", nullptr);
  fill_num(message, -5);
  EXPECT_EQ(message.text, L"[80ffff]Elf[] got [ffff40]Potion$1[] and second for -5$");
  EXPECT_EQ(to_narrow_text(message), "[80ffff]Elf[] got [ffff40]Potion$1[] and second for -5$");

  bt_message_t other = get_bt_message(2, 0);
  fill_id_name(other, 21);
  EXPECT_THAT(other.text, HasSubstr(L"[ff8000]Orc[]"));
  for (int32_t untouched : {0x09000000, 0x11000001, 0x13000000}) {
    bt_message_t same = get_bt_message(2, 0);
    fill_id_name(same, untouched);
    EXPECT_EQ(same.text, get_bt_message(2, 0).text) << std::hex << untouched;
  }
  bt_message_t kept = get_bt_message(2, 0);
  fill_tag(kept, 8, L"x", nullptr);
  EXPECT_EQ(kept.text, get_bt_message(2, 0).text);
}

}  // namespace
