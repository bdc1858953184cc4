#!/usr/bin/env python3
"""The real `ramparts` executable in a window on a virtual X display, against the local server.

Starts the local server on free ports from an empty data folder, points a copy of the packaged
settings at it, runs the client windowed under xvfb-run until its login screen is on the display,
grabs the display (xwd) and stops the client, which writes its own last frame (--screenshot) as
it quits. Both pictures must show the login screen: not black, not one colour, and its known
colours where they are. Skips (exit 77) when xvfb-run or xwd is missing: scripts/setup.sh
installs both.
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
WIDTH, HEIGHT = 1280, 720

# Login screen pixels (x, y from the top) and their colour as the software renderer draws them
# headless: the sky, the sun, the hills and the ground of the backdrop, the panel, an input field
# and the two buttons. A window may draw through another renderer, so each channel may differ by
# TOLERANCE.
LOGIN_PIXELS = [
    ((40, 40), (124, 200, 240)),
    ((1080, 140), (255, 228, 92)),
    ((640, 650), (106, 158, 58)),
    ((60, 700), (85, 127, 46)),
    ((340, 450), (61, 47, 39)),
    ((700, 290), (247, 232, 198)),
    ((400, 530), (108, 192, 74)),
    ((680, 530), (242, 165, 49)),
]
TOLERANCE = 24


def log(*a):
    print("window_test:", *a, flush=True)


# ---- pictures -----------------------------------------------------------------------------------

def read_png(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("%s: PNG kind %d/%d not read here" % (path, depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b, c = prev[x], prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def read_xwd(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of a 24/32-bit TrueColor ZPixmap window dump."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    ncolors = fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32:
        raise ValueError("%s: window dump of format %d, %d bits not read here" % (path, pixmap_format, bits_per_pixel))
    pixels = data[header_size + 12 * ncolors:]
    order = "<" if byte_order == 0 else ">"

    def channel(v, mask):
        shift = (mask & -mask).bit_length() - 1
        return (v & mask) >> shift

    def pixel(x, y):
        at = y * bytes_per_line + 4 * x
        (v,) = struct.unpack(order + "I", pixels[at:at + 4])
        return (channel(v, red_mask), channel(v, green_mask), channel(v, blue_mask))

    return width, height, pixel


def check_login(name, picture, origin=(0, 0)):
    """Problems with a picture that should show the login screen with its top-left at origin."""
    width, height, pixel = picture
    ox, oy = origin
    problems = []
    if width < ox + WIDTH or height < oy + HEIGHT:
        return ["%s is %dx%d, smaller than the game's %dx%d" % (name, width, height, WIDTH, HEIGHT)]
    sample = {pixel(ox + x, oy + y) for y in range(10, HEIGHT, 37) for x in range(10, WIDTH, 61)}
    if len(sample) < 8:
        problems.append("%s shows %d colours only (black or one colour?)" % (name, len(sample)))
    for (x, y), want in LOGIN_PIXELS:
        got = pixel(ox + x, oy + y)
        if any(abs(g - w) > TOLERANCE for g, w in zip(got, want)):
            problems.append("%s at (%d, %d): %s, the login screen has %s there" % (name, x, y, got, want))
    return problems


# ---- the run ------------------------------------------------------------------------------------

def wait_for_line(proc, prefix, seconds):
    """The first stdout line of proc starting with prefix."""
    end = time.time() + seconds
    while time.time() < end:
        line = proc.stdout.readline()
        if not line:
            if proc.poll() is not None:
                break
            continue
        if line.startswith(prefix):
            return line
    return None


def packaged_copy(out, folder, http_port, tcp_port):
    """The build's packaged content, its server profiles pointed at this run's local server."""
    os.makedirs(folder)
    for name in os.listdir(out):
        if name != "settings":
            os.symlink(os.path.join(out, name), os.path.join(folder, name))
    settings = os.path.join(folder, "settings")
    os.makedirs(settings)
    src = os.path.join(out, "settings")
    if os.path.isdir(src):
        for name in os.listdir(src):
            if name != "servers.json":
                os.symlink(os.path.join(src, name), os.path.join(settings, name))
    profile = '{"httpGameServer": "http://127.0.0.1:%d", "tcpPort": %d}' % (http_port, tcp_port)
    with open(os.path.join(settings, "servers.json"), "w") as f:
        f.write("{" + ", ".join('"%s": %s' % (n, profile) for n in ("Office", "Home", "DebugOnline", "ReleaseOnline")) + "}\n")


def inside(args):
    work = tempfile.mkdtemp(prefix="ramparts-window-")
    server = client = None
    try:
        out = os.path.join(args.build, "content", "out")
        server = subprocess.Popen(
            ["stdbuf", "-oL", os.path.join(args.build, "tools", "devserver", "devserver"), "--content", out, "--port", "0",
             "--tcp-port", "0", "--data", os.path.join(work, "server"), "--seed-accounts"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        http = wait_for_line(server, "devserver: listening on http://127.0.0.1:", 30)
        tcp = wait_for_line(server, "devserver: game server over TCP on 127.0.0.1:", 10)
        if not http or not tcp:
            log("FAIL: the local server did not start")
            return 1
        http_port = int(http.split("127.0.0.1:")[1].split()[0])
        tcp_port = int(tcp.strip().rsplit(":", 1)[1])
        packaged = os.path.join(work, "packaged")
        packaged_copy(out, packaged, http_port, tcp_port)
        log("local server on ports %d (HTTP) and %d (TCP), display %s" % (http_port, tcp_port, os.environ.get("DISPLAY")))

        shot = os.path.join(work, "client.png")
        env = dict(os.environ)
        env.pop("SDL_VIDEODRIVER", None)  # ctest's dummy driver would hide the window
        env["SDL_AUDIODRIVER"] = "dummy"
        client = subprocess.Popen(
            [os.path.join(args.build, "src", "app", "ramparts"), "--packaged", packaged,
             "--content", os.path.join(args.source, "content"), "--data-dir", os.path.join(work, "data"),
             "--screenshot", shot],
            env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "client.log"), "w"))

        # The display, grabbed every half second until the login screen is on it.
        grab, problems = os.path.join(work, "display.xwd"), ["nothing grabbed"]
        end = time.time() + args.seconds
        while time.time() < end and client.poll() is None:
            time.sleep(0.5)
            if subprocess.run(["xwd", "-root", "-silent", "-out", grab]).returncode != 0:
                continue
            problems = check_login("the display", read_xwd(grab))
            if not problems:
                break
        if client.poll() is not None:
            log("FAIL: the client ended early with %d; its log:" % client.returncode)
            sys.stdout.write(open(os.path.join(work, "client.log")).read()[-4000:])
            return 1
        time.sleep(1)  # a second more in the window
        client.send_signal(signal.SIGTERM)
        rc = client.wait(timeout=30)
        client = None
        if rc != 0:
            problems.append("the client quit with %d" % rc)
        if os.path.exists(shot):
            problems += check_login("the client's screenshot", read_png(shot))
        else:
            problems.append("the client wrote no screenshot")
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for f in (shot, grab):
                if os.path.exists(f):
                    shutil.copy(f, args.keep)
        if problems:
            for p in problems:
                log("FAIL:", p)
            sys.stdout.write(open(os.path.join(work, "client.log")).read()[-4000:])
            return 1
        log("the login screen showed in the window")
        return 0
    finally:
        for p in (client, server):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--seconds", type=float, default=60, help="how long to wait for the login screen")
    ap.add_argument("--keep", help="folder that gets the two pictures")
    ap.add_argument("--inside", action="store_true", help="already on the virtual display")
    args = ap.parse_args()
    if args.inside:
        return inside(args)
    missing = [t for t in ("xvfb-run", "xwd") if not shutil.which(t)]
    if missing:
        log("SKIP: %s not installed (scripts/setup.sh installs them)" % ", ".join(missing))
        return SKIP
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % (WIDTH, HEIGHT), sys.executable, os.path.abspath(__file__),
           "--inside", "--build", args.build, "--source", args.source, "--seconds", str(args.seconds)]
    if args.keep:
        cmd += ["--keep", args.keep]
    return subprocess.run(cmd).returncode


if __name__ == "__main__":
    sys.exit(main())
