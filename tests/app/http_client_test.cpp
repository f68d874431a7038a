/*
 * Runs the HTTP client and the information server calls against a small local server and checks
 * both ends of each exchange: what the call returned and what the server recorded. A client test
 * starts a TinyHttpServer, stores its address with SetInfoServer if the information server is
 * involved, makes the call and then compares server.requests(). ConnectNetwork and the connections
 * switch outlive a single test, so the fixture writes both before and after it. A refusal is
 * proved where possible by an empty request list as well as by the false result.
 */
#include "app/network/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/network/game_server_requests.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "platform/net/session.h"
#include "tests/platform/net_test_server.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/registry_settings.h"

using net_test::Answer;
using net_test::Head;
using net_test::ReceivedRequest;
using net_test::Reply;
using net_test::TinyHttpServer;

namespace {

// Each test gets its own settings store and temporary folder, network use allowed and the
// information server's address unset until the test sets it.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument makes setenv replace a value that is already present, so the settings go
    // under the temporary folder and not into the user's own configuration.
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    ConnectNetwork = 1;
    platform::net::set_connections_allowed(true);
  }
  void TearDown() override {
    ConnectNetwork = 0;
    platform::net::set_connections_allowed(true);
  }

  static void SetInfoServer(const std::string& url) {
    // A failed ASSERT in a helper returns from the helper alone: the test is marked as failed but
    // runs on without an address.
    ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, kInfoServerUrlSetting, REG_SZ, url.c_str(), 0));
  }

  test_support::SavedEnvironment saved_environment;
  test_support::TempFolder home;
};

// ---- encoders ------------------------------------------------------------------------------------

TEST(UrlEncodeTest, BufferFormsCutAtTheLimitOrHandOutANewBlock) {
  char out[8];
  // The full text would be a%20b%20c%20d. Eight bytes hold seven characters and the terminator, so
  // the cut falls inside the second escape and leaves "%2".
  EXPECT_STREQ(UrlEncode("a b c d", out, sizeof out), "a%20b%2");
  // With a null buffer the caller owns the returned block and releases it with free, not delete.
  char* block = UrlEncode("a b", nullptr, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "a%20b");
  std::free(block);
}

TEST(ProductQueryTest, NamesTheProductAndTheFirstThreeVersionNumbers) {
  char buffer[kProductQueryBytes];
  const FixedFileVersion version{0, 0, 0x00010000, 0x00010000};  // 1.0.1.0
  EXPECT_STREQ(FormatProductQuery(buffer, version), "product=marrowen_1&type=release&major=1&minor=0&revision=1");
  // The version numbers are not chosen by the test here, so the comparison stops after the 38
  // characters that end in "major=".
  EXPECT_EQ(std::strncmp(BuildProductQuery(nullptr), "product=marrowen_1&type=release&major=", 38), 0);
}

// ---- the client ------------------------------------------------------------------------------------

TEST_F(HttpClientTest, WithoutAConnectionNothingIsSent) {
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("*ok"); });
  SetInfoServer(server.base_url());
  // Switched off once the server is up and its address is stored, so this switch is the one thing
  // that stands in the way of a request.
  platform::net::set_connections_allowed(false);
  HttpClient client;
  EXPECT_FALSE(client.HasInternet());
  EXPECT_FALSE(client.OpenUrl(server.base_url().c_str()));
  EXPECT_FALSE(client.Post(server.base_url().c_str(), HttpForm{{{"a", "b"}}, {}}));
  // A recognisable text shows that a refused query leaves the caller's buffer as it was and does
  // not even empty it.
  char answer[kInfoAnswerBytes + 1] = "untouched";
  EXPECT_FALSE(QueryInfoServer("x.php", nullptr, answer));
  EXPECT_STREQ(answer, "untouched");
  client.Close();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, QueryInfoServerNeedsNetworkUseAndAnAddress) {
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("*ok"); });
  char answer[kInfoAnswerBytes + 1] = "untouched";
  EXPECT_FALSE(QueryInfoServer("x.php", nullptr, answer));  // no address set
  SetInfoServer(server.base_url());
  ConnectNetwork = 0;
  EXPECT_FALSE(QueryInfoServer("x.php", nullptr, answer));
  EXPECT_STREQ(answer, "untouched");
  EXPECT_TRUE(server.requests().empty());
  // This call has no separate success flag, so a refusal shows as an empty string.
  EXPECT_EQ(RequestInfoServer("x.php", ""), "");
}

