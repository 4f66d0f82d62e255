#!/usr/bin/python3
"""The examples of the documents: the verifier docs/console-protocol.md gives, run on the
worked example it gives, accepts it and refuses every altered copy; and the README's three
commands, run as written with the built agent, end with the console's log holding a report.

usage: docs_examples_test.py SOURCE_DIR [TARNVIEW_EXE]
"""

import base64
import hashlib
import json
import re
import shlex
import socket
import subprocess
import sys
import unittest
from pathlib import Path

import nacl.signing

ROOT = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
DOCUMENT = ROOT / "docs" / "console-protocol.md"
README = ROOT / "README.md"
TARNVIEW_EXE = sys.argv[2] if len(sys.argv) > 2 else None


def fenced_block_after(text, marker):
    """The contents of the first fenced block after the marker comment."""
    at = text.index(marker)
    match = re.compile(r"```[a-z]*\n(.*?)\n```", re.S).search(text, at)
    if match is None:
        raise AssertionError(f"no fenced block after {marker!r} in {DOCUMENT}")
    return match.group(1)


def worked_example(text):
    fields = {}
    for line in fenced_block_after(text, "<!-- worked-example:").splitlines():
        name, value = re.fullmatch(r"(.+?)\s{2,}(.*)", line).groups()
        fields[name] = value
    return fields


def signing_string_block(text):
    at = text.index("The signing string for it")
    return re.compile(r"```text\n(.*?)\n```", re.S).search(text, at).group(1)


class ConsoleProtocolDocument(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        text = DOCUMENT.read_text(encoding="utf-8")
        cls.example = worked_example(text)
        cls.signing_text = signing_string_block(text)
        cls.verifier = {}
        exec(compile(fenced_block_after(text, "<!-- verifier:"), str(DOCUMENT), "exec"),
             cls.verifier)

    def verify(self, timestamp=None, path=None, body=None, now=None, signature=None):
        e = self.example
        headers = {"X-Device-Id": e["X-Device-Id"],
                   "X-Timestamp": e["X-Timestamp"] if timestamp is None else timestamp,
                   "X-Signature": e["X-Signature"] if signature is None else signature}
        return self.verifier["verify_request"](
            e["pubkey"], headers, e["method"], e["path"] if path is None else path,
            e["body"].encode() if body is None else body,
            int(e["X-Timestamp"]) if now is None else now)

    def test_example_is_consistent(self):
        e = self.example
        seed = bytes.fromhex(e["device seed"])
        self.assertEqual(
            base64.b64encode(nacl.signing.SigningKey(seed).verify_key.encode()).decode(),
            e["pubkey"])
        self.assertEqual(hashlib.sha256(e["body"].encode()).hexdigest(), e["body SHA-256"])
        signed = self.verifier["signing_string"](e["X-Timestamp"], e["method"], e["path"],
                                                 e["body"].encode())
        self.assertEqual(signed, self.signing_text.encode())

    def test_verifier_accepts_the_example(self):
        self.assertIsNone(self.verify())
        self.assertIsNone(self.verify(now=int(self.example["X-Timestamp"]) + 300))

    def test_verifier_refuses_altered_requests(self):
        e = self.example
        body = e["body"].encode()
        cases = {
            "body": dict(body=body.replace(b'"process_count":97', b'"process_count":98')),
            "path without base": dict(path="/v1/report"),
            "timestamp": dict(timestamp=str(int(e["X-Timestamp"]) + 1)),
            "signature of another key": dict(signature=base64.b64encode(
                nacl.signing.SigningKey(bytes(32)).sign(self.signing_text.encode())
                .signature).decode()),
        }
        for name, change in cases.items():
            with self.subTest(name):
                self.assertEqual(self.verify(**change), "bad signature")
        self.assertEqual(self.verify(now=int(e["X-Timestamp"]) + 301), "stale timestamp")
        self.assertEqual(self.verify(timestamp="01765843200"), "malformed timestamp")
        self.assertEqual(self.verify(signature="not base64!"), "bad signature")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class ReadmeQuickStart(unittest.TestCase):
    def test_the_three_commands_end_with_a_report_in_the_log(self):
        if TARNVIEW_EXE is None:
            self.skipTest("no agent given")
        text = README.read_text(encoding="utf-8")
        commands = re.compile(r"```sh\n(.*?)\n```", re.S).search(
            text, text.index("## Try it in three commands")).group(1)
        self.assertEqual(len(commands.splitlines()), 3, commands)
        # Run as written, from the source tree, with this build's agent and a free port.
        port = str(free_port())
        script = (commands.replace("build/linux/tarnview", shlex.quote(TARNVIEW_EXE))
                  .replace("8443", port) + "\nkill %1 %2; wait\n")
        done = subprocess.run(["bash", "-c", "set -m\n" + script], cwd=ROOT,
                              capture_output=True, text=True, timeout=300)
        printed = done.stdout[done.stdout.index("{"):]
        entries = json.JSONDecoder().raw_decode(printed)[0]["entries"]
        reports = [e for e in entries if e["path"] == "/v1/report"]
        self.assertTrue(reports, done.stdout + done.stderr)
        self.assertEqual(reports[0]["status"], 200, reports[0])


class RulePackGuide(unittest.TestCase):
    """The guide's figures and rules for two match types are those of the code."""

    GUIDE = ROOT / "docs" / "rule-packs.md"

    def row(self, match_type):
        for line in self.GUIDE.read_text(encoding="utf-8").splitlines():
            if line.startswith(f"| `{match_type}` |"):
                return line
        raise AssertionError(f"no row for {match_type} in {self.GUIDE}")

    def constant(self, relative, pattern):
        found = re.search(pattern, (ROOT / relative).read_text(encoding="utf-8"))
        self.assertIsNotNone(found, f"{pattern} in {relative}")
        return found.group(1)

    def test_loaded_lib_bounds(self):
        row = self.row("loaded_lib")
        seconds = self.constant("src/rules/loaded_lib_matcher.h",
                                r"kLibraryLookBudget\{(\d+)\}")
        modules = self.constant("src/collectors/process/module_listing.h",
                                r"kModulesPerProcess = (\d+);")
        mebibytes = self.constant("src/collectors/process/module_listing_linux.cpp",
                                  r"kMapBytesPerProcess = (\d+) << 20;")
        self.assertIn(f"within {seconds} seconds", row)
        self.assertIn(f"at most {modules} of its modules", row)
        self.assertIn(f"the first {mebibytes} MiB of its memory map", row)
        self.assertIn("Every process is looked into", row)

    def test_http_tabs_are_removed_from_the_body_only(self):
        source = (ROOT / "src/rules/http_matcher.cpp").read_text(encoding="utf-8")
        self.assertIn('without(result->body, " \\n\\t")', source)
        self.assertIn('without(match.BodyContains, " \\n")', source)
        self.assertIn("tabs from the body only", self.row("http"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
