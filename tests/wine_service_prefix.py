"""A Wine prefix of a test's own in which the agent can be installed as a real service.

Wine ends its services when the last ordinary process ends, so the prefix's wineserver is kept
alive until `close`. Wine's services.exe sets a service's ProgramData from the profile list's
"Public" folder (C:\\users\\Public) where Windows gives every process C:\\ProgramData; the prefix
points that folder at C:\\ProgramData, so that the service, the installer's custom actions and
the agent's commands agree on the state directory as they do on Windows.
"""

import os
import subprocess
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
# Relative to the prefix.
INSTALLED = "drive_c/Program Files/Tarnview/tarnview.exe"
STATE_DIR = "drive_c/ProgramData/Tarnview"
POLICY_KEY = r"HKLM\SOFTWARE\Brindlework\Tarnview"
PROFILE_LIST = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\ProfileList"


def processes_mapping(path):
    """The host processes that map the file: Wine maps a program's image from its Unix path, so
    this tells one prefix's installed agent from another prefix's copy at the same C: path."""
    target = os.path.realpath(path)
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
                if target in maps.read():
                    pids.append(int(pid))
        except OSError:
            continue
    return pids


def agents_running(path):
    """The host processes that map the agent at `path` and run it as "run" (the daemon)."""
    pids = []
    for pid in processes_mapping(path):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if b"run" in args:
            pids.append(pid)
    return pids


def windows_path(unix_path):
    """The path as Wine's Z: drive shows it."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


class WinePrefix:
    def __init__(self, path):
        self.path = path
        self.env = dict(os.environ, WINEPREFIX=path, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY="")
        for name in ("HTTP_PROXY", "HTTPS_PROXY", "http_proxy", "https_proxy"):
            self.env.pop(name, None)
        subprocess.run([WINE, "wineboot", "--init"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([WINE, "reg", "add", PROFILE_LIST, "/v", "Public", "/t", "REG_SZ",
                        "/d", "C:\\ProgramData", "/f"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=self.env, check=True)
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True)
        # Wine's own services start with the first command and keep its standard streams: give
        # them none, or no later command's output would ever end.
        subprocess.run([WINE, "cmd", "/c", "exit"], env=self.env, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def run(self, *args, env=None, timeout=240):
        return subprocess.run([WINE, *args], env=dict(self.env, **(env or {})),
                              capture_output=True, text=True, timeout=timeout)

    def disable_file_scan(self):
        """Through the machine policy: a service's first cycle would otherwise walk the whole host
        through Z:."""
        self.run("reg", "add", POLICY_KEY, "/v", "DisableFileScan", "/t", "REG_DWORD", "/d", "1",
                 "/f")

    def agent(self, exe, *args, env=None):
        return self.run(windows_path(exe), *args, env=env)

    def file(self, relative):
        return os.path.join(self.path, relative)

    def state(self, name):
        """A file of the agent's state directory, or "" when there is none."""
        try:
            with open(self.file(os.path.join(STATE_DIR, name)), encoding="utf-8") as f:
                return f.read()
        except OSError:
            return ""

    def service_line(self, exe):
        """The "service:" line of `tarnview status`, or all it printed."""
        status = self.agent(exe, "status")
        return next((line for line in status.stdout.splitlines() if line.startswith("service:")),
                    status.stdout + status.stderr)

    def wait_for_reports(self, console, count, seconds):
        """Whether `console` received `count` reports and the agent saw the last one go through."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if len(console.requests("/v1/report")) >= count and \
                    '"last_report_ok": true' in self.state("status.json"):
                return True
            time.sleep(0.5)
        return False

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env)
        subprocess.run([WINESERVER, "-w"], env=self.env)
