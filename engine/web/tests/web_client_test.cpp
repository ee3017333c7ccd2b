/*
 * Runs the web client against real sockets and files on the local machine and checks how requests
 * end: status, error text, body, log lines and callbacks. A fixture gives each test a fresh HTTP
 * server, a port that refuses, a port that never answers and a temporary directory. A table of
 * cases goes through one blocking test, which builds a URL from the case and compares the finished
 * request with the expected row. The remaining tests drive the client by hand, since requests
 * finish and callbacks fire inside poll(), and cover callback timing, cancelling and a request
 * that outlives its client.
 */
#include "engine/web/web_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Body limit given to the client under test. The expected error texts in the case table spell it
// out as 1024, so changing it means changing those rows too.
constexpr std::size_t kCap = 1024;

// An HTTP server on 127.0.0.1 inside the test process, with the routes the cases need.
class LoopbackServer {
 public:
  LoopbackServer() {
    // An idle kept-alive connection is dropped after one second, which limits how long it can
    // occupy one of the server's worker threads.
    server_.set_keep_alive_timeout(1);
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello, yard", "text/plain");
    });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("server broke", "text/plain");
    });
    server_.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kCap, 'x'), "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // 1,048,576 bytes, 1024 times the cap. set_content announces the length, so the size is
      // known before the body arrives.
      res.set_content(std::string(1 << 20, 'x'), "text/plain");
    });
    // No Content-Length: only the running count can catch this one.
    server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      // The provider is called again until done() ends the body. `sent` belongs to this one
      // response, so each request starts from zero: calls 1 to 16 write 64 KiB each, 1 MiB in
      // total, and call 17 finishes.
      res.set_chunked_content_provider("text/plain", [sent = 0](size_t, httplib::DataSink& sink) mutable {
        const std::string chunk(64 * 1024, 'x');
        if (sent++ < 16) return sink.write(chunk.data(), chunk.size());
        sink.done();
        return true;
      });
    });
    server_.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // The number in the path is the count of hops still to come: /redirect/2 leads to
      // /redirect/1, then /redirect/0, which answers "arrived". The route's pattern admits digits
      // only.
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("arrived", "text/plain");
      } else {
        res.set_redirect("/redirect/" + std::to_string(left - 1));
      }
    });
    server_.Get("/to-metadata", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://169.254.169.254/latest/meta-data/");
    });
    server_.Get("/to-private", [](const httplib::Request&, httplib::Response& res) {
      // The IPv6 counterpart: fe80::/10 is link-local, and the brackets are how a URL writes an
      // IPv6 host.
      res.set_redirect("http://[fe80::1]/");
    });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });

    // The system picks a free port, so test processes running side by side do not collide. Binding
    // before the thread starts means port_ is set before url() can be called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would be lost and join() would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // stop() makes listen_after_bind() return, which lets join() finish. Destroying the thread
    // without joining it would end the process.
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A TCP socket on 127.0.0.1. Bound but not listening, connects to its port are
// refused (and no other process can take the port meanwhile). Listening but
// never accepting, the kernel completes the handshake and nobody ever answers.
class RawSocket {
 public:
  explicit RawSocket(bool listening) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    // The port stays zero, which asks the kernel for a free one. getsockname() then overwrites
    // this struct with the address really bound, and the port is read from there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The order matters: the port is known only after bind(), and listen() is reached only for the
    // silent variant.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        (listening && listen(fd_, 8) != 0)) {
      ADD_FAILURE() << "cannot set up a loopback socket";
    }
    port_ = ntohs(address.sin_port);
  }
  ~RawSocket() { close(fd_); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config.xml"; }

 private:
  int fd_;
  int port_ = 0;
};

// Files for the file:// cases, removed afterwards.
class TempFiles {
 public:
  TempFiles() {
    std::string pattern = (fs::temp_directory_path() / "by-web-XXXXXX").string();
    // mkdtemp() replaces the six X characters in place, so it needs a writable string and not a
    // literal.
    dir_ = mkdtemp(pattern.data());
    std::ofstream(dir_ / "small.txt") << "local text";
    // 4096 bytes, four times the cap. Both streams are temporaries that close at the end of their
    // statement, so the contents are on disk before a test reads them.
    std::ofstream(dir_ / "big.bin") << std::string(4 * kCap, 'x');
  }
  ~TempFiles() { fs::remove_all(dir_); }
  std::string url(const std::string& name) const { return "file://" + (dir_ / name).string(); }

