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


# A 32x32 noise picture as a progressive JPEG (libjpeg's simple progression),
# its frame header then made to declare 20000x20000: 1,148 bytes that a
# progressive decoder answers with a coefficient buffer of the full size
# (about 2.4 GB), whatever size the picture is decoded to.
SMALL_PROGRESSIVE_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcp"
    "LDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJCQwLDBgNDRgyIRwhMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIy"
    "MjIyMjIyMjIyMjIyMjL/wgARCAAgACADASIAAhEBAxEB/8QAFwAAAwEAAAAAAAAAAAAAAAAAAAIDAf/EABYBAQEBAAAAAAAA"
    "AAAAAAAAAAEAAv/aAAwDAQACEAMQAAABHQjVnlotKka0kX//xAAbEAACAwEBAQAAAAAAAAAAAAABAgAREgMiMv/aAAgBAQAB"
    "BQJVZVSg3lyutLp4T6K55lRouCKuLYjAPKdCQW6/MfYH/8QAHBEBAAIBBQAAAAAAAAAAAAAAAQARAhIhMTJR/9oACAEDAQE/"
    "AbMnchRHSPs7cT//xAAdEQACAgEFAAAAAAAAAAAAAAAAARIhETFRYeHw/9oACAECAQE/AW3aMb6HJG5e6P/EACUQAAEEAQME"
    "AgMAAAAAAAAAAAEAAhEhEjFBgQMiMlGh8GFxsf/aAAgBAQAGPwLxvxQAhjfZoosLsakrDLHu3d5KyWizzunZGcGaRHCa4RQO"
    "Jq0zIOiIAn4XcYvHRDE920fz9LGxNaxHpS8PxFa+tPyjtGn3lZAmtRt9tR03ZAfIQjqg0eF//8QAIxABAQACAgICAQUAAAAA"
    "AAAAAREhMQBBUWFx8LGBkcHR4f/aAAgBAQABPyG3cF8OtBuZxPxxVBFYYNj1aZ3s3njryhyuCa/vzi8Aq/ClVbXycBBNUNop"
    "lPueKvYghQx9t/dZLBRYjuZR9H78VXBrndn1nglLInEHvfzzDZlYik64n5dcN67rIGxcqf744SA94NrTp3+j64wKTgETdkTe"
    "GuHN2mToYD07OIFGy4Z8r9nq8WHpMCyI/cfxP//aAAwDAQACAAMAAAAQ/wDvt//EAB4RAQEBAAEEAwAAAAAAAAAAAAERITEA"
    "QWGxUYGh/9oACAEDAQE/EGBb0B2K/gk129QYRXy5mhQvHzJwdNNRObOOeOTtC7v0hXkdozG+tSj5M//EAB8RAQABBAIDAQAA"
    "AAAAAAAAAAERACExQWFxUYGx0f/aAAgBAgEBPxAbk6J8Rlj4dRUQi5aeMZ22kPTJSCgsHPHURrP7UCJL22OEvaOjOzNq/8QA"
    "GxABAQEBAQEBAQAAAAAAAAAAAREhMQBBYVH/2gAIAQEAAT8QjBdUtCpBEZBc/ER1oEKwSLoiRULp4vN/QTogLDShODx14Ao0"
    "gHkbA1QB+nPgJ1F4SZVvI4vkwkV2iWw8QIAnI8MDgpbdiTEdp8ivlYZXJESqsSEcBPlEOiGghahJsTClYNMCfRGOoAaqtUgU"
    "wv6ek2CCB/CohYYaE9kLZ/pKweD0iHYYBECsRBMqYs8Y2h0JEtEcBO3pfFcDEwFQ1BMaF6BJVvdlQEMQJnRUTJ4//9k=")


def declare_size(jpeg, frame_marker, width, height):
    sof = jpeg.index(frame_marker)
    return jpeg[:sof + 5] + struct.pack(">HH", height, width) + jpeg[sof + 9:]


write("image_decode", "progressive-declares-20000-square.jpg",
      declare_size(SMALL_PROGRESSIVE_JPEG, b"\xff\xc2", 20000, 20000))


