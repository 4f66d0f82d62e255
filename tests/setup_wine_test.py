#!/usr/bin/python3
"""A downloaded "Tarnview-Setup-<token>.exe" started without arguments under Wine.

The copy carries the test console's enrollment token in its name; TRNV_SETUP_QUIET=1 keeps the
message boxes away and TRNV_SERVER points the install at tools/test_console.py on the host's
loopback. The setup installs the real service into a Wine prefix of the test's own, and every
test ends with `uninstall --purge`. Wine runs every process as an administrator, so the
elevation request is never reached here, and no message box is shown.

usage: setup_wine_test.py SOURCE_DIR TARNVIEW_EXE
"""

import os
import shutil
import sys
import tempfile
import unittest

from loopback_console import LoopbackConsole
from wine_service_prefix import STATE_DIR, WinePrefix

SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], sys.argv[2]
TOKEN = "0123456789abcdefghijABCDEFGHIJ_-"
INSTALLING = ("Tarn View Setup 0.4.5\n\n"
              "Installing the Tarn View service...\n")
INSTALLED = "Tarn View agent installed and started\n"
WAITING = "Waiting for the first report to reach the console...\n"
REPORTING = ("Tarn View is installed and this device is now reporting to your console.\n\n"
             "You can close this window and delete the downloaded installer.\n")


class SetupUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.wine = WinePrefix(os.path.join(cls.scratch.name, "prefix"))
        cls.wine.disable_file_scan()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.scratch.cleanup()

    def setUp(self):
        self.console = LoopbackConsole(SOURCE_DIR, "--token", TOKEN)
        self.addCleanup(self.console.stop)
        self.setup_file = os.path.join(self.scratch.name, f"Tarnview-Setup-{TOKEN}.exe")
        shutil.copyfile(TARNVIEW_EXE, self.setup_file)
        self.addCleanup(self.uninstall)

    def uninstall(self):
        removed = self.wine.agent(TARNVIEW_EXE, "uninstall", "--purge")
        self.assertEqual(removed.returncode, 0, removed.stderr)

    def start_setup(self, server_url):
        return self.wine.agent(self.setup_file,
                               env={"TRNV_SETUP_QUIET": "1", "TRNV_SERVER": server_url})

    def test_installs_with_the_token_of_its_name(self):
        run = self.start_setup(self.console.url)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(run.stdout, INSTALLING + "wrote C:\\ProgramData\\Tarnview\\config.json\n"
                         + INSTALLED + WAITING + REPORTING, self.agent_log())
        self.assertEqual(self.service_line(), "service:        running")

    def test_an_enrolled_device_ignores_the_token_and_updates(self):
        state_dir = self.wine.file(STATE_DIR)
        os.makedirs(state_dir, exist_ok=True)
        with open(os.path.join(state_dir, "device.json"), "w", encoding="utf-8") as f:
            f.write("{}")
        run = self.start_setup("")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(run.stdout,
                         "Tarn View Setup 0.4.5\n\n"
                         "This device is already enrolled. Updating the agent...\n"
                         + INSTALLED + "Tarn View was updated to version 0.4.5.\n")
        self.assertEqual(self.service_line(), "service:        running")

    def agent_log(self):
        return "agent.log:\n" + self.wine.state("logs/agent.log")

    def service_line(self):
        return self.wine.service_line(TARNVIEW_EXE)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
