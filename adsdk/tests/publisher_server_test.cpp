// The publisher's folder server: what it serves, what it refuses, where it
// listens, its request log, and the brambleyard-publisher program around it.
#include "adsdk/publisher/publisher_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/tests/test_support.h"

// posix_spawn needs an environment for the child; POSIX leaves the declaration of this variable to
// the program.
extern char** environ;

namespace adsdk {
namespace {

namespace fs = std::filesystem;

// The length is given because the text holds zero bytes; built from the literal alone it would
// stop after 8 bytes. It is just the PNG signature and the start of a header, enough for comparing
// served bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A published folder `root` inside a scratch folder that also holds a file
// outside it, with links pointing in and out.
class PublishedFolder {
 public:
  PublishedFolder() : root(scratch / "root") {
    write(root / "adconfig.xml", "<LumoAds/>");
    write(root / "icons" / "moreadicons" / "com.example.game.png", kPng);
    write(root / "ICON.PNG", kPng);
    write(root / "data.json", "{}");
    write(root / "notes.bin", "raw");
    write(root / "empty.xml", "");
    write(root / "game" / "index.html", "<html></html>");
    write(root / "game" / "game.wasm", std::string("\0asm", 4));
    write(root / "game" / "game.js", "var Module;");
    write(root / ".env", "SECRET=1");
    write(scratch / "outside.txt", "private");
    write(scratch / "rootsibling" / "x.xml", "<sibling/>");
    fs::create_symlink(scratch / "outside.txt", root / "escape.txt");
    fs::create_directory_symlink(scratch.path(), root / "up");
    fs::create_symlink(root / "adconfig.xml", root / "inner-link.xml");
    // Its path starts with the root's path as a string, but it is not inside.
    fs::create_directory_symlink(scratch / "rootsibling", root / "sibling");
  }

  engine::test::TempFolder scratch;
  fs::path root;
};

// The server on a free port, serving on its own thread.
class RunningServer {
 public:
  explicit RunningServer(const fs::path& root, PublisherLimits limits = {})
      : server_(
            root,
            [this](const std::string& line) {
              const std::lock_guard lock(mutex_);
              lines_.push_back(line);
            },
            limits) {
    const std::optional<int> bound = server_.bind(0);
    if (!bound) ADD_FAILURE() << "cannot bind 127.0.0.1";
    port = bound.value_or(0);
    thread_ = std::thread([this] { server_.serve(); });
  }
  ~RunningServer() {
    server_.stop();
    thread_.join();
  }
  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_url_encode(false);  // paths go out exactly as the cases write them
    c.set_keep_alive(false);
    return c;
  }

  int port = 0;

