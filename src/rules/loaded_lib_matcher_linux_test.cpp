#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "agent/system_inventory.h"
#include "rules/embedded_pack_text.h"
#include "rules/loaded_lib_matcher.h"
#include "testsupport/captured_log.h"
#include "testsupport/temp_dir.h"

extern char** environ;

namespace tarnview::rules {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
// Any shared object will do; a copy under an inference library's name stands in for one.
constexpr const char* kSomeLibrary = "/lib/x86_64-linux-gnu/libz.so.1";

// The text up to the first line feed or the end of the stream.
std::string readLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// A Python interpreter that ran a script, printed "ready" and waits to be killed.
class PythonProcess {
 public:
  PythonProcess(const std::string& script, const std::vector<std::string>& arguments) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<const char*> argv{kPython, "-c", script.c_str()};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, kPython, &actions, nullptr, const_cast<char**>(argv.data()),
                      environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The line arrives once the library is mapped; end of file means Python gave up.
    ready_ = pid_ > 0 && readLine(fds[0]) == "ready";
    ::close(fds[0]);
  }
  ~PythonProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  PythonProcess(const PythonProcess&) = delete;
  PythonProcess& operator=(const PythonProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// A Python interpreter that has loaded a shared library.
class PythonWithLibrary : public PythonProcess {
 public:
  explicit PythonWithLibrary(const std::string& library)
      : PythonProcess(
            "import ctypes, sys, time\n"
            "ctypes.CDLL(sys.argv[1])\n"
            "print('ready', flush=True)\n"
            "time.sleep(60)\n",
            {library}) {}
};

// A Python interpreter that has mapped one file many times, each mapping of its own.
class PythonMappingAFile : public PythonProcess {
 public:
  PythonMappingAFile(const std::string& file, int times)
      : PythonProcess(
            "import ctypes, os, sys, time\n"
            "libc = ctypes.CDLL(None)\n"
            "libc.mmap.restype = ctypes.c_void_p\n"
            "libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int,\n"
            "                      ctypes.c_int, ctypes.c_long]\n"
            "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
            "for _ in range(int(sys.argv[2])):\n"
            "    libc.mmap(None, 4096, 1, 2, fd, 0)\n"
            "print('ready', flush=True)\n"
            "time.sleep(60)\n",
            {file, std::to_string(times)}) {}
};

// The machine's collectors, but with a process list of the test's choosing.
class KnownProcesses : public agent::SystemInventory {
 public:
  explicit KnownProcesses(std::vector<collectors::Process> processes)
      : processes_(std::move(processes)) {}
  std::vector<collectors::Process> processes() override { return processes_; }

 private:
  std::vector<collectors::Process> processes_;
};

Match builtinRuleMatch(const std::string& id) {
  const nlohmann::json pack = nlohmann::json::parse(embeddedPackText());
  for (const nlohmann::json& rule : pack.at("rules")) {
    if (rule.at("id") != id) continue;
    const nlohmann::json& m = rule.at("match");
    Match match;
    match.Type = m.at("type");
    match.ProcessNames = m.at("process_names");
    match.Patterns = m.at("patterns");
    match.StrongLibs = m.at("strong_libs");
    return match;
  }
  ADD_FAILURE() << "no built-in rule " << id;
  return {};
}

class LoadedLibLinux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kPython) || !std::filesystem::exists(kSomeLibrary)) {
      GTEST_SKIP() << "needs " << kPython << " and " << kSomeLibrary;
    }
  }
  // A copy of some shared object under an inference library's file name.
  std::string dirPath() const { return dir_.path(); }
  std::string libraryNamed(const std::string& fileName) {
    const std::string library = dir_.path(fileName);
    std::filesystem::copy_file(kSomeLibrary, library);
    return library;
  }

 private:
  testsupport::TempDir dir_;
};

