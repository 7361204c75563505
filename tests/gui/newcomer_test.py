"""A newcomer's first video, driven from outside through the accessibility
interface and the X server's own mouse and keys: the editor starts with empty
settings; the person opens their own song (no beat map: the editor finds the
beats with its progress box), selects twelve photos of their Pictures folder
and drags them onto the timeline in one go, drops one more on a position that
already holds a photo (it is inserted, nothing is lost), then with the
keyboard alone selects a photo, gives it an effect through the Menu key and
presses Preview with Return; last, makes an MP4 and is told the video is
ready. A screenshot of each step lands in the given folder."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET

import pyatspi

import atspi_driver as atspi

program, shots = sys.argv[1], sys.argv[2]
os.makedirs(shots, exist_ok=True)
work = tempfile.mkdtemp(prefix="vantorel-newcomer-")
home = os.path.join(work, "person")
pictures = os.path.join(home, "Pictures")
music = os.path.join(home, "Music")
for d in (pictures, music, os.path.join(home, "Videos")):
    os.makedirs(d)
env = dict(os.environ, HOME=home, VANTOREL_HOME=os.path.join(work, "program"),
           VANTOREL_SETTINGS=os.path.join(work, "settings.ini"), VANTOREL_AUDIO="null",
           XDG_CONFIG_HOME=os.path.join(home, ".config"))
os.makedirs(env["VANTOREL_HOME"])
# The library the editor signs in to at start, quietly, as the guest.
service = atspi.ReferenceService(work, env["VANTOREL_SETTINGS"])


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *args], check=True)


def make_song(path, seconds=64):
    """A song of several instruments at 120 beats a minute: a kick on each
    beat, a snare-like noise on the off-beats, a bass line and a chord."""
    kick = "0.8*sin(2*PI*55*t)*exp(-18*mod(t,0.5))"
    snare = "0.3*(random(0)*2-1)*exp(-30*mod(t-0.25+1,0.5))*gte(mod(t,1),0.5)"
    bass = "0.25*sin(2*PI*(55+27.5*gte(mod(t,4),2))*t)"
    chord = "0.08*(sin(2*PI*220*t)+sin(2*PI*277.2*t)+sin(2*PI*329.6*t))"
    ffmpeg("-f", "lavfi", "-i",
           f"aevalsrc='{kick}+{snare}+{bass}+{chord}':s=44100:d={seconds}",
           "-ac", "2", "-b:a", "160k", path)


def make_photos(folder, count):
    """Real-looking pictures: varied scenes of 1600x1200, different in each."""
    sources = ["mandelbrot=s=1600x1200:start_scale={s}", "testsrc2=s=1600x1200:r=1",
               "gradients=s=1600x1200:seed={i}", "cellauto=s=1600x1200:rule={r}",
               "life=s=1600x1200:seed={i}:mold=10"]
    for i in range(count):
        src = sources[i % len(sources)].format(s=1 + i * 0.5, i=i + 1, r=18 + i)
        ffmpeg("-f", "lavfi", "-i", src, "-frames:v", "1", "-q:v", "3",
               os.path.join(folder, "holiday-%02d.jpg" % (i + 1)))


def shot(name):
    path = os.path.join(shots, name + ".png")
    subprocess.run(["import", "-window", "root", "-trim", "+repage", path], check=True)


def later(acc):
    """Presses in the background: an item that opens a modal dialog answers
    only once the dialog is closed."""
    threading.Thread(target=atspi.press, args=(acc,), daemon=True).start()


KEYS = {"Escape": 0xff1b, "Return": 0xff0d, "Home": 0xff50, "End": 0xff57, "Right": 0xff53,
        "Left": 0xff51, "Down": 0xff54, "Up": 0xff52, "Menu": 0xff67, "Tab": 0xff09,
        "space": 0x20}


SHIFT_KEYCODE = 50  # Shift_L in the X server's default key map


def key(name, shift=False):
    if shift:
        pyatspi.Registry.generateKeyboardEvent(SHIFT_KEYCODE, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(KEYS[name], None, pyatspi.KEY_SYM)
    if shift:
        pyatspi.Registry.generateKeyboardEvent(SHIFT_KEYCODE, None, pyatspi.KEY_RELEASE)
    time.sleep(0.15)


def centre(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def drag(start, end, steps=12):
    """A real drag with the X server's mouse: press, a few moves, release."""
    mouse = pyatspi.Registry.generateMouseEvent
    mouse(start[0], start[1], "abs")
    time.sleep(0.2)
    mouse(start[0], start[1], "b1p")
    time.sleep(0.2)
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        mouse(x, y, "abs")
        time.sleep(0.08)
    time.sleep(0.3)
    shot("dragging")
    mouse(end[0], end[1], "b1r")
    time.sleep(0.5)