 private:
  // The logger uses the lock and the lines, so both are declared before server_ and outlive it
  // when the members are destroyed in reverse order.
  std::mutex mutex_;
  std::vector<std::string> lines_;
  PublisherServer server_;
  std::thread thread_;
};

struct RequestCase {
  const char* name;
  const char* method;
  const char* path;
  int status;
  std::string contentType;  // checked when not empty
  std::string body;         // checked for 200
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class PublisherRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PublisherRequestTest, AnswersAsPublished) {
  PublishedFolder folder;
  RunningServer server(folder.root);
  httplib::Client client = server.client();
  const RequestCase& c = GetParam();
  const std::string method = c.method;
  httplib::Result result = method == "GET"    ? client.Get(c.path)
                           : method == "HEAD" ? client.Head(c.path)
                           : method == "POST" ? client.Post(c.path, "x", "text/plain")
                                              : client.Delete(c.path);
  // An empty result means no answer arrived at all; a refusal such as 403 is still a result.
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, c.status);
  if (!c.contentType.empty()) {
    EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType);
  }
  if (c.status == 200) {
    EXPECT_EQ(result->body, c.body);
  } else {
    // "private" is the content of outside.txt, so no refused answer may carry it.
    EXPECT_EQ(result->body.find("private"), std::string::npos);
  }
  if (c.status == 405) {
    EXPECT_EQ(result->get_header_value("Allow"), "GET");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PublisherRequestTest,
    ::testing::Values(
        RequestCase{"Document", "GET", "/adconfig.xml", 200, "application/xml", "<LumoAds/>"},
        RequestCase{"Icon", "GET", "/icons/moreadicons/com.example.game.png", 200, "image/png", kPng},
        RequestCase{"UpperCaseExtension", "GET", "/ICON.PNG", 200, "image/png", kPng},
        RequestCase{"Json", "GET", "/data.json", 200, "application/json", "{}"},
        RequestCase{"OtherKind", "GET", "/notes.bin", 200, "application/octet-stream", "raw"},
        RequestCase{"EmptyFile", "GET", "/empty.xml", 200, "", ""},
        RequestCase{"QueryIgnored", "GET", "/adconfig.xml?v=2", 200, "application/xml", "<LumoAds/>"},
        RequestCase{"EncodedName", "GET", "/adconfig%2Exml", 200, "application/xml", "<LumoAds/>"},
        RequestCase{"LinkInside", "GET", "/inner-link.xml", 200, "application/xml", "<LumoAds/>"},
        RequestCase{"Missing", "GET", "/nothing.xml", 404, "", ""},
        RequestCase{"Wasm", "GET", "/game/game.wasm", 200, "application/wasm", std::string("\0asm", 4)},
        RequestCase{"Script", "GET", "/game/game.js", 200, "text/javascript; charset=utf-8", "var Module;"},
        RequestCase{"FolderWithPage", "GET", "/game/", 200, "text/html; charset=utf-8", "<html></html>"},
        RequestCase{"Folder", "GET", "/icons", 404, "", ""},
        RequestCase{"RootFolder", "GET", "/", 404, "", ""},
        RequestCase{"DotDot", "GET", "/../outside.txt", 403, "", ""},
        RequestCase{"EncodedDotDot", "GET", "/%2e%2e/outside.txt", 403, "", ""},
        RequestCase{"EncodedSlashDotDot", "GET", "/icons%2F..%2F..%2Foutside.txt", 403, "", ""},
        RequestCase{"DotDotThatStaysInside", "GET", "/icons/../adconfig.xml", 403, "", ""},
        RequestCase{"LinkToSiblingWithSharedPrefix", "GET", "/sibling/x.xml", 403, "", ""},
        RequestCase{"LinkOut", "GET", "/escape.txt", 403, "", ""},
        RequestCase{"FolderLinkOut", "GET", "/up/outside.txt", 403, "", ""},
        RequestCase{"Hidden", "GET", "/.env", 403, "", ""},
        RequestCase{"EncodedNul", "GET", "/adconfig.xml%00.png", 400, "", ""},
        RequestCase{"Post", "POST", "/adconfig.xml", 405, "", ""},
        RequestCase{"Head", "HEAD", "/adconfig.xml", 405, "", ""},
        RequestCase{"Delete", "DELETE", "/adconfig.xml", 405, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PublisherServerTest, LogsOneLinePerRequest) {
  PublishedFolder folder;
  RunningServer server(folder.root);
  httplib::Client client = server.client();
  ASSERT_TRUE(client.Get("/adconfig.xml"));
  // Decoded, this path holds a line break followed by what looks like another log line. The logger
  // writes the break as %0D%0A again, so one request stays one line, while %20 appears as a space.
  ASSERT_TRUE(client.Get("/a%0D%0A127.0.0.1%20GET%20/forged"));  // CR LF in the path
  ASSERT_TRUE(client.Post("/adconfig.xml", "x", "text/plain"));

  // The logger runs after the answer has gone out, on the server's worker
  // threads, so the lines may come in any order; give them a moment.
  for (int i = 0; i < 200 && server.lines().size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<std::string> lines = server.lines();
  // Sorting fixes the order: % comes before d, so /a%0D comes ahead of /adconfig.xml, and GET
  // ahead of POST.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"127.0.0.1 GET /a%0D%0A127.0.0.1 GET /forged 404 10",
                                             "127.0.0.1 GET /adconfig.xml 200 10",
                                             "127.0.0.1 POST /adconfig.xml 405 19"}));
}

