"""tools/test_console.py started for a test, on the host's loopback, with its control endpoint."""

import json
import os
import subprocess
import urllib.request


class LoopbackConsole:
    def __init__(self, source_dir, *options, exit_after_seconds=600):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(source_dir, "tools", "test_console.py"), "--quiet",
             "--exit-after", str(exit_after_seconds), *options],
            stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        self.process.stdout.close()
        if not self.url:
            self.stop()
            raise RuntimeError("test console printed no URL")

    def control(self, request):
        data = json.dumps(request).encode()
        with urllib.request.urlopen(self.url + "/_control", data=data, timeout=10) as answer:
            answer.read()

    def log(self):
        with urllib.request.urlopen(self.url + "/_control/log", timeout=10) as answer:
            return json.load(answer)["entries"]

    def requests(self, path):
        return [e for e in self.log() if e["path"] == path]

    def stop(self):
        self.process.terminate()
        self.process.wait()


def rules_seed_file(source_dir):
    """The seed of the test rule-signing key, which test builds trust."""
    return os.path.join(source_dir, "tests", "fixtures", "rules-test-key.seed")
