#!/usr/bin/python3
"""The agent's Debian package, built from the build tree's agent.

Reads back its control fields, contents and modes, runs lintian on it, and installs, upgrades,
removes and purges it with the real dpkg, each step in a private mount namespace of its own:
/opt, the unit directories, /var/lib, /usr/share/doc and /run are directories of the test
there, dpkg keeps its database in a scratch directory, and a stand-in systemctl records what
the maintainer scripts ask of it. Nothing on the machine changes.

usage: deb_package_test.py SOURCE_DIR TARNVIEW_EXE
       deb_package_test.py --in-machine MACHINE_DIR COMMAND...   (started by the test itself)
"""

import filecmp
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VERSION = "0.4.5"
UNIT_DIR = "/lib/systemd/system"

# Errors that stay, each for its reason:
KNOWN_LINTIAN_ERRORS = {
    # The unit runs /opt/tarnview/tarnview, the place `tarnview install` puts the agent too.
    "dir-or-file-in-opt",
    # The test packages the debug build's agent; the release build's agent is stripped.
    "unstripped-binary-or-object",
}

# The machine's directories that dpkg or the maintainer scripts write, and the test's
# directory that stands in for each.
MACHINE_DIRS = {
    "/opt": "opt",
    os.path.realpath(UNIT_DIR): "lib-units",
    "/etc/systemd/system": "etc-units",
    "/var/lib": "var-lib",
    "/usr/share/doc": "doc",
    "/run": "run",
    # dpkg's own settings from here on, not the machine's (which may skip documentation).
    "/etc/dpkg/dpkg.cfg.d": "dpkg-cfg",
}


def run(args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs)


def enter_machine(machine, command):
    """Runs in the private mount namespace: puts the test's directories in place, then runs
    the command."""
    for target, name in MACHINE_DIRS.items():
        if os.path.isdir(target):
            run(["mount", "--bind", os.path.join(machine, name), target])
        elif target == os.path.realpath(UNIT_DIR):
            sys.exit(f"{target} is missing: dpkg would create it on the machine")
    fake_systemctl = os.path.join(machine, "bin", "systemctl")
    for real in ("/usr/bin/systemctl", "/bin/systemctl"):
        if os.path.exists(real):
            run(["mount", "--bind", fake_systemctl, real])
    os.execvp(command[0], command)


class Machine:
    """A machine with or without systemd running, as the maintainer scripts see it."""

    def __init__(self, root, systemd_running):
        self.root = root
        for name in list(MACHINE_DIRS.values()) + ["bin", "systemctl", "admin/info",
                                                  "admin/updates", "admin/triggers"]:
            os.makedirs(self.path(name), exist_ok=True)
        for name in ("admin/status", "admin/available"):
            open(self.path(name), "w").close()
        if systemd_running:
            os.makedirs(self.path("run/systemd/system"))
        shutil.copy(os.path.join(SOURCE_DIR, "tests", "fake_tool", "systemctl.sh"),
                    self.path("bin/systemctl"))
        os.chmod(self.path("bin/systemctl"), 0o755)

    def path(self, name):
        return os.path.join(self.root, name)

    def run(self, *command):
        """Runs the command on this machine, in a private mount namespace of its own."""
        unshare = ["unshare", "--mount", "--propagation", "private"]
        if os.geteuid() != 0:
            unshare.append("--map-root-user")
        env = dict(os.environ, FAKE_SYSTEMCTL_DIR=self.path("systemctl"),
                   PATH=self.path("bin") + ":/usr/sbin:/usr/bin:/sbin:/bin")
        return subprocess.run(
            unshare + [sys.executable, os.path.abspath(__file__), "--in-machine", self.root]
            + list(command), env=env, capture_output=True, text=True)

    def dpkg(self, *args):
        return self.run("dpkg", "--admindir=" + self.path("admin"),
                        "--log=" + self.path("dpkg.log"), "--force-depends", *args)

    def take_calls(self):
        """The stand-in systemctl's calls since the last look, one line each."""
        calls = self.path("systemctl/calls")
        if not os.path.exists(calls):
            return ""
        with open(calls) as f:
            text = f.read()
        os.remove(calls)
        return text

    def package_state(self):
        shown = subprocess.run(["dpkg-query", "--admindir=" + self.path("admin"), "-W",
                                "-f=${db:Status-Abbrev}", "tarnview"],
                               capture_output=True, text=True)
        return shown.stdout.strip() if shown.returncode == 0 else "unknown"

    def agent(self):
        return self.path("opt/tarnview/tarnview")

    def unit(self):
        return self.path("lib-units/tarnview.service")

    def state_dir(self):
        return self.path("var-lib/tarnview")


class DebPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tarnview-deb-")
        # Compressed quickly: the debug build's agent is large.
        built = run([os.path.join(SOURCE_DIR, "packaging", "linux", "build-deb.sh"),
                     TARNVIEW_EXE, VERSION, os.path.join(cls.scratch, "out")],
                    env=dict(os.environ, TARNVIEW_DEB_COMPRESSION="gzip:1",
                             TARNVIEW_TEST_PACKAGE="1"))
        cls.deb = built.stdout.strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def machine(self, systemd_running):
        return Machine(tempfile.mkdtemp(dir=self.scratch), systemd_running)

    def test_an_agent_that_trusts_the_test_key_is_refused_outside_the_tests(self):
        env = {k: v for k, v in os.environ.items() if k != "TARNVIEW_TEST_PACKAGE"}
        out = os.path.join(self.scratch, "refused")
        refused = subprocess.run([os.path.join(SOURCE_DIR, "packaging", "linux", "build-deb.sh"),
                                  TARNVIEW_EXE, VERSION, out], env=env, capture_output=True,
                                 text=True)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("build-deb: " + TARNVIEW_EXE + " trusts the repository's test rule-signing "
                      "key 672afe0f2b929a1babe0430482c313dbdae761cbf797f7ab324a3972f038cf21",
                      refused.stderr)
        self.assertFalse(os.path.exists(out))

    def test_the_test_key_in_capitals_is_refused_too(self):
        key = "672afe0f2b929a1babe0430482c313dbdae761cbf797f7ab324a3972f038cf21"
        with open(TARNVIEW_EXE, "rb") as agent:
            image = agent.read()
        self.assertIn(key.encode(), image)
        capitals = os.path.join(self.scratch, "tarnview-capitals")
        with open(capitals, "wb") as agent:
            agent.write(image.replace(key.encode(), key.upper().encode()))
        os.chmod(capitals, 0o755)
        env = {k: v for k, v in os.environ.items() if k != "TARNVIEW_TEST_PACKAGE"}
        out = os.path.join(self.scratch, "refused-capitals")
        refused = subprocess.run([os.path.join(SOURCE_DIR, "packaging", "linux", "build-deb.sh"),
                                  capitals, VERSION, out], env=env, capture_output=True, text=True)
        self.assertEqual(refused.returncode, 1, refused.stderr)
        self.assertIn("trusts the repository's test rule-signing key", refused.stderr)
        self.assertFalse(os.path.exists(out))

    def test_control_fields(self):
        self.assertEqual(os.path.basename(self.deb), f"tarnview_{VERSION}_amd64.deb")
        fields = run(["dpkg-deb", "-f", self.deb, "Package", "Version", "Architecture"]).stdout
        self.assertEqual(fields, f"Package: tarnview\nVersion: {VERSION}\nArchitecture: amd64\n")
        depends = run(["dpkg-deb", "-f", self.deb, "Depends"]).stdout
        for library in ("libc6", "libcurl4", "libsodium23"):
            self.assertIn(library, depends)
        info = run(["dpkg-deb", "-I", self.deb]).stdout
        for script in ("postinst", "prerm", "postrm"):
            self.assertRegex(info, rf"\d+ bytes, +\d+ lines +\* +{script} +#!/bin/sh")

    def test_contents_and_modes(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files = {line.split()[-1]: (line.split()[0], line.split()[1])
                 for line in listing if not line.endswith("/")}
        self.assertEqual(files, {
            "./opt/tarnview/tarnview": ("-rwxr-xr-x", "root/root"),
            "./lib/systemd/system/tarnview.service": ("-rw-r--r--", "root/root"),
            "./usr/share/doc/tarnview/README": ("-rw-r--r--", "root/root"),
            "./usr/share/doc/tarnview/changelog.gz": ("-rw-r--r--", "root/root"),
            "./usr/share/doc/tarnview/copyright": ("-rw-r--r--", "root/root"),
            "./usr/share/doc/tarnview/policy.json.example": ("-rw-r--r--", "root/root"),
            "./usr/share/man/man8/tarnview.8.gz": ("-rw-r--r--", "root/root"),
        })
        for line in listing:
            if line.endswith("/"):
                self.assertTrue(line.startswith("drwxr-xr-x root/root "), line)

        unpacked = os.path.join(self.scratch, "unpacked")
        run(["dpkg-deb", "-x", self.deb, unpacked])
        self.assertTrue(filecmp.cmp(os.path.join(unpacked, "opt/tarnview/tarnview"),
                                    TARNVIEW_EXE, shallow=False))
        # The one unit text: the file `tarnview install` compiles in.
        self.assertTrue(filecmp.cmp(os.path.join(unpacked, "lib/systemd/system/tarnview.service"),
                                    os.path.join(SOURCE_DIR, "packaging/linux/tarnview.service"),
                                    shallow=False))
        # The manual page is the agent's own help: every command's text is in it.
        with gzip.open(os.path.join(unpacked, "usr/share/man/man8/tarnview.8.gz"), "rt") as page:
            manual = page.read()
        self.assertIn(".TH TARNVIEW 8", manual)
        for command in ("run", "scan", "install", "uninstall", "enroll", "status", "setup",
                        "version"):
            help_text = run([TARNVIEW_EXE, command, "--help"]).stdout
            self.assertIn(help_text.splitlines()[-1].strip().replace("-", "\\-"), manual, command)

    def test_maintainer_scripts_parse(self):
        control = os.path.join(self.scratch, "control")
        run(["dpkg-deb", "-e", self.deb, control])
        for script in ("postinst", "prerm", "postrm"):
            with self.subTest(script=script):
                run(["sh", "-n", os.path.join(control, script)])

    def test_install_upgrade_remove_purge_with_systemd(self):
        machine = self.machine(systemd_running=True)
        installed = machine.dpkg("--install", self.deb)
        self.assertEqual(installed.returncode, 0, installed.stderr)
        self.assertEqual(machine.package_state(), "ii")
        self.assertTrue(filecmp.cmp(machine.agent(), TARNVIEW_EXE, shallow=False))
        self.assertTrue(os.path.isfile(machine.unit()))
        self.assertEqual(machine.take_calls(),
                         "daemon-reload\nenable tarnview.service\nrestart tarnview.service\n")
        status = machine.run("/opt/tarnview/tarnview", "status")
        self.assertEqual(status.returncode, 0, status.stderr)
        self.assertIn("\nservice:        running\n", status.stdout)
        machine.take_calls()

        # What the agent leaves while it runs.
        os.makedirs(os.path.join(machine.state_dir(), "logs"))
        with open(os.path.join(machine.state_dir(), "device.key"), "w") as f:
            f.write("key")

        upgraded = machine.dpkg("--install", self.deb)
        self.assertEqual(upgraded.returncode, 0, upgraded.stderr)
        self.assertEqual(machine.take_calls(),
                         "daemon-reload\nenable tarnview.service\nrestart tarnview.service\n")

        removed = machine.dpkg("--remove", "tarnview")
        self.assertEqual(removed.returncode, 0, removed.stderr)
        self.assertEqual(machine.package_state(), "rc")
        self.assertEqual(machine.take_calls(),
                         "stop tarnview.service\ndisable tarnview.service\ndaemon-reload\n")
        self.assertFalse(os.path.exists(machine.path("opt/tarnview")))
        self.assertFalse(os.path.exists(machine.unit()))
        self.assertTrue(os.path.isfile(os.path.join(machine.state_dir(), "device.key")))

        purged = machine.dpkg("--purge", "tarnview")
        self.assertEqual(purged.returncode, 0, purged.stderr)
        self.assertEqual(machine.package_state(), "unknown")
        self.assertEqual(machine.take_calls(), "")
        self.assertFalse(os.path.exists(machine.state_dir()))

    def test_without_systemd_the_unit_is_only_enabled(self):
        machine = self.machine(systemd_running=False)
        installed = machine.dpkg("--install", self.deb)
        self.assertEqual(installed.returncode, 0, installed.stderr)
        self.assertEqual(machine.package_state(), "ii")
        self.assertEqual(machine.take_calls(), "enable tarnview.service\n")

        purged = machine.dpkg("--purge", "tarnview")
        self.assertEqual(purged.returncode, 0, purged.stderr)
        self.assertEqual(machine.take_calls(), "disable tarnview.service\n")
        self.assertFalse(os.path.exists(machine.agent()))

    def test_lintian(self):
        linted = subprocess.run(["lintian", "--allow-root", self.deb],
                                capture_output=True, text=True)
        # 0: no errors; 2: tags at the error level. Anything else is lintian failing.
        self.assertIn(linted.returncode, (0, 2), linted.stderr)
        print(linted.stdout, end="", file=sys.stderr)
        errors = {line.split()[2] for line in linted.stdout.splitlines()
                  if line.startswith("E: ")}
        self.assertLessEqual(errors, KNOWN_LINTIAN_ERRORS, linted.stdout)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--in-machine":
        enter_machine(sys.argv[2], sys.argv[3:])
    SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
