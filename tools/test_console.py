#!/usr/bin/python3
"""A management console for testing the agent: enrollment, signed reports, signed rule packs, and
refusals on demand. It listens on a loopback address only; the first line on standard output is
the base URL to give the agent. See tools/README.md for the control endpoint and the modes."""

import argparse
import base64
import http.server
import ipaddress
import json
import os
import signal
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

try:
    import nacl.signing
except ImportError:
    sys.exit("test_console: PyNaCl is not installed (Debian: apt-get install python3-nacl, "
             "then run with /usr/bin/python3)")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import console_protocol as protocol  # noqa: E402
import console_state  # noqa: E402
import rulepack_sign  # noqa: E402

MAX_REQUEST_BODY = 16 * 1024 * 1024
CONNECTION_TIMEOUT_SECONDS = 30
TRICKLE_BYTES = 400  # at one byte per TRICKLE_INTERVAL_SECONDS: 40 s, past the agent's time-out
TRICKLE_INTERVAL_SECONDS = 0.1
HANG_SECONDS = 120  # far past the agent's 30-second exchange time-out
WRITE_CHUNK = 64 * 1024
LOGGED_HEADERS = ("User-Agent", "Content-Type", "Content-Length") + protocol.SIGNED_HEADERS
NOT_FROM_LOOPBACK = protocol.text_answer(403, "control is for loopback clients only")


