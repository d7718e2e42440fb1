#!/usr/bin/python3
"""Writes the built-in wallpapers resources/Wallpapers/wallpaper-macos-N.jpg (3840 x 2160)
and their thumbnails wallpaper-macos-N-thumb.jpg (320 x 180), N = 1 ... 17.

Every picture is computed from the recipe below: soft colour fields blended in the OKLab
space (so mixed colours stay clear instead of turning grey), warped into flowing shapes,
with layered waves, ribbons and glowing orbs on top and a trace of grain that keeps the
gradients free of banding. The output is the same on every run.

Needs the Debian packages python3-numpy and python3-pil (scripts/install-deps.sh).
    /usr/bin/python3 scripts/make-wallpapers.py            all of them
    /usr/bin/python3 scripts/make-wallpapers.py 3 7        only numbers 3 and 7
    /usr/bin/python3 scripts/make-wallpapers.py --draft    at a quarter of the size, into /tmp
"""
import pathlib
import sys

import numpy as np
from PIL import Image, ImageFilter

OUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "Wallpapers"
FULL = (3840, 2160)
THUMB = (320, 180)
QUALITY = 94
THUMB_QUALITY = 88


# ---- colour ----------------------------------------------------------------------------

def hex_rgb(text):
    text = text.lstrip("#")
    return np.array([int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4)], dtype=np.float32)


def srgb_to_linear(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(c):
    c = np.clip(c, 0.0, 1.0)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * np.power(c, 1 / 2.4) - 0.055)


LMS = np.array([[0.4122214708, 0.5363325363, 0.0514459929],
                [0.2119034982, 0.6806995451, 0.1073969566],
                [0.0883024619, 0.2817188376, 0.6299787005]], dtype=np.float32)
LAB = np.array([[0.2104542553, 0.7936177850, -0.0040720468],
                [1.9779984951, -2.4285922050, 0.4505937099],
                [0.0259040371, 0.7827717662, -0.8086757660]], dtype=np.float32)
LMS_INV = np.linalg.inv(LMS).astype(np.float32)
LAB_INV = np.linalg.inv(LAB).astype(np.float32)


def to_oklab(rgb):
    lms = srgb_to_linear(rgb) @ LMS.T
    return np.cbrt(lms) @ LAB.T


def from_oklab(lab):
    lms = (lab @ LAB_INV.T) ** 3
    return linear_to_srgb(lms @ LMS_INV.T)


def mix(a, b, t):
    """Colour arrays a and b (sRGB) mixed by t (broadcast), through OKLab."""
    t = t[..., None] if np.ndim(t) else t
    return from_oklab(to_oklab(a) * (1 - t) + to_oklab(b) * t)


# ---- fields -----------------------------------------------------------------------------

class Canvas:
    """Coordinates of one picture: X runs 0 ... aspect, Y runs 0 ... 1, y downwards."""

    def __init__(self, size):
        self.w, self.h = size
        self.aspect = self.w / self.h
        ys, xs = np.mgrid[0:self.h, 0:self.w].astype(np.float32)
        self.X = (xs + 0.5) / self.h
        self.Y = (ys + 0.5) / self.h
        self.px = 1.0 / self.h  # one pixel in these units


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def warp(c, X, Y, amount, frequency, phase=0.0):
    """Coordinates bent by two crossed sine waves: straight fields become flowing ones."""
    wx = X + amount * np.sin(2 * np.pi * frequency * Y + phase)
    wy = Y + amount * np.sin(2 * np.pi * frequency * 0.8 * X + 1.7 * phase + 1.3)
    return wx, wy


def mesh(c, points, X=None, Y=None):
    """A smooth colour field: every point (x in 0..1 of the width, y, colour, reach) pulls the
    colours around it; the weights are normalised, so the field is a blend everywhere."""
    X = c.X if X is None else X
    Y = c.Y if Y is None else Y
    total = np.zeros(X.shape + (3,), dtype=np.float32)
    weight = np.zeros(X.shape, dtype=np.float32)
    for x, y, colour, reach in points:
        d2 = (X - x * c.aspect) ** 2 + (Y - y) ** 2
        w = np.exp(-d2 / (2 * reach * reach)) + 1e-6
        total += w[..., None] * to_oklab(hex_rgb(colour))
        weight += w
    return from_oklab(total / weight[..., None]).astype(np.float32)


