#!/usr/bin/python3
"""Tests of the test console, driven over HTTP the way the agent talks to it. The device side
(key, enrollment body, signatures) is written here independently of the console's own code."""

import base64
import contextlib
import hashlib
import http.client
import io
import json
import os
import re
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import nacl.exceptions
    import nacl.signing
except ImportError:
    sys.exit("test_console_test: PyNaCl is not installed (Debian: apt-get install python3-nacl, "
             "then run with /usr/bin/python3)")

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import test_console  # noqa: E402

CONSOLE = os.path.join(TOOLS, "test_console.py")
FIXTURES = os.path.join(TOOLS, "..", "tests", "fixtures")
SEED_FILE = os.path.join(FIXTURES, "rules-test-key.seed")
TOKEN = "tok_" + "Q" * 28
DEVICE_ID = re.compile(r"^[A-Za-z0-9_-]{1,128}$")
FACTS = {"hostname": "pc-1", "os": "windows", "os_version": "10.0.19045", "arch": "amd64",
         "serial": "", "model": "Virtual Machine", "username": "CORP\\ana"}


def read_fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="ascii") as f:
        return f.read().strip()


class Device:
    """What the agent does: one Ed25519 key, an enrollment body, signed POSTs."""

    def __init__(self):
        self.key = nacl.signing.SigningKey.generate()
        self.pubkey = base64.b64encode(bytes(self.key.verify_key)).decode()
        self.device_id = None

    def enrollment(self, token=TOKEN):
        return json.dumps({"token": token, "pubkey": self.pubkey, "agent_version": "0.4.5",
                           **FACTS}).encode()

    def signed_headers(self, signed_path, body, timestamp=None):
        timestamp = str(int(time.time()) if timestamp is None else timestamp)
        text = "\n".join([timestamp, "POST", signed_path, hashlib.sha256(body).hexdigest()])
        signature = self.key.sign(text.encode()).signature
        return {"Content-Type": "application/json", "User-Agent": "Tarnview/0.4.5",
                "X-Device-Id": self.device_id, "X-Timestamp": timestamp,
                "X-Signature": base64.b64encode(signature).decode()}


class ConsoleCase(unittest.TestCase):
    def start_console(self, *argv):
        console = test_console.Console(test_console.parse_args(["--quiet", *argv])).start()
        self.addCleanup(console.stop)
        self.console = console
        return console

    def connection(self):
        port = self.console.server.server_address[1]
        if self.console.server.tls:
            context = ssl.create_default_context(cafile=self.cert)
            return http.client.HTTPSConnection("127.0.0.1", port, timeout=10, context=context)
        return http.client.HTTPConnection("127.0.0.1", port, timeout=10)

    def request(self, method, path, body=b"", headers=None):
        """(status, headers, body) of one exchange."""
        conn = self.connection()
        try:
            conn.request(method, path, body, headers or {})
            response = conn.getresponse()
            return response.status, response.headers, response.read()
        finally:
            conn.close()

    def control(self, **members):
        status, _, body = self.request("POST", "/_control", json.dumps(members).encode())
        self.assertEqual(status, 200, body)

    def log(self):
        status, _, body = self.request("GET", "/_control/log")
        self.assertEqual(status, 200)
        return json.loads(body)["entries"]

    def enroll(self, device, path="/v1/enroll"):
        status, _, body = self.request("POST", path, device.enrollment())
        self.assertEqual(status, 200, body)
        device.device_id = json.loads(body)["device_id"]
        return device

    def post_report(self, device, body=b'{"scan_kind": "fast"}', path="/v1/report"):
        return self.request("POST", path, body, device.signed_headers(path, body))


