/*
 * Installs, removes and queries the agent's service through the Windows service control manager.
 * An install copies the new program beside the installed one, swaps the two by renames while the
 * previous service may still run, and then stops and deletes that service and creates the new one.
 * Failures up to the swap therefore leave the previous service registered. An uninstall goes the
 * other way, service first and files after, because Windows does not delete the file of a running
 * program. Steps whose result is dropped are extras the command can finish without.
 */
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "agent/install/install_dir_windows.h"
#include "agent/install/service_installer.h"
#include "agent/install/state_purge.h"
#include "agent/install/service_name.h"
#include "config/state_dirs.h"
#include "platform/files/directory_creation.h"
#include "platform/files/directory_listing.h"
#include "platform/files/path.h"
#include "platform/files/same_path.h"
#include "platform/files/tree_removal.h"
#include "platform/files/whole_file.h"
#include "platform/output/event_log.h"
#include "platform/processes/elevation.h"
#include "platform/processes/executable.h"
#include "platform/processes/windows_command_line.h"
#include "platform/state_protection/state_dir_security.h"
#include "platform/windows/registry.h"
#include "platform/windows/service_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::agent {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kDisplayName[] = L"Tarn View Agent";
constexpr char kDescription[] =
    "Reports locally installed or running large language model software to the organization's "
    "IT console. Metadata only; never file contents or prompts.";
const std::string kEventSourceKey =
    std::string(R"(SYSTEM\CurrentControlSet\Services\EventLog\Application\)") +
    platform::kEventSourceName;
// The variable stays unexpanded here and is stored as an expandable string, for the reader of the
// log to resolve. EventCreate.exe carries generic message texts, so the agent needs no message
// file of its own.
constexpr char kEventMessageFile[] = R"(%SystemRoot%\System32\EventCreate.exe)";
constexpr char kNotElevated[] = "run from an elevated prompt (administrator)";
constexpr int kRenameAttempts = 15;

std::string installedExecutable() { return platform::joinPath(installDir(), "tarnview.exe"); }

// Reads the thread's last error, which another API call may replace, so it belongs directly after
// the call that failed.
base::Error lastError(std::string_view context) {
  return platform::win32Error(context, GetLastError());
}

// Full access is refused to a process that is not elevated; serviceStatus relies on this for its
// "unknown (not elevated)".
base::Result<platform::ServiceHandle> connectManager() {
  platform::ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager.valid()) return base::fail(lastError("OpenSCManager"));
  return manager;
}

// The handle is invalid when the service does not exist or cannot be opened; callers test valid()
// and treat both as no service.
platform::ServiceHandle openService(const platform::ServiceHandle& manager) {
  return platform::ServiceHandle(OpenServiceW(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
}

// Returns in the same way when the state is reached, the query fails or the time is up, so a
// caller cannot take the wanted state for granted.
void waitForState(const platform::ServiceHandle& service, DWORD wanted,
                  std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.get(), &status) || status.dwCurrentState == wanted) return;
    std::this_thread::sleep_for(500ms);
  }
}

// Stops the service (answer ignored) and waits until it has stopped or 30 seconds passed.
void stopService(const platform::ServiceHandle& service) {
  SERVICE_STATUS status{};
  // A service that is already stopped refuses this, and the wait below then ends at its first
  // query.
  ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
  waitForState(service, SERVICE_STOPPED, 30s);
}

// A service that is still starting or stopping counts as running; one that cannot be queried does
// not.
bool isRunning(const platform::ServiceHandle& service) {
  SERVICE_STATUS status{};
  return QueryServiceStatus(service.get(), &status) && status.dwCurrentState != SERVICE_STOPPED;
}

// DeleteService only marks the service; the manager drops it once it has stopped and its last
// handle is closed. So the handle is taken over and closed here before the pause, as creating a
// service of the same name fails while the old one is still marked.
void deleteService(platform::ServiceHandle service) {
  DeleteService(service.get());
  service.reset();
  std::this_thread::sleep_for(2s);
}

// A file that security software or a backup tool scans is held for a moment; it is tried again.
base::Status moveFile(const std::string& from, const std::string& to) {
  const std::wstring source = platform::toUtf16(from);
  const std::wstring target = platform::toUtf16(to);
  base::Error last("rename was not attempted");
  for (int attempt = 1; attempt <= kRenameAttempts; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
    last = lastError("rename " + from + " " + to);
    // No pause follows the last attempt, so 15 attempts wait 14 s in all before the move is given
    // up.
    if (attempt < kRenameAttempts) std::this_thread::sleep_for(1s);
  }
  return base::fail(std::move(last));
}

