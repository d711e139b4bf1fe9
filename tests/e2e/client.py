"""Helpers for driving the shipped binary from end-to-end tests (run inside a test world)."""
import json
import os
import subprocess
import time

BINARY = None  # set by each test module from its command line


def wait(predicate, timeout=20.0, step=0.1):
    end = time.time() + timeout
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


class Client:
    """One run of the client, with its standard error captured."""

    def __init__(self, *args, env=None):
        self.stderr_path = os.path.join(os.environ["ZENTROPE_TEST_WORLD"],
                                        "stderr-%d.log" % time.monotonic_ns())
        self.stderr = open(self.stderr_path, "w")
        self.proc = subprocess.Popen([BINARY, *args], env=env or os.environ.copy(),
                                     stdout=subprocess.DEVNULL, stderr=self.stderr)

    def window(self, timeout=20.0):
        """The X id of the client's main window once it is mapped."""
        def find():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                  str(self.proc.pid), "--name", "^Zentrope$"],
                                 capture_output=True, text=True).stdout.split()
            return out[0] if out else None
        return wait(find, timeout)

    def close_window(self):
        subprocess.run(["wmctrl", "-i", "-c", self.window()], check=True)

    def wait_exit(self, timeout=20.0):
        try:
            return self.proc.wait(timeout)
        finally:
            self.stderr.close()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.stderr.close()

    def error_output(self):
        if not self.stderr.closed:
            self.stderr.flush()
        with open(self.stderr_path) as f:
            return f.read()


def geometry(window_id):
    """(x, y, width, height) of a window as xdotool reports it."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id],
                         capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def state_file():
    return os.path.join(os.environ["HOME"], ".config", "app.zentrope.desktop",
                        ".window-state.json")


def requests():
    path = os.environ.get("ZENTROPE_STANDIN_LOG")
    if not path or not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def loaded(path):
    """Whether a stand-in page at `path` has finished loading in the client (its beacon)."""
    return any(r["method"] == "POST" and r["path"] == "/__loaded" + path for r in requests())


def paths_requested():
    """The paths of the stand-in's GET requests, in order."""
    return [r["path"] for r in requests() if r["method"] == "GET"]


def run_second(*args, env=None, timeout=30):
    """A second launch; returns its exit status and how long it took."""
    began = time.time()
    proc = subprocess.run([BINARY, *args], env=env or os.environ.copy(),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
    return proc.returncode, time.time() - began
