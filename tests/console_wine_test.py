#!/usr/bin/python3
"""What `tarnview.exe` writes on a console and into a pipe, under Wine.

On a terminal Wine gives the program a console, and bytes written to it are read in the
console's code page (437 here), so UTF-8 text written as bytes turns into mojibake; text written
as UTF-16 with WriteConsoleW shows right. Redirected into a pipe the output must stay UTF-8 bytes.
Standard output is checked with `status` (the group comes from TARNVIEW_GROUP), standard error
with an unknown `scan` option.

usage: console_wine_test.py SOURCE_DIR TARNVIEW_EXE
"""

import os
import pty
import re
import select
import subprocess
import sys
import time
import unittest

SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], sys.argv[2]
GROUP = "Grüße – µs…"
OPTION = "--café"
UNKNOWN_OPTION = "flag provided but not defined: -café"
WAIT_SECONDS = 120


def command(*args):
    return [os.path.join(SOURCE_DIR, "scripts", "wine-run.sh"), TARNVIEW_EXE, *args]


def environment():
    # The terminal's character set is UTF-8, so Wine's console writes UTF-8 to it.
    return dict(os.environ, TARNVIEW_GROUP=GROUP, LANG="C.UTF-8", LC_ALL="C.UTF-8")


def visible_text(shown):
    """The text a terminal shows for Wine's console output: it moves the cursor over blanks
    and hides and shows the cursor around each character."""
    shown = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), shown)
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", shown).replace("\r", "")


def run_on_terminal(*args):
    """Everything the program shows on a terminal, as UTF-8 text."""
    main, terminal = pty.openpty()
    process = subprocess.Popen(command(*args), env=environment(), stdin=terminal,
                               stdout=terminal, stderr=terminal, close_fds=True)
    os.close(terminal)
    shown = b""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        ready, _, _ = select.select([main], [], [], 0.5)
        if ready:
            try:
                chunk = os.read(main, 65536)
            except OSError:  # the terminal closed
                break
            if not chunk:
                break
            shown += chunk
        elif process.poll() is not None:
            break
    os.close(main)
    if process.poll() is None:
        process.kill()
    process.wait()
    return visible_text(shown.decode("utf-8", errors="replace"))


class ConsoleOutput(unittest.TestCase):
    def test_standard_output_on_a_console_shows_the_text(self):
        shown = run_on_terminal("status")
        self.assertIn("group:          " + GROUP + "\n", shown)

    def test_standard_error_on_a_console_shows_the_text(self):
        shown = run_on_terminal("scan", OPTION)
        self.assertIn(UNKNOWN_OPTION + "\n", shown)

    def test_redirected_output_keeps_the_utf8_bytes(self):
        result = subprocess.run(command("status"), env=environment(), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=WAIT_SECONDS)
        self.assertIn(("group:          " + GROUP + "\n").encode("utf-8"), result.stdout)
        result = subprocess.run(command("scan", OPTION), env=environment(),
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=WAIT_SECONDS)
        self.assertEqual(result.returncode, 2)
        self.assertIn((UNKNOWN_OPTION + "\n").encode("utf-8"), result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
