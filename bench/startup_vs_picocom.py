#!/usr/bin/env python3
"""Start-up time of zav against picocom's, side by side in one run.

Usage: bench/startup_vs_picocom.py [build-dir]   (default: build)

Installs picocom from Debian's packages when it is missing. Each program is
started on a pseudo-terminal of 80x25, as at a terminal; the time runs from
the fork that starts it to the moment its ready text arrives: zav's first
"zav> " prompt, picocom's "Terminal ready" (its port is the slave of another
pseudo-terminal pair). The two programs are started in turn, 25 times each;
the medians and their ratio are printed, with the fastest runs beside them,
and the processor time each used up to then (user and system, from the
kernel's account of the process): on a loaded machine the wall time waits
for other work too, the processor time much less. The load average is
printed with them. Prints figures; passes or fails nothing.
"""
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import termios
import time

RUNS = 25
ROWS, COLUMNS = 25, 80


def ensure_picocom():
    if shutil.which("picocom"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-q"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "picocom"], check=True, env=env)


def start_on_terminal(argv, env):
    """Starts argv on a new 80x25 pseudo-terminal; returns (pid, master, start)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.execve(argv[0], argv, env)
    os.close(slave)
    return pid, master, start


def seconds_to_text(argv, marker, env, limit=5.0):
    """(seconds from the start of argv until `marker` is on its terminal,
    processor seconds it used until it was stopped right after)."""
    pid, master, start = start_on_terminal(argv, env)
    seen = b""
    elapsed = None
    try:
        while time.perf_counter() - start < limit:
            ready, _, _ = select.select([master], [], [], limit)
            if not ready:
                break
            try:
                seen += os.read(master, 4096)
            except OSError:
                break
            if marker in seen:
                elapsed = time.perf_counter() - start
                break
    finally:
        os.kill(pid, signal.SIGKILL)
        _, _, usage = os.wait4(pid, 0)
        os.close(master)
    if elapsed is None:
        sys.exit(f"{argv[0]} never showed {marker!r}; it wrote {seen[-200:]!r}")
    return elapsed, usage.ru_utime + usage.ru_stime


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    zav = os.path.join(build, "zav")
    if not os.access(zav, os.X_OK):
        sys.exit(f"{zav} not found: build it first")
    ensure_picocom()
    picocom = shutil.which("picocom")
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZAV_COM")}
    env["TERM"] = "xterm"
    # picocom's port: the slave of a pseudo-terminal pair kept open here.
    port_master, port_slave = os.openpty()
    port = os.ttyname(port_slave)
    picocom_argv = [picocom, "-b", "9600", port]
    runs = {"zav": [], "picocom": []}
    for _ in range(RUNS):
        runs["zav"].append(seconds_to_text([zav], b"zav> ", env))
        runs["picocom"].append(seconds_to_text(picocom_argv, b"Terminal ready", env))
    os.close(port_master)
    os.close(port_slave)
    figures = {}
    for name, measured in runs.items():
        wall = [w * 1000 for w, _ in measured]
        cpu = [c * 1000 for _, c in measured]
        # The fastest run shows the programs' own cost best on a busy machine.
        figures[name] = (statistics.median(wall), min(wall), statistics.median(cpu))
    z, p = figures["zav"], figures["picocom"]
    load = " ".join(f"{x:.2f}" for x in os.getloadavg())
    print(f"start-up on an 80x25 pseudo-terminal, {RUNS} runs each (load average {load})")
    print("                                  wall median (fastest)   processor median")
    print(f"  zav      to its first prompt   {z[0]:7.2f} ms ({z[1]:.2f})   {z[2]:7.2f} ms")
    print(f"  picocom  to 'Terminal ready'   {p[0]:7.2f} ms ({p[1]:.2f})   {p[2]:7.2f} ms")
    print(f"  zav / picocom: wall {z[0] / p[0]:.2f} ({z[1] / p[1]:.2f}), processor {z[2] / p[2]:.2f}")


if __name__ == "__main__":
    main()
