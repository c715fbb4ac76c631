#!/usr/bin/python3
"""Checks the Windows program file: GUI subsystem, only system DLLs, the
version resource and the file icon (one 256 x 256 PNG image).

    check_resources.py <exe> <objdump> <wrestool> <version text> <maker> <product name>

Prints what it checked; exit status 0 when everything holds.
"""
import struct
import subprocess
import sys

# DLLs of every Windows installation that the program may import.
SYSTEM_DLLS = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll", "version.dll", "winmm.dll", "opengl32.dll",
    "comctl32.dll", "shlwapi.dll", "uxtheme.dll", "dwmapi.dll", "hid.dll", "cfgmgr32.dll", "ntdll.dll",
    "ucrtbase.dll", "ws2_32.dll", "bcrypt.dll", "dinput8.dll", "xinput1_4.dll",
}

failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what)
    if not condition:
        failures.append(what)


def resource(wrestool, exe, kind):
    return subprocess.run([wrestool, "-x", "--raw", "--type=" + str(kind), exe], check=True,
                          stdout=subprocess.PIPE).stdout


def version_strings(blob):
    """The StringFileInfo pairs of a VS_VERSIONINFO resource."""
    pairs = {}

    def walk(offset, end, depth):
        while offset + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", blob, offset)
            if length == 0:
                break
            key_end = offset + 6
            while blob[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = blob[offset + 6:key_end].decode("utf-16-le")
            value_start = (key_end + 2 + 3) & ~3
            if depth == 2:  # a String: its value is text of value_length characters, NUL included
                text = blob[value_start:value_start + 2 * value_length].decode("utf-16-le").rstrip("\0")
                pairs[key] = text
            else:
                children = value_start + (value_length * (2 if kind == 1 else 1))
                walk((children + 3) & ~3, offset + length, depth + 1 if key != "VS_VERSION_INFO" else 0)
            offset = (offset + length + 3) & ~3

    walk(0, len(blob), -1)
    return pairs


def fixed_versions(blob):
    at = blob.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", blob, at)
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return split(file_ms, file_ls), split(product_ms, product_ls)


def main():
    exe, objdump, wrestool, version_text, maker, product = sys.argv[1:7]
    headers = subprocess.run([objdump, "-p", exe], check=True, stdout=subprocess.PIPE, text=True).stdout
    subsystem = [line.split() for line in headers.splitlines() if line.startswith("Subsystem")]
    check(bool(subsystem) and subsystem[0][1] == "00000002", "GUI subsystem (no console)")
    dlls = sorted({line.split("DLL Name:")[1].strip().lower() for line in headers.splitlines()
                   if "DLL Name:" in line})
    foreign = [dll for dll in dlls if dll not in SYSTEM_DLLS]
    check(not foreign, "imports only system DLLs (" + ", ".join(dlls) + ")" +
          ("; not system: " + ", ".join(foreign) if foreign else ""))

    blob = resource(wrestool, exe, 16)
    numbers = tuple(int(part) for part in version_text.replace("-", ".").split("."))
    versions = fixed_versions(blob)
    check(versions == (numbers, numbers), "fixed file and product version %s (found %s)" % (numbers, versions))
    pairs = version_strings(blob)
    expected = {
        "CompanyName": maker,
        "FileDescription": product,
        "FileVersion": version_text,
        "InternalName": "tarvok-configurator",
        "LegalCopyright": "Copyright (C) " + maker,
        "OriginalFilename": "tarvok-configurator.exe",
        "ProductName": product,
        "ProductVersion": version_text,
    }
    for key, value in expected.items():
        check(pairs.get(key) == value, 'version string %s is "%s" (found %r)' % (key, value, pairs.get(key)))

    group = resource(wrestool, exe, 14)
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    check(kind == 1 and count == 1, "one icon in the icon group (found %d)" % count)
    width, height = group[6], group[7]
    check((width, height) == (0, 0), "the icon entry is 256 x 256 (0 x 0 in the entry)")
    image = resource(wrestool, exe, 3)
    png = image[:8] == b"\x89PNG\r\n\x1a\n" and image[12:16] == b"IHDR"
    check(png, "the icon image is PNG-compressed")
    if png:
        size = struct.unpack_from(">II", image, 16)
        check(size == (256, 256), "the PNG image is 256 x 256 (found %d x %d)" % size)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
