"""Reads an .xls file with xlrd (the independent reader of the tests) and
prints it as JSON: every sheet with its name, size and cells. Each cell is
[type, value] with xlrd's type names; date cells give their date tuple, and
the sheet's "dateFormats" the number formats its date cells are shown in.
With --edges N only the first N rows and the last row of each sheet are
listed (for very long sheets)."""
import json
import sys

import xlrd

TYPES = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "boolean", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_BLANK: "blank"}


def cell(book, c):
    if c.ctype == xlrd.XL_CELL_DATE:
        return ["date", list(xlrd.xldate_as_tuple(c.value, book.datemode))]
    return [TYPES[c.ctype], c.value]


def date_formats(book, sheet):
    formats = set()
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            if sheet.cell_type(r, c) == xlrd.XL_CELL_DATE:
                xf = book.xf_list[sheet.cell_xf_index(r, c)]
                formats.add(book.format_map[xf.format_key].format_str)
    return sorted(formats)


def main():
    path = sys.argv[1]
    edges = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[2] == "--edges" else None
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for sheet in book.sheets():
        rows = range(sheet.nrows)
        if edges is not None and sheet.nrows > edges + 1:
            rows = list(range(edges)) + [sheet.nrows - 1]
        sheets.append({
            "name": sheet.name, "nrows": sheet.nrows, "ncols": sheet.ncols,
            "rows": {str(r): [cell(book, sheet.cell(r, c)) for c in range(sheet.ncols)] for r in rows},
            "widths": [sheet.colinfo_map[c].width if c in sheet.colinfo_map else 0
                       for c in range(sheet.ncols)],
            "dateFormats": date_formats(book, sheet),
        })
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


main()
