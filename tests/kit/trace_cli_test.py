"""tamrisk-trace on trace files the installed driver writes while it drives the simulated printer.

Environment: TAMRISK_LIBRARY, ECFSIM, TAMRISK_TRACE (the program), and PYTHONPATH naming the
Python binding's directory."""

import glob
import os
import select
import subprocess
import tempfile
import time
import unittest

import tamrisk


class TraceReader(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)
        self.home = os.path.join(self.work.name, "home")
        os.mkdir(self.home)
        os.environ["TAMRISK_HOME"] = self.home
        self.sim = subprocess.Popen([os.environ["ECFSIM"], "--stdin-lifetime"],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(self.stop, self.sim)
        self.device = self.sim.stdout.readline().decode().strip()
        # The trace on from the stored setting, which each open reads, and at run time too.
        with open(os.path.join(self.home, "settings.ini"), "w", encoding="ascii") as f:
            f.write("[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n"
                    "[Corvantis\\Ferrolux 32 bits\\V4.00]\nGerar Log=1\n")
        self.ecf = tamrisk.Driver()
        self.ecf.ecf_LogSerial("1")
        self.addCleanup(self.ecf.ecf_LogSerial, "0")

    @staticmethod
    def stop(process):
        if process.stdin:
            process.stdin.close()
        else:
            process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        if process.stdout:
            process.stdout.close()

    def trace(self, *args):
        return subprocess.run([os.environ["TAMRISK_TRACE"], *args], capture_output=True,
                              timeout=30)

    def drive_receipt(self):
        ecf = self.ecf
        self.assertEqual(ecf.ecf_InicializaDLL(self.device), 33)
        self.assertEqual(ecf.ecf_VendaItem("7891000100103", "CAFÉ TORRADO", "1000", "1290", "T1",
                                           "UN", "0"), 33)
        self.assertEqual(ecf.ecf_FechaCupom("OBRIGADO"), 33)
        self.assertEqual(ecf.ecf_FinalizaDLL(), 33)

    def test_receipt_read_back_from_todays_file(self):
        self.drive_receipt()
        files = glob.glob(os.path.join(self.home, "*.log"))
        self.assertEqual(len(files), 1)
        by_name = self.trace(files[0])
        self.assertEqual(by_name.returncode, 0, by_name.stderr)
        # Stored-settings lines (REG) come and go with the platform's store; the rest is fixed.
        lines = [line for line in by_name.stdout.decode("utf-8").splitlines()
                 if line[13:19].strip() != "REG"]
        tags = [line[13:19].strip() for line in lines]
        self.assertEqual(tags, ["LOG", "OPEN", "TX", "RX", "TX", "RX", "CLOSE"])
        self.assertIn('ecf_VendaItem "05" (100 bytes): "7891000100103" "CAFÉ TORRADO"', lines[2])
        self.assertIn("status 33 '!'", lines[3])
        self.assertRegex(lines[2], r"^\d\d:\d\d:\d\d\.\d\d\d TX ")
        # Without a file name: today's file in TAMRISK_HOME.
        self.assertEqual(self.trace().stdout, by_name.stdout)
        raw = self.trace("--raw", files[0]).stdout
        self.assertIn(b"\x1bf057891000100103CAF\xc9 TORRADO", raw)

    def test_follow_shows_events_as_they_are_written(self):
        self.assertEqual(self.ecf.ecf_InicializaDLL(self.device), 33)
        path = glob.glob(os.path.join(self.home, "*.log"))[0]
        follower = subprocess.Popen([os.environ["TAMRISK_TRACE"], "--follow", path],
                                    stdout=subprocess.PIPE)
        self.addCleanup(self.stop, follower)
        self.assertEqual(self.ecf.ecf_AbreGaveta(), 33)
        seen = b""
        deadline = time.monotonic() + 20  # a hang fails here rather than at the test's limit
        while b"ecf_AbreGaveta" not in seen and time.monotonic() < deadline:
            ready, _, _ = select.select([follower.stdout], [], [], 1)
            if ready:
                seen += os.read(follower.stdout.fileno(), 4096)
        self.assertIn(b'ecf_AbreGaveta "01"', seen)
        self.assertEqual(self.ecf.ecf_FinalizaDLL(), 33)

    def test_missing_file(self):
        result = self.trace(os.path.join(self.home, "Xyz.log"))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"cannot read", result.stderr)


if __name__ == "__main__":
    unittest.main()
