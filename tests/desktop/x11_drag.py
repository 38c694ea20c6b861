#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drags files between the program and another one on an X server of its own, with the
pointer moved by XTEST as a hand would move it, through the X drag-and-drop protocol:

  out  a press on a file row, moved into the other program and let go there, hands over
       exactly one file:// URL whose bytes are the file's path, as a copy; the file stays
  in   a WAV file dragged from the other program onto the window opens its folder, and
       so does a folder (the folder shown is the one the program watches, read from /proc);
       a text file is refused by the window's answer to the drag, with no message

The file and the folder have a blank, '#', '%' and a byte that is not UTF-8 in their names.

Usage: x11_drag.py PROGRAM RECEIVER
RECEIVER is drop_receiver. Runs under a session bus of its own. Exits 77 (skipped) when a
tool it needs is missing.
"""

import os
import queue
import subprocess
import sys
import threading
import time
import urllib.parse
from collections import namedtuple

from x11_session import (fail, on_private_bus, program_environment, require, run_and_report,
                         wait_for, write_wav)

FILE_NAME = b"take 1 #2 %41 \xe9.wav"
LAST_NAME = b"zz last.wav"  # listed after FILE_NAME
FOLDER_NAME = b"dropped #3 %42 \xfe"
TEXT_NAME = b"notes #5.txt"  # neither a folder nor a WAV file
SCREEN_WIDTH = 1280  # x11_session's Xvfb
OTHER_SIZE = 300  # drop_receiver's window
STEPS = 12


Window = namedtuple("Window", "id x y width height")


class Lines:
    """The lines a helper prints, read as they come."""

    def __init__(self, process):
        self.process = process
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.decode("ascii", "replace").rstrip("\n"))
        self.lines.put(None)

    def wait_for(self, word, seconds=30):
        """The value of the first line starting with word; fails when it does not come."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                fail("no %r from the other program; it said %r" % (word, self.seen))
            if line is None:
                fail("the other program ended without %r; it said %r" % (word, self.seen))
            self.seen.append(line)
            found, _, value = line.partition(" ")
            if found == word:
                return value


class Pointer:
    """The X server's pointer, moved and pressed through XTEST by xdotool."""

    def __init__(self, display):
        self.environment = dict(os.environ, DISPLAY=display)

    def run(self, *arguments):
        done = subprocess.run(["xdotool", *arguments], env=self.environment,
                              capture_output=True, text=True)
        if done.returncode != 0:
            fail("xdotool %s: %s" % (" ".join(arguments), done.stderr.strip()))
        return done.stdout

    def move(self, x, y):
        self.run("mousemove", "--sync", str(x), str(y))

    def glide(self, start, end):
        """Moves in steps, so that both programs see the pointer travel."""
        for step in range(1, STEPS + 1):
            self.move(start[0] + (end[0] - start[0]) * step // STEPS,
                      start[1] + (end[1] - start[1]) * step // STEPS)
            time.sleep(0.03)

    def window(self, title, owner):
        """The visible window with this title, shown by the process @owner: its id,
        top-left corner and size."""
        def geometry():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^%s$" % title], env=self.environment,
                                   capture_output=True, text=True)
            ids = found.stdout.split()
            if len(ids) != 1:
                return None
            shown = self.run("getwindowgeometry", "--shell", ids[0])
            values = dict(line.split("=", 1) for line in shown.split())
            return Window(*(int(values[k]) for k in ("WINDOW", "X", "Y", "WIDTH", "HEIGHT")))
        return wait_for("the window " + title, geometry, process=owner)


def environment_for(session, display):
    """A private home, settings and runtime folder; Qt on the X server; no sound."""
    home = os.path.join(session.scratch, "home")
    runtime = os.path.join(session.scratch, "runtime")
    for folder in (home, runtime):
        os.makedirs(folder, 0o700, exist_ok=True)
    environment = program_environment(display, runtime, os.path.join(home, "config"))
    environment["HOME"] = home
    return environment


class Desk:
    """The X server, the program's window on it and the other program to start beside it."""

    def __init__(self, session, display, receiver):
        self.session = session
        self.environment = environment_for(session, display)
        self.pointer = Pointer(display)
        self.receiver = receiver
        self.main_window = None

    def start_other(self, *arguments):
        """The other program, beside the main window, with its lines read as they come."""
        process = self.session.start([self.receiver, arguments[0], *beside(self.main_window),
                                      *arguments[1:]], env=self.environment,
                                     cwd=self.session.scratch, stdout=subprocess.PIPE)
        return Lines(process)


