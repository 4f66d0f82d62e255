"""A Wine prefix of a test's own in which the agent can be installed as a real service.

Wine ends its services when the last ordinary process ends, so the prefix's wineserver is kept
alive until `close`. Wine's services.exe gives its services ProgramData=C:\\users\\Public
(Windows gives them C:\\ProgramData, as it gives everyone); the agent's commands run here with
the same value, so that they and the service agree on the state directory as they do on Windows.
"""

import os
import subprocess

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
SERVICE_PROGRAM_DATA = "C:\\users\\Public"
# Relative to the prefix.
INSTALLED = "drive_c/Program Files/Tarnview/tarnview.exe"
STATE_DIR = "drive_c/users/Public/Tarnview"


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

    def agent(self, exe, *args, env=None):
        """The agent started through cmd with the services' ProgramData."""
        script = os.path.join(self.path, "agent.bat")
        with open(script, "w", encoding="ascii", newline="\r\n") as f:
            f.write(f'@set "ProgramData={SERVICE_PROGRAM_DATA}"\n'
                    f'@"{windows_path(exe)}" %*\n'
                    "@exit /b %ERRORLEVEL%\n")
        return self.run("cmd", "/c", windows_path(script), *args, env=env)

    def file(self, relative):
        return os.path.join(self.path, relative)

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env)
        subprocess.run([WINESERVER, "-w"], env=self.env)
