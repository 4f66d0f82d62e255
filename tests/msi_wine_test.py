#!/usr/bin/python3
"""The agent's Windows Installer package under Wine's msiexec, in a Wine prefix of the test's
own: a silent install with TOKEN, SERVER and GROUP puts tarnview.exe in Program Files and
creates and starts the service; a silent removal with PURGE=1 leaves nothing.

usage: msi_wine_test.py SOURCE_DIR TARNVIEW_EXE
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VERSION = "0.4.5"
TOKEN = "msi-TOKEN-5c0e2a"
# Nothing listens there: the service's reporting under Wine is not what this test can show.
SERVER = "http://127.0.0.1:9"
GROUP = "lab"
WAIT_SECONDS = 180
SERVICE_KEY = r"HKLM\System\CurrentControlSet\Services\Tarnview"


def windows_path(unix_path):
    """The path as Wine's Z: drive shows it."""
    return "Z:" + unix_path.replace("/", "\\")


class MsiUnderWine(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.mkdtemp(prefix="tarnview-msi-wine-")
        self.addCleanup(shutil.rmtree, scratch)
        self.scratch = scratch
        self.env = dict(os.environ, WINEPREFIX=os.path.join(scratch, "prefix"))
        # The service keeps running in the prefix's Wine server until it is ended.
        self.addCleanup(subprocess.run, ["/usr/lib/wine/wineserver", "-k"], env=self.env)
        self.msi = subprocess.run(
            [os.path.join(SOURCE_DIR, "packaging", "windows", "build-msi.sh"), TARNVIEW_EXE,
             VERSION, scratch], check=True, capture_output=True, text=True).stdout.strip()
        self.drive_c = os.path.join(scratch, "prefix", "drive_c")

    def wine(self, *args):
        return subprocess.run([os.path.join(SOURCE_DIR, "scripts", "wine-run.sh"), *args],
                              env=self.env, capture_output=True, text=True, timeout=WAIT_SECONDS)

    def msiexec(self, *args):
        log = os.path.join(self.scratch, "msiexec.log")
        done = self.wine("msiexec", *args, "/qn", "/l*v", windows_path(log))
        with open(log, encoding="utf-8", errors="replace") as f:
            return done, f.read()

    def service(self):
        shown = self.wine("reg", "query", SERVICE_KEY)
        return shown.stdout if shown.returncode == 0 else None

    def test_silent_install_and_removal(self):
        installed, log = self.msiexec("/i", windows_path(self.msi), f"TOKEN={TOKEN}",
                                      f"SERVER={SERVER}", f"GROUP={GROUP}")
        self.assertEqual(installed.returncode, 0, log)
        program = os.path.join(self.drive_c, "Program Files", "Tarnview", "tarnview.exe")
        with open(program, "rb") as a, open(TARNVIEW_EXE, "rb") as b:
            self.assertTrue(a.read() == b.read(), "the installed tarnview.exe differs")

        # The options reached `install`, which wrote them for the service.
        self.assertIn(r"wrote C:\ProgramData\Tarnview\config.json", installed.stdout)
        state_dir = os.path.join(self.drive_c, "ProgramData", "Tarnview")
        with open(os.path.join(state_dir, "config.json"), encoding="utf-8") as f:
            config = json.load(f)
        self.assertEqual((config.get("enrollment_token"), config.get("server_url"),
                          config.get("group")), (TOKEN, SERVER, GROUP))

        service = self.service()
        self.assertIsNotNone(service, "no service Tarnview")
        self.assertIn(r'"C:\Program Files\Tarnview\tarnview.exe" run', service)
        status = self.wine(r"C:\Program Files\Tarnview\tarnview.exe", "status")
        self.assertEqual(status.returncode, 0, status.stderr)
        self.assertIn("\nservice:        running\n", status.stdout)

        removed, log = self.msiexec("/x", windows_path(self.msi), "PURGE=1")
        self.assertEqual(removed.returncode, 0, log)
        self.assertIsNone(self.service())
        self.assertFalse(os.path.exists(os.path.dirname(program)))
        self.assertFalse(os.path.exists(state_dir))


if __name__ == "__main__":
    SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
