"""Tests of the Python binding: its declarations against the C header, its rule for texts, the
register read, the pip install, and a receipt through the library to the simulated printer.

Environment: TAMRISK_LIBRARY (the library to load), TAMRISK_HEADER (tamrisk.h) and ECFSIM (the
simulated printer's program). Run: python3 -m unittest test_tamrisk
"""

import ctypes
import os
import re
import subprocess
import sys
import tempfile
import unittest

import tamrisk


def header_declarations(path):
    """{name: (returns int, [parameter kinds])} from the C header, kinds as in tamrisk.EXPORTS."""
    with open(path, encoding="ascii") as f:
        text = " ".join(f.read().split())
    found = {}
    for returns, name, params in re.findall(r"(int|void) TAMRISK_CALL (ecf_\w+)\(([^)]*)\);", text):
        kinds = []
        for param in [] if params.strip() == "void" else params.split(","):
            param = param.strip()
            kinds.append("T" if param.startswith("const char*") else
                         "B" if param.startswith("char*") else
                         "I" if param.startswith("int32_t") else "?" + param)
        found[name] = (returns == "int", kinds)
    return found


def header_result_codes(path):
    with open(path, encoding="ascii") as f:
        return {name: int(value) for name, value in re.findall(r"\bECF_(\w+) = (\d+)", f.read())}


class DeclarationsMatchTheHeader(unittest.TestCase):
    def test_every_export_with_its_parameter_kinds(self):
        header = header_declarations(os.environ["TAMRISK_HEADER"])
        self.assertEqual(len(header), 55)
        declared = {name: (restype is not None, [p.split(":")[0] for p in params])
                    for name, restype, params in tamrisk.EXPORTS}
        self.assertEqual(declared, header)

    def test_result_codes(self):
        codes = header_result_codes(os.environ["TAMRISK_HEADER"])
        self.assertEqual({r.name: r.value for r in tamrisk.Result}, codes)

    def test_describe(self):
        for code, text in [(33, "OK (33)"), (2, "NOT_OPEN (2)"), (64, "printer status 64")]:
            self.assertEqual(tamrisk.describe(code), text)


class Texts(unittest.TestCase):
    def test_encoded_in_windows_1252(self):
        for text, data in [("CAFÉ", b"CAF\xc9"), ("COPO D\u2019ÁGUA", b"COPO D\x92\xc1GUA"),
                           ("VALE \u20ac5", b"VALE \x805"), ("\u0178\u017e", b"\x9f\x9e"),
                           ("", b"")]:
            self.assertEqual(tamrisk.encode(text), data, text)

    def test_refused_before_sending(self):
        # Outside Windows-1252, its five undefined places, and a zero (the library would cut there).
        for text in ["SETA \u2192", "\U0001F600", "\x81", "\x9d", "NUL\0CUT"]:
            with self.assertRaises(tamrisk.TextError, msg=repr(text)):
                tamrisk.encode(text)
        ecf = tamrisk.Driver()
        with self.assertRaises(ValueError):  # not even the driver's "not open" answer
            ecf.ecf_VendaItem("1", "SETA \u2192", "1,000", "1,00", "T1", "UN", "0")
        with self.assertRaises(tamrisk.TextError):
            ecf.ecf_Propaganda(b"BYTES\0CUT")

    def test_refusal_names_the_argument_and_the_code_point(self):
        ecf = tamrisk.Driver()
        with self.assertRaisesRegex(tamrisk.TextError,
                                    r"^description: character U\+1F600 at position 6 "):
            ecf.ecf_VendaItem("1", "EMOJI \U0001F600", "1,000", "1,00", "T1", "UN", "0")
        with self.assertRaisesRegex(TypeError, r"^closing_note: expected str or bytes"):
            ecf.ecf_FechaCupom(None)

    def test_decode_never_fails(self):
        every_byte = bytes(range(256))
        text = tamrisk.decode(every_byte)
        self.assertEqual(len(text), 256)
        self.assertEqual(text[0x80] + text[0x81] + text[0x92], "\u20ac\x81\u2019")
        defined = bytes(b for b in range(1, 256) if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D))
        self.assertEqual(tamrisk.encode(tamrisk.decode(defined)), defined)


class RegisterRead(unittest.TestCase):
    def test_whole_field_with_zeros_and_undefined_bytes(self):
        field = b"REG\x81\x00\x8d=" + b"\x00" * 3 + b"\xff" + b"9" * 19
        self.assertEqual(len(field), 30)

        def fake(register_code, buffer):
            self.assertEqual(register_code, b"001")
            ctypes.memmove(buffer, field + b"\0", 31)
            return 33

        ecf = tamrisk.Driver()
        ecf.library = type("Fake", (), {"ecf_LeRegistrador": staticmethod(fake)})()
        register = ecf.ecf_LeRegistrador("001")
        self.assertEqual(register, (33, field, tamrisk.decode(field)))
        self.assertEqual(register.result, tamrisk.Result.OK)
        self.assertEqual(len(register.text), 30)


