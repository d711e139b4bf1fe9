#!/usr/bin/env python3
"""Second launch against a bare D-Bus call, in a test world (run by run-second-launch.sh).

Starts the client as the running instance, waits until it owns its bus name, then times in turns:
  second   `zentrope-desktop zentrope://p/studio`: exec to exit of a second launch, which hands its
           command line to the running instance and exits
  gdbus    `gdbus call` of the same ExecuteCallback method with the same arguments
  linked   `linked_only`: the client's binary with its libraries and a main that returns at once
  true     `/bin/true`: what starting any process costs here
and prints medians and spreads.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

NAME = "app.zentrope.desktop.SingleInstance"
PATH = "/app/zentrope/desktop/SingleInstance"


def owned(env):
    r = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                        "--object-path", "/org/freedesktop/DBus", "--method",
                        "org.freedesktop.DBus.NameHasOwner", NAME],
                       env=env, capture_output=True, text=True)
    return "true" in r.stdout


def timed(argv, env):
    start = time.perf_counter()
    r = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = (time.perf_counter() - start) * 1000
    if r.returncode != 0:
        raise SystemExit("%s exited with %d" % (argv[0], r.returncode))
    return elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--rounds", type=int, default=20)
    args = ap.parse_args()
    env = dict(os.environ)
    client = os.path.join(args.bin, "zentrope-desktop")
    first = subprocess.Popen([client], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        end = time.time() + 20
        while not owned(env):
            if time.time() > end or first.poll() is not None:
                raise SystemExit("the first instance did not take its bus name")
            time.sleep(0.05)
        time.sleep(1.0)  # let it finish starting
        link = "zentrope://p/studio"
        # A second launch needs no display; without one it proves it does no toolkit work.
        headless = {k: v for k, v in env.items() if k != "DISPLAY"}
        sides = {
            "second": ([client, link], headless),
            "gdbus": (["gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH,
                       "--method", "org.SingleInstance.DBus.ExecuteCallback",
                       "['%s', '%s']" % (client, link), os.getcwd()], env),
            "linked": ([os.path.join(args.bin, "linked_only")], headless),
            "true": (["/bin/true"], env),
        }
        for argv, e in sides.values():
            timed(argv, e)  # one untimed turn each
        samples = {name: [] for name in sides}
        for _ in range(args.rounds):
            for name, (argv, e) in sides.items():
                samples[name].append(timed(argv, e))
        print("%d rounds, exec to exit" % args.rounds)
        print("%-8s %10s %10s %10s" % ("side", "median ms", "min ms", "max ms"))
        for name, values in samples.items():
            print("%-8s %10.1f %10.1f %10.1f" % (name, statistics.median(values), min(values),
                                                 max(values)))
        second = statistics.median(samples["second"])
        linked = statistics.median(samples["linked"])
        print("dynamic linking and loading: %.0f %% of a second launch" % (100 * linked / second))
    finally:
        first.terminate()
        try:
            first.wait(timeout=10)
        except subprocess.TimeoutExpired:
            first.kill()


if __name__ == "__main__":
    sys.exit(main())
