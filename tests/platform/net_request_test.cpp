/*
 * Checks HTTP requests against a small local server, and the splitting and joining of addresses
 * without a network. A network test usually gives the server a handler with a canned answer, opens
 * a request on the fixture's session, drains it with ReadAll and then looks at the last error or
 * at what the server received. Timeouts are set through a free function and not on a request, so
 * the fixture sets them before each test and restores the defaults afterwards.
 */
#include "platform/net/request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/net_errors.h"
#include "platform/net/url_parts.h"
#include "tests/platform/net_test_server.h"

namespace net = platform::net;
using net_test::Answer;
using net_test::Head;
using net_test::Reply;
using net_test::TinyHttpServer;

namespace {

class NetRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = net::Session::open();
    // A fatal failure here makes gtest skip the test body, so the tests can use the session
    // without checking it.
    ASSERT_NE(session, nullptr);
    net::set_timeouts({5000, 5000});
  }
  void TearDown() override { net::set_timeouts({}); }

  // Reads the whole body; false when a read failed.
  static bool ReadAll(net::Request& request, std::string& body) {
    // The buffer is smaller than the longest body on purpose of the loop: 5000 bytes need at least
    // 8 reads of 700. A successful read of zero bytes is the end, and after a failed read the body
    // keeps what came before it.
    char buffer[700];
    for (;;) {
      uint32_t n = 0;
      if (!request.read(buffer, sizeof buffer, n)) return false;
      if (n == 0) return true;
      body.append(buffer, n);
    }
  }

  std::unique_ptr<net::Session> session;
};

TEST_F(NetRequestTest, GetDeliversStatusLengthAndTheWholeBodyThenAnEnd) {
  const std::string body(5000, 'x');
  TinyHttpServer server([&](const net_test::ReceivedRequest&) { return Answer(body); });
  auto request = net::Request::open_url(*session, server.base_url() + "a/b?c=1");
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->status_code(), 200);
  uint64_t length = 0;
  ASSERT_TRUE(request->content_length(length));
  EXPECT_EQ(length, 5000u);
  std::string received;
  ASSERT_TRUE(ReadAll(*request, received));
  EXPECT_EQ(received, body);
  // Starting from 7 shows that the read at the end really writes the zero.
  uint32_t n = 7;
  char byte;
  EXPECT_TRUE(request->read(&byte, 1, n));  // the end stays the end
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].target, "/a/b?c=1");
}

TEST_F(NetRequestTest, BodyCutShortOfItsLengthFailsAfterTheBytesBeforeTheCut) {
  TinyHttpServer server([](const net_test::ReceivedRequest&) {
    // The head announces 1000 bytes but only 400 follow, so the end of the connection must count
    // as an error and not as the end of the body.
    return Reply{{Head(200, "OK", 1000) + std::string(400, 'y')}};
  });
  auto request = net::Request::open_url(*session, server.base_url());
  ASSERT_NE(request, nullptr);
  std::string received;
  EXPECT_FALSE(ReadAll(*request, received));
  EXPECT_EQ(received.size(), 400u);
  EXPECT_EQ(net::last_error(), net::kErrorConnectionAborted);
}

TEST_F(NetRequestTest, AnswerWithoutLengthHasNoContentLength) {
  TinyHttpServer server([](const net_test::ReceivedRequest&) {
    // No length is announced, so here the end of the connection is the normal end of the body and
    // ReadAll succeeds, unlike in the test above.
    return Reply{{Head(404, "Not Found", -1) + "gone"}};
  });
  auto request = net::Request::open_url(*session, server.base_url());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->status_code(), 404);
  uint64_t length = 1;
  EXPECT_FALSE(request->content_length(length));
  EXPECT_EQ(net::last_error(), net::kErrorHeaderNotFound);
  std::string received;
  EXPECT_TRUE(ReadAll(*request, received));
  EXPECT_EQ(received, "gone");
}

TEST_F(NetRequestTest, QueryAvailableWaitsForDataAndIsZeroAtTheEnd) {
  TinyHttpServer server([](const net_test::ReceivedRequest&) {
    // The body comes in two pieces with pauses, so how much is available at first depends on
    // timing; the test asks only for more than zero.
    Reply reply{{Head(200, "OK", 6), "abc", "def"}};
    reply.pause_ms = 100;
    return reply;
  });
  auto request = net::Request::open_url(*session, server.base_url());
  ASSERT_NE(request, nullptr);
  uint32_t available = 0;
  ASSERT_TRUE(request->query_available(available));
  EXPECT_GT(available, 0u);
  std::string received;
  ASSERT_TRUE(ReadAll(*request, received));
  EXPECT_EQ(received, "abcdef");
  ASSERT_TRUE(request->query_available(available));
  EXPECT_EQ(available, 0u);
}