class EnrollmentTest(ConsoleCase):
    def setUp(self):
        self.start_console("--token", TOKEN, "--token", "other-token-1234")

    def test_issues_a_device_id_and_logs_the_facts_but_not_the_token(self):
        device = self.enroll(Device())
        self.assertRegex(device.device_id, DEVICE_ID)
        entries = self.log()
        self.assertEqual(len(entries), 1)
        entry = entries[0]
        self.assertEqual((entry["status"], entry["device_id"]), (200, device.device_id))
        self.assertEqual(entry["body"], {"pubkey": device.pubkey, "agent_version": "0.4.5", **FACTS})
        self.assertEqual(entry["token_prefix"], "tok_…")
        self.assertNotIn(TOKEN[:8], json.dumps(entries, ensure_ascii=False))

    def test_refuses_malformed_bodies_and_unknown_tokens(self):
        device = Device()
        valid = json.loads(device.enrollment())
        cases = [
            (b"not json", 400, "not JSON"),
            (b'["token"]', 400, "not a JSON object"),
            ({k: v for k, v in valid.items() if k != "serial"}, 400, "'serial' is missing"),
            ({**valid, "hostname": 7}, 400, "'hostname' is missing or not a string"),
            ({**valid, "pubkey": base64.b64encode(b"k" * 31).decode()}, 400, "32 bytes"),
            ({**valid, "pubkey": device.pubkey.rstrip("=")}, 400, "32 bytes"),
            ({**valid, "agent_version": ""}, 400, "agent_version is empty"),
            ({**valid, "group": "lab"}, 400, "unexpected members: group"),
            ({**valid, "token": "wrong-token-5678"}, 401, "unknown enrollment token"),
            ({**valid, "token": ""}, 401, "unknown enrollment token"),
        ]
        for body, status, problem in cases:
            with self.subTest(problem=problem, body=body):
                raw = body if isinstance(body, bytes) else json.dumps(body).encode()
                got_status, _, got_body = self.request("POST", "/v1/enroll", raw)
                self.assertEqual(got_status, status)
                self.assertIn(problem, json.loads(got_body)["error"])
        self.assertEqual([e.get("device_id") for e in self.log()], [None] * len(cases))

    def test_any_token_accepts_every_non_empty_token(self):
        self.start_console("--any-token")
        self.enroll(Device())
        status, _, _ = self.request("POST", "/v1/enroll", Device().enrollment(token=""))
        self.assertEqual(status, 401)


class SignedRequestTest(ConsoleCase):
    BASE = "/tenant 1"

    def setUp(self):
        self.start_console("--token", TOKEN, "--base-path", self.BASE + "/",
                           "--confidence", "likely", "--heartbeat-minutes", "0.5",
                           "--rules-outdated")
        self.assertTrue(self.console.base_url.endswith("/tenant%201"))
        self.device = self.enroll(Device(), "/tenant%201/v1/enroll")

    def post(self, body, headers):
        return self.request("POST", "/tenant%201/v1/report", body, headers)

    def test_accepts_a_report_signed_over_the_decoded_path_and_answers_as_configured(self):
        body = b'{"detections": [], "scan_kind": "full"}'
        status, _, answer = self.post(body, self.device.signed_headers(self.BASE + "/v1/report",
                                                                       body))
        self.assertEqual(status, 200, answer)
        self.assertEqual(json.loads(answer), {"device_confidence": "likely",
                                              "rules_outdated": True, "heartbeat_minutes": 0.5})
        entry = self.log()[-1]
        self.assertEqual(entry["verification"], "ok")
        self.assertEqual(entry["body"], {"detections": [], "scan_kind": "full"})
        self.assertEqual(entry["headers"]["X-Device-Id"], self.device.device_id)

    def test_refuses_requests_whose_signature_does_not_hold(self):
        body = b'{"scan_kind": "fast"}'
        path = self.BASE + "/v1/report"
        now = int(time.time())
        stranger = Device()
        stranger.device_id = self.device.device_id

        def headers(**changes):
            return {**self.device.signed_headers(path, body), **changes}

        # Ten seconds past the 300-second window either way: the requests before one case take
        # a moment on a busy machine, which must not bring its timestamp back inside.
        cases = [
            ("tampered body", b'{"scan_kind": "full"}', headers(), "bad signature"),
            ("path without base", body, self.device.signed_headers("/v1/report", body),
             "bad signature"),
            ("stale timestamp", body, self.device.signed_headers(path, body, now - 310),
             "stale timestamp"),
            ("future timestamp", body, self.device.signed_headers(path, body, now + 310),
             "stale timestamp"),
            ("padded timestamp", body, headers(**{"X-Timestamp": "0" + str(now)}),
             "malformed timestamp"),
            ("another key", body, stranger.signed_headers(path, body), "bad signature"),
            ("short signature", body, headers(**{"X-Signature": "AAAA"}), "malformed signature"),
            ("unknown device", body, headers(**{"X-Device-Id": "dev_nobody"}), "unknown device"),
            ("no timestamp", body, {k: v for k, v in headers().items() if k != "X-Timestamp"},
             "X-Timestamp header missing"),
            ("no device id", body, {k: v for k, v in headers().items() if k != "X-Device-Id"},
             "X-Device-Id header missing"),
        ]
        for name, sent_body, sent_headers, reason in cases:
            with self.subTest(name):
                status, _, answer = self.post(sent_body, sent_headers)
                self.assertEqual(status, 401)
                self.assertEqual(json.loads(answer), {"error": reason})
                self.assertEqual(self.log()[-1]["verification"], reason)
        fresh = self.device.signed_headers(path, body, now - 290)
        self.assertEqual(self.post(body, fresh)[0], 200)

    def test_a_device_id_lasts_until_its_key_enrols_again_or_devices_are_forgotten(self):
        old_id = self.device.device_id
        self.enroll(self.device, "/tenant%201/v1/enroll")
        self.assertNotEqual(self.device.device_id, old_id)
        path = self.BASE + "/v1/report"
        self.assertEqual(self.post(b"{}", self.device.signed_headers(path, b"{}"))[0], 200)
        stale = {**self.device.signed_headers(path, b"{}"), "X-Device-Id": old_id}
        self.assertEqual(self.post(b"{}", stale)[0], 401)
        self.control(forget_devices=True)
        self.assertEqual(self.post(b"{}", self.device.signed_headers(path, b"{}"))[0], 401)
        self.assertEqual(self.log()[-1]["verification"], "unknown device")


