#!/usr/bin/python3
"""The examples of docs/console-protocol.md: the verifier the document gives, run on the worked
example it gives, accepts it and refuses every altered copy."""

import base64
import hashlib
import re
import sys
import unittest
from pathlib import Path

import nacl.signing

ROOT = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
DOCUMENT = ROOT / "docs" / "console-protocol.md"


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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