TEST_F(NetRequestTest, StreamedPostSendsItsHeadersAndExactlyTheAnnouncedBody) {
  TinyHttpServer server([](const net_test::ReceivedRequest&) { return Answer("done"); });
  auto request = net::Request::open_post(*session, server.base_url() + "post.php?x=1");
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(request->add_header("Accept:*/*\r\n"));
  ASSERT_TRUE(request->add_header("X-Test: one\r\n"));
  ASSERT_TRUE(request->add_header("x-test: two\r\n"));  // replaces the first
  ASSERT_TRUE(request->add_header("Content-Type: application/octet-stream\r\n"));
  // A refused header must leave the request usable, as the sending below goes on with it.
  EXPECT_FALSE(request->add_header("no colon"));
  // The total is fixed at 10 here. After "hello" 5 bytes remain, so 8 more would make 13 and are
  // refused whole; were they counted, "world" would no longer fit. The early end_send must
  // likewise leave the request open for the missing 5 bytes.
  ASSERT_TRUE(request->begin_send(10));
  uint32_t written = 0;
  ASSERT_TRUE(request->write("hello", 5, written));
  EXPECT_EQ(written, 5u);
  EXPECT_FALSE(request->write("too long", 8, written));  // past the announced total
  EXPECT_FALSE(request->end_send());                      // 5 of 10 bytes
  ASSERT_TRUE(request->write("world", 5, written));
  ASSERT_TRUE(request->end_send());
  EXPECT_FALSE(request->add_header("Late: header"));
  std::string answer;
  ASSERT_TRUE(ReadAll(*request, answer));
  EXPECT_EQ(answer, "done");

  ASSERT_EQ(server.requests().size(), 1u);
  const net_test::ReceivedRequest received = server.requests()[0];
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.target, "/post.php?x=1");
  EXPECT_EQ(received.body, "helloworld");
  EXPECT_EQ(received.header("Accept"), "*/*");
  EXPECT_EQ(received.header("X-Test"), "two");
  EXPECT_EQ(received.header("Content-Length"), "10");
  // An Expect header would announce that the client may wait for an interim answer before it sends
  // the body.
  EXPECT_FALSE(received.has_header("Expect"));
}