def token_prefix(token):
    """Enough of a token to tell tokens apart in a log, never enough to use it."""
    return token[: min(4, len(token) // 4)] + "…"


def request_path(target):
    """The decoded path of a request target, as bytes: what the device signs."""
    path = target.split("#", 1)[0].split("?", 1)[0]
    return urllib.parse.unquote_to_bytes(path)


class ConsoleHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TarnviewTestConsole/1"
    timeout = CONNECTION_TIMEOUT_SECONDS

    def do_GET(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request()

    def handle_request(self):
        body = self.read_body()
        if body is None:
            return
        path = request_path(self.path)
        entry = {"at": time.time(), "method": self.command, "path": self.path,
                 "headers": {h: self.headers[h] for h in LOGGED_HEADERS if h in self.headers}}
        route, logged = self.route(path)
        answer = route(path, body, entry)
        entry["status"] = answer.status
        if logged:  # before answering, so that a client that has its answer finds the entry
            self.server.state.record(entry)
        self.send_answer(answer)
        self.log_line(answer.status, entry.get("verification") or entry.get("problem") or "")

    def route(self, path):
        base = self.server.base_path
        post = self.command == "POST"
        if path == b"/_control" and post:
            return self.control, False
        if path == b"/_control/log" and not post:
            return self.control_log, False
        if path == base + b"/v1/enroll" and post:
            return self.enroll, True
        if path == base + b"/v1/rules" and not post:
            return self.rules, True
        if path.startswith(base + b"/") and post:
            return self.signed, True
        return self.not_found, True

    def read_body(self):
        """The request body, or None after answering a request whose body cannot be read."""
        if "Transfer-Encoding" in self.headers:
            return self.refuse_body(411, "send the body with a Content-Length")
        length = self.headers.get("Content-Length", "0")
        if not length.isdigit():
            return self.refuse_body(400, "bad Content-Length")
        if int(length) > MAX_REQUEST_BODY:
            return self.refuse_body(413, f"body larger than {MAX_REQUEST_BODY} bytes")
        body = self.rfile.read(int(length))
        if len(body) != int(length):
            self.close_connection = True
            return None
        return body

    def refuse_body(self, status, problem):
        self.close_connection = True
        self.send_answer(protocol.json_answer(status, {"error": problem}))
        self.log_line(status, problem)
        return None

    def enroll(self, _path, body, entry):
        request, problem = protocol.parse_enrollment(body)
        if problem:
            entry["problem"] = problem
            return protocol.json_answer(400, {"error": problem})
        entry["token_prefix"] = token_prefix(request["token"])
        entry["body"] = {k: v for k, v in request.items() if k != "token"}
        if not self.server.state.accepts_token(request["token"]):
            entry["problem"] = "unknown enrollment token"
            return protocol.json_answer(401, {"error": "unknown enrollment token"})

        def enrolled():
            entry["device_id"] = self.server.state.register(
                protocol.decode_public_key(request["pubkey"]))
            return protocol.json_answer(200, {"device_id": entry["device_id"]})

        answer, _ = self.answer_in_mode("enroll", entry, enrolled)
        return answer

    def signed(self, path, body, entry):
        state = self.server.state
        reason = protocol.verify_request(
            state.device_key, self.headers, self.command, path, body, time.time())
        entry["verification"] = reason or "ok"
        try:
            entry["body"] = json.loads(body)
        except ValueError:
            entry["body_bytes"] = len(body)
        if reason:
            return protocol.json_answer(401, {"error": reason})
        answer, _ = self.answer_in_mode(
            "report", entry, lambda: protocol.json_answer(200, state.report_answer()))
        return answer

    def rules(self, _path, _body, entry):
        if self.server.rules_path is None:
            return protocol.text_answer(404, "no rule pack configured")
        try:
            with open(self.server.rules_path, "rb") as f:
                pack = f.read()
        except OSError as e:
            entry["problem"] = f"cannot read rule pack: {e}"
            return protocol.text_answer(500, "cannot read rule pack")
        answer, mode = self.answer_in_mode("rules", entry, lambda: protocol.Answer(200, pack))
        if answer.status == 200:
            answer.headers["X-Rules-Signature"] = self.rules_signature(mode, answer.body)
        return answer

    def rules_signature(self, mode, body):
        if mode == "unsigned":
            return "   "
        key = nacl.signing.SigningKey.generate() if mode == "bad-signature" else self.server.rules_key
        return base64.b64encode(key.sign(body).signature).decode("ascii")

    def answer_in_mode(self, endpoint, entry, normal_answer):
        setting = self.server.state.take_mode(endpoint)
        mode = setting["mode"]
        entry["mode"] = mode
        # A loop sends the client back to where it was; a plain redirect elsewhere on the console.
        detour = "" if mode == "redirect-loop" else "/_redirected"
        location = self.server.origin + detour + self.path
        answer = protocol.refusal_answer(mode, endpoint, setting["retry_after_seconds"], location)
        if answer is None:
            answer = normal_answer()
        if mode == "trickle":
            # Padded with white space, which leaves a JSON answer as valid as it was.
            answer.body += b" " * max(0, TRICKLE_BYTES - len(answer.body))
            answer.trickle = True
        answer.hang = mode == "hang"
        answer.drop = mode == "drop"
        return answer, mode

    def control(self, _path, body, _entry):
        if not self.from_loopback():
            return NOT_FROM_LOOPBACK
        try:
            return protocol.json_answer(200, self.server.state.apply_control(json.loads(body)))
        except ValueError as e:
            return protocol.json_answer(400, {"error": str(e)})

    def control_log(self, _path, _body, _entry):
        if not self.from_loopback():
            return NOT_FROM_LOOPBACK
        return protocol.json_answer(200, {"entries": self.server.state.entries()})

    def from_loopback(self):
        return ipaddress.ip_address(self.client_address[0]).is_loopback

    def not_found(self, _path, _body, _entry):
        return protocol.text_answer(404, "not found")

    def send_answer(self, answer):
        if answer.hang:
            # Not a byte, not even the status line, until the client gives up.
            self.server.stopping.wait(HANG_SECONDS)
            self.close_connection = True
            return
        if answer.drop:
            self.close_connection = True  # the connection closes without a byte of answer
            return
        try:
            self.send_response(answer.status)
            self.send_header("Content-Type", answer.content_type)
            self.send_header("Content-Length", str(len(answer.body)))
            for name, value in answer.headers.items():
                self.send_header(name, value)
            self.end_headers()
            if answer.trickle:
                self.trickle(answer.body)
            else:
                for start in range(0, len(answer.body), WRITE_CHUNK):
                    self.wfile.write(answer.body[start:start + WRITE_CHUNK])
        except OSError:
            self.close_connection = True  # the client went away; nothing to tell it

    def trickle(self, body):
        """The first TRICKLE_BYTES bytes one at a time, then the rest at once."""
        for i in range(min(len(body), TRICKLE_BYTES)):
            self.wfile.write(body[i:i + 1])
            if self.server.stopping.wait(TRICKLE_INTERVAL_SECONDS):
                self.close_connection = True
                return
        self.wfile.write(body[TRICKLE_BYTES:])

    def log_request(self, code="-", size="-"):
        pass  # one line per request comes from log_line, with the verification result

    def log_message(self, format, *args):  # noqa: A002 (the base class's signature)
        if not self.server.quiet:
            sys.stderr.write("test_console: " + (format % args) + "\n")

    def log_line(self, status, note):
        self.log_message("%s %s -> %d %s", self.command, self.path, status, note)


class ConsoleServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, args, state):
        self.address_family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
        self.state = state
        self.quiet = args.quiet
        self.base_path = args.base_path.encode()
        self.rules_path = args.rules
        self.rules_key = None
        if args.rules_seed_file:
            self.rules_key = nacl.signing.SigningKey(
                rulepack_sign.read_seed_file(args.rules_seed_file))
        self.tls = None
        if args.cert:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(args.cert, args.key)
        self.stopping = threading.Event()
        super().__init__((args.host, args.port), ConsoleHandler)
        host = f"[{args.host}]" if ":" in args.host else args.host
        scheme = "https" if self.tls else "http"
        self.origin = f"{scheme}://{host}:{self.server_address[1]}"

    def server_bind(self):
        # HTTPServer.server_bind would look up the host's domain name, which can stall.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], ConnectionError):
            return  # the client went away, as one that refuses the certificate does
        super().handle_error(request, client_address)

    def finish_request(self, request, client_address):
        if self.tls is None:
            return super().finish_request(request, client_address)
        request.settimeout(CONNECTION_TIMEOUT_SECONDS)  # bounds the handshake too
        try:
            tls_request = self.tls.wrap_socket(request, server_side=True)
        except OSError:
            return None
        try:
            return super().finish_request(tls_request, client_address)
        finally:
            tls_request.close()


class Console:
    """The console on its own thread; start() then stop()."""

    def __init__(self, args):
        self.server = ConsoleServer(args, console_state.ConsoleState(args))
        self.base_url = self.server.origin + urllib.parse.quote(args.base_path)
        self.thread = threading.Thread(target=self.server.serve_forever, args=(0.1,), daemon=True)

    def start(self):
        self.thread.start()
        return self

    def stop(self):
        self.server.stopping.set()
        if self.thread.is_alive():
            self.server.shutdown()
            self.thread.join()
        self.server.server_close()


def json_number(text):
    value = json.loads(text)
    if type(value) not in (int, float):
        raise ValueError(text)
    return value


def parser():
    p = argparse.ArgumentParser(prog="test_console.py", description=__doc__.split("\n")[0])
    p.add_argument("--host", default="127.0.0.1", help="loopback address (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=0, help="port; 0 picks a free one (default)")
    p.add_argument("--cert", metavar="PEM", help="serve HTTPS with this certificate chain")
    p.add_argument("--key", metavar="PEM", help="private key of --cert")
    p.add_argument("--base-path", default="", metavar="/PATH",
                   help="mount the console under this path, e.g. /tenant1")
    p.add_argument("--token", action="append", default=[], help="an enrollment token (repeatable)")
    p.add_argument("--any-token", action="store_true", help="accept any non-empty token")
    p.add_argument("--confidence", help='"device_confidence" of report answers')
    p.add_argument("--rules-outdated", action="store_true", help='"rules_outdated": true')
    p.add_argument("--heartbeat-minutes", type=json_number, metavar="N")
    p.add_argument("--full-scan-minutes", type=json_number, metavar="N")
    p.add_argument("--rules", metavar="PACK.json", help="rule pack served at /v1/rules")
    p.add_argument("--rules-seed-file", metavar="F", help="seed of the rule-signing key")
    p.add_argument("--mode", action="append", default=[], metavar="[ENDPOINT:]MODE",
                   help="refusal mode at start (repeatable); see tools/README.md")
    p.add_argument("--retry-after-seconds", type=int, default=60,
                   help='"retry_after_seconds" of 429 answers (default 60)')
    p.add_argument("--exit-after", type=float, metavar="SECONDS", help="stop after this long")
    p.add_argument("--quiet", action="store_true", help="no line per request on stderr")
    return p


def parse_args(argv):
    p = parser()
    args = p.parse_args(argv)
    try:
        if not ipaddress.ip_address(args.host).is_loopback:
            p.error(f"--host {args.host} is not a loopback address")
    except ValueError:
        p.error(f"--host {args.host!r} is not an IP address (use 127.0.0.1 or ::1)")
    if args.base_path and not args.base_path.startswith("/"):
        p.error("--base-path must begin with /")
    args.base_path = args.base_path.rstrip("/")
    if bool(args.cert) != bool(args.key):
        p.error("--cert and --key go together")
    if args.rules and not args.rules_seed_file:
        p.error("--rules needs --rules-seed-file")
    for option in args.mode:
        try:
            protocol.parse_mode_option(option)
        except ValueError as e:
            p.error(f"--mode {option}: {e}")
    return args


def main(argv):
    args = parse_args(argv)
    stop_signals = {signal.SIGINT, signal.SIGTERM}
    # Blocked before any thread starts, so that only sigwait below receives them.
    signal.pthread_sigmask(signal.SIG_BLOCK, stop_signals)
    try:
        console = Console(args).start()
    except (OSError, rulepack_sign.UsageError) as e:
        print(f"test_console: cannot start: {e}", file=sys.stderr)
        return 1
    print(console.base_url, flush=True)
    if args.exit_after is None:
        signal.sigwait(stop_signals)
    else:
        signal.sigtimedwait(stop_signals, args.exit_after)
    console.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
