// The start-up screen's real network paths, end to end: the game binary,
// headless, fetches its ad configuration from a loopback server this test
// starts (brambleyard-publisher, or a socket that never answers), with the
// scenario's settle step waiting for the replies in real time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adsdk/string_cipher.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string readFile(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// brambleyard-publisher on a free port, stopped when this goes.
class Publisher {
 public:
  explicit Publisher(const fs::path& root) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string binary = (fs::path(BY_BIN_DIR) / "brambleyard-publisher").string();
    const std::string rootText = root.string();
    std::vector<char*> argv{
        const_cast<char*>(binary.c_str()), const_cast<char*>("--root"), const_cast<char*>(rootText.c_str()),
        const_cast<char*>("--port"),       const_cast<char*>("0"),      nullptr};
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    // "brambleyard-publisher: serving DIR at http://127.0.0.1:PORT/"
    std::string line;
    char c;
    pollfd p{out_, POLLIN, 0};
    while (pid_ > 0 && ::poll(&p, 1, 5000) > 0 && ::read(out_, &c, 1) == 1 && c != '\n') line += c;
    const size_t at = line.rfind(':');
    if (at != std::string::npos) port = std::atoi(line.c_str() + at + 1);
  }
  ~Publisher() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  Publisher(const Publisher&) = delete;
  Publisher& operator=(const Publisher&) = delete;

  int port = 0;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// A loopback port that takes connections into its backlog and never answers.
class SilentServer {
 public:
  SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int port = 0;

 private:
  int fd_;
};

// A port that refuses connections: bound for a moment, then given up.
int refusingPort() {
  SilentServer taken;
  return taken.port;
}

class NetworkRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-net-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const fs::path shipped = fs::path(BY_SOURCE_DIR) / "assets";
    fs::create_directories(dir_ / "assets");
    fs::create_directories(dir_ / "site");
    for (const char* name : {"settings.json", "vehicles.json"})
      fs::copy_file(shipped / name, dir_ / "assets" / name);
    fs::copy(shipped / "courses", dir_ / "assets" / "courses");
    fs::copy(shipped / "school", dir_ / "assets" / "school");
    std::ifstream(shipped / "settings.json") >> settings_;
    builtIn_ = readFile(shipped / "builtin" / settings_["bundle_identifier"].get<std::string>());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The start-up document that sends the fetch to `address`.
  void pointAt(const std::string& address) {
    std::ofstream(dir_ / "assets" / (settings_["bundle_identifier"].get<std::string>() + ".xml"))
        << adsdk::StringCipher::Encrypt("<S><IDs xmlURL=\"" + address + "\"/></S>",
                                        settings_["cipher_passphrase"].get<std::string>());
  }
  // The built-in configuration with the banner unit renamed, on the site.
  void publish(const std::string& bannerUnit) {
    std::string xml = builtIn_;
    const std::string shipped = "_bannerAdUnitId=\"house-banner\"";
    xml.replace(xml.find(shipped), shipped.size(), "_bannerAdUnitId=\"" + bannerUnit + "\"");
    std::ofstream(dir_ / "site" / "adconfig.xml") << xml;
  }

  std::vector<json> run(const std::string& scenario, int iconPort, double* wallSeconds = nullptr,
                        const std::string& extra = "") {
    std::ofstream(dir_ / "scenario.json") << scenario;
    // The icons go to the test's own port too, never to a publisher someone runs on the default one.
    const std::string cmd = (fs::path(BY_BIN_DIR) / "brambleyard").string() + " --headless --data " +
                            (dir_ / "data").string() + " --assets " + (dir_ / "assets").string() +
                            " --scenario " + (dir_ / "scenario.json").string() + " --trace " +
                            (dir_ / "trace.jsonl").string() +
                            " --set icon_server_url=http://127.0.0.1:" + std::to_string(iconPort) +
                            "/icons/ " + extra + " 2>" + (dir_ / "stderr.txt").string() + " >/dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    if (wallSeconds)
      *wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir_ / "stderr.txt");
    std::vector<json> trace;
    std::ifstream in(dir_ / "trace.jsonl");
    for (std::string line; std::getline(in, line);) trace.push_back(json::parse(line));
    return trace;
  }

  static std::vector<json> ofKind(const std::vector<json>& trace, const std::string& kind) {
    std::vector<json> out;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(out),
                 [&](const json& l) { return l["kind"] == kind; });
    return out;
  }
  // The banner unit the ad SDK was started with; empty when it was not.
  static std::string startedBannerUnit(const std::vector<json>& trace) {
    for (const json& call : ofKind(trace, "ad"))
      if (call["op"] == "initializeSdk" && !call["args"].empty()) return call["args"][0];
    return "";
  }

  fs::path dir_;
  json settings_;
  std::string builtIn_;
};