base::Result<platform::ServiceHandle> createService(const platform::ServiceHandle& manager,
                                                    const std::string& installed) {
  // The manager keeps program and arguments as one command line, and the default program path has
  // a space in it, so both go through windowsCommandLine.
  const std::wstring commandLine =
      platform::toUtf16(platform::windowsCommandLine(installed, {"run"}));
  platform::ServiceHandle service(
      CreateServiceW(manager.get(), kServiceName, kDisplayName, SERVICE_ALL_ACCESS,
                     SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                     commandLine.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  if (!service.valid()) return base::fail(lastError("CreateService"));
  std::wstring description = platform::toUtf16(kDescription);
  SERVICE_DESCRIPTIONW config{description.data()};
  if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &config)) {
    // The error is fetched before DeleteService can overwrite it. The half-made service is
    // deleted, so this failure leaves no service without its description.
    base::Error error = lastError("set service description");
    DeleteService(service.get());
    return base::fail(std::move(error));
  }
  return service;
}

// Restart after 30 s, 60 s, then 300 s; the count of failures starts again after a day. The flag
// makes a stop with an error exit code count as a failure too, not only a crash.
void setFailureActions(const platform::ServiceHandle& service) {
  // Delays are in milliseconds but the reset period below is in seconds: 30'000 is 30 s, 86'400 is
  // a day. From the fourth failure within the period on, the manager repeats the last action.
  SC_ACTION actions[] = {
      {SC_ACTION_RESTART, 30'000}, {SC_ACTION_RESTART, 60'000}, {SC_ACTION_RESTART, 300'000}};
  SERVICE_FAILURE_ACTIONSW failure{};
  failure.dwResetPeriod = 86'400;
  failure.cActions = std::size(actions);
  failure.lpsaActions = actions;
  ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
  SERVICE_FAILURE_ACTIONS_FLAG onErrorExit{TRUE};
  ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &onErrorExit);
}

// A key that cannot be opened for another reason counts as absent too, and registerEventSource
// then tries to create it.
bool registryKeyExists(const std::string& subkey) {
  return platform::RegistryKey::open(platform::RegistryRoot::LocalMachine, subkey,
                                     platform::RegistryAccess::QueryValues)
      .has_value();
}

// Registered once: a source key that already exists keeps its values.
void registerEventSource() {
  if (registryKeyExists(kEventSourceKey)) return;
  base::Result<platform::RegistryKey> key =
      platform::RegistryKey::create(platform::RegistryRoot::LocalMachine, kEventSourceKey);
  if (!key) return;
  (void)key->setDWord("CustomSource", 1);
  (void)key->setExpandString("EventMessageFile", kEventMessageFile);
  (void)key->setDWord("TypesSupported",
                      EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE);
}

std::string asideName(const std::string& installed) { return installed + ".old"; }

base::Error keptPrevious(const base::Error& cause, bool running) {
  return base::Error::withCause("replace binary: " + cause.text() +
                                    " The previous version is still installed" +
                                    (running ? " and running." : "."),
                                cause);
}

// A running program's file can be renamed but not replaced or deleted: the installed file moves
// aside while the previous agent still runs, so that a file held by someone else stops the
// upgrade before anything has changed, and the previous agent keeps running.
base::Status swapExecutable(const platform::ServiceHandle& previous, const std::string& installed) {
  // Asked before anything moves, and used just to word the error.
  const bool running = previous.valid() && isRunning(previous);
  const std::string staged = installed + ".new";
  const std::string aside = asideName(installed);
  const bool hadFile = platform::statNoFollow(installed).has_value();
  if (hadFile) {
    DeleteFileW(platform::toUtf16(aside).c_str());  // left by an earlier upgrade
    if (base::Status moved = moveFile(installed, aside); !moved) {
      DeleteFileW(platform::toUtf16(staged).c_str());
      return base::fail(keptPrevious(moved.error(), running));
    }
  }
  if (base::Status placed = moveFile(staged, installed); !placed) {
    // Puts the old file back under its own name, since the previous service's command line points
    // there. On a first install there is nothing to put back.
    if (hadFile) (void)moveFile(aside, installed);
    DeleteFileW(platform::toUtf16(staged).c_str());
    return base::fail(keptPrevious(placed.error(), running));
  }
  return {};
}

// Writes only the ".new" name, so it can run while the previous agent is still working. Started
// from the installed file itself, it has nothing to copy, and platformInstall skips the swap by
// the same test.
base::Status stageCopy(const std::string& self, const std::string& installed) {
  if (base::Status created = platform::createDirectories(installDir(), 0755); !created) {
    return base::fail(base::Error::wrap("create " + installDir(), created.error()));
  }
  if (platform::samePath(self, installed)) return {};
  if (base::Status copied = platform::copyFile(self, installed + ".new"); !copied) {
    return base::fail(base::Error::wrap("stage binary", copied.error()));
  }
  return {};
}

}  // namespace

