#!/usr/bin/python3
"""The agent's Windows Installer package, built with wixl from the build tree's tarnview.exe,
read back table by table with msiinfo.

usage: msi_package_test.py SOURCE_DIR TARNVIEW_EXE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VERSION = "0.4.5"
CONTINUE, IN_SCRIPT, ROLLBACK, NO_IMPERSONATE, HIDE_TARGET = 0x40, 0x400, 0x100, 0x800, 0x2000
EXE_FROM_FILE, SET_PROPERTY = 18, 51


def build_msi():
    return os.path.join(SOURCE_DIR, "packaging", "windows", "build-msi.sh")


def run(args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


class MsiPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tarnview-msi-")
        cls.msi = run([build_msi(), TARNVIEW_EXE, VERSION, cls.scratch],
                      env=dict(os.environ, TARNVIEW_TEST_PACKAGE="1")).strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def table(self, name):
        """The table's rows by their first column; msiinfo's first three lines are the column
        names, types and keys."""
        lines = run(["msiinfo", "export", self.msi, name]).splitlines()[3:]
        return {fields[0]: fields[1:] for fields in (line.split("\t") for line in lines)}

    def test_an_agent_that_trusts_the_test_key_is_refused_outside_the_tests(self):
        env = {k: v for k, v in os.environ.items() if k != "TARNVIEW_TEST_PACKAGE"}
        out = os.path.join(self.scratch, "refused")
        refused = subprocess.run([build_msi(), TARNVIEW_EXE, VERSION, out], env=env,
                                 capture_output=True, text=True)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("build-msi: " + TARNVIEW_EXE + " trusts the repository's test rule-signing "
                      "key 672afe0f2b929a1babe0430482c313dbdae761cbf797f7ab324a3972f038cf21",
                      refused.stderr)
        self.assertFalse(os.path.exists(out))

    def test_the_agent_goes_to_program_files(self):
        self.assertEqual(os.path.basename(self.msi), f"tarnview-{VERSION}.msi")
        self.assertEqual(self.table("File"), {
            "TarnviewExe": ["Agent", "tarnview.exe", str(os.path.getsize(TARNVIEW_EXE)),
                            f"{VERSION}.0", "1033", "512", "1"]})
        directories = self.table("Directory")
        self.assertEqual(directories["INSTALLDIR"], ["ProgramFiles64Folder", "Tarnview"])
        self.assertEqual(directories["ProgramFiles64Folder"][0], "TARGETDIR")
        component = self.table("Component")["Agent"]
        # 256: a 64-bit component, so Program Files is not the 32-bit one.
        self.assertEqual(component[1:], ["INSTALLDIR", "256", "", "TarnviewExe"])
        self.assertIn("Template: x64;1033", run(["msiinfo", "suminfo", self.msi]))

        extracted = os.path.join(self.scratch, "extracted")
        os.makedirs(extracted)
        run(["msiextract", "-C", extracted, self.msi])
        unpacked = [os.path.join(d, f) for d, _, files in os.walk(extracted) for f in files]
        self.assertEqual(len(unpacked), 1, unpacked)
        with open(unpacked[0], "rb") as a, open(TARNVIEW_EXE, "rb") as b:
            self.assertTrue(a.read() == b.read(), "the packaged tarnview.exe differs")

    def test_custom_actions(self):
        actions = self.table("CustomAction")
        # The installed file runs `install` and `uninstall` from the script, as LocalSystem; the
        # command line that may carry the token is kept out of the log.
        self.assertEqual(actions["InstallService"][:3],
                         [str(EXE_FROM_FILE | IN_SCRIPT | NO_IMPERSONATE | HIDE_TARGET),
                          "TarnviewExe", "install[TARNVIEW_INSTALL_ARGS]"])
        # A removal the agent cannot do is logged and the package goes on; a failed install
        # takes the service away before its file.
        self.assertEqual(actions["UninstallService"][:3],
                         [str(EXE_FROM_FILE | CONTINUE | IN_SCRIPT | NO_IMPERSONATE),
                          "TarnviewExe", "uninstall[TARNVIEW_UNINSTALL_ARGS]"])
        self.assertEqual(actions["RollbackInstallService"][:3],
                         [str(EXE_FROM_FILE | CONTINUE | IN_SCRIPT | ROLLBACK | NO_IMPERSONATE),
                          "TarnviewExe", "uninstall"])
        for action, option, prop in (("AddTokenOption", "token", "TOKEN"),
                                     ("AddServerOption", "server", "SERVER"),
                                     ("AddGroupOption", "group", "GROUP")):
            with self.subTest(action=action):
                kind, target_property, value = actions[action][:3]
                self.assertEqual(int(kind) & 0x3F, SET_PROPERTY)
                self.assertTrue(int(kind) & HIDE_TARGET)
                self.assertEqual(target_property, "TARNVIEW_INSTALL_ARGS")
                self.assertEqual(value, f'[TARNVIEW_INSTALL_ARGS] --{option}="[{prop}]"')
        self.assertEqual(actions["AddPurgeOption"][1:3], ["TARNVIEW_UNINSTALL_ARGS", " --purge"])

    def test_sequence(self):
        sequence = {action: (condition, int(number))
                    for action, (condition, number) in self.table("InstallExecuteSequence").items()}
        at = {action: number for action, (_, number) in sequence.items()}
        # The options are put together before the script is written, which formats the
        # deferred command lines.
        for action, condition in (("AddTokenOption", "TOKEN AND NOT REMOVE"),
                                  ("AddServerOption", "SERVER AND NOT REMOVE"),
                                  ("AddGroupOption", "GROUP AND NOT REMOVE"),
                                  ("AddPurgeOption", 'PURGE AND REMOVE="ALL"')):
            with self.subTest(action=action):
                self.assertEqual(sequence[action][0], condition)
                self.assertLess(at["CostFinalize"], at[action])
                self.assertLess(at[action], at["InstallInitialize"])
        self.assertEqual(sequence["InstallService"][0], "NOT REMOVE")
        self.assertLess(at["InstallFiles"], at["InstallService"])
        # A rollback action runs only when scheduled before the action it undoes.
        self.assertEqual(sequence["RollbackInstallService"][0], "NOT REMOVE")
        self.assertLess(at["InstallFiles"], at["RollbackInstallService"])
        self.assertLess(at["RollbackInstallService"], at["InstallService"])
        self.assertLess(at["InstallService"], at["InstallFinalize"])
        self.assertEqual(sequence["UninstallService"][0], 'REMOVE="ALL"')
        self.assertLess(at["InstallInitialize"], at["UninstallService"])
        self.assertLess(at["UninstallService"], at["RemoveFiles"])
        # An upgrade removes the old version whole before the new one creates the service.
        self.assertLess(at["InstallValidate"], at["RemoveExistingProducts"])
        self.assertLess(at["RemoveExistingProducts"], at["InstallInitialize"])

    def test_properties(self):
        properties = {name: values[0] for name, values in self.table("Property").items()}
        self.assertEqual(properties["ProductVersion"], VERSION)
        self.assertEqual(properties["ALLUSERS"], "1")
        self.assertEqual(properties["MsiHiddenProperties"].split(";"),
                         ["TOKEN", "TARNVIEW_INSTALL_ARGS"])
        self.assertLessEqual({"TOKEN", "SERVER", "GROUP", "PURGE"},
                             set(properties["SecureCustomProperties"].split(";")))
        # Set on the command line only: an empty default would pass an empty option.
        for name in ("TOKEN", "SERVER", "GROUP", "PURGE", "TARNVIEW_INSTALL_ARGS"):
            self.assertNotIn(name, properties)

    def test_a_signing_certificate_signs_the_agent_and_the_package(self):
        work = os.path.join(self.scratch, "signing")
        os.makedirs(work)
        cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
        run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
             "-subj", "/CN=Tarn View throwaway signing test", "-addext",
             "extendedKeyUsage=codeSigning", "-keyout", key, "-out", cert])
        signed = run([build_msi(), TARNVIEW_EXE, VERSION, os.path.join(work, "out")],
                     env=dict(os.environ, TARNVIEW_TEST_PACKAGE="1", TARNVIEW_SIGN_CERT=cert,
                              TARNVIEW_SIGN_KEY=key)).strip()
        unpacked = os.path.join(work, "unpacked")
        run(["msiextract", "-C", unpacked, signed])
        agent = [os.path.join(d, f) for d, _, files in os.walk(unpacked) for f in files
                 if f == "tarnview.exe"]
        self.assertEqual(len(agent), 1, agent)
        for path in (signed, agent[0]):
            with self.subTest(path=os.path.basename(path)):
                verified = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path],
                                          capture_output=True, text=True)
                self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
                self.assertIn("Signature verification: ok", verified.stdout)
        unsigned = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", self.msi],
                                  capture_output=True, text=True)
        self.assertNotEqual(unsigned.returncode, 0, "the package built without a certificate")

    def test_bad_arguments_are_refused(self):
        build = os.path.join(SOURCE_DIR, "packaging", "windows", "build-msi.sh")
        for args, message in (([TARNVIEW_EXE, "0.4"], "usage:"),
                              ([TARNVIEW_EXE, "0.4.x", self.scratch], "not a version"),
                              ([self.scratch + "/missing.exe", VERSION, self.scratch],
                               "is not a file")):
            with self.subTest(args=args):
                refused = subprocess.run([build] + args, capture_output=True, text=True)
                self.assertNotEqual(refused.returncode, 0)
                self.assertIn(message, refused.stderr)


if __name__ == "__main__":
    SOURCE_DIR, TARNVIEW_EXE = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
