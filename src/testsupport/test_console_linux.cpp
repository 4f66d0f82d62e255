/*
 * Runs the console script as a child process and talks to it over HTTP. start forks, the child
 * turns into Python with its output on a pipe, and the parent takes the first line from that pipe
 * as the URL. control and log build their addresses from that URL, and the destructor ends the
 * child through the pid kept beside it.
 */
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "base/json/json_parser.h"
#include "base/url/url.h"
#include "platform/network/http_client.h"
#include "testsupport/source_tree.h"
#include "testsupport/test_console.h"

namespace tarnview::testsupport {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kStartWaitMillis = 15000;

// The first line the child writes, or "" when none comes in time.
std::string firstLine(int fd) {
  std::string line;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMillis);
  while (line.find('\n') == std::string::npos) {
    // Worked out anew on each pass, so a line that arrives in pieces shares one 15 second deadline
    // instead of getting 15 seconds per piece.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // The time left is tested first because poll takes a negative time-out as no limit at all. A
    // time-out and a poll error both give "".
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
    char chunk[256];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // Zero means the child closed its end, for instance because it died before printing; a line
    // begun but not ended is dropped.
    if (got <= 0) return "";
    line.append(chunk, static_cast<std::size_t>(got));
  }
  return line.substr(0, line.find('\n'));
}

[[noreturn]] void execConsole(int outFd, const std::vector<std::string>& options) {
  dup2(outFd, STDOUT_FILENO);
  std::vector<std::string> args = {kPython, sourcePath("tools/test_console.py"), "--quiet",
                                   "--exit-after", "300"};
  args.insert(args.end(), options.begin(), options.end());
  // execv needs a null-terminated array of pointers, and these point into the strings of args, so
  // args must not change from here on.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(kPython, argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and output buffers that fork
  // copied from the test process.
  _exit(127);
}

platform::HttpRequest controlRequest(std::string url) {
  platform::HttpRequest request;
  request.url = std::move(url);
  request.totalTimeout = std::chrono::seconds(10);
  request.bodyLimit = 16 << 20;
  return request;
}

}  // namespace

base::Result<std::unique_ptr<TestConsole>> TestConsole::start(
    const std::vector<std::string>& options) {
  int fds[2];
  if (pipe(fds) != 0) return base::fail("test console: no pipe");
  const pid_t pid = fork();
  if (pid < 0) return base::fail("test console: fork failed");
  if (pid == 0) {
    close(fds[0]);
    execConsole(fds[1], options);
  }
  // The parent must give up its own write end, or read would never see the end of the pipe when
  // the child dies without printing.
  close(fds[1]);
  std::string url = firstLine(fds[0]);
  close(fds[0]);
  // The object takes over the pid before the URL is checked, so the failure return below also
  // stops and reaps the child.
  std::unique_ptr<TestConsole> console(new TestConsole(pid, url));
  if (url.empty()) return base::fail("test console printed no URL");
  return console;
}

TestConsole::~TestConsole() {
  kill(pid_, SIGTERM);
  // Collects the ended child so that no zombie stays behind; this blocks until the console has
  // really gone.
  waitpid(pid_, nullptr, 0);
}

std::string TestConsole::root() const {
  base::Result<base::URL> parsed = base::URL::parse(url_);
  // Any path in the printed URL is dropped, since the control addresses start at the root.
  return parsed ? parsed->scheme + "://" + parsed->host : url_;
}

base::Status TestConsole::control(const std::string& json) const {
  platform::HttpRequest request = controlRequest(root() + "/_control");
  request.method = "POST";
  request.headers = {{"Content-Type", "application/json"}};
  request.body = json;
  base::Result<platform::HttpResponse> response = platform::sendHttpRequest(request);
  if (!response) return base::fail(response.error());
  if (response->status != 200) return base::fail("control " + json + ": " + response->body);
  return {};
}

base::Result<std::vector<base::json::Value>> TestConsole::log() const {
  base::Result<platform::HttpResponse> response =
      platform::sendHttpRequest(controlRequest(root() + "/_control/log"));
  if (!response) return std::unexpected(response.error());
  base::Result<base::json::Value> doc = base::json::parse(response->body);
  // The order matters: doc must hold a value before find is called, and the entry must exist
  // before it is asked for its array.
  if (!doc || doc->find("entries") == nullptr || !doc->find("entries")->array()) {
    return base::fail("control log is not {\"entries\": [...]}: " + response->body);
  }
  return *doc->find("entries")->array();
}

std::vector<std::string> signedPackOptions() {
  return {"--rules", sourcePath("src/rules/builtin_pack.json"), "--rules-seed-file",
          sourcePath("tests/fixtures/rules-test-key.seed")};
}

}  // namespace tarnview::testsupport
