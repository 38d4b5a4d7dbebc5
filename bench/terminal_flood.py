#!/usr/bin/env python3
"""Terminal mode under a flood, against picocom on the same flood in one run.

Usage: bench/terminal_flood.py [build-dir] [--rounds N] [--megabytes M]
       (defaults: build, 5 rounds, 20 MB)

Each program runs in a tmux pane of 80x25 with its port on the slave of a
pseudo-terminal whose master this script holds. The flood is lines of 79
characters and CR LF; its last line carries a marker that appears nowhere
before. Time runs from the first byte written until the marker shows on the
pane's screen (capture-pane, looked at every few milliseconds). zav runs with
capture off; picocom passes every byte to its terminal. Rounds alternate
between the two; the best and the median of each are printed.

Then, on zav alone:
- capture: a 600 KB flood with CAPTURE ON, saved with CAPTURE OFF; the file
  must equal the flood byte for byte;
- idle: the CPU ticks (utime + stime of /proc/PID/stat, all threads) that
  zav uses in 20 s of terminal mode with nothing received and no key.

Installs tmux and picocom from Debian's packages when missing. Prints
figures and the load average; passes or fails nothing (a capture mismatch
is reported). On a busy machine run it under `nice -n 19`: both programs and
tmux then share the same priority.
"""
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

POLL_SECONDS = 0.005
READY_LIMIT = 30.0
FLOOD_LIMIT = 300.0
IDLE_SECONDS = 20.0
CAPTURE_BYTES = 600 * 1000
BANNER = "-- Dumb Terminal - Press ESC for commands --"


def ensure_packages(*names):
    missing = [n for n in names if not shutil.which(n)]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-q"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q"] + missing, check=True, env=env)


def flood_text(size, marker):
    """Lines of 79 characters and CR LF, about `size` bytes, the last one
    holding `marker`."""
    lines = []
    total = 0
    number = 0
    while total < size - 81:
        line = f"line {number:07d} "
        line += chr(ord("a") + number % 26) * (79 - len(line))
        lines.append(line + "\r\n")
        total += 81
        number += 1
    lines.append(marker.ljust(79, "=") + "\r\n")
    return "".join(lines).encode()


class Pane:
    """One program in a detached 80x25 tmux pane of its own server."""

    count = 0

    def __init__(self, command):
        Pane.count += 1
        self.socket = f"zav-flood-{os.getpid()}-{Pane.count}"
        self.tmux(["new-session", "-d", "-x", "80", "-y", "25", command])

    def tmux(self, arguments):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + arguments,
                              capture_output=True, text=True, errors="replace").stdout

    def keys(self, *keys):
        self.tmux(["send-keys"] + list(keys))

    def type(self, text):
        self.tmux(["send-keys", "-l", text])

    def screen(self):
        return self.tmux(["capture-pane", "-p"])

    def pid(self):
        return int(self.tmux(["display-message", "-p", "#{pane_pid}"]).strip())

    def await_text(self, text, limit=READY_LIMIT, after=None):
        """Seconds until `text` is on the screen (after the last `after`)."""
        start = time.perf_counter()
        while True:
            screen = self.screen()
            if after is not None:
                at = screen.rfind(after)
                screen = screen[at + len(after):] if at >= 0 else ""
            if text in screen:
                return time.perf_counter()
            if time.perf_counter() - start > limit:
                sys.exit(f"never saw {text!r}; the screen:\n{self.screen()}")
            time.sleep(POLL_SECONDS)

    def await_cursor_after(self, prefix):
        """Waits until the cursor stands right after `prefix` at the start of its row."""
        start = time.perf_counter()
        while True:
            x, y = map(int, self.tmux(["display-message", "-p", "#{cursor_x} #{cursor_y}"]).split())
            rows = self.tmux(["capture-pane", "-p", "-N"]).split("\n")
            if x == len(prefix) and y < len(rows) and rows[y][:x] == prefix:
                return
            if time.perf_counter() - start > READY_LIMIT:
                sys.exit(f"never saw the cursor after {prefix!r}; the screen:\n{self.screen()}")
            time.sleep(POLL_SECONDS)

    def close(self):
        """Ends the server and waits until the program has gone: one that
        restores its port's settings on the way out must be done before the
        next program sets them."""
        try:
            pid = self.pid()
        except ValueError:  # the pane is gone already
            pid = None
        self.tmux(["kill-server"])
        if pid is None:
            return
        start = time.perf_counter()
        while os.path.exists(f"/proc/{pid}") and time.perf_counter() - start < READY_LIMIT:
            time.sleep(POLL_SECONDS)