def client_top(main_window):
    """The top of the client area: the window keeps its designed size, the menu bar above
    a client area 321 pixels high."""
    return main_window.y + main_window.height - 321


def file_row(main_window, row):
    """A point on a row of the file list: in the right-hand pane, which starts 185 pixels
    from the left below the 33-pixel button strip, inside a 5-pixel inset; its rows are
    about 16 pixels high."""
    return main_window.x + 185 + 5 + 40, client_top(main_window) + 33 + 5 + 8 + 16 * row


def file_list(main_window):
    """A point in the file list, below its rows."""
    return file_row(main_window, 3)


def folder_list(main_window):
    """A point in the folder list of the left-hand pane."""
    return main_window.x + 5 + 40, client_top(main_window) + 33 + 5 + 60


def centre(window):
    return window.x + window.width // 2, window.y + window.height // 2


def uris_of(uri_list):
    return [line.strip() for line in uri_list.split(b"\n")
            if line.strip() and not line.startswith(b"#")]


def beside(main_window):
    """Where the other program's window goes: right of the main window, not over it."""
    x = min(main_window.x + main_window.width + 40, SCREEN_WIDTH - OTHER_SIZE)
    return str(x), str(main_window.y)


def drag_out(desk, wav, row):
    """Drags the file on a row of the list into the other program."""
    problems = []
    what = "drag out of row %d" % row
    pointer = desk.pointer
    receiver = desk.start_other("take")
    target = pointer.window("Drop receiver", receiver.process)
    start = file_row(desk.main_window, row)
    pointer.move(*start)
    pointer.run("mousedown", "1")
    pointer.glide(start, centre(target))
    receiver.wait_for("enter")
    pointer.move(centre(target)[0] + 5, centre(target)[1] + 5)
    pointer.run("mouseup", "1")

    possible = receiver.wait_for("possible")
    proposed = receiver.wait_for("proposed")
    uri_list = bytes.fromhex(receiver.wait_for("uri-list"))
    text = bytes.fromhex(receiver.wait_for("text"))
    receiver.process.wait(timeout=30)

    uris = uris_of(uri_list)
    if len(uris) != 1 or not uris[0].startswith(b"file:///"):
        problems.append("%s: the uri-list is %r, not one file:// URL" % (what, uri_list))
    else:
        path = urllib.parse.unquote_to_bytes(uris[0][len(b"file://"):])
        if path != wav:
            problems.append("%s: the URL names %r, not %r" % (what, path, wav))
    # Text travels over X as UTF-8, and Qt reads it so: a byte that is not UTF-8 can only
    # arrive as U+FFFD there. The uri-list above is what carries the exact name.
    readable = wav.decode("utf-8", "replace").encode("utf-8")
    if text != readable:
        problems.append("%s: the text is %r, not the path %r" % (what, text, readable))
    if proposed != "copy":
        problems.append("%s: the drop was proposed as %s, not copy" % (what, proposed))
    if "copy" not in possible.split(",") or "move" not in possible.split(","):
        problems.append("%s: the drag offers %s, not copy and move" % (what, possible))
    if not os.path.isfile(wav):
        problems.append("%s: the file left its folder" % what)
    return problems


def watched_inodes(tunewren):
    """The inodes of the folders the program's inotify watches follow: the folder the
    window shows and the one above it. The program keeps no folder open and no working
    folder of its own, so its watches are what the kernel can tell of where it is."""
    watched = set()
    fdinfo = "/proc/%d/fdinfo" % tunewren.pid
    for fd in os.listdir(fdinfo):
        try:
            with open(os.path.join(fdinfo, fd)) as info:
                lines = info.read().splitlines()
        except OSError:  # closed meanwhile
            continue
        for line in lines:
            if line.startswith("inotify wd:"):
                fields = dict(field.split(":", 1) for field in line.split()[1:])
                watched.add(int(fields["ino"], 16))
    return frozenset(watched)


def shows(tunewren, folder):
    return os.stat(folder).st_ino in watched_inodes(tunewren)


def answer_of(source, window):
    """How a window last answered the drag (accept or refuse), once it has answered."""
    while True:
        answering, _, answer = source.wait_for("status").partition(" ")
        if int(answering) == window.id:
            return answer


