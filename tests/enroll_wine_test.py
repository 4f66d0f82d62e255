#!/usr/bin/python3
"""`tarnview.exe enroll` under Wine against tools/test_console.py on the host's loopback.

The Windows test binary cannot start the host's Python from inside Wine, so this driver runs on
the host: it starts the console, runs the agent through scripts/wine-run.sh with its state
directory (ProgramData) in a scratch directory, and checks what the agent printed and stored.

usage: enroll_wine_test.py SOURCE_DIR TARNVIEW_EXE
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

from loopback_console import LoopbackConsole
from wine_service_prefix import windows_path

TOKEN = "0123456789abcdef0123456789abcdef"
SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], sys.argv[2]
AGENT_TIMEOUT_SECONDS = 120
POLICY_KEY = r"HKLM\SOFTWARE\Brindlework\Tarnview"


def wine(*args, env=None):
    """Runs a program in the build's own Wine prefix."""
    return subprocess.run([os.path.join(SOURCE_DIR, "scripts", "wine-run.sh"), *args], env=env,
                          capture_output=True, text=True, timeout=AGENT_TIMEOUT_SECONDS)


class EnrollUnderWine(unittest.TestCase):
    def setUp(self):
        self.console = LoopbackConsole(SOURCE_DIR, "--token", TOKEN, exit_after_seconds=300)
        self.addCleanup(self.console.stop)
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.program_data = scratch.name
        self.state_dir = os.path.join(scratch.name, "Tarnview")

    def run_agent(self, server_url, token):
        # Wine sets ProgramData from its registry over the host's value, so a batch file sets it
        # for the agent.
        script = os.path.join(self.program_data, "enroll.bat")
        with open(script, "w", encoding="ascii", newline="\r\n") as f:
            f.write(f'@set "ProgramData={windows_path(self.program_data)}"\n'
                    f'@"{windows_path(os.path.abspath(TARNVIEW_EXE))}" enroll\n'
                    "@exit /b %ERRORLEVEL%\n")
        env = dict(os.environ, TARNVIEW_SERVER_URL=server_url, TARNVIEW_ENROLLMENT_TOKEN=token)
        for name in ("HTTP_PROXY", "HTTPS_PROXY", "http_proxy", "https_proxy"):
            env.pop(name, None)
        return wine("cmd", "/c", windows_path(script), env=env)

    def set_policy(self, name, value):
        added = wine("reg", "add", POLICY_KEY, "/v", name, "/t", "REG_SZ", "/d", value, "/f")
        self.assertEqual(added.returncode, 0, added.stderr)

    def policy_has(self, name):
        return wine("reg", "query", POLICY_KEY, "/v", name).returncode == 0

    def test_enrols_over_loopback_http(self):
        os.makedirs(self.state_dir)
        config_path = os.path.join(self.state_dir, "config.json")
        with open(config_path, "w", encoding="utf-8") as f:
            json.dump({"enrollment_token": TOKEN, "group": "lab"}, f)
        self.addCleanup(wine, "reg", "delete", POLICY_KEY, "/f")
        self.set_policy("EnrollmentToken", TOKEN)
        self.set_policy("Group", "lab")
        run = self.run_agent(self.console.url, TOKEN)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertRegex(run.stdout, "^enrolled: dev_[A-Za-z0-9_-]+ at "
                         + re.escape(self.console.url) + r"\r?\n$")
        with open(os.path.join(self.state_dir, "device.json"), encoding="utf-8") as f:
            identity = json.load(f, object_pairs_hook=list)
        self.assertEqual([key for key, _ in identity],
                         ["device_id", "server_url", "enrolled_at", "public_key"])
        self.assertEqual(dict(identity)["server_url"], self.console.url)
        with open(os.path.join(self.state_dir, "device.key"), encoding="ascii") as f:
            self.assertRegex(f.read(), "^[0-9a-f]{64}$")
        with open(config_path, encoding="utf-8") as f:
            self.assertEqual(f.read(), '{\n  "group": "lab"\n}')
        self.assertFalse(self.policy_has("EnrollmentToken"))
        self.assertTrue(self.policy_has("Group"))

    def test_refusal_is_a_fatal_line(self):
        run = self.run_agent(self.console.url, "wrong-token")
        self.assertEqual(run.returncode, 1)
        self.assertRegex(run.stderr, r"enroll: enroll: HTTP 401: ")
        self.assertFalse(os.path.exists(os.path.join(self.state_dir, "device.json")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