# A 64x48 noise picture as an arithmetic-coded baseline JPEG (libjpeg), and
# the same picture progressive. libjpeg answers a marker inside arithmetic
# scan data with zeros and no warning, so each cut-short copy below (its
# last scan cut in half, an end-of-image marker written after it) decoded
# to a picture with made-up rows.
ARITHMETIC_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcp"
    "LDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJCQwLDBgNDRgyIRwhMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIy"
    "MjIyMjIyMjIyMjIyMjL/yQARCAAwAEADASIAAhEBAxEB/8wACgAQEAUBEBEF/9oADAMBAAIRAxEAPwD9Kp3V/SuAHksAhNxd"
    "Psd+3loQtHD1uwgyMah3iXR3NhWUBf8A3+cjYThaq+v4uRsT/oKX0Sb+vPlbxe7Ab3kjYRD/AL0eKZIYPsQB9gfBXF5z5I8q"
    "3aJ9cMumlfQsh/ww0gyTDtqoU+igmqvl0hWh1HA1kuHAez95oyd65sRDgckDZyGTAt/5N7RAa2dhf+8m4ieZ6ZwLTaKYZCL4"
    "dixastSdYqDGBniAL9ngik64+BEtz2zlwSHDcndvPTzQMHcpmi2zGvWSFPcGBKfxfKn4vaYHE0eNvz7qo/hPUcONHc7hvKJE"
    "XJ6PdbrhNjByKvtIBYoFF/63ooJXnycvNgoLYk8RfHlfCCNTmVRWQqkstFsk4943qbHeT8Iz6lLFLJA2WQmMRIUh3/q6y+SI"
    "/wBsRJ2a47iyomjR855MTajieNtN9gq9eUUlI8LZgQo5gonZ2KUjBaUIUBV7XBT/AGl6ZZDvd5PdeTw/w9J0JaBfCQiIfg9A"
    "ruSmsuxCpxIhXWCiz02fWCKbMHi/5rnHJQyOKROa4gBLYscqMvqxLL4gkq0dSmDxLkUYs9E5lqmTjV4r/wC95uZ9D+rV+Iq9"
    "5Z8Mk9VTlsmGZEE5gvcDo1cqjcpdr6ddE7PSgvez5J2uEfdAWnC6ejkjRd0eTfSK64o+xvqoq/QTGZ92yo7F858IrsYLBHoY"
    "74nnDLUzAr145NSUNGcUBpalwXhImlXML6kKMrIyXE8UEuwEzE0k1K0xcxiAHQHeVkPckMHeTa1J/cf1/myhk8elXQR0MbjM"
    "5XC2SqW/2N1lvElnfqpbLCXWaBCo/iNnzu03dtl/D8bWJsDmWlwtiv1AaS04/wAo8dP98/fmLN5AKHsMXrcWOCcBkTECYPqs"
    "tiyWk0Dv6IGknPnwxQligEDJU0gm/wDjJPuc+B6zlFpvsdvVikuqdxO1225WL8JqjH6Q3GjPzYItGpefpvTSOxwvMrJ4iNMR"
    "yDG7HF7DsoKJpnYzEHokB4/00aMMj5RXqrNoubaQSqp/Dv7GFYBKTVVt3PryA7QeOFpD3sHirmB5z6m0/m+LAak66mUd+9VX"
    "EX4Azr19cpgVEINm9Pgn+64gN/Gq5LBXX18t94Vby70kU6lXMckGk0pLB9WRCkI51mZZ9O98TAGaNCY9U399GMcy3RLuXF1r"
    "rc+qyGS3zZrhC2uuLewRqE2r0EVvkbSOfGVrh3oKQP4oBRkYmHnR8bk4PE8gaNZ7kJZWDw0BqUHBmLggg7OXG5CvplaM/Pqd"
    "TlZXxwm7ogdLjC7wUrRae8CLz+gpzj9wYXoV1WF2eE/QtU9OBhMorW/+WWmBNnZxDdYdM+Mjt7ha6Fi2r5/Uj1veq0X/AHZz"
    "9o+y7aEBg7UqqryNHVTPq5XnCDU8kxMENvXS8Yw5SqJYp2/GxZ2CvzFVuWlv0w0tTl8y05YHelcPl2UJLSoLmru8THrAnQGs"
    "suGoQEoCVos0cCQCU/LipmcNzTPVyUdPHLJdy76R2HzCn8hiSv8ALDNvfFMneOUAM571KbcsVtKGnaO1g1EbU1h3QBJ/NV+B"
    "DZd2ozgKpu3iSPz1TJ4KOi5hLIIA3HR7e+bJVfsMKoZVMXtIbgxMc9fA4lBzsZxUSuXgt/b580szsnNo4HUIJBdK8QQM9+W6"
    "0QPT4T9G6kux3Ofr2HsNlgoKYiwt8b/lnWIoahR+q0FXChSZLo+iIYzdp/HP3y8S4j+S7qcnpL/0kGyzK4pkUiUb7jxTGopz"
    "dZowcPoNTYB0EvBpicxhjLdOJ+To89ZXGXzxgv8Afe5wXrV4F3pJcmP554T4fxVSkXK5GcG/qpdU/pF1HXK2LjKB+3MwPHFw"
    "wiy9rsnCABU7liV/ilCv1pn+DRaADMCib5B2jF5jrO81ih/5XEaeNkMZAuFss1emEiYovRv6vah+o/y6iOgHk5GGuJic3U3S"
    "huz06cISs0wRCvVMRmQPRsJrodDMfcv3mgBtjuKmiotwl7uF2MiB1CaiFiqvbPHhQZvFN3wYEps3hD+bvR/aI2l8W4clr8aj"
    "pHxWymmBBce+5/aT+SdBODKnKCYMRw79fi6fULTlrODX18bmY3pB7bxFjGscPEr8I1c1At6RLjkHDhXrGSAR9SRc6cPFihfr"
    "4peajQYjYZcCpf6X0N0EF27gFnSMdKOxK9Yq9kb7BJqApsFrWsAMZv2Ky/u1zR7YJKYFl/tbP7fxsYgcy78Z3MvQ5eR3oeXx"
    "jzcs9VbHCWcMK8L9euJ2x2jL+2PKPcqqjFOTSxdmnEGPhypavSPi2gxZLWinJ4CA/9k=")
