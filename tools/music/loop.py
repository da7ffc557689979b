#!/usr/bin/env python3
"""Turns one rendered pass of the tune into a clip that loops without a seam.

The synthesiser renders the score once and goes on until the last note and the reverb have died
away. Playing the clip in a loop must sound as if the score were played again and again, so the
tail that rings past the loop length is added back onto the start of the clip (the notes of the
last bars still sound while the first bar plays again), and the clip is cut at exactly the loop
length. The result is peak-normalised and written as 16-bit PCM. With --mono the channels are
averaged into one before the peak is measured (the browser's lighter clip).

usage: loop.py [--mono] IN.wav OUT.wav SECONDS [PEAK]
"""
import array
import sys
import wave


def main():
    args = sys.argv[1:]
    mono = bool(args) and args[0] == "--mono"
    if mono:
        args = args[1:]
    if len(args) not in (3, 4):
        sys.exit(__doc__)
    src, dst, seconds = args[0], args[1], float(args[2])
    peak_wanted = float(args[3]) if len(args) == 4 else 0.89  # about -1 dBFS
    with wave.open(src, "rb") as w:
        channels, rate, width = w.getnchannels(), w.getframerate(), w.getsampwidth()
        if width != 2:
            sys.exit(f"{src}: expected 16-bit samples, found {8 * width}-bit")
        pcm = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        pcm.byteswap()
    frames = round(seconds * rate)
    if abs(frames - seconds * rate) > 1e-6:
        sys.exit(f"{seconds} s is not a whole number of frames at {rate} Hz")
    if len(pcm) < frames * channels:
        sys.exit(f"{src}: {len(pcm) // channels} frames, shorter than the loop's {frames}")

    loop = [float(v) for v in pcm[: frames * channels]]
    # The tail may be longer than one loop in principle; fold every lap of it.
    for start in range(frames * channels, len(pcm), frames * channels):
        lap = pcm[start : start + frames * channels]
        for i, v in enumerate(lap):
            loop[i] += v
    tail = (len(pcm) - frames * channels) // channels
    if mono and channels > 1:
        loop = [sum(loop[i:i + channels]) / channels for i in range(0, len(loop), channels)]
        channels = 1
    peak = max(abs(v) for v in loop) or 1.0
    gain = peak_wanted * 32767 / peak
    out = array.array("h", (max(-32768, min(32767, round(v * gain))) for v in loop))
    if sys.byteorder == "big":
        out.byteswap()
    with wave.open(dst, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(out.tobytes())
    print(f"{dst}: {frames} frames at {rate} Hz, {channels} channels; folded a tail of "
          f"{tail / rate:.2f} s; gain {gain:.2f}")


if __name__ == "__main__":
    main()
