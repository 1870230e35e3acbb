#!/usr/bin/env python3
"""Checks that every relative link of the Markdown documents under DOC_DIR leads to a file or
directory that exists, as a reader of the installed (or unpacked) documents would follow it.

Usage: check_doc_links.py DOC_DIR      Exit 1 and a list of the broken links when any is broken.
"""
import os
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")


def broken_links(doc_dir):
    broken = []
    for folder, _, files in os.walk(doc_dir):
        for name in sorted(files):
            if not name.endswith(".md"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in LINK.findall(text):
                if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                    continue  # a web address or a place in the same document
                local = target.split("#", 1)[0]
                if not os.path.exists(os.path.normpath(os.path.join(folder, local))):
                    broken.append("%s: %s" % (os.path.relpath(path, doc_dir), target))
    return broken


def main():
    broken = broken_links(sys.argv[1])
    for line in broken:
        print("broken link in " + line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
