#!/usr/bin/env python3
"""A stand-in for the LED adapter of the Windows program under Wine: a pseudo-terminal whose
slave side Wine opens as a COM port, and the WS2812 colours decoded from what it received.

  pty-line.py hold LINK CAPTURE   makes LINK point at a new pseudo-terminal's slave and appends
                                  every byte written to it to CAPTURE, until SIGTERM
  pty-line.py decode CAPTURE      prints one line per LED: "r g b"; fails on a byte that is not
                                  a WS2812 line byte or a cut LED
"""
import os
import signal
import sys

BYTES_PER_LED = 8


def hold(link, capture):
    master, slave = os.openpty()
    # The slave stays open here too, so that Wine closing its side never hangs the line up.
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(slave), link)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with open(capture, "ab", buffering=0) as out:
        while True:
            out.write(os.read(master, 4096))


def line_bits(byte):
    """The three WS2812 bits of one byte on the 7N1 line with TX inverted: data bits 1 and 4
    are always 1 and bits 2 and 5 always 0; bits 0, 3 and 6 carry the inverted WS2812 bits."""
    byte &= 0x7F  # the eighth bit never leaves a 7-bit line
    if byte & 0x36 != 0x12:
        raise ValueError(f"0x{byte:02X} is not a WS2812 line byte")
    return [1 - (byte & 1), 1 - ((byte >> 3) & 1), 1 - ((byte >> 6) & 1)]


def decode(capture):
    data = open(capture, "rb").read()
    if len(data) % BYTES_PER_LED:
        raise ValueError(f"{len(data)} bytes is no whole number of LEDs")
    for start in range(0, len(data), BYTES_PER_LED):
        bits = [b for byte in data[start:start + BYTES_PER_LED] for b in line_bits(byte)]
        word = int("".join(map(str, bits)), 2)
        green, red, blue = (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF
        print(red, green, blue)


if __name__ == "__main__":
    if sys.argv[1:2] == ["hold"] and len(sys.argv) == 4:
        hold(sys.argv[2], sys.argv[3])
    elif sys.argv[1:2] == ["decode"] and len(sys.argv) == 3:
        decode(sys.argv[2])
    else:
        sys.exit(__doc__)
