"""Finding and driving the widgets of a running Qt program through AT-SPI."""

import subprocess
import sys
import time

import pyatspi


def wait_for(predicate, timeout=20.0, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def application(name, timeout=20.0):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(find, timeout, "application " + name)


def find(root, name, role=None):
    """The first accessible below root with this name (and role)."""
    def match(acc):
        return acc is not None and acc.name == name and (
            role is None or acc.getRoleName() == role)
    return pyatspi.findDescendant(root, match)


def find_all(root, role):
    return pyatspi.findAllDescendants(root, lambda a: a is not None and a.getRoleName() == role)


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, -1)
    except NotImplementedError:
        return acc.name


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def start(argv):
    return subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=sys.stderr)