def linear(c, colours, angle_deg):
    """A straight gradient of evenly spaced colours along the given direction."""
    a = np.deg2rad(angle_deg)
    t = (c.X / c.aspect - 0.5) * np.cos(a) + (c.Y - 0.5) * np.sin(a)
    t = (t - t.min()) / (t.max() - t.min())
    labs = np.array([to_oklab(hex_rgb(k)) for k in colours])
    pos = t * (len(colours) - 1)
    i = np.clip(np.floor(pos).astype(int), 0, len(colours) - 2)
    f = (pos - i)[..., None]
    return from_oklab(labs[i] * (1 - f) + labs[i + 1] * f).astype(np.float32)


def layer(base, colour, alpha):
    alpha = np.clip(alpha, 0, 1)[..., None]
    colour = np.broadcast_to(colour, base.shape)
    return (base * (1 - alpha) + colour * alpha).astype(np.float32)


def curve(c, X, base, waves, slope=0.0):
    """A line across the picture: base height, tilted by `slope` over the width, plus sines
    (amplitude, frequency in waves per width, phase)."""
    y = base + slope * (X / c.aspect - 0.5)
    for amplitude, frequency, phase in waves:
        y += amplitude * np.sin(2 * np.pi * frequency * X / c.aspect + phase)
    return y


def hills(c, img, layers, softness=1.5, shade=0.35, shade_depth=0.06, X=None):
    """Layers filled below their curve, front layers last; each casts a soft shade on the
    layer it overlaps, which gives the stack its depth."""
    X = c.X if X is None else X
    for base, waves, top, bottom in layers:
        edge = curve(c, X, base, waves)
        below = c.Y - edge
        alpha = smoothstep(-softness * c.px, softness * c.px, below)
        fill = mix(hex_rgb(top), hex_rgb(bottom), np.clip(below / 0.6, 0, 1))
        shadow = np.exp(-np.clip(-below, 0, None) / shade_depth) * (below < 0)
        img = img * (1 - shade * shadow)[..., None]
        img = layer(img, fill, alpha)
    return img


def ribbon(c, img, base, waves, width, dark, light, sheen=0.6, X=None, slope=0.0):
    """A silk band along a curve, lit across its width."""
    X = c.X if X is None else X
    centre = curve(c, X, base, waves, slope)
    t = (c.Y - centre) / width
    alpha = smoothstep(1.0, 1.0 - 2 * c.px / width, np.abs(t))
    light_amount = (0.5 + 0.5 * np.cos(np.pi * np.clip(t * 0.9 + 0.25, -1, 1))) ** 1.5
    fill = mix(hex_rgb(dark), hex_rgb(light), light_amount * sheen + (1 - sheen) * 0.3)
    shadow = np.exp(-np.clip(t - 1, 0, None) * 2.5) * (t > 1)
    img = img * (1 - 0.25 * shadow)[..., None]
    return layer(img, fill, alpha)


def orb(c, img, x, y, radius, colour, strength=1.0, soft=0.5):
    """A glowing disc with a soft rim, blended as light (screen)."""
    d = np.sqrt((c.X - x * c.aspect) ** 2 + (c.Y - y) ** 2)
    a = smoothstep(radius, radius * (1 - soft), d) * strength
    glow = np.exp(-(d / (radius * 1.6)) ** 2) * 0.35 * strength
    light = np.clip(a + glow, 0, 1)[..., None] * hex_rgb(colour)
    return (1 - (1 - img) * (1 - light)).astype(np.float32)


def glow(c, img, x, y, radius, colour, strength=0.6):
    d2 = (c.X - x * c.aspect) ** 2 + (c.Y - y) ** 2
    light = (np.exp(-d2 / (2 * radius * radius)) * strength)[..., None] * hex_rgb(colour)
    return (1 - (1 - img) * (1 - light)).astype(np.float32)


def vignette(c, img, amount=0.25):
    d2 = ((c.X / c.aspect - 0.5) * 1.2) ** 2 + (c.Y - 0.5) ** 2
    return (img * (1 - amount * smoothstep(0.1, 0.55, d2))[..., None]).astype(np.float32)


# ---- the seventeen ----------------------------------------------------------------------

