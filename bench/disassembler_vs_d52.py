#!/usr/bin/env python3
"""The disassembler core against d52 on the same 64 KiB of random bytes.

Usage: bench/disassembler_vs_d52.py [build-dir]   (default: build)

Installs d52 from Debian's packages when it is missing, writes a 64 KiB
image of random bytes (fixed seed), and in one run:
  - times `d52 -b` (and `d52 -b -d`, which also lists addresses and bytes) as
    whole processes, median of 25 each;
  - times our core over the same image, median of 25 (build-dir's
    bench/disassemble_image, which also writes our listing);
  - compares the two listings line by line at every address where both start
    an instruction: length, bytes, mnemonic and operands must agree. Numbers
    are compared by value; a register or bit that either side writes by name
    counts as agreeing only when the other side names it too or gives no
    number for it (the two programs know different register sets).
Prints figures and the ratio; exits 1 when a listing line disagrees.
"""
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 25
IMAGE_SIZE = 0x10000


def ensure_d52():
    if shutil.which("d52"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-q"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "d52"], check=True, env=env)


def median_process_ms(command, cwd):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


# --- Reading the two listings -------------------------------------------

# d52 -d: "label:\tMNEM\toperands\t\t; aaaa   bb bb bb   ascii"
D52_LINE = re.compile(r"^(?:\w+:)?\t(\w+)\t?([^;\t]*)\t*; ([0-9a-f]{4})   ((?:[0-9a-f]{2} )+)")
# ours: "aaaa  bbbbbb  MNEM  operands"
OUR_LINE = re.compile(r"^([0-9A-F]{4})  ([0-9A-F]{2,6}) +(db A5|\S+) *(.*)$")


def read_d52(path):
    lines = {}
    with open(path, encoding="latin-1") as listing:
        for text in listing:
            m = D52_LINE.match(text)
            if m:
                mnemonic, operands, address, data = m.groups()
                lines[int(address, 16)] = (data.split(), mnemonic.upper(), operands.strip())
    return lines


def read_ours(path):
    lines = {}
    with open(path) as listing:
        for text in listing:
            m = OUR_LINE.match(text.rstrip("\n"))
            if m:
                address, data, mnemonic, operands = m.groups()
                pairs = [data[i:i + 2].lower() for i in range(0, len(data), 2)]
                lines[int(address, 16)] = (pairs, mnemonic.upper(), operands.strip())
    return lines


# --- Comparing operands ---------------------------------------------------

FIXED = {"A", "AB", "C", "DPTR", "@DPTR", "@A+DPTR", "@A+PC", "@R0", "@R1"} | {
    f"R{n}" for n in range(8)}


def number(text):
    """The value of a number or a d52 label (X1234, with +n or -n), else None."""
    m = re.fullmatch(r"X([0-9A-F]{4})([+-]\d+)?", text)
    if m:
        return int(m.group(1), 16) + int(m.group(2) or 0)
    m = re.fullmatch(r"\(?([0-9][0-9A-F]*)H\)?", text)
    if m:
        return int(m.group(1), 16)
    if re.fullmatch(r"\d+", text):
        return int(text)
    m = re.fullmatch(r"([0-9][0-9A-F]*)H\.([0-7])", text)
    if m and 0x20 <= int(m.group(1), 16) < 0x30:
        # d52 writes a bit of the bit-addressable RAM as its byte and bit.
        return (int(m.group(1), 16) - 0x20) * 8 + int(m.group(2))
    return None


def operand_verdict(ours, theirs):
    """'same', 'named' (a register name on a side) or 'different'."""
    ours, theirs = ours.upper(), theirs.upper()
    for prefix in "#/":
        if ours.startswith(prefix) != theirs.startswith(prefix):
            return "different"
        if ours.startswith(prefix):
            ours, theirs = ours[1:], theirs[1:]
    if ours == theirs:
        return "same"
    if ours in FIXED or theirs in FIXED:
        return "different"
    a, b = number(ours), number(theirs)
    if a is not None and b is not None:
        return "same" if a == b else "different"
    return "named"


def compare(ours, theirs):
    counts = {"lines": 0, "same": 0, "named": 0, "different": 0, "skipped": 0}
    faults = []
    for address in sorted(set(ours) & set(theirs)):
        our_bytes, our_mnemonic, our_operands = ours[address]
        d52_bytes, d52_mnemonic, d52_operands = theirs[address]
        if our_mnemonic == "DB A5" or d52_mnemonic == "DB":
            counts["skipped"] += 1  # an opcode one of them does not know
            continue
        counts["lines"] += 1
        a = [o for o in our_operands.split(",") if o]
        b = [o for o in d52_operands.split(",") if o]
        verdicts = [operand_verdict(x, y) for x, y in zip(a, b)]
        if (our_bytes != d52_bytes or our_mnemonic != d52_mnemonic or len(a) != len(b)
                or "different" in verdicts):
            counts["different"] += 1
            faults.append(f"{address:04X}: ours {ours[address]} d52 {theirs[address]}")
        for v in verdicts:
            counts[v] += 1
    return counts, faults


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    tool = os.path.join(build, "bench", "disassemble_image")
    if not os.access(tool, os.X_OK):
        sys.exit(f"{tool} not found: build the target disassemble_image first")
    ensure_d52()
    with tempfile.TemporaryDirectory() as folder:
        image = os.path.join(folder, "random.bin")
        with open(image, "wb") as f:
            f.write(random.Random(8051).randbytes(IMAGE_SIZE))
        d52_ms = median_process_ms(["d52", "-b", "random"], folder)
        d52_d_ms = median_process_ms(["d52", "-b", "-d", "random"], folder)
        ours_listing = os.path.join(folder, "ours.lst")
        our_process_ms = median_process_ms([tool, image, ours_listing, "1"], folder)
        core = subprocess.run([tool, image, ours_listing, str(RUNS)], check=True,
                              capture_output=True, text=True).stdout
        core_ms = float(core.split()[1])
        counts, faults = compare(read_ours(ours_listing), read_d52(os.path.join(folder, "random.d52")))

    print(f"64 KiB of random bytes, median of {RUNS} runs each")
    print(f"  d52 -b             (whole process) {d52_ms:8.2f} ms")
    print(f"  d52 -b -d          (whole process) {d52_d_ms:8.2f} ms")
    print(f"  disassemble_image  (whole process) {our_process_ms:8.2f} ms")
    print(f"  our core           (all lines)     {core_ms:8.2f} ms")
    print(f"  core / d52 -b: {core_ms / d52_ms:.2f}   whole process / d52 -b: "
          f"{our_process_ms / d52_ms:.2f}")
    print(f"listings: {counts['lines']} lines compared ({counts['skipped']} where one side "
          f"has no opcode), operands {counts['same']} same, {counts['named']} named by a "
          f"register set, {counts['different']} lines differ")
    for fault in faults[:20]:
        print("  " + fault)
    return 1 if faults or counts["lines"] == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
