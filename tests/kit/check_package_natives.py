#!/usr/bin/env python3
"""Every package carries each platform's library where that ecosystem looks for it, and the file
there is of that platform: an x86-64 ELF shared object for Linux, a PE DLL of the i386 machine
for 32-bit Windows and of the x86-64 machine for 64-bit Windows. A table of (package, path,
platform); a library missing, misplaced or swapped between the two Windows widths fails.
    check_package_natives.py PACKAGES_DIR VERSION
"""
import io
import os
import struct
import sys
import tarfile
import zipfile

LINUX, WIN32, WIN64 = "linux x86-64", "windows i386", "windows x86-64"
TABLE = {
    "tamrisk-{v}-py3-none-linux_x86_64.whl": {"tamrisk.libs/libtamrisk.so.4": LINUX},
    "tamrisk-{v}-py3-none-win32.whl": {"tamrisk.libs/Tamrisk.dll": WIN32},
    "tamrisk-{v}-py3-none-win_amd64.whl": {"tamrisk.libs/Tamrisk.dll": WIN64},
    "tamrisk-{v}.tgz": {
        "package/prebuilds/linux-x64/libtamrisk.so.4": LINUX,
        "package/prebuilds/win32-ia32/Tamrisk.dll": WIN32,
        "package/prebuilds/win32-x64/Tamrisk.dll": WIN64,
    },
    "Tamrisk.{v}.nupkg": {
        "runtimes/linux-x64/native/libtamrisk.so": LINUX,
        "runtimes/win-x86/native/Tamrisk.dll": WIN32,
        "runtimes/win-x64/native/Tamrisk.dll": WIN64,
    },
    "tamrisk-{v}.jar": {
        "linux-x86-64/libtamrisk.so": LINUX,
        "win32-x86/Tamrisk.dll": WIN32,
        "win32-x86-64/Tamrisk.dll": WIN64,
    },
    "tamrisk-lazarus-{v}.zip": {
        "tamrisk-lazarus-{v}/native/x86_64-linux/libtamrisk.so.4": LINUX,
        "tamrisk-lazarus-{v}/native/i386-win32/Tamrisk.dll": WIN32,
        "tamrisk-lazarus-{v}/native/x86_64-win64/Tamrisk.dll": WIN64,
    },
}


def platform_of(data):
    """The platform of a library file's bytes, or a description of what it is instead."""
    if data[:4] == b"\x7fELF":
        elf_class, machine = data[4], struct.unpack_from("<H", data, 18)[0]
        return LINUX if (elf_class, machine) == (2, 62) else "ELF class %d machine %d" % (elf_class, machine)
    if data[:2] == b"MZ":
        offset = struct.unpack_from("<I", data, 60)[0]
        if data[offset:offset + 4] == b"PE\0\0":
            machine = struct.unpack_from("<H", data, offset + 4)[0]
            return {0x14C: WIN32, 0x8664: WIN64}.get(machine, "PE machine %04x" % machine)
    return "not a library"


def members(path):
    """name -> bytes of an archive's files."""
    if path.endswith(".tgz"):
        with tarfile.open(path) as tar:
            return {m.name: tar.extractfile(m).read() for m in tar.getmembers() if m.isfile()}
    with zipfile.ZipFile(path) as archive:
        return {name: archive.read(name) for name in archive.namelist() if not name.endswith("/")}


def main(directory, version):
    failures = 0
    for package, expected in TABLE.items():
        package = package.format(v=version)
        path = os.path.join(directory, package)
        if not os.path.isfile(path):
            print("FAIL %s is missing" % package)
            failures += 1
            continue
        files = members(path)
        for name, platform in expected.items():
            name = name.format(v=version)
            found = platform_of(files[name]) if name in files else "missing"
            ok = found == platform
            print("%s %s: %s (%s)" % ("ok  " if ok else "FAIL", package, name, found))
            failures += not ok
        # No other library rides along (one per platform, where the binding looks).
        extra = [n for n in files
                 if os.path.basename(n) in ("Tamrisk.dll", "libtamrisk.so", "libtamrisk.so.4")
                 and n not in {e.format(v=version) for e in expected}]
        for name in extra:
            print("FAIL %s: a library where no binding looks: %s" % (package, name))
            failures += 1
    print("PASS: every package's libraries" if not failures else "%d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
