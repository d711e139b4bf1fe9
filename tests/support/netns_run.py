#!/usr/bin/env python3
"""Runs a command in a sealed test world: its own network and mount namespaces, a hosts file that
puts the Zentrope hosts on 127.0.0.1, a test certificate authority the web engine trusts, a local
HTTPS stand-in for the service, its own X server (Xvfb), window manager and session bus, and a
fresh HOME. Nothing outside the namespaces is changed and no packet leaves them.

  netns_run.py [--offline] [--server normal|hang|slow|none] [--no-wm] [--no-bus] -- COMMAND...

Exported to COMMAND: DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME, XDG_*, ZENTROPE_TEST_CA,
ZENTROPE_TEST_CERT, ZENTROPE_TEST_KEY, ZENTROPE_STANDIN_LOG, ZENTROPE_TEST_WORLD (the temp dir).
"""
import argparse
import os
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
HOSTS = ["zentrope.app", "www.zentrope.app", "staff.zentrope.app", "other.zentrope.app",
         "evil.example"]


def sh(*cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def make_certs(d):
    ca_key, ca = os.path.join(d, "ca.key"), os.path.join(d, "ca.pem")
    key, csr, cert = (os.path.join(d, n) for n in ("server.key", "server.csr", "server.pem"))
    sh("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
       "-days", "2", "-subj", "/CN=Zentrope Test CA")
    sh("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
       "-subj", "/CN=zentrope.app")
    ext = os.path.join(d, "san.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=" + ",".join("DNS:" + h for h in HOSTS) + ",IP:127.0.0.1\n")
    sh("openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
       "-out", cert, "-days", "2", "-extfile", ext)
    return ca, cert, key


def bind(src, dst):
    sh("mount", "--bind", src, dst)


def set_online(online):
    if online:
        subprocess.run(["ip", "link", "add", "veth0", "type", "veth", "peer", "name", "veth1"],
                       stderr=subprocess.DEVNULL)
        sh("ip", "addr", "add", "192.0.2.1/32", "dev", "veth0")
        sh("ip", "link", "set", "veth0", "up")
        sh("ip", "link", "set", "veth1", "up")
        sh("ip", "route", "add", "default", "dev", "veth0")


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def start_announced(argv, ready, env, output=None):
    """Starts argv and returns it once it has announced that it is ready by opening the FIFO
    `ready` for writing and closing it again (a child of it may do that); returns None when it
    ends first. No deadline: the program's announcement, or its end, ends the wait."""
    os.mkfifo(ready, 0o600)
    # A FIFO reader that has never had a writer is not readable; the writer's close makes it so.
    reader = os.open(ready, os.O_RDONLY | os.O_NONBLOCK)
    # Held open by the program until it ends, so its end is seen as this pipe's end.
    alive_r, alive_w = os.pipe()
    proc = subprocess.Popen(argv, env=env, stdout=output, stderr=output, pass_fds=(alive_w,))
    os.close(alive_w)
    try:
        readable, _, _ = select.select([reader, alive_r], [], [])
    finally:
        os.close(reader)
        os.close(alive_r)
    if reader in readable and proc.poll() is None:
        return proc
    proc.kill()
    proc.wait()
    return None


def start_server(world, mode, env):
    ready = os.path.join(world, "server.ready")
    proc = start_announced([sys.executable, os.path.join(HERE, "stand_in_server.py"),
                            "--cert", env["ZENTROPE_TEST_CERT"], "--key", env["ZENTROPE_TEST_KEY"],
                            "--mode", mode, "--log", env["ZENTROPE_STANDIN_LOG"],
                            "--ready-file", ready], ready, env)
    if proc is None:
        raise SystemExit("stand-in server did not start")
    return proc


def start_window_manager(world, env):
    """Starts openbox and returns it once it manages the screen: openbox runs its startup command
    only after it has taken over the screen, and that command makes the announcement."""
    ready = os.path.join(world, "wm.ready")
    log_path = os.path.join(world, "openbox.log")
    with open(log_path, "w") as log:
        wm = start_announced(["openbox", "--sm-disable", "--startup",
                              "touch " + shlex.quote(ready)], ready, env, log)
    if wm is None:
        raise SystemExit("the window manager did not start:\n" + read(log_path) +
                         "\nX server:\n" + read(os.path.join(world, "xvfb.log")))
    return wm


def inside(args):
    world = tempfile.mkdtemp(prefix="zentrope-world-")
    children = []
    try:
        sh("mount", "--make-rprivate", "/")
        sh("ip", "link", "set", "lo", "up")
        if not args.offline:
            set_online(True)

        ca, cert, key = make_certs(world)
        hosts = os.path.join(world, "hosts")
        with open(hosts, "w") as f:
            f.write("127.0.0.1 localhost " + " ".join(HOSTS) + "\n::1 localhost\n")
        resolv = os.path.join(world, "resolv.conf")
        with open(resolv, "w") as f:
            f.write("nameserver 127.0.0.1\n")
        bundle = os.path.join(world, "ca-certificates.crt")
        with open(bundle, "w") as out:
            with open("/etc/ssl/certs/ca-certificates.crt") as system:
                out.write(system.read())
            with open(ca) as test_ca:
                out.write(test_ca.read())
        bind(hosts, "/etc/hosts")
        bind(resolv, "/etc/resolv.conf")
        bind(bundle, "/etc/ssl/certs/ca-certificates.crt")
        # X servers of different test worlds must not meet in the shared socket folder.
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        sh("mount", "-t", "tmpfs", "tmpfs", "/tmp/.X11-unix")

        env = dict(os.environ)
        home = os.path.join(world, "home")
        runtime = os.path.join(world, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env.update({
            "HOME": home, "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "ZENTROPE_TEST_WORLD": world, "ZENTROPE_TEST_CA": ca,
            "ZENTROPE_TEST_CERT": cert, "ZENTROPE_TEST_KEY": key,
            "ZENTROPE_STANDIN_LOG": os.path.join(world, "requests.log"),
            "NO_AT_BRIDGE": "1", "GTK_A11Y": "none",
        })
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("WAYLAND_DISPLAY", None)

        # Every world's X server is display 0: its socket folder and its network namespace (where
        # the abstract sockets live) are its own, and Xvfb takes no lock file when it picks the
        # number itself. Xvfb writes its compiled keymap to /var/lib/xkb/server-0.xkm, though, so
        # worlds starting together would overwrite each other's keymap and their X servers die
        # before they are ready; each world gets its own keymap folder.
        sh("mount", "-t", "tmpfs", "tmpfs", "/var/lib/xkb")
        rfd, wfd = os.pipe()
        xvfb_log = open(os.path.join(world, "xvfb.log"), "w")
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1920x1080x24",
                                 "-nolisten", "tcp", "-ac"], pass_fds=(wfd,),
                                stdout=subprocess.DEVNULL, stderr=xvfb_log)
        os.close(wfd)
        with os.fdopen(rfd) as r:
            number = r.readline().strip()
        if not number:
            xvfb.wait()
            raise SystemExit("Xvfb did not start:\n" + read(xvfb_log.name))
        children.append(xvfb)
        env["DISPLAY"] = ":" + number

        if not args.no_bus:
            bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                                  "--print-pid=1"], env=env, capture_output=True, text=True,
                                 check=True)
            address, pid = bus.stdout.split()
            env["DBUS_SESSION_BUS_ADDRESS"] = address
            children.append(int(pid))

        if not args.no_wm:
            children.append(start_window_manager(world, env))

        if args.server != "none":
            children.append(start_server(world, args.server, env))

        rc = subprocess.run(args.command, env=env).returncode
        return rc
    finally:
        for c in reversed(children):
            try:
                if isinstance(c, int):
                    os.kill(c, signal.SIGTERM)
                else:
                    c.terminate()
                    c.wait(timeout=5)
            except Exception:
                pass
        shutil.rmtree(world, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--offline", action="store_true")
    ap.add_argument("--server", default="normal", choices=["normal", "hang", "slow", "none"])
    ap.add_argument("--no-wm", action="store_true")
    ap.add_argument("--no-bus", action="store_true")
    ap.add_argument("command", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    if args.command and args.command[0] == "--":
        args.command = args.command[1:]
    if not args.command:
        ap.error("no command")
    if os.environ.get("ZENTROPE_IN_TEST_WORLD") != "1":
        env = dict(os.environ, ZENTROPE_IN_TEST_WORLD="1")
        return subprocess.run(["unshare", "--mount", "--net", "--fork", "--", sys.executable,
                               os.path.abspath(__file__)] + sys.argv[1:], env=env).returncode
    return inside(args)


if __name__ == "__main__":
    sys.exit(main())