ARITHMETIC_PROGRESSIVE_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcp"
    "LDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJCQwLDBgNDRgyIRwhMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIy"
    "MjIyMjIyMjIyMjIyMjL/ygARCAAwAEADASIAAhEBAxEB/8wABgAQARD/2gAMAwEAAhADEAAAAfmWblrLqzGKH5QYOCrqa33f"
    "stcBEVwZzpNXPAlSMGg5+ef5AVpRajsj0P/MAAQQBf/aAAgBAQABBQIZu0IUy1SUYpK2vOhpTJbCNBzR0pNppyz+g6ZHQlho"
    "ulwinjMFmiylZtJlGQ4IzQ5E84nX1v8A6H1egxsHCMXWffhXkSRf14ij79lWKskasAEO+KJIpPHFyMYWCeD2gP/MAAQRBf/a"
    "AAgBAwEBPwElC8KiUeVw0noYABNljL9i2Uunncl+Xyt14P0Jgw/jAx5r2fpo/8wABBEF/9oACAECAQE/ASG2pgN8HyIQTkVs"
    "gFj83Y3yDDAV836fx14Xu1pw/8wABBAF/9oACAEBAAY/ApTvXvkM8kJm/wBhkaFF3MTGmnKVNw8soqLBTJKlKNxgZrOU92ZF"
    "+Y8dOnHm9meF6JDMAlKE6bJbQPGOqle0L6WpcyepO17owZ69pUxRDJ8VvslxaTmgWuhPHVljc2WbWLpqkpSRx74a9Y64FsBF"
    "OOFrsAmGvz1/CBAQgjlyEiX/ACiBRkQn6ia7n6sHZEgVDkmmqw9fHzKvNw6sFSCyZRmd1c5qL6sBqZP0DHDx4nnozKkTX0Tz"
    "7QAwEyVlZwDueGEbwfESawciDXXZJo56GNXO6cjBgC4UCIes/ruIEW+SmFqdjzgselJu/wAVDzBCoB2R57wZ3/g4eEe2x73j"
    "IDjjKfYWmP/MAAQQBf/aAAgBAQABPyGcoRSKRGuMC+dBJegU9L2zCfSbKKYbz5+kxSRYf1VP/D+T87VXEIAYFzF/JuOK+jkA"
    "en0vRW0k/pnPQZ9EcCUjk1+0Q2A6lEgDkXoXNckmIubnKPGf/YZJuUcKUQ0tPOMOH0gOwznJu008iX/Tv+5AcErjoWGBpaHg"
    "HMo9zO6Ap5sIZ2u3NjNtTkwT2s3Om0xcFyUWjD0tHXm0rpmJBmfSbBwTWLqi8javj6Uj4bRc++3O14T2B4RPyvmqCu7nDpCZ"
    "WTWclo4xVWH29iKN4oIlqMjXbgPbQp8CKAG1rwSrv8vkMecoApdWYJXnMGXRF/L+bBjP2cupNpZYlG/X/YMpP7utEwnErPM0"
    "hRMHp3RCR7OEm0Hh2H9eA1D8l2LdW2pIFCk/xpOZrTkEL8MdJoOuLndsC9iZUX7GKYAHDi3ASu8ruTtXeT/Q/wCAK82IxNK5"
    "EHLsRa5eZTMSXYB9b/XdTdF7oZAwQnIv7dqCvVHSlffq3WxNzicEEegQHkOs3d8ahMG8yWZOO/Ma+aukZWjFMJT6bpTNDN38"
    "IcWq/mNKYbfUZfofNsjYqhTdawEkILItkqdO0E9sew/h79q7cmeBmLT/2gAMAwEAAgADAAAAEOGSfiGvPF2M9P/MAAQRBf/a"
    "AAgBAwEBPxAoFKrMectTNAKgCgTHtrUjMwgi/uaY6st7mGlGqnZH3nMdPONSLnuil8CYfIBbF5zOpujESxjPJZewxndCBRDb"
    "Hu+Zf/m170x4psq5qkFddTxWkOCmx641BdKE4fCn09mn3aWHOTYCcBHo37/hOt5Cvf8AV1rU7zYZ10rJO7OZ+VrMQoJN8rog"
    "/8wABBEF/9oACAECAQE/EJB1tmvbzOP45/VtTdPDwHDNMiFm91Wc7xKK0sK2l2IWLvufH9qr/wAVb6lFsRCyzVUgvP8Ae5+x"
    "iAldaAQ8ySDvMHP2fti9YxuyKx7RyoiG1VbL8d6dpkyVeYiB+NsObat5v71WTCe13pINlHj/AMNC03wjqlTAIoDHy6/xsHDD"
    "zVRnb3iCvmICfxpPK3z/zAAEEAX/2gAIAQEAAT8QLWxHiLNP2LN4eRl2BS8pQEQ0Z8uERVvIK2jdwJTtmS/U+zbTm3ix5ggK"
    "D4/aqXJ64uWmD97Rf/5f9Lh5SMLsvIHX8vcoO52/ambpn61m8zMqbCs9Sb/hxEO9dwx2wmVSvwuV81QD/wCdZ8Wzn0hBkxPE"
    "T9ZsW4DEc4TN3Fu4c8j8j1qz3kUvhA/FmsAbtRHedYSDrVnZ5wzAkGOn54KWtzjzUJ3oXb6LxzHvQ6IIZ95CXQyXZm/iVkID"
    "SfDJpa0qq+gSWPsxrj/1mPCSlhFrGQNE8GOZCEqvT+7md9LLS9zES000ja/FTMrPCzdBVc0ZSMyBGNlYppkxLhw5rCBquoyA"
    "R0ay4SeYh3mi0PjY3u1SA4PimMc0wyj1gRu9ZVMuzVhbRdk8sgI7eepsW5sTe6vAXl55YqoHvgIanNqyp3mdZ3VqE7yaH1W3"
    "sXa5kF45dTTZNpyUOYg7vTX6DQYsvLpXKEKUoeMmksOvFKVRXwg9tIhiSPgs8bKguyf/AHdXr3DKH3RCFLf3TYXlynDCKw5l"
    "rsO9ezBjpFvOqMLU1nAlideLTasvU7CjGUIU7jJtZsNyjNql5On3zJyh2l6ViBs2HPhNgw1t6iwZ9Yqkt9vZlk4XrKMDKbhw"
    "oLhJ36LAv/n4P1lG0T4NnC1rq+Beh0TMoiNYBjQclp9q6s21vXmJRse6IDNjgNR2MW7/2Q==")


