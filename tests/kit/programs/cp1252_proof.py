"""Sells every character of the Windows-1252 table through the Python binding, checks that texts
it cannot send are refused before anything is sent, and prints the register field it reads.
Usage: cp1252_proof.py DEVICE TABLE     (see binding_cp1252.sh)"""
import sys

import tamrisk


def main(device, table_path):
    with open(table_path, encoding="ascii") as f:
        text = "".join(chr(int(line.split()[1], 16)) for line in f
                       if line.strip() and line[0] != "#")
    ecf = tamrisk.Driver()
    if ecf.ecf_InicializaDLL(device) != tamrisk.Result.OK:
        return "open failed"
    try:
        for i in range(0, len(text), 62):
            result = ecf.ecf_VendaItem("1", text[i:i + 62], "1,000", "1,00", "T1", "UN", "0")
            if result != tamrisk.Result.OK:
                return "sale refused: " + tamrisk.describe(result)
        for bad in ("SETA \u2192", "NUL\0CUT", "\x81"):
            try:
                ecf.ecf_VendaItem("1", bad, "1,000", "1,00", "T1", "UN", "0")
                return "not refused: %r" % bad
            except tamrisk.TextError as e:
                print("refused:", e)
        register = ecf.ecf_LeRegistrador("001")
        if register.result != tamrisk.Result.OK or len(register.text) != 30:
            return "register read: %r" % (register,)
        print("register " + register.data.hex())
    finally:
        ecf.ecf_FinalizaDLL()
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