base::Status platformInstall(const installOpts& options) {
  if (!platform::IsRoot()) return base::fail(kNotElevated);
  base::Result<std::string> self = platform::executablePath();
  if (!self) return base::fail(self.error());
  // doInstall has done this before it calls here; for a direct caller it makes sure the directory
  // is secured before a service can start using it.
  if (base::Status secured = platform::secureStateDir(config::programDataDir()); !secured) {
    return base::fail(base::Error::wrap("secure state dir", secured.error()));
  }
  const std::string installed = installedExecutable();
  if (base::Status staged = stageCopy(*self, installed); !staged) return staged;

  base::Result<platform::ServiceHandle> manager = connectManager();
  if (!manager) return base::fail(base::Error::wrap("service manager", manager.error()));
  // Invalid on a first install, which swapExecutable and the block after it both allow for.
  platform::ServiceHandle previous = openService(*manager);
  if (!platform::samePath(*self, installed)) {
    if (base::Status replaced = swapExecutable(previous, installed); !replaced) return replaced;
  }
  if (previous.valid()) {
    // The service is made anew and not altered, so its settings come from createService and
    // setFailureActions alone. Stopping comes first, because a deleted service that still runs
    // would keep its name taken.
    stopService(previous);
    deleteService(std::move(previous));
  }
  // The previous file, free once its process has ended; a later install tries again.
  DeleteFileW(platform::toUtf16(asideName(installed)).c_str());
  base::Result<platform::ServiceHandle> service = createService(*manager, installed);
  if (!service) return base::fail(base::Error::wrap("create service", service.error()));
  setFailureActions(*service);
  registerEventSource();
  // With NoStart the service is still registered for automatic start, so it runs from the next
  // boot. A start that fails is reported, but the new service stays installed.
  if (!options.NoStart && !StartServiceW(service->get(), 0, nullptr)) {
    return base::fail(base::Error::wrap("start service", lastError("StartService")));
  }
  return {};
}

base::Status platformUninstall(bool purge) {
  if (!platform::IsRoot()) return base::fail(kNotElevated);
  base::Result<platform::ServiceHandle> manager = connectManager();
  if (!manager) {
    return base::fail(base::Error::withCause(
        "service manager: " + manager.error().text() + " (run from an elevated prompt)",
        manager.error()));
  }
  // The handle lives only inside this if, so it is closed before the pause below and the manager
  // can drop the service. If the deletion fails, the uninstall ends here with program and state
  // directories untouched.
  if (platform::ServiceHandle service = openService(*manager); service.valid()) {
    stopService(service);
    if (!DeleteService(service.get())) {
      return base::fail(base::Error::wrap("delete service", lastError("DeleteService")));
    }
  }
  (void)platform::deleteRegistryTree(platform::RegistryRoot::LocalMachine, kEventSourceKey);
  std::this_thread::sleep_for(2s);
  base::Result<std::string> self = platform::executablePath();
  // The program directory stays when this process runs from it, and also when its own path cannot
  // be found out, as its file might then be the one in use.
  if (self && !platform::samePath(*self, installedExecutable())) platform::removeTree(installDir());
  // Comes last, after the service has been told to stop, so that the agent is not left writing
  // into a directory being removed.
  if (purge) return purgeStateDirectory(config::programDataDir());
  return {};
}

std::string serviceStatus() {
  base::Result<platform::ServiceHandle> manager = connectManager();
  if (!manager) return "unknown (not elevated)";
  const platform::ServiceHandle service = openService(*manager);
  if (!service.valid()) return "not installed";
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.get(), &status)) return "installed";
  switch (status.dwCurrentState) {
    case SERVICE_STOPPED:
      return "stopped";
    case SERVICE_RUNNING:
      return "running";
    default:
      // Pending and paused states are given by number: a service that is still starting reads
      // "state 2".
      return "state " + std::to_string(status.dwCurrentState);
  }
}

}  // namespace tarnview::agent
