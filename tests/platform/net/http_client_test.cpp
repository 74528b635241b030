/*
 * Runs the HTTP client against a real loopback server and checks what each kind of answer turns
 * into. A test starts a request, then pumps Poll on its own thread until the callback has stored a
 * result, because completions are delivered only there. One server serves the whole suite, while
 * each fixture test gets a fresh client. Later tests turn to lifetimes: requests begun, cancelled
 * or dropped around a callback. The last one holds the offline service to the same delivery rule.
 */
#include "platform/net/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "local_server.h"
#include "platform/net/null_http_service.h"

namespace fs {

// Failure messages name the status instead of dumping its bytes.
void PrintTo(HttpStatus status, std::ostream* os) { *os << HttpStatusName(status); }

namespace {

using Clock = std::chrono::steady_clock;
using test::LocalServer;
using ::testing::HasSubstr;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Polls as a frame loop would, until `done` or the bound runs out.
bool PollUntil(HttpService& http, const std::function<bool()>& done, double boundSeconds = 5.0) {
  const auto start = Clock::now();
  while (!done()) {
    if (SecondsSince(start) > boundSeconds) return false;
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The condition never holds, so this polls for the whole time and the false result is expected. It
// gives an unwanted callback the chance to show up.
void PollFor(HttpService& http, double seconds) {
  PollUntil(http, [] { return false; }, seconds);
}

// The total stays below the 8 second bound of the fetch helpers, so a stuck transfer ends through
// the client's own timeout and still reports a status.
HttpOptions ShortOptions() {
  HttpOptions opts;
  opts.connectTimeoutSeconds = 2.0;
  opts.totalTimeoutSeconds = 4.0;
  return opts;
}

// Tests share the server through a static pointer, but gtest builds a new fixture object, and so a
// new client, for each test; no request carries over to the next.
class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A proxy from the environment must not stand between us and 127.0.0.1.
    setenv("no_proxy", "127.0.0.1", 1);
    // Both spellings are set because libcurl reads either, and before the server's thread starts,
    // because setenv must not run beside another thread that reads the environment.
    setenv("NO_PROXY", "127.0.0.1", 1);
    server = new LocalServer();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  // Waits until the callback has filled `result`. A timeout fails the test and yields a default
  // result, so callers can go on reading its fields.
  HttpTextResult FetchText(const std::string& url, HttpOptions opts = ShortOptions()) {
    std::optional<HttpTextResult> result;
    int calls = 0;
    client.GetText(url, opts, [&](const HttpTextResult& r) {
      result = r;
      ++calls;
    });
    EXPECT_TRUE(PollUntil(client, [&] { return result.has_value(); }, 8.0)) << url;
    // Another 20 ms of polling after the first completion, so a second callback for the same
    // request would raise the count to 2.
    PollFor(client, 0.02);
    EXPECT_EQ(calls, 1) << "exactly one completion for " << url;
    EXPECT_EQ(client.InFlight(), 0u);
    return result.value_or(HttpTextResult{});
  }

  HttpImageResult FetchImage(const std::string& url, HttpOptions opts = ShortOptions()) {
    std::optional<HttpImageResult> result;
    client.GetImage(url, opts, [&](const HttpImageResult& r) { result = r; });
    EXPECT_TRUE(PollUntil(client, [&] { return result.has_value(); }, 8.0)) << url;
    return result.value_or(HttpImageResult{});
  }

  static LocalServer* server;
  HttpClient client;
};

LocalServer* HttpClientTest::server = nullptr;

TEST_F(HttpClientTest, TextBodyArrives) {
  const HttpTextResult r = FetchText(server->Url("/text"));
  EXPECT_EQ(r.status, HttpStatus::Success) << r.error;
  EXPECT_EQ(r.httpCode, 200);
  EXPECT_EQ(r.text, "<catalogue/>");
  EXPECT_EQ(r.error, "");
}

TEST_F(HttpClientTest, UpperCaseSchemeIsStillHttp) {
  std::string url = server->Url("/text");
  url.replace(0, 4, "HTTP");
  EXPECT_EQ(FetchText(url).status, HttpStatus::Success);
}

// The route sends a short HTML body with each code, so an empty text shows that the client dropped
// it, not that none came.
TEST_F(HttpClientTest, ErrorStatusesAreProtocolErrorsWithoutBody) {
  for (int code : {400, 403, 404, 500, 503}) {
    const HttpTextResult r = FetchText(server->Url("/status/" + std::to_string(code)));
    EXPECT_EQ(r.status, HttpStatus::ProtocolError) << code;
    EXPECT_EQ(r.httpCode, code);
    EXPECT_TRUE(r.text.empty()) << r.text.size() << " bytes; an error page is not content";
    EXPECT_THAT(r.error, HasSubstr(std::to_string(code)));
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimit) {
  // /chain/5 answers with five redirects, from 5 down to 0, and then the body; /chain/6 needs one
  // more and runs past the default limit.
  EXPECT_EQ(FetchText(server->Url("/chain/5")).text, "end of chain");

  const HttpTextResult tooLong = FetchText(server->Url("/chain/6"));
  EXPECT_EQ(tooLong.status, HttpStatus::ProtocolError);

  const HttpTextResult loop = FetchText(server->Url("/loop"));
  EXPECT_EQ(loop.status, HttpStatus::ProtocolError);

  HttpOptions none = ShortOptions();
  none.maxRedirects = 0;
  EXPECT_EQ(FetchText(server->Url("/chain/1"), none).status, HttpStatus::ProtocolError);
}

// A followed ftp redirect would meet a closed port and end as a ConnectionError, and a followed
// file redirect could yield text. ProtocolError with no text means the scheme itself was turned
// down.
TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused) {
  for (const char* path : {"/redirect/file", "/redirect/ftp"}) {
    const HttpTextResult r = FetchText(server->Url(path));
    EXPECT_EQ(r.status, HttpStatus::ProtocolError) << path;
    EXPECT_TRUE(r.text.empty()) << r.text.size() << " bytes from " << path;
  }
}

// Needs no server: the function maps the scheme of the first URL to the list that redirects may
// use. Plain http may move up to https, but https may not move down.
TEST(RedirectProtocols, AnHttpsRequestMayOnlyBeRedirectedToHttps) {
  EXPECT_STREQ(RedirectProtocolsFor("https://farestage.example.org/c.xml"), "https");
  EXPECT_STREQ(RedirectProtocolsFor("HTTPS://farestage.example.org/c.xml"), "https");
  EXPECT_STREQ(RedirectProtocolsFor("http://127.0.0.1:8080/c.xml"), "http,https");
}

TEST_F(HttpClientTest, ConnectionRefusedIsConnectionError) {
  const HttpTextResult r = FetchText("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/");
  EXPECT_EQ(r.status, HttpStatus::ConnectionError);
  EXPECT_EQ(r.httpCode, 0);
  EXPECT_NE(r.error, "");
}

// The kernel completes the handshake from the listen backlog, so connecting succeeds and it is the
// total timeout of 1 second that has to end the wait.
TEST_F(HttpClientTest, SilentServerTimesOutWithinTheDeadline) {
  test::SilentServer silent;
  HttpOptions opts;
  opts.totalTimeoutSeconds = 1.0;
  const auto start = Clock::now();
  const HttpTextResult r = FetchText(silent.Url(), opts);
  const double elapsed = SecondsSince(start);
  EXPECT_EQ(r.status, HttpStatus::ConnectionError);
  // The lower bound rules out an early failure such as a refused connection, with 0.1 s of slack
  // for the timer.
  EXPECT_GE(elapsed, 0.9);
  EXPECT_LT(elapsed, 3.0);
}

TEST_F(HttpClientTest, TricklingServerIsCutOff) {
  struct Case {
    const char* name;
    double totalSeconds;
    long lowSpeedSeconds;
  };
  // Either guard alone must end the transfer: the low-speed limit while the
  // total budget is still far off, and the total budget on its own.
  for (const Case& c : {Case{"low speed", 30.0, 1}, Case{"total", 1.0, 30}}) {
    HttpOptions opts;
    opts.totalTimeoutSeconds = c.totalSeconds;
    // The route sends one byte every 200 ms, about 5 bytes per second, so this floor of 100 is
    // missed from the start.
    opts.lowSpeedBytesPerSecond = 100;
    opts.lowSpeedSeconds = c.lowSpeedSeconds;
    const auto start = Clock::now();
    const HttpTextResult r = FetchText(server->Url("/trickle"), opts);
    EXPECT_EQ(r.status, HttpStatus::ConnectionError) << c.name;
    EXPECT_LT(SecondsSince(start), 3.5) << c.name;
    EXPECT_TRUE(r.text.empty()) << r.text.size() << " bytes, " << c.name;
  }
}

TEST_F(HttpClientTest, OversizedBodiesStopAtTheCap) {
  const HttpTextResult announced = FetchText(server->Url("/big"));
  EXPECT_EQ(announced.status, HttpStatus::DataProcessingError);
  EXPECT_THAT(announced.error, HasSubstr("1048576"));

  // The body is chunked, so no length warns the client; it has to count bytes as they come in.
  const HttpTextResult endless = FetchText(server->Url("/endless"));
  EXPECT_EQ(endless.status, HttpStatus::DataProcessingError);
  EXPECT_TRUE(endless.text.empty()) << endless.text.size() << " bytes";
  // Socket buffers let the server run somewhat ahead of us, not to the end.
  EXPECT_LT(server->EndlessBytesSent(), LocalServer::kEndlessTotalBytes / 2);

  HttpOptions small = ShortOptions();
  small.maxTextBytes = 12;  // exactly "<catalogue/>"
  EXPECT_EQ(FetchText(server->Url("/text"), small).status, HttpStatus::Success);
  // One byte short of the body. The cap is inclusive: 12 passes for 12 bytes, 11 does not.
  small.maxTextBytes = 11;
  EXPECT_EQ(FetchText(server->Url("/text"), small).status, HttpStatus::DataProcessingError);
}

TEST_F(HttpClientTest, NonWebAddressesAreRefusedOnTheNextPoll) {
  // The NUL case gives its length of 19 explicitly: 17 characters up to the slash, the NUL and the
  // x. Without it the string would stop at the NUL and be an ordinary address.
  const std::vector<std::string> refused = {
      "file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "javascript:alert(1)",
      "", "http://", "127.0.0.1/text", "http://127.0.0.1/a b", std::string("http://127.0.0.1/\0x", 19),
      "http://127.0.0.1/\r\nHost: evil"};
  for (const std::string& url : refused) {
    std::optional<HttpTextResult> result;
    client.GetText(url, ShortOptions(), [&](const HttpTextResult& r) { result = r; });
    EXPECT_FALSE(result.has_value()) << "never inside the call: " << url;
    // A refused request still counts as in flight until its callback has been delivered.
    EXPECT_EQ(client.InFlight(), 1u);
    client.Poll();
    ASSERT_TRUE(result.has_value()) << url;
    EXPECT_EQ(result->status, HttpStatus::ProtocolError) << url;
    EXPECT_EQ(result->httpCode, 0);
    EXPECT_NE(result->error, "");
  }
  std::optional<HttpImageResult> image;
  client.GetImage("file:///etc/passwd", {}, [&](const HttpImageResult& r) { image = r; });
  client.Poll();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->status, HttpStatus::ProtocolError);
}

TEST_F(HttpClientTest, PngAndJpegDecodeToRgba) {
  const HttpImageResult png = FetchImage(server->Url("/image.png"));
  ASSERT_EQ(png.status, HttpStatus::Success) << png.error;
  EXPECT_EQ(png.image.width, 3);
  EXPECT_EQ(png.image.height, 2);
  ASSERT_EQ(png.image.rgba.size(), 3u * 2u * 4u);
  for (size_t i = 0; i < png.image.rgba.size(); i += 4) {
    EXPECT_THAT(std::vector<uint8_t>(png.image.rgba.begin() + i, png.image.rgba.begin() + i + 4),
                ::testing::ElementsAre(200, 10, 30, 255));
  }

  const HttpImageResult jpeg = FetchImage(server->Url("/image.jpg"));
  ASSERT_EQ(jpeg.status, HttpStatus::Success) << jpeg.error;
  EXPECT_EQ(jpeg.image.width, 16);
  EXPECT_EQ(jpeg.image.height, 8);
  ASSERT_EQ(jpeg.image.rgba.size(), 16u * 8u * 4u);
  // Lossy, so near the colour rather than on it.
  EXPECT_NEAR(jpeg.image.rgba[0], 20, 8);
  EXPECT_NEAR(jpeg.image.rgba[1], 120, 8);
  EXPECT_NEAR(jpeg.image.rgba[2], 220, 8);
  EXPECT_EQ(jpeg.image.rgba[3], 255);
}

TEST_F(HttpClientTest, BadImagesAreDataProcessingErrors) {
  struct Case {
    const char* path;
    const char* errorPart;
  };
  // /wide.png is 2049 pixels wide, /garbage is HTML labelled image/png, /broken.png has a good
  // header with junk behind it, and /big exceeds the image cap of 2097152 bytes.
  for (const Case& c : {Case{"/wide.png", "2049x1"}, Case{"/garbage", "not a PNG or JPEG"},
                        Case{"/broken.png", "not decodable"}, Case{"/big", "2097152"}}) {
    const HttpImageResult r = FetchImage(server->Url(c.path));
    EXPECT_EQ(r.status, HttpStatus::DataProcessingError) << c.path;
    EXPECT_THAT(r.error, HasSubstr(c.errorPart)) << c.path;
    EXPECT_TRUE(r.image.rgba.empty()) << c.path;
  }
  // An error status stays a protocol error for images too.
  EXPECT_EQ(FetchImage(server->Url("/status/404")).status, HttpStatus::ProtocolError);
}

TEST_F(HttpClientTest, ImageLimitsAreSettable) {
  HttpOptions opts = ShortOptions();
  // The 3 x 2 image breaks a limit of 2 by its width alone; the 2049 x 1 one, refused by default,
  // passes under 4096.
  opts.maxImageSide = 2;
  EXPECT_EQ(FetchImage(server->Url("/image.png"), opts).status, HttpStatus::DataProcessingError);
  opts.maxImageSide = 4096;
  EXPECT_EQ(FetchImage(server->Url("/wide.png"), opts).status, HttpStatus::Success);
}

TEST_F(HttpClientTest, CallbacksRunOnlyInsidePollOnThePollingThread) {
  bool done = false;
  bool insidePoll = false;
  std::thread::id callbackThread;
  client.GetText(server->Url("/text"), ShortOptions(), [&](const HttpTextResult&) {
    done = true;
    callbackThread = std::this_thread::get_id();
    EXPECT_TRUE(insidePoll);
  });
  // Time for the server to answer; without Poll nothing may happen.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);
  const auto start = Clock::now();
  while (!done && SecondsSince(start) < 5.0) {
    // The flag is up only while Poll runs, so a callback made between two polls would find it
    // down.
    insidePoll = true;
    client.Poll();
    insidePoll = false;
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, CallbackMayStartTheNextRequest) {
  std::optional<HttpImageResult> image;
  bool textDone = false;
  client.GetText(server->Url("/text"), ShortOptions(), [&](const HttpTextResult& r) {
    textDone = r.status == HttpStatus::Success;
    // Added while Poll is still delivering the text, so Poll must cope with its set of requests
    // growing under it.
    client.GetImage(server->Url("/image.png"), ShortOptions(), [&](const HttpImageResult& i) { image = i; });
  });
  ASSERT_TRUE(PollUntil(client, [&] { return image.has_value(); }));
  EXPECT_TRUE(textDone);
  EXPECT_EQ(image->status, HttpStatus::Success);
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  int calls = 0;
  auto count = [&](const HttpTextResult&) { ++calls; };
  // The trickling transfer would last until its 4 second total timeout, so it is still open when
  // the other two have called back and can be cancelled midway.
  const RequestId slow = client.GetText(server->Url("/trickle"), ShortOptions(), count);
  const RequestId refused = client.GetText("ftp://127.0.0.1/", ShortOptions(), count);
  const RequestId fast = client.GetText(server->Url("/text"), ShortOptions(), count);
  EXPECT_NE(slow, refused);
  ASSERT_TRUE(PollUntil(client, [&] { return calls == 2; })) << "the refused and the fast one";
  calls = 0;
  client.Cancel(fast);  // already delivered: harmless
  client.Cancel(12345);  // never issued: harmless

  const RequestId again = client.GetText("ftp://127.0.0.1/", ShortOptions(), count);
  client.Cancel(again);
  client.Cancel(slow);
  // No Poll in between: Cancel takes a request out of the count at once.
  EXPECT_EQ(client.InFlight(), 0u);
  PollFor(client, 0.5);
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, CancelFromACallbackStopsALaterCompletionOfTheSameBatch) {
  std::vector<int> order;
  // Captured by reference because the id is known only after the first callback has been created;
  // that callback reads it later, inside Poll.
  RequestId second = 0;
  client.GetText("ftp://a/", {}, [&](const HttpTextResult&) {
    order.push_back(1);
    client.Cancel(second);
  });
  second = client.GetText("ftp://b/", {}, [&](const HttpTextResult&) { order.push_back(2); });
  client.GetText("ftp://c/", {}, [&](const HttpTextResult&) { order.push_back(3); });
  // All three refusals are due in this one Poll. The first callback cancels the second, so a
  // cancel has to count even within a batch already being delivered.
  client.Poll();
  EXPECT_THAT(order, ::testing::ElementsAre(1, 3));
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsEveryCallback) {
  int calls = 0;
  {
    HttpClient local;
    // One transfer under way, one not yet started, one refusal waiting.
    local.GetText(server->Url("/trickle"), ShortOptions(), [&](const HttpTextResult&) { ++calls; });
    for (int i = 0; i < 5; ++i) local.Poll();
    local.GetImage(server->Url("/image.png"), ShortOptions(), [&](const HttpImageResult&) { ++calls; });
    local.GetText("file:///etc/passwd", {}, [&](const HttpTextResult&) { ++calls; });
    EXPECT_EQ(local.InFlight(), 3u);
  }
  EXPECT_EQ(calls, 0);
}

TEST(NullHttpServiceTest, FailsEveryRequestAsOfflineOnTheNextPoll) {
  NullHttpService http;
  std::vector<std::string> seen;
  http.GetText("https://example.invalid/catalogue.xml", {}, [&](const HttpTextResult& r) {
    seen.push_back("text " + std::string(HttpStatusName(r.status)));
    http.GetImage("https://example.invalid/a.png", {}, [&](const HttpImageResult& i) {
      seen.push_back("image " + std::string(HttpStatusName(i.status)));
    });
  });
  const RequestId dropped = http.GetText("https://example.invalid/x", {}, [&](const HttpTextResult&) {
    seen.push_back("cancelled");
  });
  http.Cancel(dropped);
  EXPECT_TRUE(seen.empty());
  http.Poll();
  EXPECT_THAT(seen, ::testing::ElementsAre("text ConnectionError"));
  EXPECT_EQ(http.InFlight(), 1u) << "the image asked for inside the callback waits a frame";
  http.Poll();
  EXPECT_THAT(seen, ::testing::ElementsAre("text ConnectionError", "image ConnectionError"));
  // The record keeps the cancelled request too: two texts and one image.
  EXPECT_EQ(http.Requested().size(), 3u);
}

}  // namespace
}  // namespace fs
