#!/usr/bin/env python3
"""The reference for bench_export: the rows Tarvique writes to an Excel workbook, written
with the xlsxwriter module in its constant-memory mode. Usage: reference_xlsxwriter.py PATH COUNT
Writes a bold header 关键词, then the phrases 手机 价格0000000 ... one a row, as strings."""
import sys

import xlsxwriter


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    workbook = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = workbook.add_worksheet("关键词")
    sheet.set_column(0, 0, 40)
    sheet.write_string(0, 0, "关键词", workbook.add_format({"bold": True}))
    for i in range(count):
        sheet.write_string(i + 1, 0, f"手机 价格{i:07d}")
    workbook.close()


if __name__ == "__main__":
    main()