 private:
  fs::path dir_;
};

// Limits short enough that a stalled transfer fails within the test's patience; cases that must
// time out pass a smaller total.
WebOptions testOptions(long totalMs = 2000) {
  WebOptions options;
  options.connectTimeoutMs = 1000;
  options.totalTimeoutMs = totalMs;
  options.maxBodyBytes = kCap;
  return options;
}

// Polls like the frame loop does until the condition holds; false after 5 s.
bool pollUntil(WebClient& client, const std::function<bool()>& condition) {
  // The condition is tested before each poll, so one that already holds returns true without
  // polling. Five seconds leaves room beyond the 2000 ms default total timeout.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    client.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Built anew for each test. A client declared in a test body is destroyed before these members, so
// the server and sockets are still there while it shuts down.
class WebFixture : public ::testing::Test {
 protected:
  LoopbackServer server;
  RawSocket refusing{false};
  RawSocket silent{true};
  TempFiles files;
};

// Says what FetchCase::path is joined to; Refusing and Silent ignore the path.
enum class Target { Server, ServerUpperScheme, Refusing, Silent, File, Raw };

struct FetchCase {
  const char* name;
  Target target;
  std::string path;  // server path, file name, or the whole URL for Raw
  bool succeeded;
  long status;
  std::string error;
  std::string body;
  // Last and defaulted so that rows can leave it out; only the silent server case sets it, to 300
  // ms.
  long totalMs = 2000;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

// A status of 0 means no HTTP response was received, as for files, refused URLs and failed
// connections. A refused redirect keeps the 302 that asked for it, and an oversized body keeps its
// 200 but is left empty. Five redirects pass and six fail, which pins the limit.
const FetchCase kFetchCases[] = {
    {"Ok", Target::Server, "/hello", true, 200, "", "hello, yard"},
    {"SchemeMatchedWithoutCase", Target::ServerUpperScheme, "/hello", true, 200, "", "hello, yard"},
    {"NoContent", Target::Server, "/empty", true, 204, "", ""},
    {"NotFoundKeepsBody", Target::Server, "/missing", false, 404, "HTTP 404", "no such page"},
    {"ServerErrorKeepsBody", Target::Server, "/broken", false, 500, "HTTP 500", "server broke"},
    {"ConnectionRefused", Target::Refusing, "", false, 0, "connection refused", ""},
    {"SilentServerTimesOut", Target::Silent, "", false, 0, "timed out", "", 300},
    {"BodyAtCap", Target::Server, "/exact", true, 200, "", std::string(kCap, 'x')},
    {"AnnouncedBodyOverCap", Target::Server, "/big", false, 200, "body exceeds 1024 bytes", ""},
    {"ChunkedBodyOverCap", Target::Server, "/big-chunked", false, 200, "body exceeds 1024 bytes", ""},
    {"ThreeRedirects", Target::Server, "/redirect/3", true, 200, "", "arrived"},
    {"FiveRedirects", Target::Server, "/redirect/5", true, 200, "", "arrived"},
    {"SixRedirects", Target::Server, "/redirect/6", false, 302, "too many redirects", ""},
    {"RedirectLoop", Target::Server, "/loop", false, 302, "too many redirects", ""},
    {"RedirectToFile", Target::Server, "/to-file", false, 302, "redirect to a scheme not allowed", ""},
    {"RedirectToLinkLocalV4", Target::Server, "/to-metadata", false, 302,
     "redirect to a link-local address refused", ""},
    {"RedirectToLinkLocalV6", Target::Server, "/to-private", false, 302,
     "redirect to a link-local address refused", ""},
    {"FileRead", Target::File, "small.txt", true, 0, "", "local text"},
    {"FileMissing", Target::File, "missing.txt", false, 0, "cannot read file", ""},
    {"FileOverCap", Target::File, "big.bin", false, 0, "body exceeds 1024 bytes", ""},
    {"FtpRefused", Target::Raw, "ftp://127.0.0.1/config.xml", false, 0, "scheme not allowed: ftp", ""},
    {"GopherRefused", Target::Raw, "gopher://127.0.0.1/", false, 0, "scheme not allowed: gopher", ""},
    {"PlainPathRefused", Target::Raw, "/tmp/config.xml", false, 0, "not a URL: no scheme", ""},
    {"EmptyRefused", Target::Raw, "", false, 0, "not a URL: empty", ""},
    {"SpaceRefused", Target::Server, "/a b", false, 0, "malformed URL: space or control character", ""},
};

class FetchTest : public WebFixture, public ::testing::WithParamInterface<FetchCase> {
 protected:
  std::string urlFor(const FetchCase& c) const {
    switch (c.target) {
      case Target::Server:
        return server.url(c.path);
      case Target::ServerUpperScheme:
        return "HTTP" + server.url(c.path).substr(4);
      case Target::Refusing:
        return refusing.url();
      case Target::Silent:
        return silent.url();
      case Target::File:
        return files.url(c.path);
      case Target::Raw:
        return c.path;
    }
    // Every enumerator returns above; this covers a value outside the enum.
    return {};
  }
};

TEST_P(FetchTest, EndsAsExpected) {
  const FetchCase& c = GetParam();
  WebClient client(testOptions(c.totalMs));
  const auto started = Clock::now();
  const std::shared_ptr<WebRequest> request = client.getBlocking(urlFor(c));

  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->succeeded(), c.succeeded);
  EXPECT_EQ(request->httpStatus(), c.status);
  EXPECT_EQ(request->error(), c.error);
  EXPECT_EQ(request->body(), c.body);
  EXPECT_EQ(request->bytes().size(), c.body.size());
  EXPECT_EQ(client.pending(), 0u);
  // Equal to the default total timeout, so a case that ended only by running into that timeout
  // would fail here even if its other values matched.
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
}

// Each case's name becomes part of the test's name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FetchTest, ::testing::ValuesIn(kFetchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each hop is a line in the game's log; a refused one is a warning naming the URL.
TEST_F(WebFixture, RedirectHopsAndRefusalsAreLogged) {
  std::vector<std::string> lines;
  // The sink writes to a local vector by reference, so it has to be detached before the test
  // returns.
  const int handle = Log::attach([&](std::string_view line) { lines.emplace_back(line); });
  Log::setStderr(false);
  WebClient client(testOptions());
  EXPECT_TRUE(client.getBlocking(server.url("/redirect/2"))->succeeded());
  EXPECT_FALSE(client.getBlocking(server.url("/to-metadata"))->succeeded());
  Log::setStderr(true);
  Log::detach(handle);
  const std::vector<std::string> expected = {
      "web: redirect 302 from " + server.url("/redirect/2") + " to " + server.url("/redirect/1"),
      "web: redirect 302 from " + server.url("/redirect/1") + " to " + server.url("/redirect/0"),
      "web: redirect 302 from " + server.url("/to-metadata") + " to http://169.254.169.254/latest/meta-data/",
      "web: " + server.url("/to-metadata") + ": redirect to a link-local address refused",
  };
  // Comparing the whole list also checks the order and that nothing else was logged. The metadata
  // request gives two lines: the hop, then its refusal.
  EXPECT_EQ(lines, expected);
}

TEST_F(WebFixture, RequestsRunTogetherAndEachCallbackFiresOnce) {
  WebClient client(testOptions());
  const auto hello = client.get(server.url("/hello"));
  const auto redirected = client.get(server.url("/redirect/2"));
  const auto refused = client.get("gopher://127.0.0.1/");
  // get() only queues: even the gopher URL, which can never be fetched, counts among the three
  // pending requests.
  EXPECT_FALSE(hello->isDone());
  EXPECT_EQ(client.pending(), 3u);

  int calls[3] = {};
  const std::shared_ptr<WebRequest> requests[3] = {hello, redirected, refused};
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value because the callback runs after the loop has moved on; the
    // arrays outlive the callbacks and are captured by reference.
    requests[i]->onDone([&, i](const WebRequest& done) {
      ++calls[i];
      EXPECT_EQ(&done, requests[i].get());
      EXPECT_TRUE(done.isDone());
    });
  }
  ASSERT_TRUE(pollUntil(client, [&] { return client.pending() == 0; }));
  // Extra polls after everything has finished would expose a callback that fires twice.
  for (int i = 0; i < 5; ++i) client.poll();

  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls[2], 1);
  EXPECT_EQ(hello->body(), "hello, yard");
  EXPECT_EQ(redirected->body(), "arrived");
  EXPECT_EQ(refused->error(), "scheme not allowed: gopher");
}

