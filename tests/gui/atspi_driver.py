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


class ReferenceService:
    """The reference service (PHP's built-in server on a free 127.0.0.1 port,
    a fresh database in work) that the editor reaches at start, as a
    person's editor reaches theirs: its address goes into the settings
    file's option "ServiceURL"."""

    def __init__(self, work, settings):
        import os
        import socket
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        self.data = os.path.join(work, "service-data")
        os.makedirs(self.data, exist_ok=True)
        self.env = dict(os.environ, VNCONNECT_DATA=self.data, PHP_CLI_SERVER_WORKERS="2")
        self.admin_command = ["php", os.path.join(source, "service", "bin", "vnadmin.php")]
        self.admin("init")
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.server = subprocess.Popen(
            ["php", "-S", "127.0.0.1:%d" % self.port,
             os.path.join(source, "service", "router.php")],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)

        def listening():
            with socket.socket() as s:
                return s.connect_ex(("127.0.0.1", self.port)) == 0
        wait_for(listening, 20, "the reference service")
        with open(settings, "a") as f:
            f.write("[Options]\nServiceURL=http://127.0.0.1:%d/soap/vnconnect\n" % self.port)

    def admin(self, *args, password=None):
        env = dict(self.env)
        if password is not None:
            env["VNADMIN_PASSWORD"] = password
        subprocess.run(self.admin_command + list(args), env=env, check=True,
                       stdout=subprocess.DEVNULL)

    def stop(self):
        import os
        import signal
        if self.server.poll() is None:
            os.killpg(self.server.pid, signal.SIGTERM)
            self.server.wait(10)