class RulesTest(ConsoleCase):
    PACK = b'{"version": "2024.06.1",\r\n "rules": [{"id": "caf\xc3\xa9"}]}\r\n'

    def setUp(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.pack_path = os.path.join(directory.name, "pack.json")
        with open(self.pack_path, "wb") as f:
            f.write(self.PACK)
        self.start_console("--rules", self.pack_path, "--rules-seed-file", SEED_FILE)
        self.verify_key = nacl.signing.VerifyKey(bytes.fromhex(read_fixture("rules-test-key.pub")))

    def verify(self, body, signature):
        self.verify_key.verify(body, base64.b64decode(signature.strip(), validate=True))

    def test_serves_the_pack_bytes_with_a_signature_by_the_rules_key(self):
        status, headers, body = self.request("GET", "/v1/rules")
        self.assertEqual(status, 200)
        self.assertEqual(body, self.PACK)
        self.assertEqual(len(headers["X-Rules-Signature"]), 88)
        self.verify(body, headers["X-Rules-Signature"])
        self.assertNotIn("X-Device-Id", self.log()[-1]["headers"])

    def test_signature_modes_and_signed_replacement_bodies(self):
        self.control(mode="unsigned", times=1)
        headers = self.request("GET", "/v1/rules")[1]
        self.assertIn("X-Rules-Signature", headers)
        self.assertEqual(headers["X-Rules-Signature"].strip(), "")
        self.control(mode="bad-signature", times=1)
        _, headers, body = self.request("GET", "/v1/rules")
        with self.assertRaises(nacl.exceptions.BadSignatureError):
            self.verify(body, headers["X-Rules-Signature"])
        self.control(mode="wrong-shape", endpoint="rules", times=1)
        _, headers, body = self.request("GET", "/v1/rules")
        self.assertEqual(json.loads(body)["version"], "")
        self.verify(body, headers["X-Rules-Signature"])
        self.assertEqual(self.request("GET", "/v1/rules")[2], self.PACK)

    def test_without_a_pack_the_endpoint_is_absent(self):
        self.start_console()
        self.assertEqual(self.request("GET", "/v1/rules")[0], 404)


class RefusalModeTest(ConsoleCase):
    def setUp(self):
        self.start_console("--token", TOKEN, "--retry-after-seconds", "119")
        self.device = self.enroll(Device())

    def test_report_refusals(self):
        cases = [
            ({"mode": "unauthorized"}, 401, b'{"error": "unauthorized"}'),
            ({"mode": "revoked"}, 403, b"device revoked"),
            ({"mode": "forbidden"}, 403, b"forbidden"),
            ({"mode": "rate-limited"}, 429, b'{"retry_after_seconds": 119}'),
            ({"mode": "rate-limited", "retry_after_seconds": "300"}, 429,
             b'{"retry_after_seconds": "300"}'),
            ({"mode": "server-error"}, 500, b"internal server error"),
            ({"mode": "redirect"}, 302, b""),
            ({"mode": "not-json"}, 200, b"this is not json"),
            ({"mode": "wrong-shape", "endpoint": "report"}, 200, b"[]"),
        ]
        for members, status, body in cases:
            with self.subTest(**members):
                self.control(**members, times=1)
                got_status, headers, got_body = self.post_report(self.device)
                self.assertEqual((got_status, got_body), (status, body))
                self.assertEqual(self.log()[-1]["verification"], "ok")
                self.assertEqual(self.post_report(self.device)[0], 200, "times=1 wears off")
        self.control(mode="redirect")
        _, headers, _ = self.post_report(self.device)
        self.assertTrue(headers["Location"].endswith("/_redirected/v1/report"))
        self.control(mode="redirect-loop")
        status, headers, _ = self.post_report(self.device)
        port = self.console.server.server_address[1]
        self.assertEqual((status, headers["Location"]), (302, f"http://127.0.0.1:{port}/v1/report"))
        self.control(mode="html")
        _, headers, body = self.post_report(self.device)
        self.assertEqual(headers["Content-Type"], "text/html; charset=utf-8")
        self.assertIn(b"<html>", body)

    def test_a_mode_on_one_endpoint_leaves_the_others_alone(self):
        self.control(mode="revoked", endpoint="report")
        self.enroll(Device())
        self.assertEqual(self.post_report(self.device)[0], 403)

    def test_enrollment_device_ids_the_agent_must_refuse(self):
        for mode, device_id in (("long-device-id", "d" * 129), ("dotted-device-id", "device.1")):
            with self.subTest(mode):
                self.control(mode=mode)
                status, _, body = self.request("POST", "/v1/enroll", Device().enrollment())
                self.assertEqual((status, json.loads(body)), (200, {"device_id": device_id}))

    def test_oversized_and_trickled_answers(self):
        self.control(mode="oversized", endpoint="report", times=1)
        status, _, body = self.post_report(self.device)
        self.assertEqual((status, len(body)), (200, 5 * 1024 * 1024))
        self.control(mode="trickle", endpoint="report", times=1)
        conn = self.connection()
        self.addCleanup(conn.close)
        body = b"{}"
        conn.request("POST", "/v1/report", body, self.device.signed_headers("/v1/report", body))
        response = conn.getresponse()
        self.assertEqual(response.status, 200)
        self.assertEqual(response.headers["Content-Length"], str(test_console.TRICKLE_BYTES))
        started = time.monotonic()
        self.assertEqual(response.read(3), b"{} ")
        self.assertGreaterEqual(time.monotonic() - started, 0.15)

    def test_a_hanging_answer_sends_nothing(self):
        self.control(mode="hang", endpoint="report", times=1)
        conn = self.connection()
        self.addCleanup(conn.close)
        body = b"{}"
        conn.request("POST", "/v1/report", body, self.device.signed_headers("/v1/report", body))
        conn.sock.settimeout(1.0)
        with self.assertRaises(TimeoutError):
            conn.getresponse()

    def test_a_dropped_connection_gets_no_answer_and_the_next_one_does(self):
        self.control(mode="drop", endpoint="report", times=1)
        with self.assertRaises(http.client.RemoteDisconnected):
            self.post_report(self.device)
        self.assertEqual(self.log()[-1]["mode"], "drop")
        self.assertEqual(self.post_report(self.device)[0], 200)

    def test_control_refuses_bad_requests_without_changing_anything(self):
        cases = [
            ({"mode": "teapot"}, "unknown mode 'teapot'"),
            ({"mode": "unsigned", "endpoint": "report"}, "applies only to rules"),
            ({"mode": "revoked", "endpoint": "status"}, "unknown endpoint 'status'"),
            ({"mode": "revoked", "times": 0}, "times must be a positive integer"),
            ({"mode": "revoked", "answer": []}, "answer must be a JSON object"),
            ({"mode": "revoked", "forget": True}, "unknown control members: forget"),
            ({"times": 2}, "endpoint, retry_after_seconds, times go with mode"),
        ]
        for members, error in cases:
            with self.subTest(error):
                status, _, body = self.request("POST", "/_control", json.dumps(members).encode())
                self.assertEqual(status, 400)
                self.assertIn(error, json.loads(body)["error"])
        self.assertEqual(self.post_report(self.device)[0], 200)

    def test_answer_can_be_replaced_at_run_time(self):
        self.control(answer={"heartbeat_minutes": "7", "full_scan_minutes": 1e30})
        self.assertEqual(json.loads(self.post_report(self.device)[2]),
                         {"heartbeat_minutes": "7", "full_scan_minutes": 1e30})

    def test_modes_given_on_the_command_line(self):
        self.start_console("--any-token", "--mode", "enroll:server-error")
        self.assertEqual(self.request("POST", "/v1/enroll", Device().enrollment())[0], 500)


class HttpsTest(ConsoleCase):
    @unittest.skipUnless(shutil.which("openssl"), "needs the openssl command")
    def test_serves_https_with_the_given_certificate(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.cert = os.path.join(directory.name, "cert.pem")
        key = os.path.join(directory.name, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", self.cert], check=True, capture_output=True)
        console = self.start_console("--token", TOKEN, "--cert", self.cert, "--key", key)
        self.assertTrue(console.base_url.startswith("https://127.0.0.1:"))
        device = self.enroll(Device())
        self.assertEqual(self.post_report(device)[0], 200)


class CommandLineTest(unittest.TestCase):
    def spawn(self, *argv):
        process = subprocess.Popen([sys.executable, CONSOLE, "--quiet", *argv],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.stderr.close)
        self.addCleanup(self.end, process)
        return process

    @staticmethod
    def end(process):
        if process.poll() is None:
            process.kill()
            process.wait(timeout=10)

    def test_prints_the_base_url_first_and_stops_on_sigterm(self):
        process = self.spawn("--base-path", "/t1", "--any-token")
        url = process.stdout.readline().strip()
        self.assertRegex(url, r"^http://127\.0\.0\.1:[0-9]+/t1$")
        port = int(url.split(":")[2].split("/")[0])
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        conn.request("POST", "/t1/v1/enroll", Device().enrollment())
        self.assertEqual(conn.getresponse().status, 200)
        conn.close()
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), 0)

    def test_exits_by_itself_after_the_given_time(self):
        self.assertEqual(self.spawn("--exit-after", "0.2").wait(timeout=10), 0)

    def test_refuses_bad_arguments_with_status_2(self):
        cases = [
            (["--host", "0.0.0.0"], "not a loopback address"),
            (["--host", "localhost"], "not an IP address"),
            (["--rules", "pack.json"], "--rules needs --rules-seed-file"),
            (["--mode", "rules:long-device-id"], "applies only to enroll"),
            (["--cert", "c.pem"], "--cert and --key go together"),
        ]
        for argv, message in cases:
            with self.subTest(argv=argv):
                errors = io.StringIO()
                with contextlib.redirect_stderr(errors), self.assertRaises(SystemExit) as exit:
                    test_console.parse_args(argv)
                self.assertEqual(exit.exception.code, 2)
                self.assertIn(message, errors.getvalue())


if __name__ == "__main__":
    unittest.main()