def w1(c):  # twilight silk: indigo to magenta with ribbons sweeping across
    X, Y = warp(c, c.X, c.Y, 0.04, 0.6, 0.4)
    img = mesh(c, [(0.0, 0.0, "#120E4A", 0.45), (1.0, 0.0, "#2B1766", 0.45), (0.15, 1.0, "#3B1A6E", 0.4),
                   (1.0, 1.0, "#C2407E", 0.4), (0.55, 0.45, "#2E2384", 0.35)], X, Y)
    img = glow(c, img, 0.8, 0.15, 0.25, "#6A4BD8", 0.35)
    img = ribbon(c, img, 0.46, [(0.07, 0.55, 0.3), (0.03, 1.3, 1.1)], 0.13, "#3B1E8C", "#A98BFF", X=X, slope=-0.55)
    img = ribbon(c, img, 0.62, [(0.08, 0.5, 1.9), (0.03, 1.2, 0.2)], 0.12, "#6A1F86", "#FF8FB8", X=X, slope=-0.45)
    img = ribbon(c, img, 0.80, [(0.06, 0.6, 2.8), (0.02, 1.5, 0.9)], 0.11, "#A02A6E", "#FFC9A0", X=X, slope=-0.35)
    return vignette(c, img, 0.2)


def w2(c):  # desert dusk: layered dunes under a warm sky
    sky = linear(c, ["#2E1F5E", "#8E3B74", "#F2776D", "#FDB97D"], 90)
    sky = glow(c, sky, 0.7, 0.55, 0.2, "#FFD79A", 0.45)
    d = np.sqrt((c.X - 0.7 * c.aspect) ** 2 + (c.Y - 0.56) ** 2)
    sun = mix(hex_rgb("#FFF3C4"), hex_rgb("#FF9E6B"), np.clip((c.Y - 0.49) / 0.14, 0, 1))
    sky = layer(sky, sun, smoothstep(0.075, 0.075 - 2 * c.px, d))
    return hills(c, sky, [
        (0.58, [(0.05, 0.6, 0.5), (0.02, 1.7, 2.0)], "#C8576B", "#6B2D5C"),
        (0.68, [(0.06, 0.45, 2.2), (0.02, 1.3, 0.4)], "#A63F63", "#4B1F4F"),
        (0.79, [(0.05, 0.55, 4.0), (0.015, 1.9, 1.0)], "#7A2C57", "#361742"),
        (0.90, [(0.04, 0.5, 1.2), (0.02, 1.5, 3.0)], "#4E1C48", "#1E0D2B"),
    ])


def stars(c, img, count, seed, reach=0.6):
    """Faint stars scattered over the upper part of the picture."""
    rng = np.random.default_rng(seed)
    field = np.zeros((c.h, c.w), dtype=np.uint8)
    xs = rng.integers(0, c.w, count)
    ys = (rng.random(count) ** 1.6 * reach * c.h).astype(int)
    field[ys, xs] = (rng.random(count) ** 2 * 200 + 55).astype(np.uint8)
    radius = max(c.h / 1440.0, 0.6)
    soft = np.asarray(Image.fromarray(field, "L").filter(ImageFilter.GaussianBlur(radius)), dtype=np.float32)
    light = np.clip(soft / 255.0 * radius * 2.2, 0, 1)[..., None] * hex_rgb("#DDE8FF")
    return (1 - (1 - img) * (1 - light)).astype(np.float32)


def w3(c):  # aurora over a night sky
    img = linear(c, ["#020B1F", "#071B3A", "#0B2447"], 90)
    img = stars(c, img, 900, 3)
    u = c.X / c.aspect
    for base, waves, slope, width, colour, strength in [
        (0.50, [(0.12, 0.45, 0.2), (0.04, 1.2, 1.0)], -0.2, 0.07, "#3DFFB5", 0.8),
        (0.40, [(0.10, 0.55, 2.0), (0.03, 1.5, 0.3)], -0.3, 0.05, "#2EC4FF", 0.5),
        (0.58, [(0.08, 0.4, 4.0)], -0.1, 0.04, "#B46BFF", 0.4),
    ]:
        t = (c.Y - curve(c, c.X, base, waves, slope)) / width
        # A bright lower hem and light rising from it, broken into faint rays.
        curtain = np.where(t > 0, np.exp(-(t * t) * 4.0), np.exp(t * 0.45))
        rays = 0.88 + 0.07 * np.sin(2 * np.pi * 17 * u + 4 * np.sin(5 * u + base * 9)) \
            + 0.05 * np.sin(2 * np.pi * 41 * u + 2 * np.sin(11 * u))
        rays = np.where(t > 0, 1.0, rays)
        light = (curtain * rays * strength)[..., None] * hex_rgb(colour)
        img = (1 - (1 - img) * (1 - light)).astype(np.float32)
    img = hills(c, img, [(0.86, [(0.03, 0.7, 1.0), (0.01, 2.3, 0.0)], "#0A1A2F", "#02060F")], shade=0.0)
    return img


