"""A build backend for the one-module tamrisk package (PEP 517), standard library only, so that
pip can install the binding without fetching a build tool from a package index. It builds a pure
Python wheel holding tamrisk.py, and a source archive of this folder."""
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


def _metadata():
    return ("Metadata-Version: 2.1\nName: %s\nVersion: %s\nSummary: %s\nLicense: MIT\n"
            "Requires-Python: >=3.6\n" % (NAME, VERSION, SUMMARY))


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    dist_info = "%s-%s.dist-info" % (NAME, VERSION)
    wheel_name = "%s-%s-py3-none-any.whl" % (NAME, VERSION)
    with open(os.path.join(HERE, "tamrisk.py"), "rb") as f:
        module = f.read()
    files = [
        ("tamrisk.py", module),
        (dist_info + "/METADATA", _metadata().encode()),
        (dist_info + "/WHEEL", b"Wheel-Version: 1.0\nGenerator: tamrisk_build\n"
                               b"Root-Is-Purelib: true\nTag: py3-none-any\n"),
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
            wheel.writestr(name, data)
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
