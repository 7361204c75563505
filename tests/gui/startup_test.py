"""The editor's start-up with a remembered pictures folder of 500 photos,
watched from outside through the accessibility interface: a first run picks
the Pictures folder in the explorer and ends; the second run starts on it.
The time to the first AT-SPI answer and the longest wait for an answer over
the first seconds, while the folder is listed and its thumbnails made, are
printed. Answers are given by the window thread, so a long wait is a frozen
window; the bounds checked here are far above the aims (the benchmark
startup_bench measures those) and catch a freeze, not a slow machine."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi

import atspi_driver as atspi

program = sys.argv[1]
PHOTOS = 500
work = tempfile.mkdtemp(prefix="vantorel-startup-")
home = os.path.join(work, "person")
pictures = os.path.join(home, "Pictures")
os.makedirs(pictures)
settings = os.path.join(work, "settings.ini")
env = dict(os.environ, HOME=home, VANTOREL_HOME=os.path.join(work, "program"),
           VANTOREL_SETTINGS=settings, VANTOREL_AUDIO="null",
           XDG_CONFIG_HOME=os.path.join(home, ".config"))
os.makedirs(env["VANTOREL_HOME"])
# The library the editor signs in to at start, quietly, as the guest.
service = atspi.ReferenceService(work, settings)


def make_photos():
    """Camera-like pictures with grain, so that each is as large as a real
    one: a tenth of them 4000x3000, the others 1600x1200."""
    def run(size, count, prefix):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=s=%s:r=25,hue=h=t*40,noise=alls=24:allf=t" % size,
                        "-frames:v", str(count), "-q:v", "4",
                        os.path.join(pictures, prefix + "%04d.jpg")], check=True)
    run("4000x3000", PHOTOS // 10, "IMG_L")
    run("1600x1200", PHOTOS - PHOTOS // 10, "IMG_S")


def start():
    return subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=sys.stderr)


def main_window(app):
    """The main window among the program's top-level windows, without a
    walk through everything inside them (hundreds of thumbnails)."""
    def top():
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and child.getRoleName() == "frame":
                return child
        return None
    return atspi.wait_for(top, 60, "the main window")


def centre(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def end(proc, window):
    # Pressed from a thread of its own: the call answers only once the
    # program has gone.
    threading.Thread(target=atspi.press, args=(atspi.find(window, "Exit", "menu item"),),
                     daemon=True).start()
    proc.wait(60)
    assert proc.returncode == 0, proc.returncode


make_photos()
assert len(os.listdir(pictures)) == PHOTOS

proc = None
try:
    # First run: the person picks their Pictures folder.
    proc = start()
    app = atspi.application("Vantorel", 60)
    window = main_window(app)
    group = atspi.wait_for(
        lambda: pyatspi.findDescendant(window, lambda a: a is not None and a.name == "Choose Pictures"
                                       and a.getRoleName() in ("push button", "toggle button",
                                                               "check box", "radio button")),
        30, "the Choose Pictures group")
    atspi.press(group)
    tree = atspi.wait_for(lambda: atspi.find(window, "Picture Folders"), 20, "the picture tree")
    place = atspi.wait_for(lambda: atspi.find(tree, "Pictures"), 20, "the Pictures place")
    x, y = centre(place)
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")
    gallery = atspi.find(window, "Gallery")
    atspi.wait_for(lambda: gallery.childCount >= PHOTOS, 120, "the folder's photos in the gallery")
    end(proc, window)
    with open(settings, encoding="utf-8", errors="replace") as f:
        assert "Pictures" in f.read(), "the folder is remembered"

    # Second run: it starts on the remembered folder of 500 photos.
    started = time.monotonic()
    proc = start()
    app = atspi.application("Vantorel", 60)
    window = main_window(app)
    first_answer = time.monotonic() - started
    longest, calls = 0.0, 0
    watch_until = time.monotonic() + 5.0
    while time.monotonic() < watch_until:
        asked = time.monotonic()
        _ = window.name
        _ = window.childCount
        took = time.monotonic() - asked
        longest = max(longest, took)
        calls += 1
        time.sleep(0.02)
    gallery = atspi.find(window, "Gallery")
    atspi.wait_for(lambda: gallery.childCount >= PHOTOS, 120, "the remembered folder's photos")
    print("start-up with %d remembered photos: first AT-SPI answer after %.2f s; "
          "longest wait for an answer over 5 s: %.0f ms (%d calls)"
          % (PHOTOS, first_answer, longest * 1000, calls))
    assert first_answer < 15.0, "the window took %.1f s to answer at all" % first_answer
    assert longest < 3.0, "the window was frozen for %.1f s" % longest
    end(proc, window)
    print("start-up over AT-SPI: passed")
finally:
    if proc is not None and proc.poll() is None:
        proc.terminate()
        proc.wait(10)
    service.stop()
    shutil.rmtree(work, ignore_errors=True)