// /proc/net/tcp and tcp6 list listening sockets with their local address in
// hex; 0100007F:PORT is 127.0.0.1.
std::vector<std::string> listeningAddresses(int port) {
  std::vector<std::string> found;
  char portHex[8];
  // Four upper-case digits match the tables' form: port 8080 becomes 1F90.
  std::snprintf(portHex, sizeof portHex, "%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const size_t colon = local.rfind(':');
      // State 0A is a listening socket. Connections on the same port show other states and are
      // passed over.
      if (state == "0A" && colon != std::string::npos && local.substr(colon + 1) == portHex)
        found.push_back(local.substr(0, colon));
    }
  }
  return found;
}

TEST(PublisherServerTest, ListensOnLoopbackOnly) {
  PublishedFolder folder;
  RunningServer server(folder.root);
  if (!std::ifstream("/proc/net/tcp")) GTEST_SKIP() << "no /proc/net/tcp here";
  // Comparing the whole list also rules out a second listener; one on all IPv4 addresses would
  // show as 00000000.
  EXPECT_EQ(listeningAddresses(server.port), std::vector<std::string>{"0100007F"});
}

TEST(PublisherServerTest, StopBeforeServingIsNotLost) {
  PublishedFolder folder;
  PublisherServer server(folder.root, nullptr);
  ASSERT_TRUE(server.bind(0));
  // The request to stop must be remembered until serve is called; otherwise the next call would
  // hang the test.
  server.stop();
  EXPECT_TRUE(server.serve());  // returns instead of serving for good
}

TEST(PublisherServerTest, ASecondServerCannotHaveTheSamePort) {
  PublishedFolder folder;
  RunningServer first(folder.root);
  PublisherServer second(folder.root, nullptr);
  EXPECT_FALSE(second.bind(first.port)) << "both would serve, taking turns with the connections";
}

