#!/usr/bin/env python3
"""Writes the pointer artwork resources/Cursors/*.svg.

Every file is a 32 x 32 square. The visible tip of each shape (the arrow's point, the
pointing finger's top centre, the text beam's middle) is placed exactly at the point the
drawing code expects it, given here as fractions of the square. Run again after changing a
shape: python3 scripts/make-cursor-art.py
"""
import math
import pathlib

BOX = 32.0
OUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "Cursors"

# Visible tips as fractions of the square (they match the drawing code's table).
ARROW_TIPS = {
    "cursor-1": (0.188, 0.113),
    "cursor-2": (0.423, 0.16),
    "cursor-3": (0.202, 0.119),
    "cursor-4": (0.165, 0.073),
    "cursor-5": (0.235, 0.046),
    "cursor-7": (0.323, 0.046),
    "cursor-8": (0.335, 0.129),
}
HAND_TIPS = {
    "cursor-hand": (0.40625, 0.125),
    "cursor-3-hand": (0.421875, 0.125),
    "cursor-4-hand": (0.40625, 0.125),
    "cursor-8-hand": (0.40625, 0.125),
}
BEAM_CENTRE = (0.5, 0.5)


def fmt(v):
    text = f"{v:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def points_path(points):
    return "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in points) + " Z"


