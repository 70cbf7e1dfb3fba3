#!/usr/bin/env python3
"""Writes the small cover images the tests serve and embed:
tests/support/data/cover.jpg (64 x 48, baseline JPEG) and cover.png
(40 x 30, RGBA). Run again only to change them; the tests use the files
kept in the tree."""
import os

from PIL import Image, ImageDraw

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

jpeg = Image.new("RGB", (64, 48), (200, 40, 40))
ImageDraw.Draw(jpeg).ellipse((8, 4, 56, 44), fill=(250, 220, 60))
jpeg.save(os.path.join(here, "cover.jpg"), "JPEG", quality=85)

png = Image.new("RGBA", (40, 30), (20, 60, 180, 255))
ImageDraw.Draw(png).rectangle((5, 5, 34, 24), fill=(240, 240, 240, 128))
png.save(os.path.join(here, "cover.png"), "PNG")

# A progressive JPEG (a start of frame of its own kind) and a grey PNG of
# 16 bits per sample, for the image check.
jpeg.save(os.path.join(here, "cover-progressive.jpg"), "JPEG", quality=85, progressive=True)
Image.new("I;16", (7, 5), 1000).save(os.path.join(here, "cover-grey16.png"), "PNG")
