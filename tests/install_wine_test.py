#!/usr/bin/python3
"""`tarnview.exe install` and `uninstall` under Wine's own service control manager, end to end.

The agent installs itself into a Wine prefix of the test's own, the service (the installed
executable started by Wine's services.exe) enrols with tools/test_console.py on the host's
loopback and reports; a newer copy replaces it; uninstall removes it. The prefix's wineserver is
kept alive for the whole test: Wine ends its services when the last ordinary process ends.

usage: install_wine_test.py SOURCE_DIR TARNVIEW_EXE SERVICE_QUERY_EXE FAKE_TOOL_EXE
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from loopback_console import LoopbackConsole, rules_seed_file
from wine_service_prefix import INSTALLED, STATE_DIR, WINE, WinePrefix, agents_running, windows_path

SOURCE_DIR, TARNVIEW_EXE, SERVICE_QUERY_EXE, FAKE_TOOL_EXE = sys.argv[1:5]
TOKEN = "tok-install-5c1d"
WAIT_SECONDS = 180
EVENT_SOURCE_KEY = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tarnview"


class InstallUnderWine(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        self.wine = WinePrefix(os.path.join(scratch.name, "prefix"))
        self.addCleanup(self.wine.close)
        self.console = LoopbackConsole(SOURCE_DIR, "--token", TOKEN,
                                       "--rules-seed-file", rules_seed_file(SOURCE_DIR),
                                       exit_after_seconds=900)
        self.addCleanup(self.console.stop)
        self.wine.disable_file_scan()

    def reg(self, *args):
        return self.wine.run("reg", *args)

    def agent(self, exe, *args):
        return self.wine.agent(exe, *args)

    def state(self, name):
        return self.wine.state(name)

    def wait_for_reports(self, count):
        if not self.wine.wait_for_reports(self.console, count, WAIT_SECONDS):
            self.fail(f"no report number {count}; log:\n{self.state('logs/agent.log')}")

    def service_config(self):
        answer = self.wine.run(windows_path(SERVICE_QUERY_EXE), "Tarnview")
        self.assertEqual(answer.returncode, 0, answer.stderr)
        return dict(line.split("=", 1) for line in answer.stdout.splitlines())

    def service_line(self):
        return self.wine.service_line(TARNVIEW_EXE)

    def service_pids(self):
        """The agents running as this prefix's service, not those of other tests' prefixes."""
        return agents_running(self.wine.file(INSTALLED))

    def with_bytes(self, path):
        with open(path, "rb") as f:
            return f.read()

    def build_after(self, exe, name):
        """A copy of exe in a folder of its own, told apart by the name at its end."""
        later = os.path.join(self.scratch, name, "tarnview.exe")
        os.makedirs(os.path.dirname(later))
        shutil.copyfile(exe, later)
        with open(later, "ab") as f:
            f.write(name.encode())
        return later

    def install(self, exe):
        answer = self.agent(exe, "install", "--token", TOKEN, "--server", self.console.url)
        self.assertEqual(answer.returncode, 0, answer.stdout + answer.stderr)
        return answer.stdout.splitlines()

    def test_installs_reports_reinstalls_and_uninstalls(self):
        lines = self.install(TARNVIEW_EXE)
        self.assertEqual(lines, ["wrote C:\\ProgramData\\Tarnview\\config.json",
                                 "Tarn View agent installed and started"])
        self.assertEqual(self.with_bytes(self.wine.file(INSTALLED)),
                         self.with_bytes(TARNVIEW_EXE))

        self.wait_for_reports(1)
        self.assertEqual(len(self.console.requests("/v1/enroll")), 1)
        # The service put itself in its memory-limit job; Wine takes the limit but keeps none
        # and says so when asked, where Windows reports the limit set.
        self.assertIn("memory limit of 512.0 MB set, but the system reports none for the job",
                      self.state("logs/agent.log"))
        config = json.loads(self.state("config.json"))
        self.assertEqual(config["server_url"], self.console.url)
        self.assertNotIn(TOKEN, self.state("config.json"), "the token stays after enrolment")
        self.assertEqual(self.service_line().split(), ["service:", "running"])

        # Wine's manager answers ERROR_INVALID_LEVEL for the failure actions, so they are not
        # read back here.
        service = self.service_config()
        self.assertEqual(service["type"], "16")  # own process
        self.assertEqual(service["start"], "2")  # automatic
        self.assertEqual(service["error_control"], "1")  # normal
        self.assertEqual(service["command_line"],
                         '"C:\\Program Files\\Tarnview\\tarnview.exe" run')
        self.assertEqual(service["account"], "LocalSystem")
        self.assertEqual(service["display_name"], "Tarn View Agent")
        self.assertTrue(service["description"].startswith("Reports locally installed"))
        event_source = self.reg("query", EVENT_SOURCE_KEY)
        self.assertIn("EventCreate.exe", event_source.stdout)

        # A newer build replaces the running one and reports again with the same identity.
        newer = self.build_after(TARNVIEW_EXE, "newer")
        old_pids = self.service_pids()
        self.assertEqual(len(old_pids), 1, old_pids)
        self.assertEqual(self.install(newer)[-1], "Tarn View agent installed and started")
        self.assertEqual(self.with_bytes(self.wine.file(INSTALLED)), self.with_bytes(newer))
        self.wait_for_reports(2)
        self.assertNotIn(old_pids[0], self.service_pids())
        self.assertEqual(len(self.console.requests("/v1/enroll")), 1, "enrolled again")

        # A build that cannot take the file's place (held by security software, say) leaves
        # the running agent installed and running, and says so; a later install goes through.
        third = self.build_after(newer, "third")
        running = self.service_pids()
        holder = subprocess.Popen(
            [WINE, windows_path(FAKE_TOOL_EXE), "hold",
             "C:\\Program Files\\Tarnview\\tarnview.exe", "sleep", "120"],
            env=self.wine.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline(), b"held\n")
        answer = self.agent(third, "install", "--token", TOKEN, "--server", self.console.url)
        self.assertEqual(answer.returncode, 1, answer.stdout + answer.stderr)
        self.assertIn("The previous version is still installed and running.", answer.stderr)
        self.assertEqual(self.service_line().split(), ["service:", "running"])
        self.assertEqual(self.service_pids(), running)
        self.assertEqual(self.with_bytes(self.wine.file(INSTALLED)), self.with_bytes(newer))
        holder.kill()
        holder.wait()
        self.assertEqual(self.install(third)[-1], "Tarn View agent installed and started")
        self.assertEqual(self.with_bytes(self.wine.file(INSTALLED)), self.with_bytes(third))
        self.assertFalse(os.path.exists(self.wine.file(INSTALLED + ".old")))

        # Uninstall from the installed file keeps that file's directory.
        answer = self.agent(self.wine.file(INSTALLED), "uninstall")
        self.assertEqual((answer.returncode, answer.stdout), (0, "Tarn View agent removed\n"))
        self.assertEqual(self.service_line().split(), ["service:", "not", "installed"])
        self.assertTrue(os.path.exists(self.wine.file(INSTALLED)))
        self.assertNotEqual(self.reg("query", EVENT_SOURCE_KEY).returncode, 0)
        self.assertEqual(self.service_pids(), [])

        # With nothing installed, uninstall --purge still removes both directories.
        answer = self.agent(TARNVIEW_EXE, "uninstall", "--purge")
        self.assertEqual((answer.returncode, answer.stdout), (0, "Tarn View agent removed\n"))
        self.assertFalse(os.path.exists(self.wine.file(os.path.dirname(INSTALLED))))
        self.assertFalse(os.path.exists(self.wine.file(STATE_DIR)))

    def test_purge_never_removes_what_a_link_points_to(self):
        # A directory link in place of the state directory, and one inside the program
        # directory beside a file of its own. Wine shows a Unix link to a directory as a
        # Windows link but gives Windows programs no way to remove one, so the links stay here
        # (Windows removes them), and the purge says that something stayed; nothing they point
        # to may go.
        outside = os.path.join(self.scratch, "outside")
        os.makedirs(os.path.join(outside, "inner"))
        with open(os.path.join(outside, "inner", "keep.txt"), "w") as f:
            f.write("keep me")
        state = self.wine.file(STATE_DIR)
        os.makedirs(os.path.dirname(state), exist_ok=True)
        os.symlink(outside, state)
        program_dir = self.wine.file(os.path.dirname(INSTALLED))
        os.makedirs(program_dir)
        os.symlink(outside, os.path.join(program_dir, "link"))
        with open(os.path.join(program_dir, "old.log"), "w") as f:
            f.write("the agent's own")

        answer = self.agent(TARNVIEW_EXE, "uninstall", "--purge")

        self.assertEqual((answer.returncode, answer.stdout), (1, ""), answer.stderr)
        # Wine reports its link as the directory it leads to, so the words name what lies there.
        self.assertRegex(answer.stderr, r"uninstall: purge .*\\Tarnview: .* could not be removed")
        with open(os.path.join(outside, "inner", "keep.txt")) as f:
            self.assertEqual(f.read(), "keep me")
        self.assertFalse(os.path.exists(os.path.join(program_dir, "old.log")))
        self.assertTrue(os.path.islink(state))

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
