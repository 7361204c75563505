"""The editor program driven from outside through the accessibility
interface: it opens the sample project given on its command line, enables
its video commands once loading ends, previews and plays, makes a local
video through the real file dialog, and asks about saving a changed project
on exit. Saves a screenshot of the loaded editor."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading

import pyatspi

import atspi_driver as atspi

program, sample, screenshot = sys.argv[1], sys.argv[2], sys.argv[3]
work = tempfile.mkdtemp(prefix="vantorel-editor-")
shutil.copytree(sample, os.path.join(work, "sample"))
project = os.path.join(work, "sample", "sample.cpf")
video = os.path.join(work, "made.wmv")
env = dict(os.environ, VANTOREL_HOME=os.path.join(work, "home"),
           VANTOREL_SETTINGS=os.path.join(work, "settings.ini"), VANTOREL_AUDIO="null")
os.makedirs(env["VANTOREL_HOME"])
# The library the editor signs in to at start, quietly, as the guest.
service = atspi.ReferenceService(work, env["VANTOREL_SETTINGS"])


def enabled(acc):
    return acc.getState().contains(pyatspi.STATE_ENABLED)


def later(acc):
    """Presses in the background: an item that opens a modal dialog answers
    only once the dialog is closed."""
    threading.Thread(target=atspi.press, args=(acc,), daemon=True).start()


def key(keysym_name):
    code = {"Escape": 0xff1b, "Return": 0xff0d}[keysym_name]
    pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_SYM)


proc = subprocess.Popen([program, project], env=env, stdout=subprocess.DEVNULL,
                        stderr=sys.stderr)
try:
    app = atspi.application("Vantorel", 30)
    title = "Vantorel - [" + project + "]"
    window = atspi.wait_for(lambda: atspi.find(app, title, "frame"), 60, "the title " + title)
    preview = atspi.find(window, "Preview", "push button")
    make = atspi.find(window, "Make Local Video...", "menu item")
    assert preview and make, "controls not found by name"
    atspi.wait_for(lambda: enabled(preview) and enabled(make), 60, "the end of loading")
    # The screen around the window is black: trimmed away.
    subprocess.run(["import", "-window", "root", "-trim", "+repage", screenshot], check=True)

    atspi.press(preview)
    dialog = atspi.wait_for(lambda: atspi.find(app, "Preview", "dialog"), 30, "the preview")
    play = atspi.find(dialog, "Play", "push button")
    atspi.press(play)
    labels = atspi.find_all(dialog, "label")
    clock = next(l for l in labels if "/" in atspi.text_of(l))
    atspi.wait_for(lambda: atspi.text_of(clock).startswith("0:01"), 15, "a second of playing")
    key("Escape")
    atspi.wait_for(lambda: not atspi.showing(dialog), 15, "the preview to close")

    later(make)
    files = atspi.wait_for(lambda: atspi.find(app, "Make Local Video", "dialog"), 30,
                           "the video's file dialog")
    name = atspi.wait_for(lambda: next((t for t in atspi.find_all(files, "text")
                                        if t.getState().contains(pyatspi.STATE_EDITABLE)), None),
                          10, "the file name box")
    name.queryEditableText().setTextContents(video)
    save = atspi.find(files, "Save", "push button")
    atspi.press(save)
    atspi.wait_for(lambda: os.path.exists(video) and enabled(preview), 300, "the video")
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                            "stream=codec_name,width,height", "-of", "csv=p=0", video],
                           capture_output=True, text=True, check=True).stdout.split()
    assert "wmv2,640,480" in probe and "wmav2" in probe, probe

    # A change, then exit: the save question, answered No.
    fade = atspi.find(window, "Project Fade In", "check menu item") or atspi.find(
        window, "Project Fade In", "menu item")
    atspi.press(fade)
    atspi.wait_for(lambda: atspi.find(app, title + "*", "frame"), 10, "the changed title")
    exit_item = atspi.find(window, "Exit", "menu item")
    later(exit_item)
    question = atspi.wait_for(
        lambda: atspi.find(app, "Project has changed, would you like to save first?", "label"),
        20, "the save question")
    atspi.press(atspi.wait_for(lambda: atspi.find(app, "No", "push button"), 10, "No"))
    proc.wait(30)
    assert proc.returncode == 0, proc.returncode
    print("editor over AT-SPI: passed")
finally:
    if proc.poll() is None:
        proc.terminate()
        proc.wait(10)
    service.stop()
    shutil.rmtree(work, ignore_errors=True)