TEST_F(NetRequestTest, AbortCheckEndsAWaitingReadPromptly) {
  TinyHttpServer server([](const net_test::ReceivedRequest&) {
    Reply reply{{Head(200, "OK", 100) + "start"}};
    reply.hold_ms = 4000;
    return reply;
  });
  auto request = net::Request::open_url(*session, server.base_url());
  ASSERT_NE(request, nullptr);
  // The flag is atomic because the canceller thread writes it while the abort check reads it
  // during the wait.
  std::atomic<bool> cancel{false};
  request->set_abort_check([&] { return cancel.load(); });
  char buffer[64];
  uint32_t n = 0;
  // The buffer has room for 64 bytes, yet this read must return with the 5 that have arrived; only
  // the next one has to wait.
  ASSERT_TRUE(request->read(buffer, sizeof buffer, n));
  EXPECT_EQ(std::string(buffer, n), "start");
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(request->read(buffer, sizeof buffer, n));
  const auto waited = std::chrono::steady_clock::now() - started;
  // The join comes before anything that could leave the test, since destroying a thread that is
  // still joinable ends the program.
  canceller.join();
  EXPECT_EQ(net::last_error(), net::kErrorOperationCancelled);
  // The limit lies between the cancel after 100 ms and the server's hold of 4000 ms, so passing it
  // means that the abort check ended the wait and not the server.
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

TEST_F(NetRequestTest, SilentServerTimesOutAndAClosedPortCannotConnect) {
  // Both values are below the 5000 the server holds back its answer, so the client gives up first.
  net::set_timeouts({2000, 1000});
  {
    TinyHttpServer server([](const net_test::ReceivedRequest&) {
      Reply reply;
      reply.hold_ms = 5000;
      return reply;
    });
    EXPECT_EQ(net::Request::open_url(*session, server.base_url()), nullptr);
    EXPECT_EQ(net::last_error(), net::kErrorTimeout);
  }
  uint16_t closed_port = 0;
  {
    // This server exists only to obtain a port number. Once the block ends it is gone, and the
    // port is expected to have no listener.
    TinyHttpServer server([](const net_test::ReceivedRequest&) { return Answer(""); }, 0, 0);
    closed_port = server.port();
  }
  ASSERT_NE(closed_port, 0);
  EXPECT_EQ(net::Request::open_url(*session, "http://127.0.0.1:" + std::to_string(closed_port) + "/"), nullptr);
  EXPECT_EQ(net::last_error(), net::kErrorCannotConnect);
}

TEST_F(NetRequestTest, OnlyHttpAndHttpsAreSpoken) {
  EXPECT_EQ(net::Request::open_url(*session, "file:///etc/passwd"), nullptr);
  EXPECT_EQ(net::last_error(), net::kErrorUnrecognizedScheme);
}

TEST_F(NetRequestTest, HttpsToAPlainServerFailsTheSecureChannel) {
  TinyHttpServer server([](const net_test::ReceivedRequest&) { return Answer("plain"); });
  auto request = net::Request::open_url(*session, "https://127.0.0.1:" + std::to_string(server.port()) + "/");
  // The failed handshake must already show when opening, as a null request, and not at the first
  // read.
  EXPECT_EQ(request, nullptr);
  EXPECT_EQ(net::last_error(), net::kErrorSecureChannel);
}

// The callback is a plain function without captures, so its reports go into this shared list,
// which a test has to clear before use.
std::vector<std::pair<uint32_t, int64_t>> reported_statuses;
void RecordStatus(net::Session*, uintptr_t, uint32_t status, const void* info, uint32_t length) {
  int64_t value = -1;
  // The length is checked before the cast, so the data is read only when it has the expected size.
  // A report of another kind, or of another size, keeps the value -1.
  if (status == net::kStatusResponseReceived && length == sizeof(int32_t)) value = *static_cast<const int32_t*>(info);
  if (status == net::kStatusRequestSent && length == sizeof(uint64_t)) value = static_cast<int64_t>(*static_cast<const uint64_t*>(info));
  reported_statuses.emplace_back(status, value);
}

TEST_F(NetRequestTest, StatusCallbackHearsTheRequestAndTheAnswer) {
  TinyHttpServer server([](const net_test::ReceivedRequest&) { return Answer("", 201, "Created"); });
  reported_statuses.clear();
  session->set_status_callback(&RecordStatus);
  auto request = net::Request::open_post(*session, server.base_url());
  ASSERT_TRUE(request->send("abc", 3));
  // The request goes before the session it was opened on, and the list is compared after both are
  // gone. The match is exact: 3 bytes sent, status 201, then a single closing report for the two
  // resets.
  request.reset();
  session.reset();
  const std::vector<std::pair<uint32_t, int64_t>> expected = {
      {net::kStatusRequestSent, 3}, {net::kStatusResponseReceived, 201}, {net::kStatusHandleClosing, -1}};
  EXPECT_EQ(reported_statuses, expected);
}

TEST(NetUrlPartsTest, SplitsAddressesAndRefusesWhatIsNotHttp) {
  struct Case {
    const char* url;
    bool ok;
    int scheme;
    const char* host;
    uint16_t port;
    const char* path;
    const char* extra;
  };
  // The cases fix these rules: a missing port becomes 80 or 443 by scheme, a missing path becomes
  // "/", and the extra part starts at the "?" or "#" and keeps that character. The scheme may be
  // in capitals, while the host's case and any ".." in the path stay as written.
  const Case cases[] = {
      {"http://example.com/a/b.php?x=1&y=2", true, net::kSchemeHttp, "example.com", 80, "/a/b.php", "?x=1&y=2"},
      {"https://example.com", true, net::kSchemeHttps, "example.com", 443, "/", ""},
      {"HTTP://Example.com:8080/info/marrowen_1/../ss_upload.php?p=1", true, net::kSchemeHttp, "Example.com", 8080,
       "/info/marrowen_1/../ss_upload.php", "?p=1"},
      {"http://127.0.0.1:1/x#frag", true, net::kSchemeHttp, "127.0.0.1", 1, "/x", "#frag"},
      {"ftp://example.com/file", false, 0, "", 0, "", ""},
      {"not an address", false, 0, "", 0, "", ""},
      {"", false, 0, "", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    net::UrlParts parts;
    ASSERT_EQ(net::split_url(c.url, parts), c.ok);
    // For a refused address only the result counts; the contents of parts are not examined.
    if (!c.ok) continue;
    EXPECT_EQ(parts.scheme_number, c.scheme);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.extra, c.extra);
  }
}

TEST(NetUrlPartsTest, ServerAddressJoinsObjectNames) {
  net::ServerAddress address{false, "127.0.0.1", 8080, "", ""};
  // A relative name gets the server's scheme, host and port, with a slash added if it has none,
  // while a full address comes back unchanged. The port is written out even when it is the
  // scheme's default, as with 443 below.
  EXPECT_EQ(address.url_for("/a?b=1"), "http://127.0.0.1:8080/a?b=1");
  EXPECT_EQ(address.url_for("http://other/x"), "http://other/x");
  address.secure = true;
  address.port = 443;
  EXPECT_EQ(address.url_for("a"), "https://127.0.0.1:443/a");
}

}  // namespace
