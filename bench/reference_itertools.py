#!/usr/bin/env python3
"""Reference: the numbered text of one scheme, built with a plain Python script.

Usage: reference_itertools.py MAIN K KEYWORD_FILE
Prints the seconds the build took and the MD5 of the text in UTF-8.
"""
import hashlib
import itertools
import sys
import time


def build(main, keywords, k):
    lines = []
    for number, combo in enumerate(itertools.combinations(keywords, k), start=1):
        lines.append(f"{number}. {main} {' '.join(combo)}")
    return "\n".join(lines)


def main():
    main_keyword, k, keyword_file = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(keyword_file, encoding="utf-8") as f:
        keywords = [line.rstrip("\n") for line in f if line.rstrip("\n") not in ("", " ")]
    start = time.perf_counter()
    text = build(main_keyword, keywords, k)
    seconds = time.perf_counter() - start
    print(f"{seconds:.6f} {hashlib.md5(text.encode('utf-8')).hexdigest()}")


if __name__ == "__main__":
    main()
