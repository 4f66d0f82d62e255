"""The test console's shared state: tokens, enrolled devices, refusal modes per endpoint, the
answer to reports, and the request log. Every member is read and changed under one lock."""

import collections
import copy
import hmac
import secrets
import threading

import console_protocol as protocol

LOG_CAPACITY = 1000
MODE_OPTIONS = {"endpoint", "times", "retry_after_seconds"}
CONTROL_MEMBERS = {"mode", "answer", "forget_devices", "clear_log"} | MODE_OPTIONS


class ConsoleState:
    """Everything the request handlers share, behind one lock."""

    def __init__(self, args):
        self.tokens = list(args.token)
        self.any_token = args.any_token
        self.retry_after_seconds = args.retry_after_seconds
        self.answer = initial_answer(args)
        self.devices = {}  # device id -> public key bytes
        self.modes = {endpoint: mode_setting("normal") for endpoint in protocol.ENDPOINTS}
        self.log = collections.deque(maxlen=LOG_CAPACITY)
        self.lock = threading.Lock()
        for option in args.mode:
            mode, endpoint = protocol.parse_mode_option(option)
            self.set_mode(mode, endpoint, None, self.retry_after_seconds)

    def accepts_token(self, token):
        if self.any_token:
            return bool(token)
        return any(hmac.compare_digest(token.encode(), t.encode()) for t in self.tokens)

    def register(self, public_key):
        """A new device id for the key; an earlier id of the same key stops being valid."""
        device_id = "dev_" + secrets.token_urlsafe(12)
        with self.lock:
            for old in [d for d, key in self.devices.items() if key == public_key]:
                del self.devices[old]
            self.devices[device_id] = public_key
        return device_id

    def device_key(self, device_id):
        with self.lock:
            return self.devices.get(device_id)

    def set_mode(self, mode, endpoint, times, retry_after_seconds):
        for target in protocol.mode_endpoints(mode, endpoint):
            with self.lock:
                self.modes[target] = mode_setting(mode, times, retry_after_seconds)

    def take_mode(self, endpoint):
        """The mode for one request; a mode set for a number of times counts this one."""
        with self.lock:
            setting = dict(self.modes[endpoint])
            if setting["times"] is not None:
                self.modes[endpoint]["times"] -= 1
                if self.modes[endpoint]["times"] <= 0:
                    self.modes[endpoint] = mode_setting("normal")
            return setting

    def apply_control(self, request):
        """Checks the whole control request before changing anything; ValueError if bad."""
        if not isinstance(request, dict):
            raise ValueError("control body must be a JSON object")
        unknown = sorted(set(request) - CONTROL_MEMBERS)
        if unknown:
            raise ValueError("unknown control members: " + ", ".join(unknown))
        mode = request.get("mode")
        times = request.get("times")
        if mode is not None:
            protocol.mode_endpoints(mode, request.get("endpoint"))
        elif MODE_OPTIONS & set(request):
            raise ValueError(", ".join(sorted(MODE_OPTIONS)) + " go with mode")
        if times is not None and (type(times) is not int or times < 1):
            raise ValueError("times must be a positive integer")
        if "answer" in request and not isinstance(request["answer"], dict):
            raise ValueError("answer must be a JSON object")
        if mode is not None:
            retry = request.get("retry_after_seconds", self.retry_after_seconds)
            self.set_mode(mode, request.get("endpoint"), times, retry)
        with self.lock:
            if "answer" in request:
                self.answer = request["answer"]
            if request.get("forget_devices"):
                self.devices.clear()
            if request.get("clear_log"):
                self.log.clear()
            return {"modes": copy.deepcopy(self.modes), "devices": len(self.devices)}

    def report_answer(self):
        with self.lock:
            return copy.deepcopy(self.answer)

    def record(self, entry):
        with self.lock:
            self.log.append(entry)

    def entries(self):
        with self.lock:
            return list(self.log)


def mode_setting(mode, times=None, retry_after_seconds=None):
    return {"mode": mode, "times": times, "retry_after_seconds": retry_after_seconds}


def initial_answer(args):
    answer = {}
    if args.confidence is not None:
        answer["device_confidence"] = args.confidence
    if args.rules_outdated:
        answer["rules_outdated"] = True
    if args.heartbeat_minutes is not None:
        answer["heartbeat_minutes"] = args.heartbeat_minutes
    if args.full_scan_minutes is not None:
        answer["full_scan_minutes"] = args.full_scan_minutes
    return answer