def w4(c):  # pastel cloud: peach, lilac, mint
    X, Y = warp(c, c.X, c.Y, 0.07, 0.6, 1.2)
    return mesh(c, [(0.05, 0.1, "#FFD6C9", 0.3), (0.5, 0.0, "#E8D5FF", 0.3), (0.95, 0.2, "#C9F2E7", 0.3),
                    (0.15, 0.9, "#C8D8FF", 0.3), (0.6, 0.65, "#FFC4DD", 0.28), (1.0, 1.0, "#FFE9B8", 0.3)], X, Y)


def w5(c):  # ocean layers: teal waves rolling down to deep blue
    sky = linear(c, ["#B8F3F0", "#6FD3E0", "#2A9BC4"], 90)
    return hills(c, sky, [
        (0.30, [(0.05, 0.8, 0.3), (0.02, 2.1, 1.5)], "#4BC6D6", "#1F86B8"),
        (0.45, [(0.06, 0.7, 2.0), (0.02, 1.8, 0.4)], "#2AA7C9", "#136A9E"),
        (0.60, [(0.06, 0.6, 3.6), (0.025, 1.6, 2.2)], "#1787B5", "#0C4F83"),
        (0.75, [(0.05, 0.75, 1.1), (0.02, 2.0, 0.9)], "#0E6A9C", "#073A68"),
        (0.89, [(0.04, 0.65, 4.4), (0.015, 2.4, 1.9)], "#08507F", "#03244A"),
    ], shade=0.3)


def w6(c):  # midnight orbs: soft lights on deep blue-violet
    img = mesh(c, [(0.0, 0.0, "#0D0B2E", 0.5), (1.0, 0.0, "#1A1446", 0.5), (0.5, 1.0, "#24124A", 0.5)])
    for x, y, r, colour, s in [(0.18, 0.3, 0.16, "#5B5BD6", 0.55), (0.72, 0.22, 0.22, "#8E4BD6", 0.5),
                               (0.55, 0.72, 0.26, "#2F6BDB", 0.45), (0.9, 0.78, 0.12, "#D65BB5", 0.5),
                               (0.32, 0.82, 0.08, "#6FD0FF", 0.45), (0.45, 0.38, 0.05, "#B9A8FF", 0.5),
                               (0.06, 0.7, 0.1, "#7A4BD6", 0.4)]:
        img = orb(c, img, x, y, r, colour, s, soft=0.6)
    return vignette(c, img, 0.25)


def w7(c):  # coral sun: warm diagonal glow
    X, Y = warp(c, c.X, c.Y, 0.04, 0.5, 2.0)
    img = mesh(c, [(0.0, 1.0, "#FF5F6D", 0.45), (0.5, 0.55, "#FF8A5C", 0.3), (1.0, 0.0, "#FFC371", 0.45),
                   (0.0, 0.0, "#F25C8A", 0.35), (1.0, 1.0, "#FF9E5E", 0.35)], X, Y)
    img = glow(c, img, 0.75, 0.25, 0.22, "#FFE7C2", 0.35)
    return img


def w8(c):  # forest hills in morning haze
    sky = linear(c, ["#E4F1D9", "#C4E0B5", "#A3CFA0"], 90)
    sky = glow(c, sky, 0.3, 0.25, 0.15, "#FFF6D8", 0.6)
    return hills(c, sky, [
        (0.45, [(0.05, 0.7, 0.8), (0.02, 2.0, 2.5)], "#8FC38E", "#6AA574"),
        (0.57, [(0.06, 0.55, 2.6), (0.02, 1.7, 0.1)], "#5E9E6A", "#3F7D55"),
        (0.70, [(0.05, 0.6, 4.1), (0.02, 2.2, 1.4)], "#3C7C52", "#275E40"),
        (0.83, [(0.05, 0.5, 1.6), (0.015, 1.9, 3.1)], "#245E3E", "#12402A"),
        (0.94, [(0.03, 0.7, 0.4)], "#133F2A", "#082418"),
    ], shade=0.25)