class Line:
    """A pseudo-terminal: the program opens the slave, the flood goes into
    the master; whatever the program sends back (XON/XOFF) is thrown away."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        os.set_blocking(self.master, False)

    def write_all(self, data):
        """Writes `data`; returns the time of the first byte written."""
        first = None
        view = memoryview(data)
        while view:
            readable, writable, _ = select.select([self.master], [self.master], [], 1.0)
            if readable:
                try:
                    os.read(self.master, 4096)
                except BlockingIOError:
                    pass
            if writable:
                try:
                    n = os.write(self.master, view[:65536])
                except BlockingIOError:
                    continue
                if first is None:
                    first = time.perf_counter()
                view = view[n:]
        return first

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def started(command, until_ready):
    """A pane running `command`, once `until_ready(pane)` has returned; a
    pane that never gets ready is ended before the script stops."""
    pane = Pane(command)
    try:
        until_ready(pane)
    except BaseException:
        pane.close()
        raise
    return pane


def zav_in_terminal_mode(zav, line):
    def enter_terminal_mode(pane):
        pane.await_cursor_after("zav> ")
        pane.type("com 1")
        pane.keys("Enter")
        pane.type("term")
        pane.keys("Enter")
        pane.await_text(BANNER)

    return started(f"exec env ZAV_COM1={line.path} {zav}", enter_terminal_mode)


def picocom_ready(picocom, line):
    return started(f"exec {picocom} -b 115200 {line.path}",
                   lambda pane: pane.await_text("Terminal ready"))


def timed_flood(pane, line, data, marker):
    """Seconds from the first byte written until `marker` is on the screen."""
    first = []
    writer = threading.Thread(target=lambda: first.append(line.write_all(data)))
    writer.start()
    shown = pane.await_text(marker, limit=FLOOD_LIMIT)
    writer.join()
    return shown - first[0]


def flood_round(start_pane, program, line, megabytes, round_number):
    marker = f"END-OF-FLOOD-{round_number}-{os.getpid()}"
    data = flood_text(int(megabytes * 1e6), marker)
    pane = start_pane(program, line)
    try:
        seconds = timed_flood(pane, line, data, marker)
    finally:
        pane.close()
    return len(data) / 1e6 / seconds


def prompt_command(pane, command):
    pane.keys("Escape")
    pane.await_cursor_after("dt> ")
    pane.type(command)
    pane.keys("Enter")


def capture_check(zav, line):
    folder = tempfile.mkdtemp(prefix="zavflood")
    saved = os.path.join(folder, "flood.cap")
    marker = f"END-OF-CAPTURE-{os.getpid()}"
    data = flood_text(CAPTURE_BYTES, marker)
    pane = zav_in_terminal_mode(zav, line)
    try:
        prompt_command(pane, "capture on")
        pane.await_text("Capture:ON ")
        timed_flood(pane, line, data, marker)
        prompt_command(pane, "capture off")
        pane.await_text("Filename:")
        pane.type(saved)
        pane.keys("Enter")
        pane.await_text("Capture:OFF")
    finally:
        pane.close()
    with open(saved, "rb") as f:
        captured = f.read()
    shutil.rmtree(folder)
    return len(data), captured == data, len(captured)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def idle_ticks(zav, line):
    pane = zav_in_terminal_mode(zav, line)
    try:
        pid = pane.pid()
        before = cpu_ticks(pid)
        time.sleep(IDLE_SECONDS)
        return cpu_ticks(pid) - before
    finally:
        pane.close()


def arguments():
    build, rounds, megabytes = "build", 5, 20.0
    args = sys.argv[1:]
    while args:
        a = args.pop(0)
        if a == "--rounds":
            rounds = int(args.pop(0))
        elif a == "--megabytes":
            megabytes = float(args.pop(0))
        else:
            build = a
    return os.path.abspath(build), rounds, megabytes


def summary(name, rates):
    return (f"  {name:8s} best {max(rates):7.1f} MB/s   median {statistics.median(rates):7.1f} MB/s"
            f"   ({', '.join(f'{r:.1f}' for r in rates)})")


def main():
    build, rounds, megabytes = arguments()
    zav = os.path.join(build, "zav")
    if not os.access(zav, os.X_OK):
        sys.exit(f"{zav} not found: build it first")
    ensure_packages("tmux", "picocom")
    picocom = shutil.which("picocom")
    print(f"load average at start: {' '.join(open('/proc/loadavg').read().split()[:3])}")
    line = Line()
    zav_rates, picocom_rates = [], []
    for r in range(rounds):
        zav_rates.append(flood_round(zav_in_terminal_mode, zav, line, megabytes, 2 * r))
        picocom_rates.append(flood_round(picocom_ready, picocom, line, megabytes, 2 * r + 1))
    print(f"{megabytes:g} MB flood of 79-character lines into an 80x25 tmux pane, "
          f"first byte to last line on screen, {rounds} rounds each:")
    print(summary("zav", zav_rates))
    print(summary("picocom", picocom_rates))
    print(f"  zav / picocom: best {max(zav_rates) / max(picocom_rates):.2f}   "
          f"median {statistics.median(zav_rates) / statistics.median(picocom_rates):.2f}")
    size, equal, captured = capture_check(zav, line)
    print(f"capture of a {size}-byte flood: saved file {captured} bytes, "
          f"{'equal to the flood' if equal else 'DIFFERENT from the flood'}")
    ticks = idle_ticks(zav, line)
    print(f"CPU in {IDLE_SECONDS:g} s idle in terminal mode: {ticks} ticks "
          f"({os.sysconf('SC_CLK_TCK')} a second)")
    print(f"load average at end: {' '.join(open('/proc/loadavg').read().split()[:3])}")
    line.close()


if __name__ == "__main__":
    main()