TEST_F(WebFixture, RefusedUrlIsDoneOnTheNextPollNotInGet) {
  WebClient client(testOptions());
  // The refusal is held back until poll() so that the caller has time to attach a callback, as it
  // would for a request that really runs.
  const auto request = client.get("javascript:alert(1)");
  int calls = 0;
  request->onDone([&](const WebRequest&) { ++calls; });
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(calls, 0);

  client.poll();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->error(), "scheme not allowed: javascript");
  EXPECT_EQ(calls, 1);
}

TEST_F(WebFixture, CallbackSetWhenDoneFiresOnTheNextPoll) {
  WebClient client(testOptions());
  const auto request = client.getBlocking(server.url("/hello"));
  int calls = 0;
  // The request finished before it had a callback, so this one must be delivered by the next
  // poll(), neither at once inside onDone() nor again later.
  request->onDone([&](const WebRequest&) { ++calls; });
  EXPECT_EQ(calls, 0);
  client.poll();
  EXPECT_EQ(calls, 1);
  client.poll();
  EXPECT_EQ(calls, 1);
}

TEST_F(WebFixture, CallbackMayStartTheNextRequest) {
  WebClient client(testOptions());
  std::shared_ptr<WebRequest> second;
  // The returned pointer is dropped at once, so the request must be kept alive elsewhere until its
  // callback has run. The callback calls get() from inside poll(), so the client must accept new
  // requests while delivering.
  client.get(server.url("/hello"))->onDone([&](const WebRequest& first) {
    if (first.succeeded()) second = client.get(server.url("/redirect/1"));
  });
  // `second` is null until the first callback runs, hence the check before it is used.
  ASSERT_TRUE(pollUntil(client, [&] { return second && second->isDone(); }));
  EXPECT_TRUE(second->succeeded());
  EXPECT_EQ(second->body(), "arrived");
}

