#!/usr/bin/env python3
"""Prints a UTF-8 text as a C++ string literal of its CP932 bytes.

Usage: tools/sjis_literal.py 'テキスト'   (\\n, \\t and \\" in the argument mean LF, TAB and ")
Non-ASCII bytes become \\xNN escapes; the literal is split after an escape whenever the next
character is a hex digit, so an escape never swallows the byte after it.
"""
import sys

def literal(text: str) -> str:
    data = text.encode("cp932")
    out = ['"']
    after_escape = False
    for b in data:
        c = chr(b)
        if b >= 0x80 or b < 0x20 and c not in "\n\t":
            out.append("\\x%02x" % b)
            after_escape = True
            continue
        if after_escape and c in "0123456789abcdefABCDEF":
            out.append('" "')
        after_escape = False
        if c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif c == '"':
            out.append('\\"')
        elif c == "\\":
            out.append("\\\\")
        else:
            out.append(c)
    out.append('"')
    return "".join(out)

if __name__ == "__main__":
    arg = sys.argv[1].replace("\\n", "\n").replace("\\t", "\t").replace('\\"', '"')
    print(literal(arg))
    print("// %d bytes" % len(arg.encode("cp932")), file=sys.stderr)
