#!/usr/bin/python3
"""Tests of rulepack_sign.py, run as the console operator would run it; signatures are checked
independently with PyNaCl."""

import base64
import os
import re
import subprocess
import sys
import tempfile
import unittest

try:
    import nacl.exceptions
    import nacl.signing
except ImportError:
    sys.exit("rulepack_sign_test: PyNaCl is not installed (Debian: apt-get install python3-nacl, "
             "then run with /usr/bin/python3)")

TOOLS = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(TOOLS, "rulepack_sign.py")
FIXTURES = os.path.join(TOOLS, "..", "tests", "fixtures")
HEX64 = re.compile(r"^[0-9a-f]{64}$")


def run(*args):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)


def read_fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="ascii") as f:
        return f.read().strip()


class RulepackSignTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_keygen_prints_a_matching_pair_that_pubkey_reproduces(self):
        result = run("keygen")
        self.assertEqual(result.returncode, 0, result.stderr)
        fields = dict(line.split(" ") for line in result.stdout.splitlines())
        self.assertEqual(set(fields), {"seed", "public"})
        self.assertRegex(fields["seed"], HEX64)
        self.assertRegex(fields["public"], HEX64)
        self.assertNotEqual(fields["seed"], fields["public"])
        expected = nacl.signing.SigningKey(bytes.fromhex(fields["seed"])).verify_key.encode().hex()
        self.assertEqual(fields["public"], expected)
        self.assertEqual(run("pubkey", fields["seed"]).stdout.strip(), expected)
        seed_file = self.write("k.seed", (fields["seed"] + "\n").encode())
        self.assertEqual(run("pubkey", "--seed-file", seed_file).stdout.strip(), expected)

    def test_fixture_key_pair_matches(self):
        seed = read_fixture("rules-test-key.seed")
        self.assertRegex(seed, HEX64)
        self.assertEqual(run("pubkey", seed).stdout.strip(), read_fixture("rules-test-key.pub"))

    def test_signature_covers_the_exact_bytes(self):
        seed_file = os.path.join(FIXTURES, "rules-test-key.seed")
        verify_key = nacl.signing.VerifyKey(bytes.fromhex(read_fixture("rules-test-key.pub")))
        pack = b'{"version": "1",\r\n "rules": [{"id": "caf\xc3\xa9"}]}\r\n'
        result = run("sign", "--seed-file", seed_file, self.write("rules.json", pack))
        self.assertEqual(result.returncode, 0, result.stderr)
        text = result.stdout.strip()
        self.assertEqual(len(text), 88)
        signature = base64.b64decode(text, validate=True)
        self.assertEqual(len(signature), 64)
        verify_key.verify(pack, signature)
        for altered in (pack.replace(b"\r\n", b"\n"), pack + b" ", pack[:-2]):
            with self.assertRaises(nacl.exceptions.BadSignatureError):
                verify_key.verify(altered, signature)

    def test_bad_input_fails_with_a_message_and_exit_status_2(self):
        pack = self.write("rules.json", b"{}")
        cases = [
            (["pubkey", "abc"], "must be 64 hexadecimal characters, got 3"),
            (["pubkey", "zz" * 32], "is not hexadecimal"),
            (["pubkey"], "either SEEDHEX or --seed-file"),
            (["sign", "--seed-file", self.write("short.seed", b"00\n"), pack],
             "must be 64 hexadecimal characters, got 2"),
            (["sign", "--seed-file", os.path.join(self.dir.name, "missing.seed"), pack],
             "cannot read seed file"),
            (["sign", "--seed-file", os.path.join(FIXTURES, "rules-test-key.seed"),
              os.path.join(self.dir.name, "missing.json")], "cannot read pack"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
