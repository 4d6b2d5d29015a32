#!/usr/bin/env python3
"""Writes the hand-made regression inputs of the fuzz targets.

Each input reproduces one crash a review found in a reader; the files are
committed (they are tiny) and this script says how each was built. Run it
from anywhere; it rewrites the files beside it.
"""
import base64
import os
import plistlib
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def trailer(offset_size, ref_size, count, top, table_offset):
    return bytes(6) + bytes([offset_size, ref_size]) + struct.pack(">QQQ", count, top, table_offset)


def binary_plist(objects, offsets, size):
    """A binary property list of three objects (a one-entry dictionary, its
    key and its value) whose object area is padded so the file is `size`
    bytes long; `offsets` are written as they stand, checked or not."""
    body = b"bplist00" + objects
    table_offset = size - 32 - len(offsets)
    body += bytes(table_offset - len(body))
    return body + bytes(offsets) + trailer(1, 1, len(offsets), 0, table_offset)


# A 71-byte defaults.plist whose dictionary key has an offset past the end of
# the file: the pre-check read the key's marker byte without checking it.
key_offset = binary_plist(b"\xd1\x01\x02" + b"\x53abc" + b"\x09", [0x08, 0x50, 0x0F], 71)
assert len(key_offset) == 71
write("plist_binary", "unchecked-key-offset.bplist", key_offset)
write("defaults_file", "unchecked-key-offset.plist", key_offset)

# The same key with 8-byte offsets, its offset 2^62 bytes out: the 9-byte
# overrun above is only seen under AddressSanitizer, a read this far away
# stops an ordinary build too.
def binary_plist_wide(objects, offsets, size):
    body = b"bplist00" + objects
    table_offset = size - 32 - 8 * len(offsets)
    body += bytes(table_offset - len(body))
    return body + b"".join(struct.pack(">Q", o) for o in offsets) + trailer(8, 1, len(offsets), 0, table_offset)


far_key_offset = binary_plist_wide(b"\xd1\x01\x02" + b"\x53abc" + b"\x09", [0x08, 1 << 62, 0x0F], 88)
assert len(far_key_offset) == 88
write("plist_binary", "far-key-offset.bplist", far_key_offset)
write("defaults_file", "far-key-offset.plist", far_key_offset)

# A 53-byte property list whose dictionary key is the UTF-16 text "a" U+0000:
# libplist asserts (aborts) when the key is handed out.
nul_key = binary_plist(b"\xd1\x01\x02" + b"\x62\x00a\x00\x00" + b"\x09", [0x08, 0x0B, 0x10], 53)
assert len(nul_key) == 53
write("plist_binary", "nul-key.bplist", nul_key)
write("defaults_file", "nul-key.plist", nul_key)
# The same with an ASCII key "a\0b" (libplist cuts it at the NUL).
nul_key_ascii = binary_plist(b"\xd1\x01\x02" + b"\x53a\x00b" + b"\x09", [0x08, 0x0B, 0x0F], 53)
write("plist_binary", "nul-key-ascii.bplist", nul_key_ascii)


def keyed_archive(entry0, extra_classes=()):
    """An archive whose root object (class "Fuzz") holds "list", an NSArray
    of UID 0, and "child", UID 0 itself; `entry0` replaces "$objects"[0]."""
    UID = plistlib.UID
    objects = [
        entry0,
        {"$class": UID(3), "list": UID(4), "child": UID(0)},
        {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]},
        {"$classname": "Fuzz", "$classes": ["Fuzz", "NSObject"]},
        {"$class": UID(2), "NS.objects": [UID(0)]},
    ] + list(extra_classes)
    archive = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID(1)},
               "$objects": objects}
    return plistlib.dumps(archive, fmt=plistlib.FMT_BINARY, sort_keys=False)


UID = plistlib.UID
# "$objects"[0] an NSArray holding itself: following UID 0 never ends.
write("keyed_archive", "objects0-self-reference.archive",
      keyed_archive({"$class": UID(2), "NS.objects": [UID(0)]}))
# "$objects"[0] an NSArray holding UID 99 of 5 objects.
write("keyed_archive", "objects0-out-of-range.archive",
      keyed_archive({"$class": UID(2), "NS.objects": [UID(99)]}))
# The same reference 2^31 entries out: the few entries past the end of the
# table above are read without a fault in an ordinary build, an entry this
# far away is not.
write("keyed_archive", "objects0-far-out-of-range.archive",
      keyed_archive({"$class": UID(2), "NS.objects": [UID((1 << 31) + 5)]}))
