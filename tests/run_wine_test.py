#!/usr/bin/python3
"""`tarnview.exe run` under Wine against tools/test_console.py on the host's loopback.

Runs the daemon in a scratch ProgramData, waits for its first report, then ends it with Ctrl+C
as a terminal delivers it: SIGINT to the agent's process, which Wine turns into the console's
CTRL_C_EVENT. Also checks that secrets planted in the configuration stay out of the log and
the status file.

usage: run_wine_test.py SOURCE_DIR TARNVIEW_EXE
"""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from loopback_console import LoopbackConsole, rules_seed_file
from wine_service_prefix import agents_running, windows_path

SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], sys.argv[2]
TOKEN = "tok-MARKER-4f1e9b"
PROXY_MARKER = "proxy-MARKER-77ad"
NEWER_PACK = "2099.01.01-wine"
WAIT_SECONDS = 120


def agent_requests(entries):
    """The agent's exchanges with the console, without the scan's loopback probes."""
    return [e for e in entries if e["path"] in ("/v1/enroll", "/v1/rules", "/v1/report")]


class RunUnderWine(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.program_data = scratch.name
        self.state_dir = os.path.join(scratch.name, "Tarnview")
        with open(os.path.join(SOURCE_DIR, "src", "rules", "builtin_pack.json"),
                  encoding="utf-8") as f:
            pack = json.load(f)
        pack["version"] = NEWER_PACK
        pack_path = os.path.join(scratch.name, "newer_pack.json")
        with open(pack_path, "w", encoding="utf-8") as f:
            json.dump(pack, f)
        self.console = LoopbackConsole(SOURCE_DIR, "--token", TOKEN, "--confidence", "medium",
                                       "--rules", pack_path,
                                       "--rules-seed-file", rules_seed_file(SOURCE_DIR))
        self.addCleanup(self.console.stop)

    def start_agent(self, **variables):
        # Wine sets ProgramData from its registry over the host's value, so a batch file sets it
        # for the agent.
        script = os.path.join(self.program_data, "run.bat")
        with open(script, "w", encoding="ascii", newline="\r\n") as f:
            f.write(f'@set "ProgramData={windows_path(self.program_data)}"\n'
                    f'@"{windows_path(os.path.abspath(TARNVIEW_EXE))}" run\n'
                    "@exit /b %ERRORLEVEL%\n")
        env = dict(os.environ, TARNVIEW_SERVER_URL=self.console.url,
                   TARNVIEW_ENROLLMENT_TOKEN=TOKEN, TARNVIEW_DISABLE_FILE_SCAN="true",
                   **variables)
        for name in ("HTTP_PROXY", "HTTPS_PROXY", "http_proxy", "https_proxy"):
            env.pop(name, None)
        process = subprocess.Popen(
            [os.path.join(SOURCE_DIR, "scripts", "wine-run.sh"), "cmd", "/c",
             windows_path(script)], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True)
        self.addCleanup(self.kill_leftovers, process)
        return process

    def kill_leftovers(self, process):
        for pid in agents_running(TARNVIEW_EXE):
            os.kill(pid, signal.SIGKILL)
        if process.poll() is None:
            process.kill()
        process.communicate()

    def read(self, name):
        try:
            with open(os.path.join(self.state_dir, name), encoding="utf-8") as f:
                return f.read()
        except OSError:
            return ""

    def wait_for(self, name, text):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if text in self.read(name):
                return
            time.sleep(0.2)
        self.fail(f"{name} never held {text!r}; log:\n{self.read('logs/agent.log')}")

    def interrupt(self, process):
        """Ctrl+C twice, as a user at the console might; only the first one counts."""
        pids = agents_running(TARNVIEW_EXE)
        self.assertEqual(len(pids), 1, pids)
        os.kill(pids[0], signal.SIGINT)
        time.sleep(0.2)
        if agents_running(TARNVIEW_EXE):
            os.kill(pids[0], signal.SIGINT)
        _, err = process.communicate(timeout=WAIT_SECONDS)
        return process.returncode, err

    def assert_no_secrets(self):
        for text in (self.read("logs/agent.log"), self.read("status.json")):
            self.assertNotIn(TOKEN, text)
            self.assertNotIn(PROXY_MARKER, text)

    def test_enrols_refreshes_reports_and_stops_on_ctrl_c(self):
        process = self.start_agent()
        self.wait_for("status.json", '"last_report_ok": true')
        code, err = self.interrupt(process)
        self.assertEqual(code, 0, err)

        log = self.read("logs/agent.log")
        self.assertIn("tarnview 0.4.5 starting (config from environment, server "
                      + self.console.url + ", heartbeat 5m, full scan 360m)\n", log)
        self.assertRegex(log, r" enrolled as dev_[A-Za-z0-9_-]+\n")
        self.assertIn(f" rule pack updated to {NEWER_PACK} (", log)
        self.assertTrue(log.endswith(" stopping\n"), log)
        self.assertEqual(log.count(" stopping\n"), 1)
        status = json.loads(self.read("status.json"))
        self.assertEqual(status["last_report_ok"], True)
        self.assertEqual(status["rules_version"], NEWER_PACK)
        self.assertEqual(status["device_confidence"], "medium")
        self.assertNotIn("last_error", status)
        entries = agent_requests(self.console.log())
        self.assertEqual([e["path"] for e in entries], ["/v1/enroll", "/v1/rules", "/v1/report"])
        self.assertEqual(entries[2]["verification"], "ok")
        self.assert_no_secrets()

    def test_a_device_the_console_refuses_keeps_the_agent_quiet(self):
        self.check_refused_first_report([
            ("unauthorized", None, "server no longer recognizes this device; re-enrolling\n",
             ["/v1/report 401", "/v1/enroll 200"]),
            ("revoked", None, "device revoked by the console; scanning stopped (reinstall with "
             "a new token to re-enroll)\n", ["/v1/report 403"]),
        ])

    def test_a_failed_first_report_keeps_the_agent_quiet(self):
        self.check_refused_first_report([
            ("rate-limited", 119, "report failed: HTTP 429: ", ["/v1/report 429"]),
            ("rate-limited", None, "report failed: HTTP 429: ", ["/v1/report 429"]),
            ("server-error", None, "report failed: HTTP 500", ["/v1/report 500"]),
            ("html", None, "report failed: bad json from server: ", ["/v1/report 200"]),
        ])

    def check_refused_first_report(self, cases):
        """Each case: the console's mode for reports, its retry advice, the log line the refusal
        brings and the reports the console sees; nothing else is asked until the next cycle."""
        for mode, retry_after, line, reports in cases:
            with self.subTest(mode=mode, retry_after=retry_after):
                self.console.control({"clear_log": True, "forget_devices": True})
                self.console.control({"mode": mode, "endpoint": "report",
                                      "retry_after_seconds": retry_after})
                for name in ("status.json", "logs/agent.log", "device.json"):
                    try:
                        os.remove(os.path.join(self.state_dir, name))
                    except OSError:
                        pass
                process = self.start_agent()
                self.wait_for("logs/agent.log", line)
                self.wait_for("status.json", '"last_report_ok": false')
                time.sleep(2)  # room for any request that should not come
                code, err = self.interrupt(process)
                self.assertEqual(code, 0, err)
                log = self.read("logs/agent.log")
                self.assertTrue(log.endswith(" stopping\n"), log)
                self.assertEqual(log.count(" fast scan: "), 1)
                status = json.loads(self.read("status.json"))
                self.assertFalse(status["last_report_ok"])
                self.assertIn("last_error", status)
                paths = [f'{e["path"]} {e["status"]}' for e in agent_requests(self.console.log())]
                self.assertEqual(paths, ["/v1/enroll 200", "/v1/rules 200", *reports])
                self.assert_no_secrets()

    def test_proxy_password_stays_out_while_enrolment_fails(self):
        process = self.start_agent(
            TARNVIEW_PROXY_URL=f"http://proxyuser:{PROXY_MARKER}@127.0.0.1:9/")
        self.wait_for("logs/agent.log", "(retrying in 60s)")
        self.wait_for("status.json", '"last_error": "')
        code, err = self.interrupt(process)
        self.assertEqual(code, 0, err)
        self.assertNotIn("stopping", self.read("logs/agent.log"))
        self.assert_no_secrets()

    def test_a_state_directory_holding_a_link_it_cannot_remove_is_refused(self):
        # logs\ is a link to a directory of someone's choosing, whose agent.log the agent must
        # never append to. Wine gives Windows programs no way to remove a Unix link, so the
        # agent refuses to start and names the entry.
        outside = os.path.join(self.program_data, "outside")
        os.makedirs(outside)
        victim = os.path.join(outside, "agent.log")
        with open(victim, "w") as f:
            f.write("keep me")
        os.makedirs(self.state_dir)
        os.symlink(outside, os.path.join(self.state_dir, "logs"))

        process = self.start_agent()
        _, err = process.communicate(timeout=WAIT_SECONDS)

        self.assertEqual(process.returncode, 1, err)
        logs = windows_path(os.path.join(self.state_dir, "logs"))
        self.assertIn("refusing to run: state directory could not be secured (state dir entry "
                      f"{logs} is not the agent's and could not be removed)", err)
        with open(victim) as f:
            self.assertEqual(f.read(), "keep me")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
