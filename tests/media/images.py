#!/usr/bin/env python3
"""Makes small images with real encoders, for the tests of the scan by structure.

Usage: images.py OUTDIR

make(outdir) -> [(kind, path)], kind one of png, jpg, gif, bmp. Run as a script it also writes
OUTDIR/index.txt, one "kind name" line per image. The same input picture always gives the same
files: time stamps are left out.
ImageMagick (/usr/bin/convert), cjpeg and exiftool come with the set-up's image packages.
"""
import os
import random
import struct
import subprocess
import sys

CONVERT = "/usr/bin/convert"


def picture(path, width, height, seed):
    """A noisy colour picture as PPM: its JPEG scans hold stuffed bytes, its PNG data does not squeeze."""
    rng = random.Random(seed)
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += bytes(((x * 5 + rng.randrange(90)) % 256, (y * 7 + rng.randrange(90)) % 256,
                             ((x + y) * 3 + rng.randrange(120)) % 256))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + pixels)


def run(*args):
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def convert(src, dst, *options, form=""):
    """ImageMagick; form is its output format prefix ("PNG8:", "BMP3:") where the name's is not enough."""
    run(CONVERT, src, *options, "-define", "png:exclude-chunks=date,time", form + dst)


def cjpeg(src, dst, *options):
    run("cjpeg", *options, "-outfile", dst, src)


def bmp_v4(src, dst):
    """The 108-byte info header: ImageMagick writes the 124-byte one, whose last 16 bytes
    (intent and colour profile) are all that the shorter one lacks."""
    data = open(src, "rb").read()
    size, offset, info = struct.unpack_from("<I4xII", data, 2)
    assert info == 124
    out = bytearray(data[:14 + 108] + data[14 + 124:])
    struct.pack_into("<I4xII", out, 2, size - 16, offset - 16, 108)
    open(dst, "wb").write(out)


def make(outdir):
    os.makedirs(outdir, exist_ok=True)
    at = lambda name: os.path.join(outdir, name)
    src, small = at("picture.ppm"), at("small.ppm")
    picture(src, 96, 64, 20261224)
    picture(small, 16, 12, 7)
    made = []

    def add(kind, name):
        made.append((kind, at(name)))

    # PNG: true colour, interlaced, palette, grey with 16 bits, text chunks.
    convert(src, at("plain.png"))
    add("png", "plain.png")
    convert(src, at("interlaced.png"), "-interlace", "PNG")
    add("png", "interlaced.png")
    convert(src, at("palette.png"), "-colors", "64", form="PNG8:")
    add("png", "palette.png")
    convert(src, at("grey16.png"), "-colorspace", "Gray", "-depth", "16")
    add("png", "grey16.png")
    convert(small, at("text.png"), "-set", "comment", "made for the scan tests", "-set", "Title", "Voxlet")
    add("png", "text.png")

    # JPEG: baseline, progressive, restart intervals, grey, and one with an Exif thumbnail.
    cjpeg(src, at("baseline.jpg"), "-quality", "90")
    add("jpg", "baseline.jpg")
    cjpeg(src, at("progressive.jpg"), "-progressive")
    add("jpg", "progressive.jpg")
    cjpeg(src, at("restart.jpg"), "-restart", "2B", "-optimize")
    add("jpg", "restart.jpg")
    cjpeg(src, at("grey.jpg"), "-grayscale")
    add("jpg", "grey.jpg")
    cjpeg(small, at("thumbnail.jpg"))
    if os.path.exists(at("exif-thumbnail.jpg")):  # exiftool writes no file that is there already
        os.remove(at("exif-thumbnail.jpg"))
    run("exiftool", "-q", "-o", at("exif-thumbnail.jpg"), "-ThumbnailImage<=" + at("thumbnail.jpg"),
        "-Artist=Voxlet", at("baseline.jpg"))
    add("jpg", "exif-thumbnail.jpg")

    # GIF: the 87a version, an animation of three frames, one with a local colour table.
    convert(src, at("still87a.gif"), "-colors", "32", form="GIF87:")
    add("gif", "still87a.gif")
    run(CONVERT, "-delay", "10", small, "-negate", small, "-flip", small, "-loop", "0", at("animated.gif"))
    add("gif", "animated.gif")
    run(CONVERT, src, "-colors", "16", small, "+append", "-set", "comment", "two parts", at("comment.gif"))
    add("gif", "comment.gif")

    # BMP: the 12-, 40-, 108- and 124-byte info headers; 1, 4, 8 (run lengths), 16, 24 and 32 bits.
    convert(src, at("core24.bmp"), form="BMP2:")
    add("bmp", "core24.bmp")
    for name, options in (("info24.bmp", []), ("mono1.bmp", ["-monochrome"]),
                          ("palette4.bmp", ["-colors", "16"]),
                          ("rle8.bmp", ["-colors", "200", "-compress", "RLE"])):
        convert(src, at(name), *options, form="BMP3:")
        add("bmp", name)
    convert(src, at("rgb565.bmp"), "-define", "bmp:subtype=RGB565", form="BMP:")
    add("bmp", "rgb565.bmp")
    convert(small, at("alpha32.bmp"), "-alpha", "set", form="BMP:")
    add("bmp", "alpha32.bmp")
    bmp_v4(at("alpha32.bmp"), at("v4alpha32.bmp"))
    add("bmp", "v4alpha32.bmp")

    for name in ("picture.ppm", "small.ppm", "thumbnail.jpg"):
        os.remove(at(name))
    return made


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    outdir = sys.argv[1]
    made = make(outdir)
    with open(os.path.join(outdir, "index.txt"), "w") as f:
        for kind, path in made:
            f.write("%s %s\n" % (kind, os.path.basename(path)))


if __name__ == "__main__":
    main()