def last_scan_cut_short(jpeg, fraction):
    sos = jpeg.rindex(b"\xff\xda")
    start = sos + 2 + struct.unpack(">H", jpeg[sos + 2:sos + 4])[0]
    end = jpeg.rindex(b"\xff\xd9")
    cut = start + int((end - start) * fraction)
    while jpeg[cut - 1] == 0xFF:
        cut -= 1
    return jpeg[:cut] + b"\xff\xd9"


write("image_decode", "arithmetic-scan-cut-short-then-end-marker.jpg", last_scan_cut_short(ARITHMETIC_JPEG, 0.5))
write("image_decode", "arithmetic-progressive-scan-cut-short-then-end-marker.jpg",
      last_scan_cut_short(ARITHMETIC_PROGRESSIVE_JPEG, 0.5))



def package_entry(kind, name, content=b""):
    name = name.encode()
    return bytes([ord(kind), len(name)]) + name + struct.pack(">H", len(content)) + content


# A well-formed package whose files hold 9,000 and 40,000 bytes: reading
# them grows the buffer past "size + 4 KB", which the target's check of a
# reservation of the whole read limit took for one.
write("project_package", "files-of-9000-and-40000-bytes.pkg",
      package_entry("d", "QuickLook")
      + package_entry("f", "QuickLook/Preview.data", bytes((i * 7) & 0xFF for i in range(9000)))
      + package_entry("f", "photo.data", bytes((i * 13) & 0xFF for i in range(40000))))