TEST_F(HttpClientTest, QueryInfoServerBuildsItsAddressAndReturnsTheAnswer) {
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("*rules"); });
  SetInfoServer(server.base_url() + "info");  // the missing slash is added
  char answer[kInfoAnswerBytes + 1] = {};
  ASSERT_TRUE(QueryInfoServer("news.php", "page=2", answer));
  EXPECT_STREQ(answer, "*rules");
  ASSERT_TRUE(QueryInfoServer(nullptr, nullptr, answer));
  const std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Built by the same function as the client's query, so the test holds whatever version numbers
  // it reports.
  const std::string query = BuildProductQuery(nullptr);
  // A named script goes under the product folder, and its own parameters follow the product query
  // after an ampersand. Without a script the request goes to the address itself and the product
  // folder is left out.
  EXPECT_EQ(requests[0].target, "/info/marrowen_1/news.php?" + query + "&page=2");
  EXPECT_EQ(requests[1].target, "/info/?" + query);
}

TEST_F(HttpClientTest, CollectingReadRefusesEmptyCutOversizedAndErrorAnswers) {
  struct Case {
    const char* what;
    Reply reply;
    bool ok;
  };
  // Fills the read buffer to its last byte, which is still accepted; one more character is not.
  const std::string full(kInfoAnswerBytes, 'z');
  // The head announces six bytes and the body comes as "abc" and "def" with a pause between them,
  // so a Read that returned after the first piece would deliver half the answer.
  Reply slow{{Head(200, "OK", 6), "abc", "def"}};
  slow.pause_ms = 150;
  // The cut reply announces 100 bytes and delivers the seven of "partial", and Read must fail
  // rather than pass off a fragment as an answer. An error status also shows up at Read: OpenUrl
  // succeeds for the 404 row too.
  const Case cases[] = {
      {"empty", Answer(""), false},
      {"cut", Reply{{Head(200, "OK", 100) + "partial"}}, false},
      {"one byte too many", Answer(full + "!"), false},
      {"exactly full", Answer(full), true},
      {"not found", Answer("nothing here", 404, "Not Found"), false},
      {"slow pieces", slow, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The handler refers to c, which is valid because the server ends with this round of the loop.
    TinyHttpServer server([&](const ReceivedRequest&) { return c.reply; });
    HttpClient client;
    ASSERT_TRUE(client.OpenUrl(server.base_url().c_str()));
    std::string buffer(kInfoAnswerBytes, '\0');
    uint32_t count = 0;
    EXPECT_EQ(client.Read(buffer.data(), kInfoAnswerBytes, &count, false), c.ok);
    if (c.ok && std::string(c.what) == "slow pieces") {
      EXPECT_EQ(buffer.substr(0, count), "abcdef");
    }
    client.Close();
  }
}

TEST_F(HttpClientTest, UrlEncodedPostSendsEncodedPairsAndRefusesAnOversizedBody) {
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("done"); });
  HttpClient client;
  // The first list holds the fields and the second the files. With no files the body is
  // URL-encoded; with a file it becomes multipart.
  const HttpForm form{{{"name", "a b"}, {"x&y", "1=2"}}, {}};
  ASSERT_TRUE(client.Post((server.base_url() + "form.php?q=1").c_str(), form));
  char answer[16];
  uint32_t count = 0;
  ASSERT_TRUE(client.Read(answer, sizeof answer, &count, false));
  EXPECT_EQ(std::string(answer, count), "done");
  client.Close();

  const std::string long_value(2081, 'v');  // "ab=" and 2,081 bytes: one past 2,083
  HttpClient second;
  EXPECT_FALSE(second.Post(server.base_url().c_str(), HttpForm{{{"ab", long_value.c_str()}}, {}}));
  second.Close();

  const std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);  // the oversized body never left
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/form.php?q=1");
  // Names are encoded as well as values, so "&" and "=" inside them cannot be taken for
  // separators. A space becomes %20, not a plus sign.
  EXPECT_EQ(requests[0].body, "name=a%20b&x%26y=1%3D2");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].header("Accept"), "*/*");
  EXPECT_EQ(requests[0].header("Accept-Language"), "ja-JP");
  EXPECT_EQ(requests[0].header("Cache-Control"), "no-cache");
}