TEST_F(WebFixture, CancelAllStopsTransfersAndDropsCallbacks) {
  WebClient client(testOptions());
  const auto finished = client.getBlocking(server.url("/hello"));
  const auto stalled = client.get(silent.url());
  client.poll();  // the stalled request is now in flight
  const auto refused = client.get("ftp://127.0.0.1/");
  int calls = 0;
  // Each callback is waiting in another place: due on the next poll, in flight, refused in get().
  for (const auto& request : {finished, stalled, refused})
    request->onDone([&](const WebRequest&) { ++calls; });

  // Unfinished requests end as "cancelled", while the finished one keeps its result and loses only
  // its undelivered callback.
  client.cancelAll();
  EXPECT_EQ(client.pending(), 0u);
  EXPECT_EQ(stalled->error(), "cancelled");
  EXPECT_EQ(refused->error(), "cancelled");
  EXPECT_TRUE(finished->succeeded());
  for (int i = 0; i < 3; ++i) client.poll();
  EXPECT_EQ(calls, 0);
}

TEST_F(WebFixture, RequestOutlivesItsClient) {
  std::shared_ptr<WebRequest> request;
  {
    // The inner scope destroys the client while the transfer is in flight; the shared pointer
    // outside keeps the request.
    WebClient client(testOptions());
    request = client.get(silent.url());
    client.poll();
  }
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->error(), "cancelled");
  // Setting a callback now must neither run it nor reach for the destroyed client.
  request->onDone([](const WebRequest&) { ADD_FAILURE() << "no client left to fire it"; });
}

}  // namespace
}  // namespace engine
