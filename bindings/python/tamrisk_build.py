"""A build backend for the one-module tamrisk package (PEP 517), standard library only, so that
pip can install the binding without fetching a build tool from a package index. It builds a pure
Python wheel holding tamrisk.py, and a source archive of this folder.

With the setting plat (python3 -m build --wheel --no-isolation -Cplat=win32) it builds the wheel
of one platform instead, carrying the library of that platform that the folder tamrisk.libs
beside this file holds: linux_x86_64 (libtamrisk.so.4), win32 (the 32-bit Tamrisk.dll) or
win_amd64 (the 64-bit one). tamrisk.py loads that copy before the system's."""
import base64
import hashlib
import os
import tarfile
import zipfile

NAME = "tamrisk"
VERSION = "4.0.0"
SUMMARY = "Python binding of the Tamrisk fiscal printer driver library (ctypes)"
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = ("tamrisk.py", "tamrisk_build.py", "pyproject.toml", "README.md")
# The library file each platform's wheel carries in tamrisk.libs.
PLATFORMS = {"linux_x86_64": "libtamrisk.so.4", "win32": "Tamrisk.dll", "win_amd64": "Tamrisk.dll"}


def _metadata():
    return ("Metadata-Version: 2.1\nName: %s\nVersion: %s\nSummary: %s\nLicense: MIT\n"
            "Requires-Python: >=3.6\n" % (NAME, VERSION, SUMMARY))


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    plat = (config_settings or {}).get("plat") or "any"
    tag = "py3-none-" + plat
    dist_info = "%s-%s.dist-info" % (NAME, VERSION)
    wheel_name = "%s-%s-%s.whl" % (NAME, VERSION, tag)
    files = [("tamrisk.py", _read(os.path.join(HERE, "tamrisk.py")))]
    if plat != "any":
        if plat not in PLATFORMS:
            raise ValueError("plat: one of %s, not %r" % (", ".join(PLATFORMS), plat))
        library = os.path.join(HERE, "tamrisk.libs", PLATFORMS[plat])
        if not os.path.isfile(library):
            raise FileNotFoundError("the %s wheel carries %s, which is missing" % (plat, library))
        files.append(("tamrisk.libs/" + PLATFORMS[plat], _read(library)))
    files += [
        (dist_info + "/METADATA", _metadata().encode()),
        (dist_info + "/WHEEL", ("Wheel-Version: 1.0\nGenerator: tamrisk_build\n"
                                "Root-Is-Purelib: %s\nTag: %s\n"
                                % ("true" if plat == "any" else "false", tag)).encode()),
    ]
    record = []
    for name, data in files:
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        record.append("%s,sha256=%s,%d" % (name, digest, len(data)))
    record.append(dist_info + "/RECORD,,")
    files.append((dist_info + "/RECORD", ("\n".join(record) + "\n").encode()))
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            # A shared library keeps its execute bits, as pip installs them.
            info.external_attr = (0o755 if name.startswith("tamrisk.libs/") else 0o644) << 16
            wheel.writestr(info, data)
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    base = "%s-%s" % (NAME, VERSION)
    with tarfile.open(os.path.join(sdist_directory, base + ".tar.gz"), "w:gz") as sdist:
        for name in SOURCES:
            sdist.add(os.path.join(HERE, name), arcname=base + "/" + name)
        info = os.path.join(sdist_directory, "PKG-INFO")
        with open(info, "w") as f:
            f.write(_metadata())
        sdist.add(info, arcname=base + "/PKG-INFO")
        os.remove(info)
    return base + ".tar.gz"
