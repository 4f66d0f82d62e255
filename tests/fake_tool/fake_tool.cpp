// A stand-in for Windows tools in tests (Wine's PowerShell, tasklist and netstat print too little
// to test with).
//
// Named fake_tool.exe, it carries out the directives on its command line in order:
//   print TEXT          writes TEXT to standard output
//   print-bytes N       writes the first N bytes of the line "0123456789\n" repeated
//   print-args          writes each later argument in brackets ("[a][b c]") and stops
//   print-env NAME      writes the variable's value, or "<unset>"
//   print-pid           writes its own process id
//   sleep SECONDS       waits
//   hold PATH           opens the file sharing nothing, keeps it open until the tool ends, and
//                       writes "held"; "cannot hold" and exit code 97 when it cannot
//   spawn N ...         starts a copy of itself, which shares this one's standard output, with
//                       the next N arguments as its directives, and goes on without waiting
//   exit CODE           ends with that exit code (0 when the directives run out)
//
// Under any other name (powershell.exe, tasklist.exe, netstat.exe, ...) it prints a fixture. The
// fixture directory is %TARNVIEW_FAKE_TOOL_FIXTURES%, or "fake-tool-fixtures" beside the
// executable. There, "<tool>\manifest.txt", with <tool> the executable's file name in lower case
// without ".exe", holds lines
//   MATCH<TAB>FILE[<TAB>EXIT CODE]
// The first line whose MATCH occurs in the arguments joined with single spaces ("*" matches
// anything) wins: the file FILE, relative to the manifest, is written to standard output byte
// for byte and the tool ends with EXIT CODE (0 when absent). Blank lines and lines starting with
// "#" are skipped. Without a matching line the tool says so on standard error and ends with 99.
// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), needed, nullptr, nullptr);
  return out;
}

void writeOut(const std::string& bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(out, bytes.data() + done, chunk, &written, nullptr)) return;
    done += written;
  }
}

void writeError(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

std::vector<std::wstring> commandArguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments(argv, argv + count);
  LocalFree(argv);
  return arguments;
}

fs::path ownPath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path);
}

std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
    } else {
      if (c == L'"') out.append(backslashes + 1, L'\\');
      backslashes = 0;
    }
    out += c;
  }
  return out.append(backslashes, L'\\') + L"\"";
}

void spawnCopy(const std::vector<std::wstring>& directives) {
  std::wstring line = quoted(ownPath().wstring());
  for (const std::wstring& directive : directives) line += L" " + quoted(directive);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &info)) {
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
}

std::string patternBytes(std::size_t count) {
  static const std::string line = "0123456789\n";
  std::string bytes;
  bytes.reserve(count);
  while (bytes.size() < count) bytes += line.substr(0, std::min(line.size(), count - bytes.size()));
  return bytes;
}

std::optional<std::wstring> variable(const std::wstring& name) {
  std::wstring value(32768, L'\0');
  SetLastError(ERROR_SUCCESS);
  const DWORD n =
      GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  value.resize(n);
  return value;
}

int runDirectives(const std::vector<std::wstring>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring& directive = args[i];
    const std::wstring operand = i + 1 < args.size() ? args[i + 1] : L"";
    if (directive == L"print-pid") {
      writeOut(std::to_string(GetCurrentProcessId()));
      continue;
    }
    if (directive == L"print-args") {
      std::string out;
      for (++i; i < args.size(); ++i) {
        out += '[';
        out += toUtf8(args[i]);
        out += ']';
      }
      writeOut(out);
      return 0;
    }
    ++i;
    if (directive == L"print") {
      writeOut(toUtf8(operand));
    } else if (directive == L"print-bytes") {
      writeOut(patternBytes(std::stoull(operand)));
    } else if (directive == L"print-env") {
      const std::optional<std::wstring> value = variable(operand);
      writeOut(value ? toUtf8(*value) : "<unset>");
    } else if (directive == L"hold") {
      if (CreateFileW(operand.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) ==
          INVALID_HANDLE_VALUE) {
        writeError("fake_tool: cannot hold " + toUtf8(operand) + "\n");
        return 97;
      }
      writeOut("held\n");
    } else if (directive == L"sleep") {
      Sleep(static_cast<DWORD>(std::stoul(operand) * 1000));
    } else if (directive == L"spawn") {
      const std::size_t count = std::min<std::size_t>(std::stoul(operand), args.size() - i - 1);
      spawnCopy({args.begin() + static_cast<long>(i) + 1,
                 args.begin() + static_cast<long>(i + 1 + count)});
      i += count;
    } else if (directive == L"exit") {
      return std::stoi(operand);
    } else {
      writeError("fake_tool: unknown directive " + toUtf8(directive) + "\n");
      return 98;
    }
  }
  return 0;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

fs::path fixtureDirectory() {
  const std::optional<std::wstring> configured = variable(L"TARNVIEW_FAKE_TOOL_FIXTURES");
  if (configured && !configured->empty()) return fs::path(*configured);
  return ownPath().parent_path() / L"fake-tool-fixtures";
}

int printFixture(const std::wstring& tool, const std::vector<std::wstring>& args) {
  std::string joined;
  for (const std::wstring& arg : args) {
    if (!joined.empty()) joined += ' ';
    joined += toUtf8(arg);
  }
  const fs::path folder = fixtureDirectory() / tool;
  std::ifstream manifest(folder / L"manifest.txt", std::ios::binary);
  for (std::string line; std::getline(manifest, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = splitTabs(line);
    if (fields.size() < 2 || fields[0].empty() || fields[0][0] == '#') continue;
    if (fields[0] != "*" && joined.find(fields[0]) == std::string::npos) continue;
    const std::u8string file(fields[1].begin(), fields[1].end());
    std::ifstream fixture(folder / fs::path(file), std::ios::binary);
    std::stringstream content;
    content << fixture.rdbuf();
    writeOut(content.str());
    return fields.size() > 2 ? std::stoi(fields[2]) : 0;
  }
  writeError("fake_tool: no fixture in " + toUtf8((folder / L"manifest.txt").wstring()) +
             " matches: " + joined + "\n");
  return 99;
}

}  // namespace

int main() {
  std::vector<std::wstring> args = commandArguments();
  if (!args.empty()) args.erase(args.begin());
  std::wstring tool = ownPath().stem().wstring();
  std::transform(tool.begin(), tool.end(), tool.begin(), towlower);
  return tool == L"fake_tool" ? runDirectives(args) : printFixture(tool, args);
}