def offset_polygon(points, distance):
    """The polygon grown outwards by `distance`, with sharp (mitred) corners."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n))
    sign = 1.0 if area > 0 else -1.0  # y points down: positive area turns clockwise on screen

    def shifted_line(a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        nx, ny = -dy / length * sign, dx / length * sign
        return (a[0] - nx * distance, a[1] - ny * distance), (dx, dy)

    grown = []
    for i in range(n):
        p1, d1 = shifted_line(points[i - 1], points[i])
        p2, d2 = shifted_line(points[i], points[(i + 1) % n])
        cross = d1[0] * d2[1] - d1[1] * d2[0]
        t = ((p2[0] - p1[0]) * d2[1] - (p2[1] - p1[1]) * d2[0]) / cross
        grown.append((p1[0] + d1[0] * t, p1[1] + d1[1] * t))
    return grown


def translate(points, dx, dy):
    return [(x + dx, y + dy) for x, y in points]


def gradient(name, top, bottom):
    return (f'<linearGradient id="{name}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def soft_shadow(path_data, dx=0.35, dy=1.1):
    """A soft drop shadow made of widening, fading copies (SVG filters are not available)."""
    layers = [(2.6, 0.05), (1.6, 0.08), (0.7, 0.12)]
    parts = [f'<g transform="translate({fmt(dx)} {fmt(dy)})" fill="#000000" stroke="#000000" stroke-linejoin="round">']
    for width, opacity in layers:
        parts.append(f'<path d="{path_data}" fill-opacity="0" stroke-width="{fmt(width)}" stroke-opacity="{fmt(opacity)}"/>')
    parts.append(f'<path d="{path_data}" fill-opacity="0.16" stroke="none"/>')
    parts.append("</g>")
    return "".join(parts)


def document(defs, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            f"<defs>{defs}</defs>\n{body}\n</svg>\n")


# Palettes: (fill gradient top, fill gradient bottom, outline colour).
BLACK = ("#3A3A3C", "#0B0B0C", "#FFFFFF")
WHITE = ("#FFFFFF", "#E4E6EB", "#111114")
BLUE = ("#4C8DFF", "#1F56D8", "#FFFFFF")
SLATE = ("#4A5568", "#1A202C", "#FFFFFF")
GRAPE = ("#B057FF", "#E0408A", "#FFFFFF")


# Arrow shapes, tip at the origin, pointing up and to the left.
CLASSIC = [(0, 0), (0, 16.2), (3.9, 12.6), (6.3, 18.2), (8.7, 17.2), (6.4, 11.7), (11.6, 11.6)]
NOTCHED = [(0, 0), (0, 16.6), (4.8, 12.6), (11.9, 12.1)]
SLIM = [(0, 0), (0, 15.2), (3.4, 11.9), (5.6, 16.8), (7.5, 16.0), (5.4, 11.1), (10.4, 10.9)]


def dart():
    axis = (math.cos(math.radians(62)), math.sin(math.radians(62)))
    normal = (axis[1], -axis[0])
    length, half, notch = 16.5, 6.2, 11.2
    return [(0, 0),
            (axis[0] * length + normal[0] * half, axis[1] * length + normal[1] * half),
            (axis[0] * notch, axis[1] * notch),
            (axis[0] * length - normal[0] * half, axis[1] * length - normal[1] * half)]


ARROWS = {
    "cursor-1": (CLASSIC, BLACK, 1.35),
    "cursor-2": (CLASSIC, WHITE, 1.1),
    "cursor-3": (NOTCHED, BLACK, 1.35),
    "cursor-4": (NOTCHED, BLUE, 1.35),
    "cursor-5": (SLIM, WHITE, 1.0),
    "cursor-7": (dart(), SLATE, 1.35),
    "cursor-8": (CLASSIC, GRAPE, 1.35),
}


def arrow_svg(name):
    shape, (top, bottom, outline), border = ARROWS[name]
    outer = offset_polygon(shape, border)
    # The outline's own point is the visible tip: move it onto the expected spot.
    tip = min(outer, key=lambda p: (p[1], p[0]))
    target = (ARROW_TIPS[name][0] * BOX, ARROW_TIPS[name][1] * BOX)
    dx, dy = target[0] - tip[0], target[1] - tip[1]
    outer_d = points_path(translate(outer, dx, dy))
    inner_d = points_path(translate(shape, dx, dy))
    body = (soft_shadow(outer_d)
            + f'\n<path d="{outer_d}" fill="{outline}"/>'
            + f'\n<path d="{inner_d}" fill="url(#fill)"/>')
    if outline == "#FFFFFF":
        # A faint inner light along the edges keeps dark fills from looking flat.
        body += (f'\n<path d="{inner_d}" fill="none" stroke="#FFFFFF" stroke-opacity="0.18" stroke-width="0.5"'
                 f' transform="translate(0.25 0.35)"/>')
    return document(gradient("fill", top, bottom), body)


def hand_path(r):
    """A pointing hand; the index finger's top centre is at (0, r) so that an outline of
    half-width r puts the outer top centre at the origin."""
    f = 2.25  # half the finger's width
    return (f"M{-f} {fmt(r + f)} A{f} {f} 0 0 1 {f} {fmt(r + f)} L{f} 10.2 "
            f"A1.75 1.75 0 0 1 5.7 10.4 A1.6 1.6 0 0 1 8.9 11.1 A1.45 1.45 0 0 1 11.8 12.0 "
            f"L11.8 15.8 C11.8 18.6 10.9 20.2 9.9 21.6 L9.9 23.6 L0.6 23.6 L0.6 21.8 "
            f"C-1.4 20.6 -3.6 18.2 -5.4 15.6 C-6.5 14.1 -6.3 12.6 -5.0 12.3 C-4.0 12.1 -3.2 12.7 -2.25 13.9 Z")


HANDS = {
    "cursor-hand": WHITE,
    "cursor-3-hand": BLACK,
    "cursor-4-hand": BLUE,
    "cursor-8-hand": GRAPE,
}


def hand_svg(name):
    top, bottom, outline = HANDS[name]
    r = 1.25
    d = hand_path(r)
    tx, ty = HAND_TIPS[name][0] * BOX, HAND_TIPS[name][1] * BOX
    creases = "M5.7 10.6 L5.7 13.6 M8.9 11.3 L8.9 13.9 M11.8 12.2 L11.8 14.2"
    body = (f'<g transform="translate({fmt(tx)} {fmt(ty)})">'
            + soft_shadow(d)
            + f'\n<path d="{d}" fill="{outline}" stroke="{outline}" stroke-width="{fmt(2 * r)}" stroke-linejoin="round"/>'
            + f'\n<path d="{d}" fill="url(#fill)"/>'
            + f'\n<path d="{creases}" fill="none" stroke="{outline}" stroke-width="0.7" stroke-linecap="round" stroke-opacity="0.9"/>'
            + "</g>")
    return document(gradient("fill", top, bottom), body)


BEAMS = {
    "cursor-ibeam": BLACK,
    "cursor-3-ibeam": BLACK,
    "cursor-4-ibeam": BLUE,
    "cursor-8-ibeam": GRAPE,
}


def beam_svg(name):
    top, bottom, outline = BEAMS[name]
    thick = 1.6 if name == "cursor-3-ibeam" else 1.3
    d = ("M-3.4 -8.2 C-1.4 -8.2 0 -7.6 0 -5.8 C0 -7.6 1.4 -8.2 3.4 -8.2 "
         "M0 -5.8 L0 5.8 "
         "M-3.4 8.2 C-1.4 8.2 0 7.6 0 5.8 C0 7.6 1.4 8.2 3.4 8.2")
    cx, cy = BEAM_CENTRE[0] * BOX, BEAM_CENTRE[1] * BOX
    body = (f'<g transform="translate({fmt(cx)} {fmt(cy)})" fill="none" stroke-linecap="round" stroke-linejoin="round">'
            + f'<path d="{d}" stroke="#000000" stroke-opacity="0.12" stroke-width="{fmt(thick + 3.4)}" transform="translate(0.3 0.9)"/>'
            + f'\n<path d="{d}" stroke="{outline}" stroke-width="{fmt(thick + 2.2)}"/>'
            + f'\n<path d="{d}" stroke="url(#fill)" stroke-width="{fmt(thick)}"/>'
            + "</g>")
    # The gradient runs over the beam's own height, in the square's units.
    grad = (f'<linearGradient id="fill" gradientUnits="userSpaceOnUse" x1="0" y1="-8" x2="0" y2="8">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')
    return document(grad, body)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name in ARROWS:
        (OUT / f"{name}.svg").write_text(arrow_svg(name))
    for name in HANDS:
        (OUT / f"{name}.svg").write_text(hand_svg(name))
    for name in BEAMS:
        (OUT / f"{name}.svg").write_text(beam_svg(name))


if __name__ == "__main__":
    main()
