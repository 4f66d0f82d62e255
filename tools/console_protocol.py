"""What the test console checks and answers: the enrollment body, the device signature over a
request, and the canned answers of the refusal modes. Pure functions; the HTTP side is in
test_console.py."""

import base64
import binascii
import hashlib
import json
import re
from dataclasses import dataclass, field

import nacl.exceptions
import nacl.signing

TIMESTAMP_TOLERANCE_SECONDS = 300
SIGNATURE_BYTES = 64
PUBLIC_KEY_BYTES = 32
DEVICE_FACTS = ("hostname", "os", "os_version", "arch", "serial", "model", "username")
ENROLLMENT_MEMBERS = ("token", "pubkey", "agent_version") + DEVICE_FACTS
SIGNED_HEADERS = ("X-Device-Id", "X-Timestamp", "X-Signature")

ENDPOINTS = ("enroll", "report", "rules")
# Modes that make sense for every endpoint, and those that belong to one.
GENERIC_MODES = ("normal", "unauthorized", "revoked", "forbidden", "rate-limited", "server-error",
                 "redirect", "redirect-loop", "html", "trickle", "hang", "drop", "oversized",
                 "not-json", "wrong-shape")
ENDPOINT_MODES = {"long-device-id": "enroll", "dotted-device-id": "enroll",
                  "unsigned": "rules", "bad-signature": "rules"}

OVERSIZED_BODY_BYTES = 5 * 1024 * 1024
WRONG_SHAPES = {"enroll": {"device_id": 12345}, "report": [], "rules": {"version": "", "rules": []}}
HTML_PAGE = ("<!DOCTYPE html>\n<html><head><title>Sign in</title></head>\n"
             "<body><h1>Network login required</h1><form method=\"post\">"
             "<input name=\"user\"><input name=\"password\" type=\"password\"></form></body></html>\n")


@dataclass
class Answer:
    status: int
    body: bytes = b""
    content_type: str = "application/json"
    headers: dict = field(default_factory=dict)
    trickle: bool = False
    hang: bool = False
    drop: bool = False


def json_answer(status, value):
    return Answer(status, json.dumps(value).encode())


def text_answer(status, text, content_type="text/plain; charset=utf-8"):
    return Answer(status, text.encode(), content_type)


def decode_public_key(text):
    """The 32 key bytes of standard padded Base64 text, or None."""
    if not isinstance(text, str) or len(text) != 44:
        return None
    try:
        key = base64.b64decode(text, validate=True)
    except binascii.Error:
        return None
    return key if len(key) == PUBLIC_KEY_BYTES else None


def parse_enrollment(body):
    """Returns (request, None) for a well-formed enrollment body, else (None, problem)."""
    try:
        request = json.loads(body)
    except ValueError:
        return None, "body is not JSON"
    if not isinstance(request, dict):
        return None, "body is not a JSON object"
    for key in ENROLLMENT_MEMBERS:
        if not isinstance(request.get(key), str):
            return None, f"member {key!r} is missing or not a string"
    extra = sorted(set(request) - set(ENROLLMENT_MEMBERS))
    if extra:
        return None, "unexpected members: " + ", ".join(extra)
    if decode_public_key(request["pubkey"]) is None:
        return None, "pubkey is not padded Base64 of 32 bytes"
    if not request["agent_version"]:
        return None, "agent_version is empty"
    return request, None


def signing_string(timestamp, method, path, body):
    """The bytes a device signs: path is the decoded request path, without query."""
    digest = hashlib.sha256(body).hexdigest()
    return b"\n".join([timestamp.encode(), method.encode(), path, digest.encode()])


def verify_request(device_key, headers, method, path, body, now):
    """None when the request carries a fresh signature over exactly these bytes by the key that
    device_key(device id) gives; otherwise the reason it is refused. headers is an
    email.message.Message-like mapping."""
    for name in SIGNED_HEADERS:
        values = headers.get_all(name) or []
        if len(values) != 1:
            return f"{name} header missing" if not values else f"{name} header repeated"
    public_key = device_key(headers.get("X-Device-Id"))
    if public_key is None:
        return "unknown device"
    timestamp = headers.get("X-Timestamp")
    if not re.fullmatch(r"0|[1-9][0-9]{0,18}", timestamp):
        return "malformed timestamp"
    if abs(now - int(timestamp)) > TIMESTAMP_TOLERANCE_SECONDS:
        return "stale timestamp"
    try:
        signature = base64.b64decode(headers.get("X-Signature"), validate=True)
    except binascii.Error:
        signature = b""
    if len(signature) != SIGNATURE_BYTES:
        return "malformed signature"
    try:
        nacl.signing.VerifyKey(public_key).verify(
            signing_string(timestamp, method, path, body), signature)
    except nacl.exceptions.BadSignatureError:
        return "bad signature"
    return None


def mode_endpoints(mode, endpoint=None):
    """The endpoints a mode is set on; endpoint None means every endpoint the mode fits."""
    if not isinstance(mode, str):
        raise ValueError("mode must be a text")
    if endpoint is not None and endpoint not in ENDPOINTS:
        raise ValueError(f"unknown endpoint {endpoint!r} (one of {', '.join(ENDPOINTS)})")
    if mode in GENERIC_MODES:
        return ENDPOINTS if endpoint is None else (endpoint,)
    own = ENDPOINT_MODES.get(mode)
    if own is None:
        raise ValueError(f"unknown mode {mode!r}")
    if endpoint not in (None, own):
        raise ValueError(f"mode {mode!r} applies only to {own}")
    return (own,)


def parse_mode_option(option):
    """(mode, endpoint or None) of "[ENDPOINT:]MODE"; ValueError if it names no such mode."""
    endpoint, _, mode = option.rpartition(":")
    mode_endpoints(mode, endpoint or None)
    return mode, endpoint or None


def refusal_answer(mode, endpoint, retry_after_seconds, redirect_location):
    """The answer that replaces the normal one in this mode, or None to answer normally
    ("normal", "trickle", "hang", "drop", and the rules signature modes, which only change a header)."""
    if mode == "unauthorized":
        return json_answer(401, {"error": "unauthorized"})
    if mode == "revoked":
        return text_answer(403, "device revoked")
    if mode == "forbidden":
        return text_answer(403, "forbidden")
    if mode == "rate-limited":
        return json_answer(429, {"retry_after_seconds": retry_after_seconds})
    if mode == "server-error":
        return text_answer(500, "internal server error")
    if mode in ("redirect", "redirect-loop"):
        return Answer(302, b"", "text/plain", {"Location": redirect_location})
    if mode == "html":
        return text_answer(200, HTML_PAGE, "text/html; charset=utf-8")
    if mode == "oversized":
        padding = OVERSIZED_BODY_BYTES - len('{"padding": ""}')
        return Answer(200, b'{"padding": "' + b"x" * padding + b'"}')
    if mode == "not-json":
        return text_answer(200, "this is not json")
    if mode == "wrong-shape":
        return json_answer(200, WRONG_SHAPES[endpoint])
    if mode == "long-device-id":
        return json_answer(200, {"device_id": "d" * 129})
    if mode == "dotted-device-id":
        return json_answer(200, {"device_id": "device.1"})
    return None