// Waits for the start-up requests, then gives the SDK a second of game time to start.
constexpr const char* kFetchAndStart = R"({"network":"online","steps":[
    {"frames":1},{"settle":20},{"run":1},{"dump":"started"}]})";

enum class Reply { Served, NotFound, Refused };

struct FetchCase {
  const char* name;
  Reply reply;
  const char* bannerUnit;  // the unit the SDK starts with
};
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class FetchPath : public NetworkRun, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(FetchPath, StartsTheSdkWithTheRightConfiguration) {
  Publisher publisher(dir_ / "site");
  ASSERT_GT(publisher.port, 0) << "the publisher did not start";
  const Reply reply = GetParam().reply;
  if (reply == Reply::Served) publish("served-banner");
  const int port = reply == Reply::Refused ? refusingPort() : publisher.port;
  pointAt("http://127.0.0.1:" + std::to_string(port) + "/adconfig.xml");

  const std::vector<json> trace = run(kFetchAndStart, publisher.port);
  EXPECT_EQ(startedBannerUnit(trace), GetParam().bannerUnit);
  const auto dumps = ofKind(trace, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  // The game clock waited for the reply instead of running past the start screen.
  EXPECT_LT(dumps[0]["time"].get<double>(), 3.0);
  EXPECT_EQ(ofKind(trace, "scene").size(), 1u) << "still on the start screen";
}

INSTANTIATE_TEST_SUITE_P(Replies, FetchPath,
                         ::testing::Values(FetchCase{"Served", Reply::Served, "served-banner"},
                                           FetchCase{"NotFound", Reply::NotFound, "house-banner"},
                                           FetchCase{"Refused", Reply::Refused, "house-banner"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkRun, AServerThatNeverAnswersKeepsTheStartScreenWaiting) {
  SilentServer silent;
  ASSERT_GT(silent.port, 0);
  pointAt("http://127.0.0.1:" + std::to_string(silent.port) + "/adconfig.xml");
  double wall = 0;
  const std::vector<json> trace =
      run(R"({"network":"online","steps":[{"frames":1},{"settle":1.5},{"dump":"waiting"}]})", refusingPort(),
          &wall);
  EXPECT_GE(wall, 1.5);
  bool said = false;
  for (const json& line : ofKind(trace, "log"))
    said = said || line["text"] == "settle: 1 request(s) still in flight after 1.5 s";
  EXPECT_TRUE(said) << "the settle step names what it gave up waiting for";
  EXPECT_EQ(startedBannerUnit(trace), "");
  const auto dumps = ofKind(trace, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  // Paced to the wall clock while waiting: about 1.5 s of game time, not 41.
  EXPECT_NEAR(dumps[0]["time"].get<double>(), 1.5, 0.5);
  EXPECT_EQ(ofKind(trace, "scene").size(), 1u);
}

TEST_F(NetworkRun, RealtimePaceFollowsTheWallClock) {
  pointAt("http://127.0.0.1:" + std::to_string(refusingPort()) + "/adconfig.xml");
  const std::string scenario = R"({"network":"offline","steps":[{"run":0.5},{"dump":"d"}]})";
  double fixedWall = 0, realWall = 0;
  run(scenario, refusingPort(), &fixedWall);
  const std::vector<json> trace = run(scenario, refusingPort(), &realWall, "--pace realtime");
  EXPECT_GE(realWall, 0.5);
  EXPECT_LT(fixedWall, realWall);
  const auto dumps = ofKind(trace, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["frame"], 30) << "the same frames, only later";
}

}  // namespace