def w9(c):  # graphite: quiet greys with a sweep of light
    X, Y = warp(c, c.X, c.Y, 0.06, 0.45, 0.9)
    img = mesh(c, [(0.0, 0.0, "#3A3D45", 0.5), (1.0, 1.0, "#15171C", 0.5), (0.3, 0.8, "#23262D", 0.4),
                   (0.8, 0.2, "#4B4F59", 0.35)], X, Y)
    img = ribbon(c, img, 0.55, [(0.12, 0.45, 0.8), (0.03, 1.3, 2.0)], 0.22, "#1C1E24", "#8A8F9C", sheen=0.5, X=X)
    return vignette(c, img, 0.3)


def w10(c):  # holographic swirl: pink, sky blue, lilac
    X, Y = warp(c, c.X, c.Y, 0.12, 0.9, 0.2)
    X, Y = warp(c, X, Y, 0.05, 1.6, 2.4)
    return mesh(c, [(0.0, 0.2, "#FF9EC7", 0.25), (0.35, 0.0, "#A0C4FF", 0.25), (0.7, 0.35, "#CDB4FF", 0.22),
                    (1.0, 0.0, "#9BF6FF", 0.25), (0.2, 0.85, "#BDB2FF", 0.25), (0.6, 1.0, "#FFC6FF", 0.25),
                    (1.0, 0.8, "#A0E7FF", 0.25)], X, Y)


def w11(c):  # sand: warm beige curves
    X, Y = warp(c, c.X, c.Y, 0.03, 0.6, 0.7)
    sky = mesh(c, [(0.0, 0.0, "#F6E3CA", 0.5), (1.0, 0.0, "#F3D3B0", 0.5), (0.5, 0.5, "#EFCBA3", 0.4)], X, Y)
    return hills(c, sky, [
        (0.40, [(0.09, 0.45, 0.6), (0.02, 1.4, 2.1)], "#E8BE93", "#D9A276"),
        (0.56, [(0.08, 0.5, 2.7), (0.02, 1.2, 0.5)], "#D9A174", "#C4845A"),
        (0.72, [(0.07, 0.55, 4.3), (0.02, 1.6, 1.6)], "#C68556", "#A96A43"),
        (0.88, [(0.05, 0.5, 0.9), (0.02, 1.8, 3.3)], "#A86842", "#7E4A2E"),
    ], shade=0.22, shade_depth=0.08)


def w12(c):  # lilac ribbons on a soft light ground
    X, Y = warp(c, c.X, c.Y, 0.03, 0.8, 1.4)
    img = mesh(c, [(0.0, 0.0, "#F4EEFF", 0.5), (1.0, 1.0, "#E2D4FA", 0.5), (0.5, 0.5, "#EDE4FF", 0.4)], X, Y)
    img = ribbon(c, img, 0.30, [(0.10, 0.55, 0.2), (0.03, 1.5, 1.0)], 0.09, "#9C7BD9", "#E9DDFF", X=X)
    img = ribbon(c, img, 0.50, [(0.11, 0.5, 1.4), (0.03, 1.3, 2.3)], 0.11, "#7C5CC4", "#D8C7FF", X=X)
    img = ribbon(c, img, 0.72, [(0.09, 0.6, 2.6), (0.03, 1.7, 0.6)], 0.13, "#5E3FA6", "#C3AEF5", X=X)
    return img


def w13(c):  # ember: deep burgundy with a molten flow
    X, Y = warp(c, c.X, c.Y, 0.08, 0.55, 3.0)
    img = mesh(c, [(0.0, 0.0, "#1E0508", 0.45), (1.0, 0.0, "#3D0A14", 0.45), (0.2, 1.0, "#4A0D1C", 0.4),
                   (0.85, 0.85, "#2A0610", 0.4)], X, Y)
    img = ribbon(c, img, 0.5, [(0.14, 0.5, 0.9), (0.04, 1.4, 2.2)], 0.14, "#6B0F1A", "#FF7A3D", sheen=0.75, X=X)
    img = ribbon(c, img, 0.68, [(0.1, 0.6, 2.4), (0.03, 1.6, 0.7)], 0.08, "#8A1526", "#FFB067", sheen=0.7, X=X)
    return vignette(c, img, 0.3)