// A socket connected to the server on 127.0.0.1 from `from` (all of 127/8 is
// this machine, so clients can come from other addresses), or -1.
int connectFrom(int port, const char* from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// A connection to the server that sends `text` (maybe nothing) and then stays
// silent; from 127.0.0.2, so that it counts against another address than the
// normal clients'.
class SilentClient {
 public:
  SilentClient(int port, const std::string& text, const char* from = "127.0.0.2")
      : fd_(connectFrom(port, from)) {
    connected_ = fd_ >= 0;
    if (connected_ && !text.empty()) connected_ = ::send(fd_, text.data(), text.size(), 0) > 0;
  }
  ~SilentClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentClient(const SilentClient&) = delete;
  SilentClient& operator=(const SilentClient&) = delete;
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // Whether the server has closed the connection within `ms` (after an error
  // response, maybe).
  bool droppedWithin(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[512];
      if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

TEST(PublisherServerTest, SlowClientsAreTimedOutWhileOthersAreServed) {
  PublishedFolder folder;
  RunningServer server(folder.root);
  std::vector<std::unique_ptr<SilentClient>> slow;
  for (int i = 0; i < 200; ++i)  // half-open: connected, nothing sent
    slow.push_back(std::make_unique<SilentClient>(server.port, ""));
  for (int i = 0; i < 20; ++i)  // a request head begun and left hanging
    slow.push_back(std::make_unique<SilentClient>(server.port, "GET /adconfig.xml HTTP/1.1\r\nHost: x\r\n"));
  for (const auto& client : slow) ASSERT_TRUE(client->connected());

  httplib::Client client = server.client();
  client.set_connection_timeout(3);
  client.set_read_timeout(3);
  const auto start = std::chrono::steady_clock::now();
  httplib::Result result = client.Get("/adconfig.xml");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(result) << "a normal request waited behind the slow clients";
  EXPECT_EQ(result->status, 200);
  EXPECT_LT(seconds, 1.0);

  // Each slow client is dropped once it has been silent for a moment, or at
  // once past the 16 connections one address may hold.
  for (const auto& c : slow) EXPECT_TRUE(c->droppedWithin(3000));
}

// What came back for one request: the status, the headers (names in lower
// case) and the body, read as Content-Length says.
struct Answer {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
};

// The answers in `raw`, one after the other.
std::vector<Answer> answersIn(std::string raw) {
  std::vector<Answer> answers;
  for (size_t end; (end = raw.find("\r\n\r\n")) != std::string::npos;) {
    Answer a;
    std::istringstream head(raw.substr(0, end));
    std::string line;
    std::getline(head, line);
    a.status = std::atoi(line.substr(9, 3).c_str());
    while (std::getline(head, line)) {
      const size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      if (line.ends_with('\r')) line.pop_back();
      a.headers[name] = line.substr(colon + 2);
    }
    const size_t length = std::stoul(a.headers["content-length"]);
    a.body = raw.substr(end + 4, length);
    raw.erase(0, end + 4 + length);
    answers.push_back(a);
  }
  return answers;
}

// Sends `text` on one connection and reads until the server closes it (a few seconds at most).
std::string roundTrip(int port, const std::string& text) {
  const int fd = connectFrom(port, "127.0.0.1");
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  EXPECT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  std::string raw;
  char buffer[64 * 1024];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 3000) > 0) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    raw.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return raw;
}

Answer get(int port, const std::string& path, const std::string& headers = {}) {
  const std::vector<Answer> answers = answersIn(
      roundTrip(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + headers + "Connection: close\r\n\r\n"));
  EXPECT_EQ(answers.size(), 1u);
  return answers.empty() ? Answer{} : answers[0];
}

std::string gunzip(const std::string& packed) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  std::string out(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

struct RangeCase {
  const char* name;
  const char* range;
  int status;
  const char* body;          // of "<LumoAds/>", 10 bytes
  const char* contentRange;  // empty: none
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class PublisherRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PublisherRangeTest, AnswersTheBytesAskedFor) {
  const RangeCase& c = GetParam();
  PublishedFolder folder;
  RunningServer server(folder.root);
  // Asked with gzip too: a range is of the file as it is.
  Answer a = server.port ? get(server.port, "/adconfig.xml",
                               std::string("Range: ") + c.range + "\r\nAccept-Encoding: gzip\r\n")
                         : Answer{};
  EXPECT_EQ(a.status, c.status);
  EXPECT_EQ(a.body, c.body);
  EXPECT_EQ(a.headers["content-length"], std::to_string(std::string(c.body).size()));
  EXPECT_EQ(a.headers.count("content-encoding"), 0u);
  EXPECT_EQ(a.headers["content-range"], c.contentRange);
  EXPECT_EQ(a.headers["access-control-allow-origin"], "*");
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PublisherRangeTest,
    ::testing::Values(RangeCase{"FirstBytes", "bytes=0-3", 206, "<Lum", "bytes 0-3/10"},
                      RangeCase{"FromAnOffset", "bytes=5-", 206, "Ads/>", "bytes 5-9/10"},
                      RangeCase{"LastBytes", "bytes=-3", 206, "s/>", "bytes 7-9/10"},
                      RangeCase{"EndPastTheFile", "bytes=8-100", 206, "/>", "bytes 8-9/10"},
                      RangeCase{"StartPastTheFile", "bytes=1000000-", 416, "", "bytes */10"},
                      RangeCase{"EmptySuffix", "bytes=-0", 416, "", "bytes */10"},
                      RangeCase{"Backwards", "bytes=5-2", 200, "<LumoAds/>", ""},
                      RangeCase{"SeveralRanges", "bytes=0-1,4-5", 200, "<LumoAds/>", ""},
                      RangeCase{"OtherUnit", "pages=0-1", 200, "<LumoAds/>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PublisherServerTest, ServesGzipWhenAsked) {
  PublishedFolder folder;
  const std::string script(5000, 'x');
  write(folder.root / "game" / "big.js", script);
  write(folder.root / "game" / "game.wasm.gz", "made beforehand");
  RunningServer server(folder.root);

  Answer packed = get(server.port, "/game/big.js", "Accept-Encoding: br, gzip;q=0.8\r\n");
  EXPECT_EQ(packed.status, 200);
  EXPECT_EQ(packed.headers["content-encoding"], "gzip");
  EXPECT_EQ(packed.headers["vary"], "Accept-Encoding");
  EXPECT_EQ(packed.headers["content-type"], "text/javascript; charset=utf-8");
  EXPECT_LT(packed.body.size(), script.size());
  EXPECT_EQ(gunzip(packed.body), script);

  Answer beside = get(server.port, "/game/game.wasm", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(beside.headers["content-encoding"], "gzip");
  EXPECT_EQ(beside.headers["content-type"], "application/wasm");
  EXPECT_EQ(beside.body, "made beforehand") << "the .gz beside the file";

  // Not asked, refused with q=0, or a picture: the file as it is.
  for (const std::string& accept : {std::string(), std::string("Accept-Encoding: gzip;q=0\r\n")}) {
    Answer a = get(server.port, "/game/big.js", accept);
    EXPECT_EQ(a.headers.count("content-encoding"), 0u) << accept;
    EXPECT_EQ(a.body, script);
    EXPECT_EQ(a.headers["vary"], "Accept-Encoding");
  }
  EXPECT_EQ(get(server.port, "/ICON.PNG", "Accept-Encoding: gzip\r\n").body, kPng);
}

TEST(PublisherServerTest, AnswersPipelinedRequestsInOrder) {
  PublishedFolder folder;
  RunningServer server(folder.root);
  const std::vector<Answer> answers =
      answersIn(roundTrip(server.port,
                          "GET /adconfig.xml HTTP/1.1\r\nHost: x\r\n\r\n"
                          "POST /data.json HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nbody"
                          "GET /nothing.xml HTTP/1.1\r\nHost: x\r\n\r\n"
                          "GET /data.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].status, 200);
  EXPECT_EQ(answers[0].body, "<LumoAds/>");
  EXPECT_EQ(answers[1].status, 405);
  EXPECT_EQ(answers[2].status, 404);
  EXPECT_EQ(answers[3].status, 200);
  EXPECT_EQ(answers[3].body, "{}");
}

// Clients that send their head a byte at a time, more of them than one address
// may hold: past the limit they are refused with 503 at once, the rest are
// dropped at the head's deadline, and a client from another address is served
// meanwhile. Lowered limits keep the test short.
TEST(PublisherServerTest, TricklingClientsAreBoundedAndDropped) {
  PublishedFolder folder;
  RunningServer server(folder.root,
                       PublisherLimits{.headerSeconds = 0.5, .connections = 512, .perAddress = 8});
  std::vector<std::unique_ptr<SilentClient>> slow;
  for (int i = 0; i < 40; ++i) slow.push_back(std::make_unique<SilentClient>(server.port, "G"));
  for (const auto& client : slow) ASSERT_TRUE(client->connected());

  // One byte from each every 0.1 s for 2 s, as long as the server keeps the connection.
  std::vector<bool> open(slow.size(), true);
  std::vector<std::string> received(slow.size());
  bool served = false;
  for (int round = 0; round < 20; ++round) {
    for (size_t i = 0; i < slow.size(); ++i) {
      if (!open[i]) continue;
      char buffer[512];
      ssize_t n;
      while ((n = ::recv(slow[i]->fd(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        received[i].append(buffer, static_cast<size_t>(n));
      if (n == 0 || ::send(slow[i]->fd(), "E", 1, MSG_NOSIGNAL) < 0) open[i] = false;
    }
    if (round == 2) {
      Answer normal = get(server.port, "/adconfig.xml");
      served = normal.status == 200 && normal.body == "<LumoAds/>";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(served) << "a client from another address waited behind the slow ones";
  int refused = 0;
  for (size_t i = 0; i < slow.size(); ++i) {
    EXPECT_FALSE(open[i]) << "client " << i << " still held after 2 s";
    if (received[i].starts_with("HTTP/1.1 503 ")) ++refused;
  }
  EXPECT_EQ(refused, 40 - 8);
}

TEST(PublisherServerTest, RefusesARootThatIsNoFolder) {
  PublishedFolder folder;
  // One path is an existing file and the other does not exist; the constructor refuses both,
  // before any port is bound.
  EXPECT_THROW(PublisherServer(folder.root / "adconfig.xml", nullptr), std::runtime_error);
  EXPECT_THROW(PublisherServer(folder.root / "nothing", nullptr), std::runtime_error);
}

// --- The program ---

fs::path publisherBinary() {
  // BY_BIN_DIR in the environment goes before the folder compiled in, and an empty value counts as
  // not set.
  const char* env = std::getenv("BY_BIN_DIR");
  const fs::path dir = env && *env ? fs::path(env) : fs::path(BY_BIN_DIR);
  return dir / "brambleyard-publisher";
}

// The program started with `args`, its standard output on a pipe.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) ADD_FAILURE() << "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all = {publisherBinary().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of all, so they are taken only once it is complete;
    // adding another string could move them.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
      ADD_FAILURE() << "spawn failed";
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end open, read would not report the end of output after the
    // child exits, and line would wait out its deadline.
    close(out[1]);
    out_ = out[0];
  }
  ~Program() {
    // A child that was already waited for is left alone, since its process number may belong to
    // another process by now.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }

  // The next line of standard output, waiting at most a few seconds.
  std::optional<std::string> line() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
      // One read can bring several lines, so the buffer is searched before waiting for more, and
      // the rest is kept for the next call.
      if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
        std::string l = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return l;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      // poll takes a negative timeout as waiting without end, so used-up time is caught first. The
      // deadline covers the whole call, not each read.
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // The exit status, or -1 when it did not exit in time or ended by a signal.
  int waitForExit() {
    // Up to 1000 looks, 10 ms apart, about 10 seconds. WNOHANG makes waitpid return at once while
    // the child still runs.
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

// The program is built with the game's tools; without it these tests skip.
class PublisherUsageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(publisherBinary())) GTEST_SKIP() << publisherBinary() << " is not built";
  }
};

class PublisherProgramTest : public PublisherUsageTest, public ::testing::WithParamInterface<int> {};

TEST_P(PublisherProgramTest, ServesUntilStoppedBySignal) {
  PublishedFolder folder;
  Program program({"--root", folder.root.string(), "--port", "0"});
  const std::optional<std::string> first = program.line();
  ASSERT_TRUE(first);
  const std::string prefix =
      "brambleyard-publisher: serving " + fs::canonical(folder.root).string() + " at http://127.0.0.1:";
  ASSERT_EQ(first->rfind(prefix, 0), 0u) << *first;
  // With port 0 the number is known only from this line, so it is read from the text after the
  // prefix.
  const int port = std::stoi(first->substr(prefix.size()));

  httplib::Client client("127.0.0.1", port);
  httplib::Result result = client.Get("/adconfig.xml");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "<LumoAds/>");
  EXPECT_EQ(program.line(), "127.0.0.1 GET /adconfig.xml 200 10");

  kill(program.pid(), GetParam());
  EXPECT_EQ(program.line(), "brambleyard-publisher: stopped");
  // Status 0 shows that the program handled the signal; if the signal had ended it, waitForExit
  // would give -1.
  EXPECT_EQ(program.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, PublisherProgramTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Interrupt" : "Terminate"; });

TEST_F(PublisherUsageTest, ArgumentsAreChecked) {
  PublishedFolder folder;
  // No arguments, no root, a port above 65535, an option without its value and an unknown option
  // are errors of usage and give 2; the well-formed call below with a missing folder gives 1.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"--port", "0"},
                                             {"--root", folder.root.string(), "--port", "70000"},
                                             {"--root"},
                                             {"--verbose"}}) {
    Program program(args);
    EXPECT_EQ(program.waitForExit(), 2) << ::testing::PrintToString(args);
  }
  Program noFolder({"--root", (folder.root / "nothing").string(), "--port", "0"});
  EXPECT_EQ(noFolder.waitForExit(), 1);
}

TEST_F(PublisherUsageTest, APortInUseCannotBeHad) {
  PublishedFolder folder;
  RunningServer first(folder.root);
  Program second({"--root", folder.root.string(), "--port", std::to_string(first.port)});
  EXPECT_EQ(second.waitForExit(), 1);
}

}  // namespace
}  // namespace adsdk
