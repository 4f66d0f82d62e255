// Prints a service's configuration as the service control manager gives it back, one
// "name=value" line each, for the tests under Wine (whose sc has no qc or qfailure):
//   service_query.exe NAME
// Exits 1 when the service cannot be opened; a setting the manager cannot give is printed as
// "name=unavailable (error N)".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Passing -1 as the length makes the conversion count the terminating null: "abc" needs 4 bytes,
// and the last is cut off again. Null and empty text both give an empty string.
std::string toUtf8(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return {};
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), needed, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

// Owns the handle and closes it at the end of the scope. A copy would close the same handle again.
struct ServiceHandle {
  SC_HANDLE handle;
  ~ServiceHandle() {
    if (handle != nullptr) CloseServiceHandle(handle);
  }
};

// Asks twice: once for the size, once for the data.
template <typename Query>
bool queryInto(std::vector<BYTE>& buffer, Query query) {
  DWORD needed = 0;
  // This call is expected to fail for lack of room and only set the size. A size still zero means
  // it failed for another reason, whose error code is left for printUnavailable.
  query(nullptr, 0, &needed);
  if (needed == 0) return false;
  buffer.assign(needed, 0);
  return query(buffer.data(), needed, &needed);
}

// Reads the thread's last error, so call it straight after the failed query, before another API
// call can replace the code.
void printUnavailable(const char* name) {
  std::printf("%s=unavailable (error %lu)\n", name, GetLastError());
}

void printConfig(SC_HANDLE service) {
  std::vector<BYTE> buffer;
  if (!queryInto(buffer, [&](BYTE* data, DWORD size, DWORD* needed) {
        return QueryServiceConfigW(service, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(data), size,
                                   needed);
      })) {
    printUnavailable("config");
    return;
  }
  // The strings this structure points to lie in the same buffer, so the buffer must live until
  // they are printed.
  const auto* config = reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(buffer.data());
  std::printf("type=%lu\nstart=%lu\nerror_control=%lu\n", config->dwServiceType,
              config->dwStartType, config->dwErrorControl);
  std::printf("command_line=%s\naccount=%s\ndisplay_name=%s\n",
              toUtf8(config->lpBinaryPathName).c_str(), toUtf8(config->lpServiceStartName).c_str(),
              toUtf8(config->lpDisplayName).c_str());
}

// The type that print casts the bytes to must match level. The buffer is freed on return, so print
// must not keep pointers into it.
template <typename Print>
void printConfig2(SC_HANDLE service, DWORD level, const char* name, Print print) {
  std::vector<BYTE> buffer;
  if (!queryInto(buffer, [&](BYTE* data, DWORD size, DWORD* needed) {
        return QueryServiceConfig2W(service, level, data, size, needed);
      })) {
    printUnavailable(name);
    return;
  }
  print(buffer.data());
}

void printFailureActions(const BYTE* data) {
  const auto* failure = reinterpret_cast<const SERVICE_FAILURE_ACTIONSW*>(data);
  std::printf("failure_reset=%lu\nfailure_actions=", failure->dwResetPeriod);
  // Writes type/delay pairs parted by spaces, the delay in milliseconds: two restarts after five
  // seconds each give "1/5000 1/5000". Without actions the value stays empty.
  for (DWORD i = 0; i < failure->cActions; ++i) {
    std::printf("%s%d/%lu", i == 0 ? "" : " ", static_cast<int>(failure->lpsaActions[i].Type),
                failure->lpsaActions[i].Delay);
  }
  std::printf("\nfailure_command=%s\nreboot_message=%s\n", toUtf8(failure->lpCommand).c_str(),
              toUtf8(failure->lpRebootMsg).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: service_query NAME\n");
    return 2;
  }
  // Declared before the service handle, so it is closed after it.
  ServiceHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
  if (manager.handle == nullptr) return 1;
  ServiceHandle service{OpenServiceA(manager.handle, argv[1], SERVICE_QUERY_CONFIG)};
  if (service.handle == nullptr) {
    std::fprintf(stderr, "open service: error %lu\n", GetLastError());
    return 1;
  }
  // From here a failed query only prints its "unavailable" line; the later settings still follow
  // and the exit code stays 0.
  printConfig(service.handle);
  printConfig2(service.handle, SERVICE_CONFIG_DESCRIPTION, "description", [](const BYTE* data) {
    std::printf("description=%s\n",
                toUtf8(reinterpret_cast<const SERVICE_DESCRIPTIONW*>(data)->lpDescription).c_str());
  });
  printConfig2(service.handle, SERVICE_CONFIG_FAILURE_ACTIONS, "failure_actions",
               printFailureActions);
  return 0;
}