# A well-formed table ("$null" first) whose root refers 2^31 entries out,
# directly and through an array: every reference is bounded by the table.
far = (1 << 31) + 5
far_archive = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID(1)},
               "$objects": ["$null",
                            {"$class": UID(3), "list": UID(4), "child": UID(far)},
                            {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]},
                            {"$classname": "Fuzz", "$classes": ["Fuzz", "NSObject"]},
                            {"$class": UID(2), "NS.objects": [UID(far + 2)]}]}
write("keyed_archive", "far-reference.archive",
      plistlib.dumps(far_archive, fmt=plistlib.FMT_BINARY, sort_keys=False))
# "$objects"[0] an object of a class the reader does not allow.
write("keyed_archive", "objects0-forbidden-class.archive",
      keyed_archive({"$class": UID(5)}, [{"$classname": "Forbidden", "$classes": ["Forbidden", "NSObject"]}]))


def jpeg_with_mpf(mpf_body):
    payload = b"MPF\x00" + mpf_body
    return b"\xff\xd8" + b"\xff\xe2" + struct.pack(">H", len(payload) + 2) + payload


# A 20-byte JPEG whose MPF index puts its IFD at 0xFFFFFFFE: the 32-bit
# bounds check wrapped and the IFD was read 4 GB away.
ifd_wrap = jpeg_with_mpf(b"II*\x00" + struct.pack("<I", 0xFFFFFFFE) + b"\x00\x00")
assert len(ifd_wrap) == 20
write("jpeg_mpf", "mpf-ifd-offset-wrap.jpg", ifd_wrap)

# A 76-byte JPEG whose MP entry table has offset 16 and size 0xFFFFFFF8: the
# sum wrapped in 32 bits, passed the check and the entries were read past
# the end of the segment.
ifd = struct.pack("<H", 1) + struct.pack("<HHII", 0xB002, 7, 0xFFFFFFF8, 16) + bytes(4)
mpf = b"II*\x00" + struct.pack("<I", 8) + ifd
entries_wrap = jpeg_with_mpf(mpf + bytes(66 - len(mpf)))
assert len(entries_wrap) == 76
write("jpeg_mpf", "mpf-entries-wrap.jpg", entries_wrap)

# A photo-library index with a trailing comma: the library read it as empty
# and the next added picture wrote a new index over every earlier asset.
write("photo_index", "trailing-comma.json",
      b'{"assets":[{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA",'
      b'"file":"6B29FC40-CA47-1067-B31D-00DD010662DA.png","type":"image",'
      b'"created":"2026-01-02T03:04:05.000Z"},]}\n')

# An SVG document saved as "photo.jpg" whose <image> names a picture on the
# local disk: Qt's SVG reader fetched it and painted it into the decoded
# picture. Only the formats the program reads may be decoded.
write("image_decode", "svg-named-photo.jpg",
      b'<?xml version="1.0"?>\n'
      b'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
      b'width="64" height="64">'
      b'<rect width="64" height="64" fill="#f00"/>'
      b'<image xlink:href="file:///etc/vistaloom-local-picture.png" width="64" height="64"/>'
      b'</svg>\n')


