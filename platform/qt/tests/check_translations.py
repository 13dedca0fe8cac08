#!/usr/bin/env python3
"""Fails when the Russian texts of the Linux face do not match its code: a text in the code with no
Russian (new, or changed since it was translated), a Russian text whose English is gone, one left
unfinished or empty, or one that drops or adds a %1.

usage: check_translations.py LUPDATE TS_FILE INCLUDE_DIR SOURCE...
"""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(ts_path):
    found = []
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            found.append((name, message.findtext("source"), translation))
    return found


def main(lupdate, ts_file, include_dir, *sources):
    problems = []
    # lupdate over a copy brings it up to date with the code: any difference is a text added,
    # changed or gone since the .ts was last brought up to date.
    with tempfile.TemporaryDirectory() as scratch:
        fresh = f"{scratch}/fresh.ts"
        shutil.copyfile(ts_file, fresh)
        subprocess.run([lupdate, "-silent", "-locations", "none", "-no-obsolete", "-I", include_dir,
                        *sources, "-ts", fresh], check=True)
        with open(ts_file, encoding="utf-8") as kept, open(fresh, encoding="utf-8") as updated:
            if kept.read() != updated.read():
                problems.append("not up to date with the code (build the target update_translations"
                                " and translate what comes in unfinished)")
    for context, source, translation in messages(ts_file):
        where = f"{context}: {source!r}"
        if translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete"):
            problems.append(f"{where} has no finished translation")
            continue
        text = translation.text or ""
        if not text.strip():
            problems.append(f"{where} translates to nothing")
        if sorted(re.findall(r"%\d", source)) != sorted(re.findall(r"%\d", text)):
            problems.append(f"{where} and its translation {text!r} fill in different places")
    for problem in problems:
        print(f"{ts_file}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
