"""Checks that the Pascal and C# bindings declare every export of the C header with the same
number of parameters, and the same result codes. (The Python binding checks itself in its tests.)
Usage: check_binding_declarations.py HEADER BINDINGS_DIR"""
import re
import sys


def flat(path):
    with open(path, encoding="utf-8") as f:
        return " ".join(f.read().split())


def count(params, separator):
    params = params.strip()
    return 0 if params in ("", "void") else params.count(separator) + 1


def main(header_path, bindings):
    header = flat(header_path)
    exports = {n: count(p, ",") for n, p in
               re.findall(r"TAMRISK_CALL (ecf_\w+)\(([^)]*)\)", header)}
    codes = {n: int(v) for n, v in re.findall(r"\bECF_(\w+) = (\d+)", header)}
    pascal = flat(bindings + "/pascal/tamrisk.pas").split("implementation")[0]
    csharp = flat(bindings + "/csharp/Tamrisk.cs")
    # Parameter attributes hold commas and parentheses of their own.
    csharp_plain = re.sub(r"\[MarshalAs\([^\]]*\)\] ", "", csharp)
    found = {
        "pascal": {n: count(p, ";") for _, n, p in
                   re.findall(r"(function|procedure) (ecf_\w+)(?:\(([^)]*)\))?", pascal)},
        "csharp": {n: count(p, ",") for n, p in
                   re.findall(r"static extern \w+ (ecf_\w+)\(([^)]*)\)", csharp_plain)},
    }
    found_codes = {
        "pascal": {n: int(v) for n, v in re.findall(r"\bECF_(\w+) = (\d+);", pascal)},
        "csharp": {re.sub(r"(?<!^)(?=[A-Z])", "_", n).upper(): int(v)
                   for n, v in re.findall(r"(\w+) = (\d+),", csharp)},
    }
    failures = 0
    for language in found:
        if found[language] != exports:
            failures += 1
            print("FAIL %s exports differ from the header:" % language)
            for name in sorted(set(exports) | set(found[language])):
                if exports.get(name) != found[language].get(name):
                    print("  %s: header %s, binding %s" % (name, exports.get(name),
                                                          found[language].get(name)))
        if found_codes[language] != codes:
            failures += 1
            print("FAIL %s result codes differ: %s" % (language, sorted(
                set(found_codes[language].items()) ^ set(codes.items()))))
    if failures:
        return 1
    print("PASS: %d exports and %d result codes in each binding" % (len(exports), len(codes)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