def w14(c):  # mint morning: fresh teal and light green
    X, Y = warp(c, c.X, c.Y, 0.06, 0.7, 0.5)
    img = mesh(c, [(0.0, 0.0, "#D8FFF1", 0.35), (0.6, 0.1, "#9FF0D6", 0.3), (1.0, 0.5, "#5FD6C4", 0.35),
                   (0.2, 0.9, "#7EE8C8", 0.3), (0.8, 1.0, "#34B3A8", 0.35)], X, Y)
    img = glow(c, img, 0.2, 0.15, 0.3, "#FFFFFF", 0.35)
    return img


def w15(c):  # nebula: violet depths with soft rings
    X, Y = warp(c, c.X, c.Y, 0.1, 0.5, 1.8)
    img = mesh(c, [(0.0, 0.0, "#090418", 0.45), (1.0, 0.0, "#1D0B3B", 0.4), (0.5, 0.55, "#4B1780", 0.3),
                   (0.0, 1.0, "#140830", 0.4), (1.0, 1.0, "#2A0E52", 0.4)], X, Y)
    d = np.sqrt((c.X - 0.5 * c.aspect) ** 2 + (c.Y - 0.55) ** 2)
    for r, width, colour, s in [(0.28, 0.02, "#C77DFF", 0.35), (0.40, 0.03, "#7B5CFF", 0.25), (0.55, 0.05, "#FF6AD5", 0.18)]:
        ring = (np.exp(-((d - r) / width) ** 2) * s)[..., None] * hex_rgb(colour)
        img = (1 - (1 - img) * (1 - ring)).astype(np.float32)
    img = glow(c, img, 0.5, 0.55, 0.12, "#E0AAFF", 0.45)
    return vignette(c, img, 0.3)


def w16(c):  # paper: near-white with soft grey-blue shapes
    img = mesh(c, [(0.0, 0.0, "#F7F8FA", 0.5), (1.0, 1.0, "#E6EAF0", 0.5)])
    return hills(c, img, [
        (0.52, [(0.12, 0.4, 0.3), (0.03, 1.1, 1.7)], "#EEF1F5", "#E1E6EE"),
        (0.70, [(0.1, 0.45, 2.5), (0.03, 1.3, 0.3)], "#E3E8EF", "#D2D9E4"),
        (0.86, [(0.07, 0.5, 4.2), (0.02, 1.5, 2.0)], "#D6DDE7", "#C3CCDA"),
    ], shade=0.06, shade_depth=0.1)


def w17(c):  # citrus: lime into sunny yellow
    X, Y = warp(c, c.X, c.Y, 0.07, 0.6, 2.6)
    img = mesh(c, [(0.0, 0.0, "#E9FF70", 0.35), (0.5, 0.2, "#B8F25C", 0.3), (1.0, 0.0, "#FFE66D", 0.35),
                   (0.0, 1.0, "#5ED17A", 0.35), (0.6, 0.85, "#A7E34B", 0.3), (1.0, 1.0, "#FFC94A", 0.35)], X, Y)
    img = ribbon(c, img, 0.7, [(0.1, 0.5, 0.4), (0.03, 1.4, 1.9)], 0.15, "#58C26A", "#FFF6A0", sheen=0.5, X=X)
    return img


RECIPES = [w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15, w16, w17]


def finish(img, seed):
    """Quantise with a trace of grain, so slow gradients show no steps."""
    rng = np.random.default_rng(seed)
    noise = rng.normal(0.0, 1.0 / 255.0, img.shape[:2]).astype(np.float32)[..., None]
    return Image.fromarray(np.clip((img + noise) * 255.0 + 0.5, 0, 255).astype(np.uint8), "RGB")


def main(args):
    draft = "--draft" in args
    numbers = [int(a) for a in args if a.isdigit()] or list(range(1, len(RECIPES) + 1))
    out = pathlib.Path("/tmp/tavren-wallpapers") if draft else OUT
    out.mkdir(parents=True, exist_ok=True)
    size = (FULL[0] // 4, FULL[1] // 4) if draft else FULL
    for n in numbers:
        picture = finish(RECIPES[n - 1](Canvas(size)), n)
        name = f"wallpaper-macos-{n}"
        picture.save(out / f"{name}.jpg", quality=QUALITY, optimize=True)
        thumb = picture.resize(THUMB, Image.LANCZOS)
        thumb.save(out / f"{name}-thumb.jpg", quality=THUMB_QUALITY, optimize=True)
        print(out / f"{name}.jpg")


if __name__ == "__main__":
    main(sys.argv[1:])
