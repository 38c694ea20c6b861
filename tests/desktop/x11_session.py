#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the program on an X server of its own, beside a private session bus and
accessibility bus, and checks what the desktop learns of it:

  accessibility  names, the percent bar's value and the dialogs' label relations, read
                 through AT-SPI as a screen reader reads them
  wm-class       the window's WM_CLASS matches the desktop entry's StartupWMClass

Usage: x11_session.py CHECK PROGRAM DESKTOP_ENTRY
It runs itself under a session bus of its own. Exits 77 (skipped) when a tool it needs is missing.
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def require(*tools):
    """Skips the check when one of @tools is not installed."""
    for tool in tools:
        if shutil.which(tool) is None:
            print(tool + " is not installed")
            sys.exit(SKIP)


def on_private_bus():
    """Runs the calling script again, with its arguments, under a session bus of its own:
    never the user's, and gone when the check ends."""
    if os.environ.get("TUNEWREN_PRIVATE_BUS") == "1":
        return
    require("dbus-run-session")
    os.environ["TUNEWREN_PRIVATE_BUS"] = "1"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable,
                                   os.path.abspath(sys.argv[0])] + sys.argv[1:])


def run_and_report(check):
    """Runs check(session) in a new Session, prints each problem it returns and exits 1
    when there is any, 0 when there is none."""
    session = Session()
    try:
        problems = check(session)
    finally:
        session.close()
    for problem in problems:
        print("FAIL: " + problem)
    sys.exit(1 if problems else 0)


def program_environment(display, runtime, config):
    """The environment for a program of ours on the X server @display: Qt through xcb, no
    sound, and its own runtime and settings folders."""
    environment = dict(os.environ)
    environment.pop("WAYLAND_DISPLAY", None)
    environment.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "SDL_AUDIODRIVER": "dummy",
        "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": config,
    })
    return environment


