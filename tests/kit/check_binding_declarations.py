"""Checks that the Pascal, C#, Java, Node.js and VB6/VBA bindings declare every export of the C
header: same names, an int result (VB: "Function ... As Long") or none (VB: "Sub"), and for each
parameter a text or buffer pointer (VB: "ByVal ... As String") or a 32-bit integer (VB:
"ByVal ... As Long"); and the same result codes. The VB module's two sets of declarations (with
and without PtrSafe) are checked each. (The Python binding checks itself in its tests.) The names
that the Java and C# bindings give in their messages are the header's parameter names (C#'s
delegates carry them too).
Usage: check_binding_declarations.py HEADER BINDINGS_DIR"""
import re
import sys


def flat(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if path.endswith(".bas"):
        text = text.replace(" _\r\n", " ").replace(" _\n", " ")  # VB line continuations
    return " ".join(text.split())


def kinds(params, separator, classify):
    params = params.strip()
    if params in ("", "void"):
        return []
    return [classify(p.strip()) for p in params.split(separator)]


def c_kind(param):
    return "S" if "char*" in param.replace(" *", "*") else "I" if param.startswith("int32_t") else "?"


def pascal_kind(param):
    return {"PAnsiChar": "S", "LongInt": "I"}.get(param.split(":")[-1].strip(), "?")


def csharp_kind(param):
    return "S" if param.startswith(("string ", "byte[] ")) else "I" if param.startswith("int ") else "?"


def java_kind(param):
    return "S" if param.startswith(("String ", "byte[] ")) else "I" if param.startswith("int ") else "?"


def node_kind(param):
    return "S" if "uint8_t *" in param else "I" if param.startswith("int32_t ") else "?"


def vb_kind(param):
    m = re.fullmatch(r"ByVal \w+ As (String|Long)", param)
    return "?" + param if not m else "S" if m.group(1) == "String" else "I"


def main(header_path, bindings):
    header = re.sub(r"/\*.*?\*/", "", flat(header_path))
    exports = {n: (r == "int", kinds(p, ",", c_kind)) for r, n, p in
               re.findall(r"(int|void) TAMRISK_CALL (ecf_\w+)\(([^)]*)\)", header)}
    codes = {n: int(v) for n, v in re.findall(r"\bECF_(\w+) = (\d+)", header)}

    pascal = flat(bindings + "/pascal/tamrisk.pas").split("implementation")[0]
    # C# parameter attributes hold commas of their own.
    csharp = flat(bindings + "/csharp/Tamrisk.cs").replace("[In, Out] ", "")
    java = flat(bindings + "/java/tamrisk/Tamrisk.java")
    node = flat(bindings + "/nodejs/tamrisk.js")
    vb = flat(bindings + "/vb6/Tamrisk.bas")
    vb_with, vb_without = vb.split("#If VBA7 Then")[1].split("#Else")
    vb_without = vb_without.split("#End If")[0]

    def vb_exports(text):
        return {n: (kind == "Function" and ret == " As Long", kinds(p, ",", vb_kind))
                for kind, n, p, ret in re.findall(
                    r'Declare (?:PtrSafe )?(Function|Sub) (ecf_\w+) Lib "Tamrisk\.dll" \(([^)]*)\)'
                    r'((?: As \w+)?)', text)}

    found = {
        "pascal": {n: (kind == "function", kinds(p or "", ";", pascal_kind)) for kind, n, p in
                   re.findall(r"(function|procedure) (ecf_\w+)(?:\(([^)]*)\))?", pascal)},
        "csharp": {n: (r == "int", kinds(p, ",", csharp_kind)) for r, n, p in
                   re.findall(r"delegate (int|void) (ecf_\w+)_fn\(([^)]*)\)", csharp)},
        "csharp (Ecf)": {n: (r == "EcfResult", kinds(p, ",", csharp_kind)) for r, n, p in
                         re.findall(r"public static (EcfResult|void) (ecf_\w+)\(([^)]*)\)",
                                    csharp)},
        "java": {n: (r == "int", kinds(p, ",", java_kind)) for r, n, p in
                 re.findall(r" (int|void) (ecf_\w+)\(([^)]*)\);", java)},
        "nodejs": {n: (r == "int", kinds(p, ",", node_kind)) for r, n, p in
                   re.findall(r"'(int|void) CALL (ecf_\w+)\(([^)]*)\)'", node)},
        "vb6 (VBA7, PtrSafe)": vb_exports(vb_with),
        "vb6 (VB6 and VBA6)": vb_exports(vb_without),
    }
    found_codes = {
        "pascal": {n: int(v) for n, v in re.findall(r"\bECF_(\w+) = (\d+);", pascal)},
        "csharp": {re.sub(r"(?<!^)(?=[A-Z])", "_", n).upper(): int(v) for n, v in
                   re.findall(r"static readonly EcfResult (\w+) = new EcfResult\((\d+)\);", csharp)},
        "java": {n: int(v) for n, v in re.findall(r"\bint ([A-Z_]+) = (\d+);", java)},
        "nodejs": {n: int(v) for n, v in re.findall(r"\b([A-Z_]+): (\d+),", node)},
        "vb6": {n: int(v) for n, v in re.findall(r"Public Const ECF_(\w+) As Long = (\d+)", vb)},
    }
    failures = 0
    # The header's parameter names, which the Java table and the C# marshaler cookies repeat.
    header_names = {n: [q.split()[-1].lstrip("*") for q in p.split(",")] if p.strip() not in
                    ("", "void") else [] for n, p in
                    re.findall(r"(?:int|void) TAMRISK_CALL (ecf_\w+)\(([^)]*)\)", header)}
    header_texts = {n: [q for q in names if q not in ("buffer", "register_content",
                                                      "stub_number")]
                    for n, names in header_names.items()}
    java_names = {n: re.findall(r'"(\w+)"', p) for n, p in re.findall(
        r'names\.put\("(ecf_\w+)", new String\[\] \{([^}]*)\}\);',
        flat(bindings + "/java/tamrisk/Parameters.java"))}
    java_names.update({n: [] for n in header_names if n not in java_names})
    if java_names != header_names:
        failures += 1
        print("FAIL java parameter names differ from the header: %s" % sorted(
            n for n in header_names if java_names.get(n) != header_names[n]))
    # C#: the delegates' parameters carry the header's names; the exports name each text in
    # its message.
    csharp_names = {n: [q.split()[-1] for q in p.split(",")] if p.strip() else [] for n, p in
                    re.findall(r"delegate \w+ (ecf_\w+)_fn\(([^)]*)\)", csharp)}
    if csharp_names != header_names:
        failures += 1
        print("FAIL csharp delegate parameter names differ from the header: %s" % sorted(
            n for n in header_names if csharp_names.get(n) != header_names[n]))
    csharp_texts = {n: re.findall(r'Text\(\w+, "(\w+)"\)', body) for n, body in re.findall(
        r"public static \w+ (ecf_\w+)\([^)]*\) \{(.*?)\}", csharp)}
    if csharp_texts != header_texts:
        failures += 1
        print("FAIL csharp argument names differ from the header: %s" % sorted(
            n for n in header_texts if csharp_texts.get(n) != header_texts[n]))
    for language, declared in found.items():
        if declared != exports:
            failures += 1
            print("FAIL %s exports differ from the header (int result, parameter kinds):" % language)
            for name in sorted(set(exports) | set(declared)):
                if exports.get(name) != declared.get(name):
                    print("  %s: header %s, binding %s" % (name, exports.get(name),
                                                          declared.get(name)))
    for language, declared in found_codes.items():
        if declared != codes:
            failures += 1
            print("FAIL %s result codes differ: %s" % (language, sorted(
                set(declared.items()) ^ set(codes.items()))))
    if failures:
        return 1
    print("PASS: %d exports and %d result codes in each of %s" % (
        len(exports), len(codes), ", ".join(found)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
