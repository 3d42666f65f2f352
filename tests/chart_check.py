#!/usr/bin/env python3
"""Checks of stagger-plan's SVG charts and of their pictures, for
chart_browser_test.sh. Each check prints "ok: ..." or "FAILED: ...".

  chart_check.py svg CHART.svg KIND...   the chart is XML, names both axes
                                         of each panel and holds texts of
                                         each KIND (a class: worst, spike...)
  chart_check.py page PAGE.html CHART.svg...
                                         writes a page holding the charts
                                         that measures each text in place
  chart_check.py layout DUMP CHART.svg...
                                         the page as the browser left it:
                                         no text leaves its chart or covers
                                         another
  chart_check.py png PICTURE.png WIDTH HEIGHT
                                         the picture has that size and is
                                         drawn: not blank, with colour
"""
import html
import json
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zlib

SVG = "{http://www.w3.org/2000/svg}"
failures = 0


def check(what, good, detail=""):
    global failures
    if good:
        print("ok: " + what)
    else:
        failures += 1
        print("FAILED: " + what + (": " + detail if detail else ""))


def texts_of(root):
    return [(t.get("class", ""), "".join(t.itertext())) for t in root.iter(SVG + "text")]


def check_svg(path, kinds):
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as e:
        check(path + " is XML", False, str(e))
        return
    check(path + " is XML", root.tag == SVG + "svg", root.tag)
    texts = texts_of(root)
    x_titles = [t for kind, t in texts if kind == "axis-title x"]
    y_titles = [t for kind, t in texts if kind == "axis-title y"]
    check(path + ": every panel names both axes",
          len(x_titles) >= 1 and len(x_titles) == len(y_titles) and all(x_titles + y_titles),
          "x: %r, y: %r" % (x_titles, y_titles))
    check(path + ": every axis title gives a unit",
          all(re.search(r"\((s|machines|UTC)\)|\bin [0-9]+ (s|min|h|days?)$", t) for t in x_titles + y_titles),
          "%r" % (x_titles + y_titles))
    ticks = [t for kind, t in texts if kind.startswith("tick")]
    check(path + ": the axes have ticks", len(ticks) >= 2 * len(x_titles), "%r" % ticks)
    for kind in kinds:
        found = [t for k, t in texts if k == kind]
        check(path + ": holds a " + kind + " label", found and all(found), "%r" % found)
        if kind in ("worst", "mix-zero"):
            rules = [r for r in root.iter(SVG + "line") if r.get("class") == "rule " + kind]
            check(path + ": draws a " + kind + " rule", len(rules) >= 1)


# Each chart's size, and each text's box in it, as the browser lays them out.
MEASURE = """
<script>
const charts = [];
for (const svg of document.querySelectorAll("svg")) {
  const frame = svg.getBoundingClientRect();
  const texts = [];
  for (const t of svg.querySelectorAll("text")) {
    const b = t.getBoundingClientRect();
    texts.push([b.left - frame.left, b.top - frame.top, b.right - frame.left, b.bottom - frame.top,
                t.textContent]);
  }
  charts.push({width: frame.width, height: frame.height, texts: texts});
}
const out = document.createElement("pre");
out.id = "measured";
out.textContent = JSON.stringify(charts);
document.body.appendChild(out);
</script>
"""


def write_page(page, charts):
    body = []
    for chart in charts:
        with open(chart, encoding="utf-8") as f:
            body.append("<div>" + re.sub(r"^<\?xml[^>]*\?>\s*", "", f.read()) + "</div>")
    with open(page, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                "<body style=\"margin:0\">" + "\n".join(body) + MEASURE + "</body></html>")


def check_layout(dump, charts):
    with open(dump, encoding="utf-8") as f:
        found = re.search(r'<pre id="measured">(.*?)</pre>', f.read(), re.S)
    check("the browser measured the charts", found is not None)
    if found is None:
        return
    measured = json.loads(html.unescape(found.group(1)))
    check("the browser laid out every chart", len(measured) == len(charts), "%d of %d" % (len(measured), len(charts)))
    for name, chart in zip(charts, measured):
        width, height, texts = chart["width"], chart["height"], chart["texts"]
        outside = [t[4] for t in texts if t[0] < -0.5 or t[1] < -0.5 or t[2] > width + 0.5 or t[3] > height + 0.5]
        check(name + ": every text within the picture", not outside, "%r" % outside[:5])
        covering = []
        for i, a in enumerate(texts):
            for b in texts[i + 1:]:
                if min(a[2], b[2]) - max(a[0], b[0]) > 1 and min(a[3], b[3]) - max(a[1], b[1]) > 1:
                    covering.append((a[4], b[4]))
        check(name + ": no text covers another", not covering, "%r" % covering[:5])


def unfiltered(kind, line, previous, step):
    """A PNG scanline with its filter undone, given the one above."""
    n = len(line)
    if kind == 1:
        for x in range(step, n):
            line[x] = (line[x] + line[x - step]) & 0xFF
    elif kind == 2:
        line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
    elif kind == 3:
        for x in range(n):
            line[x] = (line[x] + ((line[x - step] if x >= step else 0) + previous[x]) // 2) & 0xFF
    elif kind == 4:
        for x in range(step):
            line[x] = (line[x] + previous[x]) & 0xFF
        for x in range(step, n):
            a, b, c = line[x - step], previous[x], previous[x - step]
            if a == c:  # the predictor is then b
                line[x] = (line[x] + b) & 0xFF
                continue
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
    return line


def png_rows(path):
    """The size of an 8-bit RGB or RGBA PNG and its rows, each as its red,
    green and blue bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError("depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
    raw, stride = zlib.decompress(b"".join(chunks)), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        line = unfiltered(raw[start], bytearray(raw[start + 1:start + 1 + stride]), previous, channels)
        rows.append((line[0::channels], line[1::channels], line[2::channels]))
        previous = line
    return width, height, rows


# Bytes below 200 as 1, the rest as 0: dark enough to be drawn.
DARK = bytes(1 if v < 200 else 0 for v in range(256))


def check_png(path, width, height):
    try:
        w, h, rows = png_rows(path)
    except (OSError, ValueError, zlib.error, TypeError) as e:
        check(path + " is a PNG", False, str(e))
        return
    check(path + ": %dx%d" % (width, height), (w, h) == (width, height), "%dx%d" % (w, h))
    # Every fourth row is enough to tell.
    rows = rows[::4]
    pixels = w * len(rows)
    drawn = sum(bytes(r).translate(DARK).count(1) for r, _, _ in rows)
    coloured = sum(1 for r, g, b in rows for p in zip(r, g, b) if max(p) - min(p) > 60)
    check(path + ": not blank", drawn > pixels // 100, "%d of %d pixels drawn" % (drawn, pixels))
    check(path + ": in colour", coloured > pixels // 200, "%d coloured pixels" % coloured)


def main(args):
    if args[0] == "svg":
        check_svg(args[1], args[2:])
    elif args[0] == "page":
        write_page(args[1], args[2:])
    elif args[0] == "layout":
        check_layout(args[1], args[2:])
    elif args[0] == "png":
        check_png(args[1], int(args[2]), int(args[3]))
    else:
        sys.exit(__doc__)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
