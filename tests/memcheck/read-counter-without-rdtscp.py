#!/usr/bin/env python3
"""Copies a shared library with each `rdtscp; shl rdx, 32; or rax, rdx` (a timer reading the
processor's time-stamp counter) turned into `rdtsc; nop; shl rdx, 32; or rax, rdx`.

valgrind refuses rdtscp on processors that do not list it, as some virtual machines' do not,
and stops the program with SIGILL. libhwy, which libavcodec loads through libjxl, reads its
timer that way as it loads, before any of our code runs. Both instructions read the same
counter; rdtscp also writes rcx, which these sequences mark as clobbered and never read.

    read-counter-without-rdtscp.py SOURCE DESTINATION
"""
import os
import sys

READ = bytes.fromhex("0f01f9" "48c1e220" "4809d0")
PATCHED = bytes.fromhex("0f3190" "48c1e220" "4809d0")

source, destination = sys.argv[1], sys.argv[2]
with open(source, "rb") as f:
    code = f.read()
count = code.count(READ)
temporary = destination + ".part"
with open(temporary, "wb") as f:
    f.write(code.replace(READ, PATCHED))
os.replace(temporary, destination)
print(f"{destination}: {count} counter readings without rdtscp")
