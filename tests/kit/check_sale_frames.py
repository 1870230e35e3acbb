"""Checks the item descriptions of the sale frames ("05") a program sent, in order, against the
texts expected (given in UTF-8): each must be the text's Windows-1252 bytes, filled with blanks
to the field's 62 bytes.
Usage: check_sale_frames.py FRAMES_HEX TEXT..."""
import sys

DESCRIPTION = slice(17, 17 + 62)  # STX, ESC, the code "05", the item code (13), the description


def main(frames_path, texts):
    with open(frames_path, encoding="ascii") as f:
        frames = [bytes.fromhex(line.strip()) for line in f if line.strip()]
    sent = [f[DESCRIPTION] for f in frames if f[2:4] == b"05"]
    expected = [t.encode("cp1252").ljust(62, b" ") for t in texts]
    failures = 0
    if len(sent) != len(expected):
        print("FAIL: %d sale frames, expected %d" % (len(sent), len(expected)))
        failures += 1
    for n, (got, want) in enumerate(zip(sent, expected)):
        if got != want:
            print("FAIL: sale %d sent %r, expected %r" % (n + 1, got.rstrip(b" "), want.rstrip(b" ")))
            failures += 1
    if failures:
        return 1
    print("PASS: %d descriptions byte for byte in Windows-1252" % len(sent))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
