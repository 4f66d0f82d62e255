#!/usr/bin/python3
"""`tarnview run` in real time against tools/test_console.py, which changes the way it refuses
every minute, at the agent's shortest heartbeat (1 minute). Once a minute it prints the agent's
resident memory, its open descriptors, what its status.json says and how many requests the
console had from it in that minute.

The agent runs as the README's quick start has it: in a user and mount namespace of its own,
with an empty /var/lib, so nothing of this machine's state is read or written. Needs unshare(1)
and Debian's Python with PyNaCl (see tools/README.md).

    /usr/bin/python3 bench/soak_realtime.py --minutes 30 --agent build/linux/tarnview
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOKEN = "soak-realtime-token"
AGENT_PATHS = ("/v1/enroll", "/v1/rules", "/v1/report")
# Round and round, each for --phase-minutes; "down" stops the console for the minute, and a console that
# comes back has forgotten the device, so the agent has to enrol again. Revocation ends scanning
# for good, so it comes only in the last minute.
ROTATION = [
    ("normal", None), ("down", None), ("normal", None), ("refusing", "drop"),
    ("slow headers", "hang"), ("trickled body", "trickle"), ("oversized body", "oversized"),
    ("html", "html"), ("redirect loop", "redirect-loop"), ("normal", None),
    ("401 forever", "unauthorized"), ("429 advice 119 s", "rate-limited"),
    ("429 no advice", "rate-limited"), ("500 storm", "server-error"),
]
REVOKED = ("403 revoked", "revoked")


class Console:
    """The test console as a child process, on a port that stays the same across restarts."""

    def __init__(self):
        self.port = 0
        self.process = None
        self.url = None

    def start(self):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(ROOT, "tools/test_console.py"), "--quiet",
             "--port", str(self.port), "--any-token", "--heartbeat-minutes", "1",
             "--rules", os.path.join(ROOT, "src/rules/builtin_pack.json"),
             "--rules-seed-file", os.path.join(ROOT, "tests/fixtures/rules-test-key.seed")],
            stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        if not self.url:
            sys.exit("soak: the test console did not start")
        self.port = int(self.url.rsplit(":", 1)[1])

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait()
            self.process = None

    def control(self, members):
        request = urllib.request.Request(self.url + "/_control", json.dumps(members).encode())
        with urllib.request.urlopen(request, timeout=10) as answer:
            answer.read()

    def agent_requests_since(self, since):
        """The agent's exchanges after `since`, by path (probes of the port by a scan left out)."""
        if self.process is None:
            return {}
        with urllib.request.urlopen(self.url + "/_control/log", timeout=10) as answer:
            entries = json.load(answer)["entries"]
        counts = {}
        for entry in entries:
            if entry["at"] >= since and entry["path"] in AGENT_PATHS:
                key = entry["path"].rsplit("/", 1)[1]
                counts[key] = counts.get(key, 0) + 1
        return counts


def set_mode(console, name, mode):
    if name == "down":
        console.stop()
        return
    if console.process is None:
        console.start()
    members = {"mode": mode or "normal"}
    if mode == "rate-limited":
        members["retry_after_seconds"] = 119 if "119" in name else None
    console.control(members)


def start_agent(agent, url, log):
    env = dict(os.environ, TARNVIEW_SERVER_URL=url, TARNVIEW_ENROLLMENT_TOKEN=TOKEN,
               TARNVIEW_HEARTBEAT_MINUTES="1", TARNVIEW_DISABLE_FILE_SCAN="true")
    # sh and then the agent replace unshare in the same process, so its id is the agent's.
    return subprocess.Popen(
        ["unshare", "--map-root-user", "--mount", "sh", "-c",
         'mount -t tmpfs scratch /var/lib && exec "$0" run', os.path.abspath(agent)],
        env=env, stdout=log, stderr=subprocess.STDOUT)


def sample(pid):
    """(resident KiB, open descriptors, status summary) of the running agent."""
    rss = 0
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    try:
        with open(f"/proc/{pid}/root/var/lib/tarnview/status.json", encoding="utf-8") as f:
            status = json.load(f)
        summary = ("ok" if status["last_report_ok"] else "failed: "
                   + status.get("last_error", "")[:60])
    except (OSError, ValueError, KeyError) as e:
        summary = f"(no status: {e.__class__.__name__})"
    return rss, fds, summary


def keep_agent_log(pid, path):
    """A copy of the agent's log, which lives in its private /var/lib and goes with it."""
    try:
        shutil.copyfile(f"/proc/{pid}/root/var/lib/tarnview/logs/agent.log", path)
    except OSError as e:
        print(f"soak: agent log not kept: {e}", flush=True)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--minutes", type=int, default=30)
    # After a refusal that holds the exchange for 30 s the next report comes 90 s later, so a
    # mode held for only a minute can pass without a report.
    p.add_argument("--phase-minutes", type=int, default=2, help="how long each mode lasts")
    p.add_argument("--agent", default=os.path.join(ROOT, "build/linux/tarnview"))
    args = p.parse_args(argv)

    scratch = tempfile.mkdtemp(prefix="tarnview-soak-")
    console = Console()
    console.start()
    agent_log = open(os.path.join(scratch, "agent-output.txt"), "w", encoding="utf-8")
    agent = start_agent(args.agent, console.url, agent_log)
    print(f"console {console.url}, agent pid {agent.pid}, files in {scratch}", flush=True)
    print(f"{'min':>3}  {'mode':<17} {'rss KiB':>8} {'fds':>4}  {'requests':<28} status",
          flush=True)
    samples = []
    try:
        phases = (args.minutes + args.phase_minutes - 1) // args.phase_minutes
        for minute in range(args.minutes):
            phase = minute // args.phase_minutes
            name, mode = REVOKED if phase == phases - 1 else ROTATION[phase % len(ROTATION)]
            if minute % args.phase_minutes == 0:
                set_mode(console, name, mode)
            began = time.time()
            time.sleep(60)
            if agent.poll() is not None:
                print(f"soak: the agent ended with status {agent.returncode}", flush=True)
                return 1
            rss, fds, status = sample(agent.pid)
            requests = console.agent_requests_since(began)
            samples.append((rss, fds, requests.get("report", 0)))
            shown = " ".join(f"{k} {v}" for k, v in sorted(requests.items())) or "-"
            print(f"{minute + 1:>3}  {name:<17} {rss:>8} {fds:>4}  {shown:<28} {status}",
                  flush=True)
    finally:
        keep_agent_log(agent.pid, os.path.join(scratch, "agent.log"))
        agent.send_signal(signal.SIGTERM)
        agent.wait(timeout=60)
        console.stop()
    first, last = samples[0], samples[-1]
    print(f"rss {first[0]} -> {last[0]} KiB (peak {max(s[0] for s in samples)}), "
          f"fds {first[1]} -> {last[1]} (peak {max(s[1] for s in samples)}), "
          f"most reports in a minute {max(s[2] for s in samples)}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
