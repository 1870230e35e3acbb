"""Checks what a binding's Windows-1252 test program put on the wire: the item descriptions of the
sale frames ("05") must be the table's bytes, in order, 62 to a sale (the description's width,
blanks after the last), with no other sale, and the program must have printed the register field
it read as 30 bytes in hex.
With --text TEXT the table's sales are followed by two more: the program's own literal (LITERAL,
written in each test program's UTF-8 source) and TEXT, given on its command line; with
--argument-refused TEXT must have been refused (its runtime could not read it) and not sent.
Every refusal names the argument ("description") and gives code points, never half a pair.
Usage: check_cp1252_frames.py TABLE FRAMES_HEX PROGRAM_OUTPUT REGISTER_HEX
                              [--text TEXT [--argument-refused]]"""
import argparse
import sys

# The description each test program writes in its source file.
LITERAL = "CAFÉ PÃO AÇÚCAR ÉÇÕ café açúcar pão €™"

DESCRIPTION = slice(17, 17 + 62)  # STX, ESC, the code "05", the item code (13), the description


def table_bytes(path):
    with open(path, encoding="ascii") as f:
        return bytes(int(line.split()[0], 16) for line in f if line.strip() and line[0] != "#")


def main(table_path, frames_path, output_path, register_hex, text=None, argument_refused=False):
    expected = table_bytes(table_path)
    chunks = [expected[i:i + 62].ljust(62, b" ") for i in range(0, len(expected), 62)]
    if text is not None:
        chunks.append(LITERAL.encode("cp1252").ljust(62, b" "))
        if not argument_refused:
            chunks.append(text.encode("cp1252").ljust(62, b" "))
    with open(frames_path, encoding="ascii") as f:
        frames = [bytes.fromhex(line.strip()) for line in f if line.strip()]
    sales = [f[DESCRIPTION] for f in frames if f[2:4] == b"05"]
    failures = 0
    if len(sales) != len(chunks):
        print("FAIL: %d sale frames, expected %d (a refused text must send nothing)"
              % (len(sales), len(chunks)))
        failures += 1
    for n, (got, want) in enumerate(zip(sales, chunks)):
        if got != want:
            wrong = [i for i in range(62) if got[i:i + 1] != want[i:i + 1]]
            print("FAIL: sale %d differs at %s: sent %s, expected %s" % (
                n + 1, wrong, got.hex(" "), want.hex(" ")))
            failures += 1
    with open(output_path, encoding="utf-8", errors="replace") as f:
        printed = f.read()
    refusals = [line for line in printed.splitlines() if "refused: " in line]
    if text is not None:
        if argument_refused and not any(l.startswith("argument refused: ") for l in refusals):
            print("FAIL: the command-line text was neither read nor refused")
            failures += 1
        if not any("U+1F600" in l for l in refusals):
            print("FAIL: no refusal names U+1F600 (a character outside the basic plane)")
            failures += 1
        unnamed = [l for l in refusals if "description" not in l]
        if unnamed:
            print("FAIL: refusals that do not name the argument:\n  " + "\n  ".join(unnamed))
            failures += 1
    if "register " + register_hex not in printed:
        print("FAIL: the register field was not read whole: expected 'register %s' in:\n%s"
              % (register_hex, printed))
        failures += 1
    if failures:
        return 1
    print("PASS: %d characters in %d sales, byte for byte; register field whole"
          % (len(expected), len(chunks)))
    return 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("table", "frames", "output", "register_hex"):
        parser.add_argument(name)
    parser.add_argument("--text")
    parser.add_argument("--argument-refused", action="store_true")
    a = parser.parse_args()
    sys.exit(main(a.table, a.frames, a.output, a.register_hex, a.text, a.argument_refused))
