#include "vlib/links_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "vlib/log.h"

namespace {

struct sample_links_t {
  std::function<int()> answer;
  std::function<void(int)> tell;
};

int told = 0;

// Installs the record as the services install theirs; each test names its own record, so the
// notes of one test never meet another's.
void Install(const char* record, sample_links_t& target, sample_links_t given) {
  sample_links_t stand_in;
  stand_in.answer = [] { return 7; };
  stand_in.tell = [](int value) { told = value; };
  links_record::Installer install(record);
  install("answer", target.answer, given.answer, std::move(stand_in.answer));
  install("tell", target.tell, given.tell, std::move(stand_in.tell));
}

bool Listed(const std::string& name) {
  const std::vector<std::string> left_out = links_record::Uninstalled();
  return std::find(left_out.begin(), left_out.end(), name) != left_out.end();
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(LinksRecord, AMissingMemberIsListedAndLogsOnceWhileItsStandInStillAnswers) {
  const int saved = loggingEnabled;
  loggingEnabled = 1;
  links_record::SetLogUninstalledCalls(true);
  sample_links_t links;
  sample_links_t given;
  given.answer = [] { return 1; };
  testing::internal::CaptureStderr();
  Install("missing_member_links_t", links, given);
  EXPECT_EQ(links.answer(), 1);
  links.tell(5);
  links.tell(6);
  Install("missing_member_links_t", links, {});  // the log line stays once per member
  links.tell(8);
  const std::string log = testing::internal::GetCapturedStderr();
  links_record::SetLogUninstalledCalls(false);
  loggingEnabled = saved;

  EXPECT_EQ(told, 8);
  EXPECT_EQ(CountOf(log, "missing_member_links_t.tell: not installed"), 1) << log;
  EXPECT_EQ(CountOf(log, "missing_member_links_t.answer"), 0) << log;  // never called
  EXPECT_TRUE(Listed("missing_member_links_t.answer"));
  EXPECT_TRUE(Listed("missing_member_links_t.tell"));
}

TEST(LinksRecord, AWholeInstallationClearsTheRecordsEarlierNote) {
  sample_links_t links;
  Install("whole_links_t", links, {});
  ASSERT_TRUE(Listed("whole_links_t.answer"));
  sample_links_t given;
  given.answer = [] { return 2; };
  given.tell = [](int) {};
  // Installing again under the same name with both members given must remove both entries that the
  // empty installation left.
  Install("whole_links_t", links, given);
  EXPECT_FALSE(Listed("whole_links_t.answer"));
  EXPECT_FALSE(Listed("whole_links_t.tell"));
  const std::vector<std::string> records = links_record::InstalledRecords();
  EXPECT_NE(std::find(records.begin(), records.end(), "whole_links_t"), records.end());
}

}  // namespace
