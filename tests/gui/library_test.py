"""A track from the library, driven from outside through the accessibility
interface and the X server's own mouse: the editor starts against the real
reference service (seeded as a fresh install is); the person opens "Select
Music", clicks a category, downloads its track, presses "Make a Project",
drops photos on the timeline and saves. The project has the library track's
music (Media/<id>.mp3 in the program's folder, with its id) and its beat
map (metadata/<id>.czm), which the download brought."""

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

program = sys.argv[1]
work = tempfile.mkdtemp(prefix="vantorel-library-")
home = os.path.join(work, "person")
pictures = os.path.join(home, "Pictures")
os.makedirs(pictures)
env = dict(os.environ, HOME=home, VANTOREL_HOME=os.path.join(work, "program"),
           VANTOREL_SETTINGS=os.path.join(work, "settings.ini"), VANTOREL_AUDIO="null",
           XDG_CONFIG_HOME=os.path.join(home, ".config"))
os.makedirs(env["VANTOREL_HOME"])
service = atspi.ReferenceService(work, env["VANTOREL_SETTINGS"])
service.admin("seed")


def later(acc):
    threading.Thread(target=atspi.press, args=(acc,), daemon=True).start()


def enabled(acc):
    return acc.getState().contains(pyatspi.STATE_ENABLED)


def centre(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def click(acc):
    x, y = centre(acc)
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")
    time.sleep(0.3)


def drag(start, end, steps=12):
    mouse = pyatspi.Registry.generateMouseEvent
    mouse(start[0], start[1], "abs")
    time.sleep(0.2)
    mouse(start[0], start[1], "b1p")
    time.sleep(0.2)
    for i in range(1, steps + 1):
        mouse(start[0] + (end[0] - start[0]) * i // steps,
              start[1] + (end[1] - start[1]) * i // steps, "abs")
        time.sleep(0.08)
    time.sleep(0.3)
    mouse(end[0], end[1], "b1r")
    time.sleep(0.5)


def editable_text(dialog, depth=0):
    """The file dialog's name box, walked by hand."""
    if dialog is None or depth > 12:
        return None
    try:
        if dialog.getRoleName() == "text" and dialog.getState().contains(pyatspi.STATE_EDITABLE):
            return dialog
        if dialog.getRoleName() in ("table", "tree table", "list"):
            return None
        children = [dialog.getChildAtIndex(i) for i in range(dialog.childCount)]
    except Exception:
        return None
    for child in children:
        found = editable_text(child, depth + 1)
        if found:
            return found
    return None


for i in range(4):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=s=640x480:r=1", "-frames:v", "1",
                    os.path.join(pictures, "trip-%02d.jpg" % (i + 1))], check=True)

proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=sys.stderr)
try:
    app = atspi.application("Vantorel", 30)
    window = atspi.wait_for(lambda: atspi.find_all(app, "frame") and
                            atspi.find_all(app, "frame")[0], 30, "the main window")
    atspi.wait_for(lambda: atspi.find(window, "Connected to the library as a guest"), 60,
                   "the library page")
    tree = atspi.wait_for(lambda: atspi.find(window, "Music categories"), 30,
                          "the category tree")
    samples = atspi.wait_for(lambda: atspi.find(tree, "Samples"), 30, "the category Samples")
    click(samples)
    tracks = atspi.find(window, "Tracks")
    title = atspi.wait_for(lambda: atspi.find(tracks, "Pulse"), 30, "the track Pulse")
    row = title.parent
    download = atspi.find(row, "Download", "push button")
    make = atspi.find(row, "Make a Project", "push button")
    assert not enabled(make), "Make a Project before the download"
    atspi.press(download)
    atspi.wait_for(lambda: enabled(make), 120, "the download to end")
    media = os.path.join(env["VANTOREL_HOME"], "Media")
    music = [name for name in os.listdir(media) if name.endswith(".mp3")]
    assert len(music) == 1, music
    track_id = music[0][:-4]
    atspi.press(make)
    preview = atspi.find(window, "Preview", "push button")
    atspi.wait_for(lambda: enabled(preview), 120, "the track to load")
    print("library journey: the track is the music of a new project")

    group = pyatspi.findDescendant(window, lambda a: a is not None and a.name == "Choose Pictures"
                                   and a.getRoleName() in ("push button", "toggle button",
                                                           "check box", "radio button"))
    atspi.press(group)
    folders = atspi.wait_for(lambda: atspi.find(window, "Picture Folders"), 20, "the picture tree")
    click(atspi.wait_for(lambda: atspi.find(folders, "Pictures"), 20, "the Pictures place"))
    gallery = atspi.find(window, "Gallery")
    atspi.wait_for(lambda: gallery.childCount >= 4, 60, "the photos in the gallery")
    timeline = atspi.find(window, "Photo Timeline")
    tl = timeline.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    aim = (tl.x + 40, tl.y + tl.height // 2)
    click(gallery.getChildAtIndex(0))
    drag(centre(gallery.getChildAtIndex(0)), aim)
    atspi.wait_for(lambda: atspi.find(window, "Undo Drop Photo", "menu item"), 30,
                   "the drop of a photo")

    project = os.path.join(home, "library project.cpf")
    later(atspi.find(window, "Save As...", "menu item"))
    files = atspi.wait_for(lambda: atspi.find(app, "Save Project", "dialog"), 30,
                           "the project's file dialog")
    name = atspi.wait_for(lambda: editable_text(files), 20, "the file name box")
    name.queryEditableText().setTextContents(project)
    atspi.press(atspi.find(files, "Save", "push button"))
    atspi.wait_for(lambda: os.path.exists(project), 30, "the saved project")
    root = ET.parse(project).getroot()

    def value(tag):
        found = next(root.iter(tag), None)
        return (found.text or "").replace("\\", "/") if found is not None else None

    assert value("MusicID") == track_id, (value("MusicID"), track_id)
    assert value("MusicFile").endswith("Media/%s.mp3" % track_id), value("MusicFile")
    assert value("MapFile").endswith("metadata/%s.czm" % track_id), value("MapFile")
    assert len([e for e in root.iter("Event")]) >= 1, "no photo in the project"

    later(atspi.find(window, "Exit", "menu item"))
    proc.wait(30)
    assert proc.returncode == 0, proc.returncode
    print("library journey over AT-SPI: passed")
finally:
    if proc.poll() is None:
        proc.terminate()
        proc.wait(10)
    service.stop()
    shutil.rmtree(work, ignore_errors=True)
