#!/usr/bin/env python3
"""The whole game's frame cost on a real X server.

Each run starts FlimbsGame on a private Xvfb of the given size with a fresh player folder,
pinned to the given processors, lets it draw for a fixed time and ends it with SIGTERM. The
game itself counts what it drew: on SIGUSR1 its log says how many frames the main loop has
drawn so far and how much CPU time and wall time that took ("Main loop so far: N frames, C s
of CPU, W s"), and at exit the same for the whole loop ("Main loop ended after ..."). The
stretch measured runs from the first line to the second: SIGUSR1 goes a few seconds after the
level is running or the menu shows, so loading and the first frames are left out. Runs are
interleaved round by round (every case once, then again) and each case's median is printed.

    python3 bench/whole_program.py                       # both sizes, both cases, 3 rounds
    python3 bench/whole_program.py --cpus 2 --rounds 1   # elsewhere, once
    python3 bench/whole_program.py --paced --cases level,menu --sizes 1280x720

Cases: "level" is s_dm_first_steps started from the command line (its intro's Start pressed
once it is loaded); "playback" is the stored solution of s_dm_sunset_ridge shown in the
playback viewer; "menu" is the main menu the game opens with. With --paced the game keeps to
the display's refresh as a player runs it and the share of a core it uses is printed beside
the frame rate. Needs Xvfb and xdotool (tools/setup.sh installs both).

The peer column: when the other 2-D game named by --peer is installed (it is no dependency
of this project), each round also runs it the same way, pinned to the same processors on its
own Xvfb of the same size, and its share of a core is printed beside ours; it writes no frame
count, so its frames per CPU-second are not measured here. When it is absent a line says so.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CASES = {
    "level": ["-l", "s_dm_first_steps"],
    "playback": ["-l", os.path.join("Level", "Solutions", "s_dm_sunset_ridge.flimbs")],
    "menu": [],
}
LOADED = "Game Map and Info loaded successfully!"
MENU_SHOWN = "Front end: main_menu"
KEPT = re.compile(r"Kept rows: [^\n]*")
LOOP_FIGURES = r" (\d+) frames, ([0-9.]+) s of CPU, ([0-9.]+) s"
ENDED = re.compile(r"Main loop ended after" + LOOP_FIGURES)
SO_FAR_LEAD = "Main loop so far:"
SO_FAR = re.compile(SO_FAR_LEAD + LOOP_FIGURES)
# Seconds of running before the measured stretch starts.
SETTLE_SECONDS = 3.0


def start_display(size):
    """A private Xvfb; returns (process, display name)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        while time.monotonic() < deadline and not number.endswith(b"\n"):
            chunk = pipe.read(16)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        xvfb.wait()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def player_folder(width, height):
    home = tempfile.mkdtemp(prefix="flimbs-bench-")
    settings = os.path.join(home, "Cache", "Settings")
    os.makedirs(settings)
    with open(os.path.join(settings, "global_config.xml"), "w") as out:
        out.write("<flimbs-config><last-profile>player</last-profile><window-left>0</window-left>"
                  "<window-top>0</window-top><window-right>%d</window-right><window-bottom>%d</window-bottom>"
                  "<res-x>%d</res-x><res-y>%d</res-y></flimbs-config>" % (width, height, width, height))
    os.makedirs(os.path.join(home, "Profiles"))
    with open(os.path.join(home, "Profiles", "player.xml"), "w") as out:
        out.write("<flimbs-profile><settings/></flimbs-profile>")
    return home