TEST_F(HttpClientTest, MultipartPostSendsFilesFirstWithBaseNamesThenFieldsThenTheClosingLine) {
  // The explicit length keeps the zero byte and the text after it; without it the string would end
  // at "PNG".
  const auto file = home.write("shots/ss_0001.png", std::string("PNG\0data", 8));
  // The form holds the bare pointer from c_str(), so this string has to live until Post has
  // returned.
  const std::string path = file.string();
  const char memory[] = "MEM";
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("100 ok"); });
  HttpClient client;
  // A size of 0 marks the value as a path to read. Any other size means that many bytes of memory,
  // so "MEM" is sent without its terminator.
  const HttpForm form{{{"comment", "title"}, {"secret", "0"}}, {{"ss", path.c_str(), 0}, {"raw", memory, 3}}};
  ASSERT_TRUE(client.Post((server.base_url() + "up.php").c_str(), form));
  client.Close();

  const std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const ReceivedRequest& request = requests[0];
  const std::string type = request.header("Content-Type");
  const std::string prefix = "multipart/form-data; boundary=";
  ASSERT_EQ(type.substr(0, prefix.size()), prefix);
  // Read back from the header, because the expected body has to use the boundary that the client
  // chose.
  const std::string boundary = type.substr(prefix.size());
  EXPECT_EQ(boundary.size(), 27u + 12u);
  char address[32];
  // A memory block has no file name, so its address in hexadecimal, without a 0x prefix, is
  // expected in that place.
  std::snprintf(address, sizeof address, "%zx", reinterpret_cast<size_t>(memory));
  const std::string expected =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"ss\"; filename=\"ss_0001.png\"\r\n" +
      "Content-Type: application/octet-stream\r\n\r\n" + std::string("PNG\0data", 8) + "\r\n" +
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"raw\"; filename=\"" + address + "\"\r\n" +
      "Content-Type: application/octet-stream\r\n\r\nMEM\r\n" +
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"comment\"\r\n\r\ntitle\r\n" +
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"secret\"\r\n\r\n0\r\n" +
      "--" + boundary + "--\r\n";
  EXPECT_EQ(request.body, expected);
  EXPECT_EQ(request.header("Content-Length"), std::to_string(expected.size()));
  EXPECT_EQ(request.body.find(home.path().string()), std::string::npos);  // no local folder leaves
}

TEST_F(HttpClientTest, MultipartPostOfAMissingFileSendsNothing) {
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("100 ok"); });
  const std::string missing = (home.path() / "nothing.png").string();
  HttpClient client;
  // One file that cannot be read fails the whole Post, and the server must not see even the start
  // of a body.
  EXPECT_FALSE(client.Post(server.base_url().c_str(), HttpForm{{}, {{"ss", missing.c_str(), 0}}}));
  client.Close();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, StatusCallsReachTheHookOfTheClientThatOwnsTheHandle) {
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("x"); });
  // Declared before the clients, so that the vectors outlive the hooks that write to them.
  std::vector<uint32_t> first_calls, second_calls;
  HttpClient first, second;
  first.SetStatusHook([&](platform::net::Session*, uintptr_t, uint32_t status, const void*, uint32_t) {
    first_calls.push_back(status);
  });
  second.SetStatusHook([&](platform::net::Session*, uintptr_t, uint32_t status, const void*, uint32_t) {
    second_calls.push_back(status);
  });
  ASSERT_TRUE(second.OpenUrl(server.base_url().c_str()));
  // The first client has a hook but no request of its own. If hooks were shared between clients,
  // the second client's calls would turn up here.
  EXPECT_TRUE(first_calls.empty());
  EXPECT_EQ(second_calls, (std::vector<uint32_t>{platform::net::kStatusRequestSent,
                                                 platform::net::kStatusResponseReceived}));
  second.Close();
  first.Close();
  EXPECT_FALSE(first.OpenUrl(server.base_url().c_str()));  // closed clients make no requests
}

}  // namespace
