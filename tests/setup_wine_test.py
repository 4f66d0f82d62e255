#!/usr/bin/python3
"""A downloaded "Tarnview-Setup-<token>.exe" started without arguments under Wine.

The copy carries the test console's enrollment token in its name; TRNV_SETUP_QUIET=1 keeps the
message boxes away and TRNV_SERVER points the install at tools/test_console.py on the host's
loopback. The setup installs the real service into the build's own Wine prefix, so every test
ends with `uninstall --purge`. Wine runs every process as an administrator, so the elevation
request is never reached here, and no message box is shown. The service under Wine does not
enrol yet, so the outcome of the first install's wait is held to the two texts it may be, not
to the success text.

usage: setup_wine_test.py SOURCE_DIR TARNVIEW_EXE
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], sys.argv[2]
TOKEN = "0123456789abcdefghijABCDEFGHIJ_-"
SETUP_TIMEOUT_SECONDS = 240
PREFIX = os.environ.get("WINEPREFIX", os.path.join(SOURCE_DIR, "build", "wineprefix"))
STATE_DIR = os.path.join(PREFIX, "drive_c", "ProgramData", "Tarnview")
INSTALLING = ("Tarn View Setup 0.4.5\n\n"
              "Installing the Tarn View service...\n")
INSTALLED = "Tarn View agent installed and started\n"
WAITING = "Waiting for the first report to reach the console...\n"
NOT_REACHED = "Tarn View is installed, but it has not reached the console yet.\n\n"
RETRYING = "The agent keeps retrying every minute.\n"
REPORTING = ("Tarn View is installed and this device is now reporting to your console.\n\n"
             "You can close this window and delete the downloaded installer.\n")


def windows_path(unix_path):
    """The path as Wine's Z: drive shows it."""
    return "Z:" + unix_path.replace("/", "\\")


def wine(*args, env=None):
    """Runs a program in the build's own Wine prefix."""
    return subprocess.run([os.path.join(SOURCE_DIR, "scripts", "wine-run.sh"), *args], env=env,
                          capture_output=True, text=True, timeout=SETUP_TIMEOUT_SECONDS)


class Console:
    def __init__(self):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(SOURCE_DIR, "tools", "test_console.py"), "--quiet",
             "--exit-after", "600", "--token", TOKEN],
            stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        self.process.stdout.close()
        if not self.url:
            self.stop()
            raise RuntimeError("test console printed no URL")

    def stop(self):
        self.process.terminate()
        self.process.wait()


class SetupUnderWine(unittest.TestCase):
    def setUp(self):
        self.console = Console()
        self.addCleanup(self.console.stop)
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.setup_file = os.path.join(scratch.name, f"Tarnview-Setup-{TOKEN}.exe")
        shutil.copyfile(TARNVIEW_EXE, self.setup_file)
        self.addCleanup(self.uninstall)

    def uninstall(self):
        removed = wine(windows_path(os.path.abspath(TARNVIEW_EXE)), "uninstall", "--purge")
        self.assertEqual(removed.returncode, 0, removed.stderr)

    def start_setup(self, server_url):
        env = dict(os.environ, TRNV_SETUP_QUIET="1", TRNV_SERVER=server_url)
        for name in ("HTTP_PROXY", "HTTPS_PROXY", "http_proxy", "https_proxy"):
            env.pop(name, None)
        return wine(windows_path(self.setup_file), env=env)

    def test_installs_with_the_token_of_its_name(self):
        run = self.start_setup(self.console.url)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertTrue(run.stdout.startswith(INSTALLING + "wrote C:\\ProgramData\\Tarnview"
                                              "\\config.json\n" + INSTALLED + WAITING),
                        run.stdout)
        # The service under Wine does not enrol yet, so either outcome of the wait is accepted
        # here; its text must still be one of the two.
        outcome = run.stdout[len(INSTALLING):].split(WAITING, 1)[1]
        self.assertRegex(outcome, "^(" + re.escape(REPORTING) + "|" + re.escape(NOT_REACHED)
                         + "(Last error: [^\n]+\n\n)?" + re.escape(RETRYING) + ")$")
        self.assertEqual(self.service_line(), "service:        running")

    def test_an_enrolled_device_ignores_the_token_and_updates(self):
        os.makedirs(STATE_DIR, exist_ok=True)
        with open(os.path.join(STATE_DIR, "device.json"), "w", encoding="utf-8") as f:
            f.write("{}")
        run = self.start_setup("")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(run.stdout,
                         "Tarn View Setup 0.4.5\n\n"
                         "This device is already enrolled. Updating the agent...\n"
                         + INSTALLED + "Tarn View was updated to version 0.4.5.\n")
        self.assertEqual(self.service_line(), "service:        running")

    def service_line(self):
        status = wine(windows_path(os.path.abspath(TARNVIEW_EXE)), "status")
        return next((line for line in status.stdout.splitlines() if line.startswith("service:")),
                    status.stdout + status.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