class PipInstall(unittest.TestCase):
    def test_installs_offline_and_imports(self):
        here = os.path.dirname(os.path.abspath(tamrisk.__file__))
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "src")
            os.mkdir(source)
            for name in ("tamrisk.py", "tamrisk_build.py", "pyproject.toml", "README.md"):
                with open(os.path.join(here, name), "rb") as f, \
                        open(os.path.join(source, name), "wb") as out:
                    out.write(f.read())
            target = os.path.join(work, "site")
            pip = subprocess.run([sys.executable, "-m", "pip", "install", "--no-index",
                                  "--disable-pip-version-check", "--target", target, source],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if pip.returncode != 0 and b"No module named pip" in pip.stdout:
                self.skipTest("this Python has no pip")
            self.assertEqual(pip.returncode, 0, pip.stdout.decode(errors="replace"))
            check = subprocess.run([sys.executable, "-c", "import tamrisk; print(tamrisk.__file__)"],
                                   cwd=work, env=dict(os.environ, PYTHONPATH=target),
                                   stdout=subprocess.PIPE, check=True)
            self.assertTrue(check.stdout.decode().startswith(target), check.stdout)


class Loading(unittest.TestCase):
    def test_missing_library_in_one_line(self):
        missing = os.path.join(tempfile.gettempdir(), "no-such-dir", "libtamrisk.so.4")
        with self.assertRaises(tamrisk.LibraryNotFoundError) as caught:
            tamrisk.Driver(missing)
        message = str(caught.exception)
        self.assertNotIn("\n", message)
        self.assertIn(missing, message)
        self.assertIn("TAMRISK_LIBRARY", message)
        self.assertIsInstance(caught.exception, OSError)


class ReceiptOnTheSimulatedPrinter(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)
        os.environ["TAMRISK_HOME"] = self.work.name
        self.record = os.path.join(self.work.name, "frames.hex")
        self.sim = subprocess.Popen([os.environ["ECFSIM"], "--record", self.record,
                                     "--stdin-lifetime"],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(self.stop_sim)
        self.device = self.sim.stdout.readline().decode().strip()
        self.assertTrue(self.device.startswith("/dev/"), self.device)
        self.ecf = tamrisk.Driver()

    def stop_sim(self):
        self.sim.stdin.close()
        try:
            self.sim.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.sim.kill()
            self.sim.wait()
        self.sim.stdout.close()

    def frames(self):
        with open(self.record, encoding="ascii") as f:
            return [bytes.fromhex(line.strip()) for line in f if line.strip()]

    def test_receipt(self):
        ecf = self.ecf
        self.assertEqual(ecf.ecf_VersaoDLL(), "Ferrolux 32 bits - V4.00")
        self.assertEqual(ecf.ecf_InicializaDLL(self.device), tamrisk.Result.OK)
        steps = [
            ("sale", lambda: ecf.ecf_VendaItem("7891000100103", "CAFÉ TORRADO 500G", "1,000",
                                               "12,90", "T1", "UN", "0")),
            ("sale in bytes", lambda: ecf.ecf_VendaItem(b"7891000055120", b"P\xc3O", b"2,000",
                                                        b"3,50", b"T2", b"KG", b"0")),
            ("payment", lambda: ecf.ecf_Pagamento("01", "DINHEIRO", "20,00")),
            ("close", lambda: ecf.ecf_FechaCupom("OBRIGADO")),
        ]
        for what, step in steps:
            self.assertEqual(step(), tamrisk.Result.OK, what)
        register = ecf.ecf_LeRegistrador("01")
        self.assertEqual(register.result, tamrisk.Result.OK)
        self.assertEqual(register.data, b" 01=00000000000000000000000001")
        self.assertEqual(ecf.ecf_FinalizaDLL(), tamrisk.Result.OK)

        frames = self.frames()
        self.assertEqual([f[2:4] for f in frames], [b"05", b"05", b"10", b"09", b"04"])
        # A str is sent in Windows-1252, one byte per character; bytes go as they are.
        self.assertEqual(frames[0][17:34], "CAFÉ TORRADO 500G".encode("cp1252"))
        self.assertEqual(frames[1][17:20], b"P\xc3O")

    def test_open_for_a_with_block(self):
        with tamrisk.open(self.device) as ecf:
            self.assertEqual(ecf.ecf_AbreGaveta(), tamrisk.Result.OK)
        # Closed when the block ended, and when it ends by an exception.
        self.assertEqual(self.ecf.ecf_AbreGaveta(), tamrisk.Result.NOT_OPEN)
        with self.assertRaises(tamrisk.TextError):
            with tamrisk.open(self.device) as ecf:
                ecf.ecf_Propaganda("SETA \u2192")
        self.assertEqual(self.ecf.ecf_AbreGaveta(), tamrisk.Result.NOT_OPEN)
        with self.assertRaises(tamrisk.OpenError) as caught:
            tamrisk.open(os.path.join(self.work.name, "no-such-port"))
        self.assertEqual(caught.exception.result, tamrisk.Result.PORT_OPEN_FAILED)

    def test_results_pass_through(self):
        self.assertEqual(self.ecf.ecf_AbreGaveta(), tamrisk.Result.NOT_OPEN)
        self.assertEqual(self.ecf.ecf_CupomStub(5), tamrisk.Result.NOT_OPEN)
        with self.assertRaises(TypeError):
            self.ecf.ecf_Pagamento("01", "DINHEIRO")
        with self.assertRaises(TypeError):
            self.ecf.ecf_AbreGaveta(None)


if __name__ == "__main__":
    unittest.main()
