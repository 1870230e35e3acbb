"""Tests of the Python binding: its declarations against the C header, and a receipt through the
library to the simulated printer.

Environment: TAMRISK_LIBRARY (the library to load), TAMRISK_HEADER (tamrisk.h) and ECFSIM (the
simulated printer's program). Run: python3 -m unittest test_tamrisk
"""

import os
import re
import subprocess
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
            ("sale", lambda: ecf.ecf_VendaItem("7891000100103", "CAFÉ TORRADO 500G", "1000", "1290",
                                               "T1", "UN", "0")),
            ("sale in bytes", lambda: ecf.ecf_VendaItem(b"7891000055120", b"P\xc3O", b"2000",
                                                        b"350", b"T2", b"KG", b"0")),
            ("payment", lambda: ecf.ecf_Pagamento("01", "DINHEIRO", "2000")),
            ("close", lambda: ecf.ecf_FechaCupom("OBRIGADO")),
        ]
        for what, step in steps:
            self.assertEqual(step(), tamrisk.Result.OK, what)
        result, data = ecf.ecf_LeRegistrador("01")
        self.assertEqual(result, tamrisk.Result.OK)
        self.assertEqual(len(data), 30)
        self.assertEqual(ecf.ecf_FinalizaDLL(), tamrisk.Result.OK)

        frames = self.frames()
        self.assertEqual([f[2:4] for f in frames], [b"05", b"05", b"10", b"09", b"04"])
        # A str is sent in Windows-1252, one byte per character; bytes go as they are.
        self.assertEqual(frames[0][17:34], "CAFÉ TORRADO 500G".encode("cp1252"))
        self.assertEqual(frames[1][17:20], b"P\xc3O")

    def test_results_pass_through(self):
        self.assertEqual(self.ecf.ecf_AbreGaveta(), tamrisk.Result.NOT_OPEN)
        self.assertEqual(self.ecf.ecf_CupomStub(5), tamrisk.Result.NOT_OPEN)
        with self.assertRaises(TypeError):
            self.ecf.ecf_Pagamento("01", "DINHEIRO")
        with self.assertRaises(TypeError):
            self.ecf.ecf_AbreGaveta(None)


if __name__ == "__main__":
    unittest.main()
