"""The editor signs in through its real sign-in dialog and shares the sample
project, driven through the accessibility interface, against the real
reference service on 127.0.0.1 with a verified account made by the admin
command, the password going into a real keychain (gnome-keyring, unlocked,
in this private session). The library page shows the guest first and the
account afterwards; the service lists the shared video; closing (the
changed project not saved) ends the program with status 0."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading

import pyatspi

import atspi_driver as atspi

program, sample = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="vantorel-signin-")
shutil.copytree(sample, os.path.join(work, "sample"))
project = os.path.join(work, "sample", "sample.cpf")


def later(acc):
    threading.Thread(target=atspi.press, args=(acc,), daemon=True).start()


def enabled(acc):
    return acc.getState().contains(pyatspi.STATE_ENABLED)


settings = os.path.join(work, "settings.ini")
service = atspi.ReferenceService(work, settings)
service.admin("add-user", "pat@example.org", "pat", "--verified", password="pat-Secret-4")
service.admin("add-category", "video", "Travel")
keyring_home = os.path.join(work, "keyring")
os.makedirs(keyring_home)
keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock",
                            "--components=secrets"],
                           env=dict(os.environ, HOME=keyring_home,
                                    XDG_DATA_HOME=os.path.join(keyring_home, "data")),
                           stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
keyring.stdin.write(b"vantorel-test")
keyring.stdin.close()

env = dict(os.environ, VANTOREL_HOME=os.path.join(work, "home"), VANTOREL_SETTINGS=settings,
           VANTOREL_AUDIO="null")
os.makedirs(env["VANTOREL_HOME"])
proc = None
try:
    atspi.wait_for(lambda: b"boolean true" in subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
         "string:org.freedesktop.secrets"], capture_output=True).stdout, 20, "the keyring")
    proc = subprocess.Popen([program, project], env=env, stdout=subprocess.DEVNULL,
                            stderr=sys.stderr)
    app = atspi.application("Vantorel", 30)
    title = "Vantorel - [" + project + "]"
    window = atspi.wait_for(lambda: atspi.find(app, title, "frame"), 60, "the title " + title)
    atspi.press(atspi.find(window, "Select Music", "push button") or
                atspi.find(window, "Select Music"))
    atspi.wait_for(lambda: atspi.find(window, "Connected to the library as a guest"), 30,
                   "the guest's library page")
    share = atspi.find(window, "Share", "push button")
    atspi.wait_for(lambda: enabled(share), 60, "the end of loading")
    later(share)
    login = atspi.wait_for(lambda: atspi.find(app, "Upload Login", "dialog"), 30,
                           "the sign-in dialog")
    name = atspi.find(login, "DisplayName", "text")
    password = atspi.find(login, "Password", "password text") or atspi.find(login, "Password",
                                                                              "text")
    button = atspi.find(login, "Login", "push button")
    atspi.wait_for(lambda: enabled(name), 30, "the stored account's check")
    assert not enabled(button), "Login enabled with empty fields"
    name.queryEditableText().setTextContents("pat")
    password.queryEditableText().setTextContents("pat-Secret-4")
    atspi.wait_for(lambda: enabled(button), 10, "Login enabled")
    atspi.press(atspi.find(login, "Auto Login", "check box"))
    atspi.press(button)
    # Signed in, the share goes on to the video's details.
    details = atspi.wait_for(lambda: atspi.find(app, "Server Upload Manager", "dialog"), 30,
                             "the details dialog")
    ok = atspi.find(details, "OK", "push button")
    assert not enabled(ok), "OK enabled without a title"
    title_edit = atspi.find(details, "Movie Title", "text")
    title_edit.queryEditableText().setTextContents("Pat at the beach")
    atspi.wait_for(lambda: enabled(ok), 10, "OK enabled")
    atspi.press(ok)
    # Made, sent and confirmed: the service lists the video.
    database = os.path.join(service.data, "vnconnect.sqlite")
    atspi.wait_for(lambda: subprocess.run(
        ["sqlite3", database, "SELECT title || '|' || status FROM videos"],
        capture_output=True, text=True).stdout.strip() == "Pat at the beach|published", 120,
        "the video on the service")
    share = atspi.find(window, "Share", "push button")
    atspi.wait_for(lambda: enabled(share), 30, "the window enabled again")
    atspi.wait_for(lambda: atspi.find(window, "Connected to the library as pat"), 20,
                   "the account on the library page")
    with open(settings) as f:
        stored = f.read()
    assert "UserName=pat" in stored and "Login=Yes" in stored, stored
    assert "pat-Secret-4" not in stored, "the password is in the settings file"

    # The video's id is a change of the project: the save question, No.
    exit_item = atspi.find(window, "Exit", "menu item")
    later(exit_item)
    atspi.press(atspi.wait_for(lambda: atspi.find(app, "No", "push button"), 10, "No"))
    proc.wait(30)
    assert proc.returncode == 0, proc.returncode

    # A required upgrade: the message, then the program ends with status 0.
    with open(os.path.join(service.data, "config.ini"), "w") as f:
        f.write('[update]\nproduct = "vantorel"\nversion = "99.0.0.0"\nlevel = 3\n')
    proc = subprocess.Popen([program, project], env=env, stdout=subprocess.DEVNULL,
                            stderr=sys.stderr)
    app = atspi.application("Vantorel", 30)
    text = ("A new version of Vantorel is available (99.0.0.0), you must upgrade now at "
            "http://127.0.0.1:%d/download" % service.port)
    atspi.wait_for(lambda: atspi.find(app, text, "label"), 30, "the upgrade message")
    atspi.press(atspi.wait_for(lambda: atspi.find(app, "OK", "push button"), 10, "OK"))
    proc.wait(30)
    assert proc.returncode == 0, proc.returncode
    print("sign-in over AT-SPI: passed")
finally:
    if proc is not None and proc.poll() is None:
        proc.terminate()
        proc.wait(10)
    service.stop()
    keyring.terminate()
    shutil.rmtree(work, ignore_errors=True)
