"""Sells every character of the Windows-1252 table through the Python binding, checks that texts
it cannot send are refused before anything is sent, and prints the register field it reads. Then
sells a description written in this (UTF-8) file and one given on the command line, as plain str.
Usage: cp1252_proof.py DEVICE TABLE TEXT     (see binding_cp1252.sh)"""
import sys

import tamrisk


# The same text as check_cp1252_frames.py's LITERAL.
LITERAL = "CAFÉ PÃO AÇÚCAR ÉÇÕ café açúcar pão €™"


def main(device, table_path, argument):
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
        for description in (LITERAL, argument):
            try:
                result = ecf.ecf_VendaItem("1", description, "1,000", "1,00", "T1", "UN", "0")
            except tamrisk.TextError as e:
                print("argument refused:", e)
                continue
            if result != tamrisk.Result.OK:
                return "sale refused: " + tamrisk.describe(result)
        for bad in ("SETA \u2192", "NUL\0CUT", "\x81", "EMOJI \U0001F600"):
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