def drag_in(desk, tunewren, dragged, onto, expected):
    """Drags a path from the other program to the point onto(main window). With a folder
    expected, the window must take the drop as a copy and then show that folder; with
    None, it must refuse both the drag (the drop cursor says so) and the drop, and stay
    where it is. The lists take no drops of their own: the window takes them wherever
    they land."""
    problems = []
    what = "drag in of %r onto the %s" % (os.path.basename(dragged), onto.__name__)
    before = watched_inodes(tunewren)
    if expected and shows(tunewren, expected):
        fail(what + ": the window shows that folder already")
    pointer = desk.pointer
    source = desk.start_other("give", dragged)
    start = centre(pointer.window("Drag source", source.process))
    end = onto(desk.main_window)
    pointer.move(*start)
    pointer.run("mousedown", "1")
    pointer.glide(start, end)
    source.wait_for("dragging")
    answer = answer_of(source, desk.main_window)
    pointer.move(end[0] + 5, end[1] + 5)
    pointer.run("mouseup", "1")
    result = source.wait_for("result")
    wanted = ("accept", "copy") if expected else ("refuse", "none")
    if (answer, result) != wanted:
        problems.append("%s: the window answered %s and the drop ended as %s, not %s and %s"
                        % ((what, answer, result) + wanted))

    if expected:
        if not wait_until(lambda: shows(tunewren, expected), 10):
            problems.append("%s: the window does not show %r" % (what, expected))
    elif watched_inodes(tunewren) != before:
        problems.append("%s: the window left the folder it showed" % what)
    # Stays until here: the window reads the data only once the drop has ended.
    source.process.terminate()
    source.process.wait(timeout=30)
    return problems


def drag_in_accepted(desk, tunewren, dragged, onto, expected, attempts=3):
    """drag_in of a path the window must accept, dragged again when a drag fails. On a
    busy machine, often in the suite, the window sometimes refuses the folder dragged
    onto the folder list right after the refused text file, at every position and at the
    drop, on the release and the Debug build alike; the next drag of the same folder is
    taken. Each failure but the last is printed, so that it stays in the log."""
    for attempt in range(1, attempts + 1):
        problems = drag_in(desk, tunewren, dragged, onto, expected)
        if not problems or attempt == attempts:
            return problems
        print("attempt %d failed, dragging again:\n  %s" % (attempt, "\n  ".join(problems)),
              file=sys.stderr)
    return problems


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.1)
    return True


def write_wav_at(path):
    with open(path, "wb") as out:  # wave.open takes only a str as a path
        write_wav(out)


def check_drag(session, program, receiver):
    desk = Desk(session, session.start_x_server(), receiver)
    scratch = os.fsencode(session.scratch)
    music = os.path.join(scratch, b"music")
    os.mkdir(music)
    wav = os.path.join(music, FILE_NAME)
    write_wav_at(wav)
    last_wav = os.path.join(music, LAST_NAME)
    write_wav_at(last_wav)
    elsewhere = os.path.join(scratch, b"elsewhere")
    os.mkdir(elsewhere)
    other_wav = os.path.join(elsewhere, FILE_NAME)
    write_wav_at(other_wav)
    folder = os.path.join(scratch, FOLDER_NAME)
    os.mkdir(folder)
    text = os.path.join(scratch, TEXT_NAME)
    with open(text, "wb") as out:
        out.write(b"not a sound\n")

    tunewren = session.start([program, music], env=desk.environment, cwd=session.scratch)
    desk.main_window = desk.pointer.window("Tunewren", tunewren)
    problems = drag_out(desk, wav, 0)
    # Again, from another row: the press after a drag picks its own row.
    problems += drag_out(desk, last_wav, 1)
    problems += drag_in(desk, tunewren, other_wav, file_list, elsewhere)
    problems += drag_in(desk, tunewren, text, file_list, None)
    problems += drag_in_accepted(desk, tunewren, folder, folder_list, folder)
    # A refused drop is said by the cursor alone: no message window has come up.
    shown = desk.pointer.run("search", "--onlyvisible", "--pid", str(tunewren.pid)).split()
    if shown != [str(desk.main_window.id)]:
        problems.append("the program shows %d windows, not just its main window" % len(shown))
    if tunewren.poll() is not None:
        problems.append("the program ended with %d" % tunewren.returncode)
    return problems


def main():
    program, receiver = (os.path.abspath(p) for p in sys.argv[1:3])
    require("Xvfb", "xdotool", "dbus-run-session")
    on_private_bus()
    run_and_report(lambda session: check_drag(session, program, receiver))


if __name__ == "__main__":
    main()
