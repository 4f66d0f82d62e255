#!/usr/bin/python3
"""The agent's Windows Installer package under Wine's msiexec, in a Wine prefix of the test's
own: a silent install with TOKEN, SERVER and GROUP puts tarnview.exe in Program Files, creates
and starts the service, and the service enrols with tools/test_console.py on the host's loopback
and reports; a silent removal with PURGE=1 leaves nothing. A failure later in the installation
takes the new service away again, and an agent that cannot run its own removal does not keep the
product on the machine.

usage: msi_wine_test.py SOURCE_DIR TARNVIEW_EXE
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

from loopback_console import LoopbackConsole, rules_seed_file
from wine_service_prefix import INSTALLED, STATE_DIR, WinePrefix, processes_mapping, windows_path

VERSION = "0.4.5"
TOKEN = "msi-TOKEN-5c0e2a"
GROUP = "lab"
WAIT_SECONDS = 180
SERVICE_KEY = r"HKLM\System\CurrentControlSet\Services\Tarnview"


def wait_until_unmapped(path, seconds):
    """True once no process maps the file."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not processes_mapping(path):
            return True
        time.sleep(0.2)
    return False


class MsiUnderWine(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        self.wine = WinePrefix(os.path.join(scratch.name, "prefix"))
        self.addCleanup(self.wine.close)
        self.console = LoopbackConsole(SOURCE_DIR, "--token", TOKEN,
                                       "--rules-seed-file", rules_seed_file(SOURCE_DIR))
        self.addCleanup(self.console.stop)
        self.wine.disable_file_scan()
        self.msi = subprocess.run(
            [os.path.join(SOURCE_DIR, "packaging", "windows", "build-msi.sh"), TARNVIEW_EXE,
             VERSION, self.scratch], check=True, capture_output=True, text=True,
            env=dict(os.environ, TARNVIEW_TEST_PACKAGE="1")).stdout.strip()

    def msiexec(self, *args):
        log = os.path.join(self.scratch, "msiexec.log")
        done = self.wine.run("msiexec", *args, "/qn", "/l*v", windows_path(log),
                             timeout=WAIT_SECONDS)
        with open(log, encoding="utf-8", errors="replace") as f:
            return done, f.read()

    def add_to_package(self, *queries):
        for query in queries:
            subprocess.run(["msibuild", self.msi, "-q", query], check=True)

    def service(self):
        shown = self.wine.run("reg", "query", SERVICE_KEY)
        return shown.stdout if shown.returncode == 0 else None

    def test_silent_install_reports_and_silent_removal_leaves_nothing(self):
        installed, log = self.msiexec("/i", windows_path(self.msi), f"TOKEN={TOKEN}",
                                      f"SERVER={self.console.url}", f"GROUP={GROUP}")
        self.assertEqual(installed.returncode, 0, log)
        program = self.wine.file(INSTALLED)
        with open(program, "rb") as a, open(TARNVIEW_EXE, "rb") as b:
            self.assertTrue(a.read() == b.read(), "the installed tarnview.exe differs")
        self.assertIn(r"wrote C:\ProgramData\Tarnview\config.json", installed.stdout)
        service = self.service()
        self.assertIsNotNone(service, "no service Tarnview")
        self.assertIn(r'"C:\Program Files\Tarnview\tarnview.exe" run', service)

        # The properties reached the service: it enrols with the token and reports in the group.
        self.assertTrue(self.wine.wait_for_reports(self.console, 1, WAIT_SECONDS),
                        "no report; log:\n" + self.wine.state("logs/agent.log"))
        self.assertEqual(len(self.console.requests("/v1/enroll")), 1)
        config = json.loads(self.wine.state("config.json"))
        self.assertEqual((config.get("server_url"), config.get("group")),
                         (self.console.url, GROUP))
        self.assertNotIn("enrollment_token", config, "the token stays after enrolment")
        self.assertEqual(self.wine.service_line(program).split(), ["service:", "running"])

        removed, log = self.msiexec("/x", windows_path(self.msi), "PURGE=1")
        self.assertEqual(removed.returncode, 0, log)
        self.assertIsNone(self.service())
        self.assertFalse(os.path.exists(os.path.dirname(program)))
        self.assertFalse(os.path.exists(self.wine.file(STATE_DIR)))

    def test_a_failure_after_the_service_is_created_leaves_no_service(self):
        # A deferred step after InstallService that fails: the agent refuses an unknown command.
        self.add_to_package(
            "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
            "VALUES ('FailAfterService', 3090, 'TarnviewExe', 'no-such-command')",
            "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) "
            "VALUES ('FailAfterService', 'NOT REMOVE', 4020)")
        installed, log = self.msiexec("/i", windows_path(self.msi), f"TOKEN={TOKEN}",
                                      f"SERVER={self.console.url}")
        # Windows answers 1603; Wine's msiexec 1627, which its exit status shows as 91.
        self.assertNotEqual(installed.returncode, 0, log)
        self.assertIn("Tarn View agent installed and started", installed.stdout,
                      "the service was created before the failure")
        self.assertIn("RollbackInstallService", log)
        self.assertIsNone(self.service(), "a service was left behind:\n" + log)
        self.assertFalse(os.path.exists(self.wine.file(INSTALLED)))

    def test_a_broken_agent_does_not_keep_the_product_from_being_removed(self):
        installed, log = self.msiexec("/i", windows_path(self.msi), f"TOKEN={TOKEN}",
                                      f"SERVER={self.console.url}")
        self.assertEqual(installed.returncode, 0, log)
        program = self.wine.file(INSTALLED)
        self.wine.run("net", "stop", "Tarnview")
        # A file still mapped by the stopping service would only be deleted at the next reboot.
        self.assertTrue(wait_until_unmapped(program, WAIT_SECONDS), "the service did not stop")
        with open(program, "wb") as broken:
            broken.write(b"not a program")

        removed, log = self.msiexec("/x", windows_path(self.msi))
        self.assertEqual(removed.returncode, 0, log)
        self.assertIn("UninstallService", log)
        self.assertFalse(os.path.exists(program))


if __name__ == "__main__":
    SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