def wait_for(path, text, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with open(path, errors="replace") as log:
                if text in log.read():
                    return True
        except OSError:
            pass
        time.sleep(0.1)
    return False


def process_cpu_seconds(pid):
    """utime + stime of a running process (for builds whose log line lacks the figures)."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_once(args, case, size):
    width, height = (int(v) for v in size.split("x"))
    xvfb, display = start_display(size)
    home = player_folder(width, height)
    log_path = os.path.join(home, "Cache", "Log", "flimbs.log")
    # FLIMBS_VSYNC=0: frames are not held to the display's refresh, so that they can be counted.
    env = dict(os.environ, SDL_VIDEODRIVER="x11", DISPLAY=display, SDL_AUDIODRIVER="dummy",
               ALSOFT_DRIVERS="null", FLIMBS_HOME=home, FLIMBS_VSYNC="1" if args.paced else "0")
    command = ["taskset", "-c", args.cpus, os.path.join(args.game_dir, "Bin", "FlimbsGame")] + CASES[case]
    game = subprocess.Popen(command, cwd=args.game_dir, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if case == "menu":
            if not wait_for(log_path, MENU_SHOWN, 60):
                raise RuntimeError("menu %s: the main menu did not open" % size)
        elif not wait_for(log_path, LOADED, 60):
            raise RuntimeError("%s %s: the level did not load" % (case, size))
        if case == "level":  # the intro's Start
            subprocess.run(["sh", "-c", "for t in $(seq 1 40); do w=$(xdotool search --onlyvisible --name '^Flimbs$' "
                            "2>/dev/null | head -1); [ -n \"$w\" ] && xdotool key --window \"$w\" Return && exit 0; "
                            "sleep 0.25; done; exit 1"], env=env, timeout=30, check=False)
        time.sleep(SETTLE_SECONDS)
        game.send_signal(signal.SIGUSR1)
        if not wait_for(log_path, SO_FAR_LEAD, 10):
            raise RuntimeError("%s %s: no figures on SIGUSR1" % (case, size))
        time.sleep(args.seconds)
        game.send_signal(signal.SIGTERM)
        try:
            game.wait(timeout=30)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
            raise RuntimeError("%s %s: the game did not end on SIGTERM" % (case, size))
        with open(log_path, errors="replace") as log:
            text = log.read()
        start, end = SO_FAR.search(text), ENDED.search(text)
        kept = KEPT.search(text)
        if kept:
            print("  %s %s: %s" % (case, size, kept.group(0)), flush=True)
        if not start or not end:
            raise RuntimeError("%s %s: no frame count in the log" % (case, size))
        frames, cpu, wall = (float(end.group(i)) - float(start.group(i)) for i in (1, 2, 3))
        return int(frames), cpu, wall
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def run_peer(args, size):
    """The peer game's share of a core over the same time, or None when it is not installed."""
    program = shutil.which(args.peer)
    if not program:
        return None
    xvfb, display = start_display(size)
    home = tempfile.mkdtemp(prefix="flimbs-bench-peer-")
    env = dict(os.environ, DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy")
    peer = subprocess.Popen(["taskset", "-c", args.cpus, program], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(5)  # its start-up is not counted
        if peer.poll() is not None:
            raise RuntimeError("peer %s: ended at start-up" % size)
        start_cpu, start = process_cpu_seconds(peer.pid), time.monotonic()
        time.sleep(args.seconds)
        return (process_cpu_seconds(peer.pid) - start_cpu) / (time.monotonic() - start)
    finally:
        if peer.poll() is None:
            peer.terminate()
            try:
                peer.wait(timeout=10)
            except subprocess.TimeoutExpired:
                peer.kill()
                peer.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game-dir", default=os.path.join(ROOT, "build"), help="the build's game folder")
    parser.add_argument("--cpus", default="0", help="processors the game is pinned to (taskset -c)")
    parser.add_argument("--seconds", type=float, default=30.0, help="drawing time of one run")
    parser.add_argument("--rounds", type=int, default=3, help="interleaved rounds; the median is printed")
    parser.add_argument("--sizes", default="1280x720,1920x1080")
    parser.add_argument("--cases", default="level,playback")
    parser.add_argument("--paced", action="store_true", help="frames held to the display's refresh")
    parser.add_argument("--peer", default="pingus", help="the other 2-D game run beside ours, when installed")
    args = parser.parse_args()
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        sys.exit("needs Xvfb and xdotool (tools/setup.sh installs them)")
    keys = [(case, size) for case in args.cases.split(",") for size in args.sizes.split(",")]
    results = {key: [] for key in keys}
    sizes = args.sizes.split(",")
    peer_installed = shutil.which(args.peer) is not None
    if not peer_installed:
        print("peer: %s is not installed; its column is skipped" % args.peer, flush=True)
    peer_results = {size: [] for size in sizes}
    for round_number in range(args.rounds):
        for key in keys:
            frames, cpu, wall = run_once(args, *key)
            results[key].append((frames, cpu, wall))
            print("round %d %-8s %-9s %6d frames %7.2f s CPU %6.2f s  %7.1f fps  %6.2f ms CPU/frame  %5.1f%% of a core" %
                  (round_number + 1, key[0], key[1], frames, cpu, wall, frames / wall, 1000.0 * cpu / max(frames, 1),
                   100.0 * cpu / wall), flush=True)
        if peer_installed:
            for size in sizes:
                share = run_peer(args, size)
                peer_results[size].append(share)
                print("round %d peer     %-9s %5.1f%% of a core" % (round_number + 1, size, 100.0 * share), flush=True)
    print("median of %d rounds, cpus %s%s:" % (args.rounds, args.cpus, ", paced" if args.paced else ""))
    for key in keys:
        runs = results[key]
        fps = statistics.median(f / w for f, _, w in runs)
        cost = statistics.median(1000.0 * c / max(f, 1) for f, c, _ in runs)
        share = statistics.median(100.0 * c / w for _, c, w in runs)
        peer = ""
        if peer_installed:
            peer = "  peer %5.1f%% of a core" % (100.0 * statistics.median(peer_results[key[1]]))
        print("  %-8s %-9s %7.1f fps  %6.2f ms CPU/frame  %5.1f%% of a core%s" % (key[0], key[1], fps, cost, share, peer))


if __name__ == "__main__":
    main()
