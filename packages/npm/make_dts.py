#!/usr/bin/env python3
"""Writes the TypeScript declarations of the Node.js binding (tamrisk.d.ts) from the public header:
the result codes, the 55 exports with their parameter names, and the binding's own functions.
Texts are `Text` (a string, or a Buffer sent as it is), ecf_CupomStub's integer a number; the two
exports that fill a buffer return what the binding makes of it.
    make_dts.py HEADER OUT          (OUT "-" writes to standard output)
"""
import re
import sys

# The exports whose buffer the binding fills and returns itself.
SPECIAL = {
    "ecf_VersaoDLL": "ecf_VersaoDLL(): string;",
    "ecf_LeRegistrador": "ecf_LeRegistrador(register_code: Text): Register;",
}


def exports(header):
    """[(name, return type, [(kind, name)])] in the header's order; kind T text, I integer."""
    text = re.sub(r"/\*.*?\*/", " ", header, flags=re.S)
    text = re.sub(r"\s+", " ", text)
    found = []
    for ret, name, params in re.findall(r"\b(int|void) TAMRISK_CALL (ecf_\w+)\(([^)]*)\);", text):
        args = []
        if params.strip() != "void":
            for p in params.split(","):
                p = p.strip()
                pname = re.search(r"(\w+)$", p).group(1)
                args.append(("I" if p.startswith("int32_t") else "T", pname))
        found.append((name, ret, args))
    return found


def results(header):
    """[(NAME, value, comment)] of the result codes' enum."""
    return [(n, int(v), c.strip()) for n, v, c in
            re.findall(r"ECF_(\w+) = (\d+),?\s*/\* (.*?) \*/", header)]


def declarations(header):
    lines = [
        "// Declarations of the Node.js binding of the Tamrisk driver library, written from",
        "// tamrisk.h by the package build: do not edit.",
        "/// <reference types=\"node\" />",
        "",
        "/** A text for the printer: a string (sent in Windows-1252; a character it lacks, or a zero",
        " *  character, throws a RangeError before anything is sent) or a Buffer sent as it is. */",
        "export type Text = string | Buffer;",
        "",
        "/** The driver's result codes; any other value is the printer's status byte. */",
        "export declare const Result: Readonly<{",
    ]
    for name, value, comment in results(header):
        lines.append("  /** %s */" % comment)
        lines.append("  %s: %d;" % (name, value))
    lines += [
        "}>;",
        "",
        "/** A register read: the result, the register's 30 bytes as they came, and their text. */",
        "export interface Register {",
        "  result: number;",
        "  data: Buffer;",
        "  text: string;",
        "}",
        "",
        "/** The library's exports under their own names: 33 (Result.OK) when the printer accepted,",
        " *  one of Result's codes, or the printer's status byte. */",
        "export interface Ecf {",
    ]
    for name, ret, args in exports(header):
        if name in SPECIAL:
            lines.append("  " + SPECIAL[name])
            continue
        params = ", ".join("%s: %s" % (a, "number" if k == "I" else "Text") for k, a in args)
        lines.append("  %s(%s): %s;" % (name, params, "void" if ret == "void" else "number"))
    lines += [
        "}",
        "",
        "/** The open driver from open(): close() runs ecf_FinalizaDLL once. */",
        "export interface Session extends Ecf {",
        "  close(): void;",
        "}",
        "",
        "/** The exports' C prototypes, as the binding declares them to koffi. */",
        "export declare const PROTOTYPES: readonly string[];",
        "/** Loads the library: path, or TAMRISK_LIBRARY, or the package's own copy, or the system's. */",
        "export declare function load(path?: string): Ecf;",
        "/** Loads the library and opens the driver on device; an Error (code TAMRISK_OPEN_FAILED) when",
        " *  the open is refused. */",
        "export declare function open(device: string, path?: string): Session;",
        "/** Runs body with the driver open and closes it however body ends (an async body: when its",
        " *  promise settles). */",
        "export declare function session<T>(device: string, body: (ecf: Session) => T, path?: string): T;",
        "/** 'OK (33)', 'NOT_OPEN (2)', or 'printer status N'. */",
        "export declare function describe(code: number): string;",
        "/** The Windows-1252 bytes of text and a terminating zero. */",
        "export declare function encode(text: string, argument?: string): Buffer;",
        "/** The text of Windows-1252 bytes; never throws. */",
        "export declare function decode(bytes: Uint8Array): string;",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        header = f.read()
    found = exports(header)
    if len(found) != 55:
        sys.exit("make_dts.py: %d exports in %s, expected 55" % (len(found), argv[1]))
    text = declarations(header)
    if argv[2] == "-":
        sys.stdout.write(text)
    else:
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv)
