#!/usr/bin/env python3
"""A history of dated copies for the end-to-end tests of thinning, and what thinning must leave.

  thinning_history.py make FOLDER FILE      fills FOLDER with two years of FILE's copies and decoys
                                            and prints their names
  thinning_history.py expect FILE PREPARED NOW_NAMES
                                            prints, sorted, the names that must remain: PREPARED is
                                            the list `make` printed, NOW_NAMES the folder's names now;
                                            the one new copy among them is the copy just made, and
                                            its time is "now"

The rule is written here a second time, on its own, from its description, so that the test does not
take the program's word for it.
"""

import datetime
import os
import re
import sys

TIMED = re.compile(r"^(\d\d)\.(\d\d)\.(\d\d)\((\d\d)-(\d\d)\)(.*)$")
DAILY = re.compile(r"^(\d\d)\.(\d\d)\.(\d\d)(.*)$")


def copy_time(name, file):
    """The time in a copy's name of `file`, or None for any other name."""
    for pattern, timed in ((TIMED, True), (DAILY, False)):
        match = pattern.match(name)
        if not match or match.groups()[-1] != file:
            continue
        day, month, year = int(match[1]), int(match[2]), 2000 + int(match[3])
        hour, minute = (int(match[4]), int(match[5])) if timed else (0, 0)
        try:
            return datetime.datetime(year, month, day, hour, minute)
        except ValueError:
            return None
    return None


def timed_name(when, file):
    return when.strftime("%d.%m.%y(%H-%M)") + file


def make(folder, file):
    now = datetime.datetime.now().replace(second=0, microsecond=0)
    names = set()
    # Every 29 hours for two years, so that copies fall at every hour and on every weekday; a few
    # days get three copies, a few a daily copy; none within two minutes of "now".
    when = now - datetime.timedelta(minutes=3)
    step = 0
    while when > now - datetime.timedelta(days=730):
        names.add(timed_name(when, file))
        if step % 7 == 0:
            names.add(timed_name(when - datetime.timedelta(hours=2), file))
            names.add(timed_name(when - datetime.timedelta(hours=5), file))
        if step % 11 == 0:
            names.add(when.strftime("%d.%m.%y") + file)
        when -= datetime.timedelta(hours=29)
        step += 1
    decoys = {timed_name(now - datetime.timedelta(days=40), file) + ".bak",
              timed_name(now - datetime.timedelta(days=40), "other" + file),
              (now - datetime.timedelta(days=300)).strftime("%d.%m.%y") + "x" + file}
    for name in names | decoys:
        with open(os.path.join(folder, name), "w") as out:
            out.write(name)
    print("\n".join(sorted(names | decoys)))


def survivors(copies, file, now):
    """The copies the rule keeps, given as {name: time}."""
    keep = set()
    newest = {}
    for name, when in copies.items():
        if when > now:
            keep.add(name)  # dated ahead: stays, competes with none
            continue
        if now - when < datetime.timedelta(hours=24):
            keep.add(name)
        day = when.date()
        monday = day - datetime.timedelta(days=day.weekday())
        for key in (("day", day), ("week", monday), ("month", (day.year, day.month))):
            best = newest.get(key)
            if best is None or (when, name) > (copies[best], best):
                newest[key] = name
    today = now.date()
    for (kind, _), name in newest.items():
        age = (today - copies[name].date()).days
        if kind == "month" or (kind == "week" and age < 365) or (kind == "day" and age < 31):
            keep.add(name)
    return keep


def expect(file, prepared_list, now_list):
    prepared = set(open(prepared_list).read().split())
    present = set(open(now_list).read().split())
    made = [name for name in present - prepared if copy_time(name, file)]
    if len(made) != 1:
        sys.exit(f"expected one new copy, found {made}")
    now = copy_time(made[0], file)
    everything = prepared | set(made)
    copies = {name: copy_time(name, file) for name in everything if copy_time(name, file)}
    left = (prepared - set(copies)) | survivors(copies, file, now) | ({file} & present)
    print("\n".join(sorted(left)))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        expect(sys.argv[2], sys.argv[3], sys.argv[4])
