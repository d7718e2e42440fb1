#!/usr/bin/python3
"""Writes the click sounds resources/magic-mouse.mp3 and resources/mx-master.mp3.

Each click is synthesised here: a short burst of filtered noise for the contact, a few
damped resonances for the body of the mouse, and for the mechanical switch a quieter
second snap as it settles. The samples are computed at 48 kHz with a fixed random seed,
written to a temporary WAV file and encoded to MP3 with the ffmpeg command line, so the
output is the same on every run.

Needs the Debian packages python3-numpy and ffmpeg (scripts/install-deps.sh).
    /usr/bin/python3 scripts/make-click-sounds.py
"""
import pathlib
import subprocess
import tempfile
import wave

import numpy as np

OUT = pathlib.Path(__file__).resolve().parent.parent / "resources"
RATE = 48000


def damped(frequency, decay, length, phase=0.0):
    """A sine at `frequency` Hz that falls by 1/e every `decay` seconds."""
    t = np.arange(int(length * RATE)) / RATE
    return np.sin(2 * np.pi * frequency * t + phase) * np.exp(-t / decay)


def noise_burst(length, decay, brightness, rng):
    """White noise through a one-pole low-pass (`brightness` 0...1), decaying fast."""
    n = int(length * RATE)
    raw = rng.standard_normal(n)
    smoothed = np.empty(n)
    level = 0.0
    for i in range(n):
        level += brightness * (raw[i] - level)
        smoothed[i] = level
    t = np.arange(n) / RATE
    return smoothed * np.exp(-t / decay)


def place(target, sound, at):
    start = int(at * RATE)
    end = min(len(target), start + len(sound))
    target[start:end] += sound[:end - start]


def finish(samples, peak):
    """Short fade-in against a step at the start, fade-out to silence, and a fixed peak."""
    fade_in = min(len(samples), int(0.0005 * RATE))
    samples[:fade_in] *= np.linspace(0.0, 1.0, fade_in)
    fade_out = int(0.01 * RATE)
    samples[-fade_out:] *= np.linspace(1.0, 0.0, fade_out)
    return samples * (peak / np.max(np.abs(samples)))


def soft_click(rng):
    """A light tap on a glass-smooth surface: bright, short and soft."""
    out = np.zeros(int(0.09 * RATE))
    place(out, noise_burst(0.02, 0.0018, 0.55, rng) * 0.7, 0.0)
    place(out, damped(2350, 0.006, 0.05) * 0.6, 0.0)
    place(out, damped(3900, 0.003, 0.03, 0.7) * 0.35, 0.0)
    place(out, damped(610, 0.012, 0.08) * 0.25, 0.0)
    return finish(out, 0.7)


def switch_click(rng):
    """A micro-switch: a sharp snap with a hollow body, then a quieter release snap."""
    out = np.zeros(int(0.12 * RATE))
    press = noise_burst(0.015, 0.0009, 0.9, rng) * 0.9
    place(out, press, 0.0)
    place(out, damped(4700, 0.0025, 0.03) * 0.55, 0.0)
    place(out, damped(1250, 0.007, 0.06, 0.3) * 0.45, 0.0)
    place(out, damped(340, 0.015, 0.09) * 0.3, 0.0)
    settle = noise_burst(0.01, 0.0008, 0.8, rng) * 0.35
    place(out, settle, 0.034)
    place(out, damped(5200, 0.002, 0.02) * 0.2, 0.034)
    return finish(out, 0.8)


def write_mp3(samples, name):
    pcm = np.round(np.clip(samples, -1, 1) * 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as folder:
        wav = pathlib.Path(folder) / "click.wav"
        with wave.open(str(wav), "wb") as file:
            file.setnchannels(1)
            file.setsampwidth(2)
            file.setframerate(RATE)
            file.writeframes(pcm.tobytes())
        subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y", "-i", str(wav),
                        "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact",
                        "-c:a", "libmp3lame", "-b:a", "128k", str(OUT / name)], check=True)


def main():
    rng = np.random.default_rng(20261216)
    write_mp3(soft_click(rng), "magic-mouse.mp3")
    write_mp3(switch_click(rng), "mx-master.mp3")


if __name__ == "__main__":
    main()
