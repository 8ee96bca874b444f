#!/usr/bin/env python3
"""Reference for tarvique-cli: the same bytes, written by a plain Python script.

Usage: reference_cli.py MAIN K KEYWORD_FILE OUTPUT
Writes every phrase "MAIN kw1 .. kwK" in UTF-8, CR LF after each, as tarvique-cli -e utf-8 does.
"""
import itertools
import sys


def main():
    main_keyword, k, keyword_file, output = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    with open(keyword_file, encoding="utf-8") as f:
        keywords = [line.rstrip("\n") for line in f if line.rstrip("\n") not in ("", " ")]
    with open(output, "w", encoding="utf-8", newline="") as out:
        for combo in itertools.combinations(keywords, k):
            out.write(f"{main_keyword} {' '.join(combo)}\r\n")


if __name__ == "__main__":
    main()