# A 48x32 noise picture as a baseline JPEG (made with ffmpeg's encoder),
# whole; the input below is cut from it.
WHOLE_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgGBgcGBwgICAgICAkJCQoKCgkJCQkKCgoKCgoM"
    "DAwKCgoKCgoKDAwMDA0ODQ0NDA0ODg8PDxISEREVFRUZGR//xAB3AAACAwEBAAAAAAAAAAAAAAAGBQcEAwIBAQEBAQEAAAAA"
    "AAAAAAAAAAADBAUGEAADAAICAQQDAQADAQAAAAACAQMSBBETBSIUIQAxBiMkMkI1BxEAAwACAgICAwADAQAAAAAAAwIBBBIT"
    "EQYFIhQjJAAVM0MW/8AAEQgAIAAwAwEiAAIRAAMRAP/aAAwDAQACEQMRAD8AjLo8js+SLSlYdpOULEUDdZuAzGrIWzhIJMjx"
    "qOYjkmAEvQLZj5j9wruuSWyqFLZpQTWrUZ6YwPLbVlIY+3FWIirkKo3w6vnlX/FT17S/ZAtxc6bfjRn46boJ31NaxU2dfWMc"
    "CVB1jIBWZ0OVHw2Qv63Ba9/Bvx152ltW4uXjNe3+txPdewOsdzHJmGkTJARVuh+AAW3zi+S+Sn9/lBY+PkW/aJApkCTO+tDC"
    "3NBltEBEt+FJ0Oj0ayj1jL0HuvEfTZ5hzI4TXHfLqmO8G5LMle8YsILLeqbl1jKlRRrGCOr1rzb/AOg/ucRlG3mCs6BGglPR"
    "1bQrr8yQmrS8fZ7QhTMaFG802iTYGsXGehHd8h/m1+gi1+S5bj1jCNTM3QibkpmZjm2KmaQ88/TnyVZaa8SMmWhee3fazLAX"
    "qBUn7ZXTO8f59VToRxdjQy5GXxwr8LoU3R/YdW61t7d2t+RrWnsmAeQeje9NwdR68GDZt5xxxLBPBNfW8P8AaF9NiZ3sACRS"
    "sTH+wVBmGRkTMfXM0jGGyII7FeIyAqIuzVe7YDmx1mJjkfKMLsLFHt+ZzlxFOgEdAq3Jd+BPwilRn+Pfx/sC2/2SVa66qFCl"
    "ju0opePUpTPW7PcLY/lJTL4cmXEmb4+TfDd1/bP23xbhqdwyCwvqT1vGXi9OY/GJyg4Fk2WGxESm+zGbIUH3XX9nt+NLx85b"
    "A7WveO2Pi6kbKUq+TDZHWA1sZUM9YjNgUytyDeAt8favm9v/AMnURTj7f3Gw9awhsvUC+1zqhtX28CMpAgZjXn0ixL0YL6v/"
    "AKj2/sWdCxxIBsnHZh5D7oEILk86ojuRMQzqqLRu44pJEJZNavl2FjZgsbIylCTIxRjZ0y8tw8BXKH9b9lCYo+SWuOUqovCt"
    "dZx7QQ3x98V8Z3lXoBqQyGQDMWmhrPDXFZIeUc0QZYzERSX3tDGVRBgFwm2nXkjH23aYjQjiK7ByXTRouo00iEC9X3XyG8Hl"
    "dx9s0HYU5egqjzIZsgN9hPObNppGBOSEFmS/PhbCoWxMijLXBbHtwQykJNGy6gx1CM+xGWIA5hkpkyZY8y4eOFA/EpA1tYxH"
    "7fFaQQp0qOPdiuqdlo6SNtSWxXRpN5wfI/yb4iOObnJCWJGJAoYkjszflS9uul5xs5Hrd/C/1sPczN2kFw2AkkLzQHVC5TPP"
    "YUZmR5cG1N9mTDlc8ti8K+oW0mWYqQghJptCm+GWT/64zfoZN8fCIWVSeqRVsyBhMrdQV2HG7u82DIJoNb88/LmqM/QM1x9H"
    "kp16pa0STs+CmP8AbFmVcOSIE1wJDil845Nlk/jQ8PijHlZGL8sj7VOouIw4yuFmuujUrrOyL0SxzVbEZNm/oWy2xZ9twBE9"
    "FOQ2LlE2j9i/5RY7K3FVGVYXSN821WtdqGdUoPdAI8vlF3KYzaD+nUOSDnlzDnijFiiEV9Zx3AMiPrqUhbiVksw/mNuVBmX8"
    "3QXNLPk0L9VFxyS0ze0V0ABrk2hJ9FRM+2yZBQZdwkkaH8ivloRH8D9dTfueyarfGrc9aoTcjuw7ucBWsDHH/lTtoQCTIWaW"
    "ZrayedP06NSkUZHyMfkdWFCCTjiqKhWuslXtpjtFZVVmtjQfLmeNgCl0aq3VC+o3BJ/tiIasoh2dKJeNvitZ9K/X/9k="
)


def scan_data_start(jpeg):
    sos = jpeg.index(b"\xff\xda")
    return sos + 2 + struct.unpack(">H", jpeg[sos + 2:sos + 4])[0]


# The picture's scan data cut at 40 percent and an end-of-image marker
# written after it: the markers all line up, and Qt's reader filled the
# missing rows with grey and answered a whole picture.
start = scan_data_start(WHOLE_JPEG)
end = WHOLE_JPEG.rindex(b"\xff\xd9")
cut = start + (end - start) * 2 // 5
while WHOLE_JPEG[cut - 1] == 0xFF:
    cut -= 1
write("image_decode", "scan-cut-short-then-end-marker.jpg", WHOLE_JPEG[:cut] + b"\xff\xd9")