def file_name_box(dialog):
    """The file dialog's name box. Walked by hand: an empty file list
    answers with a child that is not there."""
    def walk(acc, depth=0):
        if acc is None or depth > 12:
            return None
        try:
            if acc.getRoleName() == "text" and acc.getState().contains(pyatspi.STATE_EDITABLE):
                return acc
            if acc.getRoleName() in ("table", "tree table", "list"):
                return None
            children = [acc.getChildAtIndex(i) for i in range(acc.childCount)]
        except Exception:
            return None
        for child in children:
            found = walk(child, depth + 1)
            if found:
                return found
        return None
    return walk(dialog)


def photos_in(project_path):
    content = ET.parse(project_path).getroot()
    return [e.findtext("File") for e in content.iter("Event")]


make_song(os.path.join(music, "my song.mp3"))
make_photos(pictures, 30)

started = time.monotonic()
proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=sys.stderr)
try:
    app = atspi.application("Vantorel", 30)
    window = atspi.wait_for(lambda: atspi.find_all(app, "frame") and atspi.find_all(app, "frame")[0],
                            30, "the main window")
    print("first AT-SPI answer after %.2f s" % (time.monotonic() - started))
    start_song = atspi.wait_for(lambda: atspi.find(window, "Start with my song...", "push button"),
                                30, "the welcome panel")
    shot("01-welcome")

    # Their own song, without a beat map: the beats are found for them.
    later(start_song)
    files = atspi.wait_for(lambda: atspi.find(app, "Open Music File", "dialog"), 30,
                           "the music file dialog")
    name = atspi.wait_for(lambda: file_name_box(files), 20, "the file name box")
    name.queryEditableText().setTextContents(os.path.join(music, "my song.mp3"))
    atspi.press(atspi.find(files, "Open", "push button"))
    atspi.wait_for(lambda: atspi.find(app, "Finding the beats...", "label")
                   or atspi.find(app, "Finding the beats...", "dialog"), 60, "the beat progress")
    shot("02-finding-beats")
    preview = atspi.find(window, "Preview", "push button")
    atspi.wait_for(lambda: preview.getState().contains(pyatspi.STATE_ENABLED), 120,
                   "the song to load with its beats")
    shot("03-song-loaded")
    print("journey step: song loaded with its beats")

    # Their Pictures folder, from the places at the top of the tree.
    group = pyatspi.findDescendant(window, lambda a: a is not None and a.name == "Choose Pictures"
                                   and a.getRoleName() in ("push button", "toggle button",
                                                           "check box", "radio button"))
    assert group, "the Choose Pictures group"
    atspi.press(group)
    tree = atspi.wait_for(lambda: atspi.find(window, "Picture Folders"), 20, "the picture tree")
    place = atspi.wait_for(lambda: atspi.find(tree, "Pictures"), 20, "the Pictures place")
    x, y = centre(place)
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")
    gallery = atspi.find(window, "Gallery")
    atspi.wait_for(lambda: gallery.childCount >= 30 and not atspi.find(window, "Listing photos...")
                   or gallery.childCount >= 30, 60, "thirty photos in the gallery")
    shot("04-gallery")

    # Twelve photos selected and dragged in one go.
    first = gallery.getChildAtIndex(0)
    x, y = centre(first)
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")
    time.sleep(0.3)
    for _ in range(11):
        key("Right", shift=True)
    timeline = atspi.find(window, "Photo Timeline")
    tl = timeline.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    aim = (tl.x + 40, tl.y + tl.height // 2)
    # From the last of them: the gallery has scrolled it into view.
    drag(centre(gallery.getChildAtIndex(11)), aim)
    undo = atspi.find(window, "Undo Drop Photo", "menu item")
    atspi.wait_for(lambda: atspi.find(window, "Undo Drop Photo", "menu item"), 30,
                   "the drop of twelve photos")
    shot("05-twelve-dropped")

    # One more on the first photo's position: inserted, nothing lost.
    # The twelfth alone selected with a click, then the next one with the
    # arrow key, which scrolls it into view.
    x, y = centre(gallery.getChildAtIndex(11))
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")
    time.sleep(0.3)
    key("Right")
    time.sleep(0.3)
    drag(centre(gallery.getChildAtIndex(12)), aim)
    time.sleep(1.0)
    shot("06-one-inserted")

    # The keyboard alone: a photo selected, an effect through the Menu key.
    timeline.queryComponent().grabFocus()
    key("Home")
    key("Menu")
    # Qt keeps a pop-up menu out of the accessibility tree: the step that
    # follows shows that it opened.
    time.sleep(1.0)
    shot("07-photo-menu")
    def undo_text():
        item = pyatspi.findDescendant(window, lambda a: a is not None and
                                      a.getRoleName() == "menu item" and
                                      a.name.startswith("Undo"))
        return item.name if item else ""

    before = undo_text()
    # Rotate, Delete, Effects; into Effects, into its first family, its
    # first choice.
    for name in ("Down", "Down", "Down", "Right", "Right"):
        key(name)
    time.sleep(0.3)
    shot("08-effects-menu")
    key("Return")
    atspi.wait_for(lambda: undo_text() not in (before, ""), 10, "the effect as an undo step")
    print("journey step: effect chosen from the keyboard (%s)" % undo_text())
    shot("09-effect-chosen")

    # Preview with Return on the focused button.
    preview.queryComponent().grabFocus()
    key("Return")
    dialog = atspi.wait_for(lambda: atspi.find(app, "Preview", "dialog"), 30, "the preview")
    time.sleep(1.0)
    shot("10-preview")
    key("Escape")
    atspi.wait_for(lambda: not atspi.showing(dialog), 15, "the preview to close")

    # An MP4, and word that it is ready.
    video = os.path.join(home, "Videos", "my first video.mp4")
    later(atspi.find(window, "Make Local Video...", "menu item"))
    files = atspi.wait_for(lambda: atspi.find(app, "Make Local Video", "dialog"), 30,
                           "the video's file dialog")
    name = atspi.wait_for(lambda: file_name_box(files), 20, "the file name box")
    name.queryEditableText().setTextContents(video)
    atspi.press(atspi.find(files, "Save", "push button"))
    ready = atspi.wait_for(lambda: atspi.find(app, "Your video is ready", "dialog")
                           or atspi.find(app, "Video Ready", "dialog"), 600, "the ready box")
    shot("11-video-ready")
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type",
                            "-of", "csv=p=0", video], capture_output=True, text=True,
                           check=True).stdout.split()
    assert "video" in probe and "audio" in probe, probe
    atspi.press(atspi.find(ready, "Close", "push button"))

    # The project saved: thirteen photos, each its own file.
    project = os.path.join(home, "my first project.cpf")
    later(atspi.find(window, "Save As...", "menu item"))
    files = atspi.wait_for(lambda: atspi.find(app, "Save Project", "dialog"), 30,
                           "the project's file dialog")
    name = atspi.wait_for(lambda: file_name_box(files), 20, "the file name box")
    name.queryEditableText().setTextContents(project)
    atspi.press(atspi.find(files, "Save", "push button"))
    atspi.wait_for(lambda: os.path.exists(project), 30, "the saved project")
    placed = photos_in(project)
    # The thirteenth went in front; the twelve moved along, in their order.
    names = [os.path.basename(p.replace("\\", "/")) for p in placed]
    assert names == ["holiday-13.jpg"] + ["holiday-%02d.jpg" % i for i in range(1, 13)], names

    later(atspi.find(window, "Exit", "menu item"))
    proc.wait(30)
    assert proc.returncode == 0, proc.returncode
    print("newcomer's journey over AT-SPI: passed")
except BaseException:
    shot("failed")
    try:
        for top in app:
            print("window:", top.getRoleName(), repr(top.name), top.childCount)
            for item in pyatspi.findAllDescendants(top, lambda a: a is not None and
                                                   a.getRoleName() in ("menu item", "menu")):
                if atspi.showing(item):
                    print("   ", item.getRoleName(), repr(item.name))
    except Exception as error:
        print("no tree:", error)
    raise
finally:
    if proc.poll() is None:
        proc.terminate()
        proc.wait(10)
    service.stop()
    shutil.rmtree(work, ignore_errors=True)
