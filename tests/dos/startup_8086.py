#!/usr/bin/env python3
"""The DOS program's code up to its processor check must run on an 8086:
every instruction from the entry to ProcessorChecked, as the linked program
holds it, is an 8086 instruction. Fails on a 32-bit operand or address
(66h, 67h), FS or GS (64h, 65h), a two-byte opcode (0Fh, 286 and later) and
the 186's additions (PUSHA, POPA, BOUND, PUSH and IMUL with an immediate,
INS, OUTS, shifts by an immediate, ENTER, LEAVE).

  startup_8086.py KALDRO.elf
"""
import re
import subprocess
import sys

NOT_8086 = {0x66, 0x67, 0x64, 0x65, 0x0F, 0x60, 0x61, 0x62, 0x68, 0x69, 0x6A, 0x6B,
            0x6C, 0x6D, 0x6E, 0x6F, 0xC0, 0xC1, 0xC8, 0xC9}
PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}


def symbols(elf):
    found = {}
    for line in subprocess.run(["nm", elf], check=True, capture_output=True, text=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 3:
            found[fields[2]] = int(fields[0], 16)
    return found


def instructions(elf, start, stop):
    out = subprocess.run(["objdump", "-d", "-z", "-m", "i8086", "--start-address=%#x" % start,
                          "--stop-address=%#x" % stop, elf], check=True, capture_output=True, text=True).stdout
    insns = []
    for line in out.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*(?:\t(.*))?$", line)
        if not m:
            continue
        data = bytes.fromhex(m.group(2).replace(" ", ""))
        if m.group(3) is None and insns:  # more bytes of the instruction above
            insns[-1] = (insns[-1][0], insns[-1][1] + data, insns[-1][2])
        else:
            insns.append((int(m.group(1), 16), data, m.group(3)))
    return insns


def main():
    elf = sys.argv[1]
    sym = symbols(elf)
    for name in ("_start", "StartUp", "ProcessorChecked", "ExecLiveBytes"):
        if name not in sym:
            sys.exit("startup_8086: %s not found in %s" % (name, elf))
    # The entry's short jump over the info block, the jump at its end, and
    # the check itself.
    ranges = [(sym["_start"], sym["_start"] + 2), (sym["ExecLiveBytes"] + 2, sym["ExecLiveBytes"] + 5),
              (sym["StartUp"], sym["ProcessorChecked"])]
    bad, count = [], 0
    for start, stop in ranges:
        for address, data, text in instructions(elf, start, stop):
            count += 1
            opcode = next((b for b in data if b not in PREFIXES), None)
            if "(bad)" in text or any(b in NOT_8086 for b in data[:1]) or opcode in NOT_8086:
                bad.append("%04x: %s  %s" % (address, data.hex(" "), text))
    if count < 20:
        sys.exit("startup_8086: only %d instructions before ProcessorChecked: is the check there?" % count)
    if bad:
        print("Not 8086 instructions before the processor check:\n  " + "\n  ".join(bad), file=sys.stderr)
        sys.exit(1)
    print("startup_8086: %d instructions up to the processor check, all 8086" % count)


if __name__ == "__main__":
    main()