def wait_for(what, probe, seconds=60, process=None):
    """Polls probe() until it gives something; the program needs a moment to come up. When
    @process, which should give it, has ended, fails at once."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process is not None and process.poll() is not None:
            fail("the program ended with %d before %s came" % (process.returncode, what))
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def write_wav(path):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(8000)
        out.writeframes(b"\x10\x00" * 800)


def stop(process):
    """Ends @process with SIGTERM, or SIGKILL when it has not ended ten seconds later."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def lets_clients_in(display, server, seconds=10):
    """Whether the X server on @display takes a client within @seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and server.poll() is None:
        if subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return True
        time.sleep(0.1)
    return False


def report_x_server(display, server, log_path):
    """What is known of an X server that let no client in."""
    state = "running" if server.poll() is None else "ended with %d" % server.returncode
    print("the X server on display %r lets no client in; it is %s" % (display, state))
    with open(log_path, errors="replace") as log:
        print("its output:\n" + log.read())
    probe = subprocess.run(["xdpyinfo", "-display", display], capture_output=True, text=True)
    print("xdpyinfo: " + probe.stderr.strip())
    sockets = subprocess.run(["ls", "-la", "/tmp/.X11-unix"], capture_output=True, text=True)
    print("/tmp/.X11-unix:\n" + sockets.stdout + sockets.stderr)
    with open("/proc/net/unix") as table:
        print("".join(line for line in table if ".X11-unix" in line), flush=True)


class Session:
    """The processes of one run, stopped in reverse order whatever happens."""

    def __init__(self):
        self.processes = []
        self.scratch = tempfile.mkdtemp(prefix="tunewren-x11-")

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            stop(process)
        shutil.rmtree(self.scratch, ignore_errors=True)

    def start_x_server(self):
        """An Xvfb of its own, returned once it has let a client in. Its display number is
        picked at random, not the first free one, so that no check ever starts on the number
        a server of the check before has just let go of. A server that named its display
        and then let nobody in has been seen once in CI: its output and the sockets' state
        are printed, and another server is tried, so that a failing X server is told apart
        from a failing program.
        -noreset: by default an X server resets when its last client leaves, and drops a
        client that connected during the reset before its setup was answered. The probe
        below is such a last client, and the program connects just after it: on a busy
        machine it was dropped ("could not connect to display")."""
        require("xdpyinfo")
        for attempt in range(1, 4):
            display = ":%d" % random.randrange(100, 10000)
            log_path = os.path.join(self.scratch, "xvfb-%d.log" % attempt)
            read_end, write_end = os.pipe()
            with open(log_path, "wb") as log:
                server = self.start(["Xvfb", display, "-displayfd", str(write_end), "-screen",
                                     "0", "1280x800x24", "-nolisten", "tcp", "-ac", "-noreset"],
                                    pass_fds=[write_end], stdout=log, stderr=subprocess.STDOUT)
            os.close(write_end)
            with os.fdopen(read_end) as ready:
                started = ready.readline().strip() != ""
            if not started:
                stop(server)  # the number is taken: another one
                continue
            if lets_clients_in(display, server):
                return display
            report_x_server(display, server, log_path)
            stop(server)
        fail("no X server could be started")

    def start_program(self, program, display, argument):
        runtime = os.path.join(self.scratch, "runtime")
        os.mkdir(runtime, 0o700)
        environment = program_environment(display, runtime, os.path.join(self.scratch, "config"))
        environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return self.start([program, argument], env=environment, cwd=self.scratch)


# --- accessibility ---------------------------------------------------------------------

def descendants(accessible):
    for child in accessible:
        if child is not None:
            yield child
            yield from descendants(child)


def find(root, name, roles):
    for accessible in descendants(root):
        if accessible.name == name and accessible.getRole() in roles:
            return accessible
    return None


def tunewren_application(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.name == "tunewren":
            return application
    return None


def press_in_background(name):
    """Presses a button from another process: the call returns only once the modal window
    that the button opens has closed."""
    return subprocess.Popen([sys.executable, __file__, "press", name])


def press(name):
    import pyatspi
    application = wait_for("the program", lambda: tunewren_application(pyatspi))
    button = find(application, name, {pyatspi.ROLE_PUSH_BUTTON})
    if button is None:
        fail("no button " + name)
    try:
        button.queryAction().doAction(0)
    except Exception:  # the modal window may outlast the bus's timeout
        pass


def relation_targets(accessible, relation_type):
    targets = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == relation_type:
            targets += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return targets


def check_labels(pyatspi, application, dialog_name, labels, field_roles, field_knows=True):
    """Opens a dialog with its button, checks that each label names its field both ways,
    and closes it with Cancel."""
    pressing = press_in_background(dialog_name)
    dialog = wait_for("the " + dialog_name + " dialog", lambda: find(
        application, dialog_name, {pyatspi.ROLE_DIALOG}))
    problems = []
    for label_text in labels:
        label = find(dialog, label_text, {pyatspi.ROLE_LABEL})
        if label is None:
            problems.append("%s: no label %r" % (dialog_name, label_text))
            continue
        fields = relation_targets(label, pyatspi.RELATION_LABEL_FOR)
        if len(fields) != 1 or fields[0].getRole() not in field_roles:
            problems.append("%s: label %r labels %r" % (
                dialog_name, label_text, [f.getRoleName() for f in fields]))
            continue
        if not field_knows:
            continue  # Qt's lists leave the relation to their label
        back = [t.name for t in relation_targets(fields[0], pyatspi.RELATION_LABELLED_BY)]
        if back != [label_text]:
            problems.append("%s: the field of %r is labelled by %r" % (
                dialog_name, label_text, back))
        if fields[0].name != label_text:
            problems.append("%s: the field of %r is named %r" % (
                dialog_name, label_text, fields[0].name))
    cancel = find(dialog, "Cancel", {pyatspi.ROLE_PUSH_BUTTON})
    if cancel is None:
        problems.append(dialog_name + ": no Cancel button")
        pressing.kill()
    else:
        cancel.queryAction().doAction(0)
    pressing.wait(timeout=60)
    wait_for("the " + dialog_name + " dialog to close", lambda: find(
        application, dialog_name, {pyatspi.ROLE_DIALOG}) is None)
    return problems


def check_accessibility(session, program):
    if not os.access(LAUNCHER, os.X_OK):
        print("at-spi-bus-launcher is not installed")
        sys.exit(SKIP)
    try:
        import pyatspi
    except ImportError:
        print("python3-pyatspi is not installed")
        sys.exit(SKIP)
    session.start([LAUNCHER, "--launch-immediately"])
    display = session.start_x_server()
    music = os.path.join(session.scratch, "music")
    os.mkdir(music)
    for name in ("a.wav", "b.wav"):
        write_wav(os.path.join(music, name))
    started = session.start_program(program, display, os.path.join(music, "b.wav"))

    application = wait_for("the program on the accessibility bus",
                           lambda: tunewren_application(pyatspi), process=started)
    frame = wait_for("the main window", lambda: find(application, "Tunewren", {pyatspi.ROLE_FRAME}))

    problems = []
    buttons = {pyatspi.ROLE_PUSH_BUTTON}
    expected = [
        ("Folders", {pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE}),
        ("WAV files", {pyatspi.ROLE_LIST}),
        ("Rename", buttons), ("Move", buttons), ("Copy", buttons), ("Delete", buttons),
        ("Playback progress", {pyatspi.ROLE_PROGRESS_BAR}),
    ]
    for name, roles in expected:
        if find(frame, name, roles) is None:
            problems.append("main window: nothing named %r with role %s" % (
                name, sorted(str(r) for r in roles)))
    # Qt's bridge names a combo box on Linux by its entry, whatever its accessible name.
    if not any(a.getRole() == pyatspi.ROLE_COMBO_BOX for a in descendants(frame)):
        problems.append("main window: no volume selector")

    bar = find(frame, "Playback progress", {pyatspi.ROLE_PROGRESS_BAR})
    if bar is not None:
        value = bar.queryValue()
        reading = (value.currentValue, value.minimumValue, value.maximumValue)
        if reading != (0.0, 0.0, 100.0):
            problems.append("percent bar reads %r, not 0 of 0..100" % (reading,))

    files = find(frame, "WAV files", {pyatspi.ROLE_LIST})
    if files is not None:
        chosen = [item.name for item in files
                  if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)]
        if chosen != ["b.wav"]:
            problems.append("file list selection is %r, not the file given" % chosen)

    problems += check_labels(pyatspi, application, "Rename", ["Rename", "To"],
                             {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY})
    problems += check_labels(pyatspi, application, "Move", ["Select Location"],
                             {pyatspi.ROLE_LIST, pyatspi.ROLE_TREE}, field_knows=False)
    return problems


# --- WM_CLASS --------------------------------------------------------------------------

def check_wm_class(session, program, desktop_entry):
    require("xprop")
    with open(desktop_entry, encoding="utf-8") as entry:
        startup = [line.split("=", 1)[1].strip() for line in entry
                   if line.startswith("StartupWMClass=")]
    if len(startup) != 1:
        return ["the desktop entry has %d StartupWMClass lines" % len(startup)]
    display = session.start_x_server()
    started = session.start_program(program, display, session.scratch)

    def wm_class():
        shown = subprocess.run(["xprop", "-display", display, "-name", "Tunewren", "WM_CLASS"],
                               capture_output=True, text=True)
        return shown.stdout if shown.returncode == 0 and "=" in shown.stdout else None

    line = wait_for("the main window's WM_CLASS", wm_class, process=started)
    names = [part.strip().strip('"') for part in line.split("=", 1)[1].split(",")]
    if len(names) != 2 or names[1] != startup[0]:
        return ["WM_CLASS is %r; StartupWMClass is %r" % (names, startup[0])]
    return []


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "press":
        press(sys.argv[2])
        return
    check, program, desktop_entry = sys.argv[1:4]
    program = os.path.abspath(program)
    on_private_bus()
    require("Xvfb")
    if check == "accessibility":
        run_and_report(lambda session: check_accessibility(session, program))
    elif check == "wm-class":
        run_and_report(lambda session: check_wm_class(session, program, desktop_entry))
    else:
        fail("unknown check " + check)


if __name__ == "__main__":
    main()