TEST_F(LoadedLibLinux, InterpreterWithInferenceLibraryIsConfirmed) {
  const std::string library = libraryNamed("libllama.so");
  PythonWithLibrary python(library);
  ASSERT_TRUE(python.ready());

  const std::vector<collectors::Process> processes{
      {1, 0, "root", "/sbin/init", "init", ""},
      {python.pid(), 1, "", "/usr/bin/python3.11", "python3.11", ""},
  };
  const std::vector<collectors::LoadedLib> libs =
      collectors::LoadedLibs(processes, {"python"}, std::chrono::seconds(15));
  EXPECT_NE(std::find(libs.begin(), libs.end(),
                      collectors::LoadedLib{python.pid(), "python3.11", library}),
            libs.end());
  EXPECT_TRUE(std::is_sorted(libs.begin(), libs.end(),
                             [](const auto& a, const auto& b) { return a.Path < b.Path; }));

  KnownProcesses source(processes);
  Inventory inventory(source, {});
  const MatchOutcome outcome =
      matchLoadedLibRule(builtinRuleMatch("libs.inference_loaded"), inventory);
  const std::string line = "pid " + std::to_string(python.pid()) + " python3.11 loaded " + library;
  EXPECT_NE(std::find(outcome.lines.begin(), outcome.lines.end(), line), outcome.lines.end())
      << ::testing::PrintToString(outcome.lines);
  EXPECT_EQ(outcome.confidence, "confirmed");
}

// 45 interpreters listed first no longer hide an app of its own name that holds the library of
// a current llama.cpp build.
TEST_F(LoadedLibLinux, AnAppOfAnyNameHoldingAStrongLibraryIsConfirmed) {
  const std::string library = libraryNamed("libggml-cpu-haswell.so");
  PythonWithLibrary app(library);
  ASSERT_TRUE(app.ready());

  std::vector<collectors::Process> processes;
  // Ids above the kernel's largest never belong to a process.
  for (int i = 0; i < 45; ++i) processes.push_back({4194305 + i, 1, "", "", "python", ""});
  processes.push_back({app.pid(), 1, "", "/opt/chat-ui/chat-ui", "chat-ui", ""});
  KnownProcesses source(processes);
  Inventory inventory(source, {});
  const MatchOutcome outcome =
      matchLoadedLibRule(builtinRuleMatch("libs.inference_loaded"), inventory);
  EXPECT_EQ(outcome.lines, std::vector<std::string>{"pid " + std::to_string(app.pid()) +
                                                    " chat-ui loaded " + library});
  EXPECT_EQ(outcome.confidence, "confirmed");
}

// A user's interpreters, each mapping a file of a long path twenty thousand times, take their
// share of the time and a bounded read of their maps; a holder started after them is found.
using LoadedLibEndToEndLinux = LoadedLibLinux;
TEST_F(LoadedLibEndToEndLinux, ProcessesWithHugeMapsDoNotHideALaterHolder) {
  std::string longDirectory = dirPath();
  for (int level = 0; level < 4; ++level) {
    longDirectory += "/" + std::string(250, static_cast<char>('a' + level));
    std::filesystem::create_directory(longDirectory);
  }
  const std::string mapped = longDirectory + "/weights.bin";
  { std::ofstream(mapped) << std::string(4096, 'x'); }
  std::vector<std::unique_ptr<PythonMappingAFile>> mappers;
  std::vector<collectors::Process> processes;
  for (int i = 0; i < 33; ++i) {
    mappers.push_back(std::make_unique<PythonMappingAFile>(mapped, 20000));
    ASSERT_TRUE(mappers.back()->ready());
    processes.push_back({mappers.back()->pid(), 1, "", kPython, "python3", ""});
  }
  const std::string library = libraryNamed("libllama.so");
  PythonWithLibrary holder(library);
  ASSERT_TRUE(holder.ready());
  processes.push_back({holder.pid(), 1, "", kPython, "python3", ""});

  testsupport::CapturedLog log;
  const std::vector<collectors::LoadedLib> libs =
      collectors::LoadedLibs(processes, {"python"}, std::chrono::seconds(2));
  EXPECT_NE(std::find(libs.begin(), libs.end(),
                      collectors::LoadedLib{holder.pid(), "python3", library}),
            libs.end());
  EXPECT_EQ(std::count_if(libs.begin(), libs.end(),
                          [&mapped](const collectors::LoadedLib& lib) { return lib.Path == mapped; }),
            33);
  EXPECT_THAT(log.text(), ::testing::HasSubstr("loaded libraries: the modules of 33 processes "
                                               "were cut at 4096 modules, the size of their "
                                               "memory map, their share of the time"));
}

}  // namespace
}  // namespace tarnview::rules
