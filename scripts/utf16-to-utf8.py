#!/usr/bin/env python3
"""utf16-to-utf8.py: copies UTF-16 text (with or without a byte-order mark,
little-endian without one) from standard input to standard output as UTF-8,
line ends CR LF as LF, as it arrives, so that a reader sees each line as soon
as it is written. Code units that pair into no character pass through as
they are, so nothing of a name is lost or replaced."""
import codecs
import os
import sys


def main():
    decoder = codecs.getincrementaldecoder("utf-16-le")("surrogatepass")
    out = sys.stdout.buffer
    first, held = True, ""
    while True:
        chunk = os.read(0, 65536)
        text = held + decoder.decode(chunk, final=not chunk)
        if first and text:
            first = False
            if text.startswith("\ufeff"):
                text = text[1:]
        # A CR at the end may be the first half of a CR LF still to come.
        held = ""
        if chunk and text.endswith("\r"):
            text, held = text[:-1], "\r"
        if text:
            out.write(text.replace("\r\n", "\n").encode("utf-8", "surrogatepass"))
            out.flush()
        if not chunk:
            break


if __name__ == "__main__":
    main()
