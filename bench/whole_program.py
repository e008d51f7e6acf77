#!/usr/bin/env python3
"""The whole game's frame cost on a real X server, beside the peer game's.

Each run starts FlimbsGame on a private Xvfb of the given size with a fresh player folder,
pinned to the given processors, lets it draw for a fixed time and ends it with SIGTERM. The
game itself counts what it drew: on SIGUSR1 its log says how many frames the main loop has
drawn so far and how much CPU time and wall time that took ("Main loop so far: N frames, C s
of CPU, W s"), and at exit the same for the whole loop ("Main loop ended after ..."). The
stretch measured runs from the first line to the second: SIGUSR1 goes a few seconds after the
level is running or the menu shows, so loading and the first frames are left out. Runs are
interleaved round by round (every case once, then again; the cases of one size one after the
other) and each case's median is printed. A ratio is the median of the rounds' ratios. The peer's
run of a scene goes right beside ours (after it in odd rounds, before it in even ones), so a
machine that is slower for a while slows both runs of a ratio alike; so do the two cases of
each ratio of ours (the ridge played and replayed, the bands, 40 Hz and 60 Hz).

    python3 bench/whole_program.py                       # both sizes, the unpaced cases, 3 rounds
    python3 bench/whole_program.py --cpus 2 --rounds 1   # elsewhere, once
    python3 bench/whole_program.py --paced --sizes 1280x720

Cases: "level" is s_dm_first_steps started from the command line (its intro's Start pressed
once it is loaded); "ridge" is s_dm_sunset_ridge played the same way and "playback" its
stored solution shown in the playback viewer; "menu" is the main menu the game opens with;
"level-40hz" is the level held to a 40 Hz display (paced runs); "level-bands",
"level-1band" and "level-2bands" are the level pinned to --band-cpus, on the bands the game
chooses, on one band and on two. With --paced the game keeps to the display's refresh as a player runs it and the share
of a core it uses is printed beside the frame rate. Needs Xvfb and xdotool (tools/setup.sh
installs both).

The peer column: when the other 2-D game named by --peer is installed (on PATH or in
/usr/games; it is no dependency of this project), each round also runs its level (--peer-level)
for "level" and its main menu for "menu", the same way: pinned to the same processors on its
own Xvfb of the same size, unpaced (its frame cap lifted) unless --paced. Its frames are
counted by a uprobe on its present call (SDL_Flip) through perf, which needs root and perf;
without them only its share of a core is printed. The summary prints the ratios the goals
name: our frames per CPU-second over the peer's (paced: our share of a core over the peer's),
the ridge replayed over the ridge played, the default bands over one band, 40 Hz over 60 Hz.
"""
import argparse
import glob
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
LEVEL = ["-l", "s_dm_first_steps"]
# name: (command-line arguments, press the intro's Start, extra environment, parameter file lines, band cpus)
CASES = {
    "level": (LEVEL, True, {}, [], False),
    "ridge": (["-l", "s_dm_sunset_ridge"], True, {}, [], False),
    "playback": (["-l", os.path.join("Level", "Solutions", "s_dm_sunset_ridge.flimbs")], False, {}, [], False),
    "menu": ([], False, {}, [], False),
    "level-40hz": (LEVEL, True, {"FLIMBS_REFRESH_HZ": "40"}, [], False),
    "level-bands": (LEVEL, True, {}, [], True),
    "level-1band": (LEVEL, True, {}, ["render_bands 1"], True),
    "level-2bands": (LEVEL, True, {}, ["render_bands 2"], True),
}
DEFAULT_CASES = "level,ridge,playback,level-bands,level-1band"
DEFAULT_PACED_CASES = "level,level-40hz,menu"
# The peer's scenes standing beside ours.
PEER_SCENES = {"level": "level", "menu": "menu"}
# The ratios of our own cases the summary prints: numerator, denominator, label, the figure
# compared (an index into medians()'s tuple), paced runs only. The two cases of each run side
# by side, each first in turn, as the peer's runs do.
OWN_RATIOS = [("playback", "ridge", "ridge replayed / played, ms CPU/frame", 1, False),
              ("level-bands", "level-1band", "default bands / one band, frames/CPU-s", 2, False),
              ("level-2bands", "level-1band", "two bands / one band, frames/CPU-s", 2, False),
              ("level-40hz", "level", "level 40 Hz / 60 Hz, share of a core", 3, True)]
LOADED = "Game Map and Info loaded successfully!"
MENU_SHOWN = "Front end: main_menu"
KEPT = re.compile(r"(?:Kept rows|Backdrop pictures): [^\n]*")
BANDS = re.compile(r"Drawing on \d+ bands?[^\n]*|Band rendering: [^\n]*")
BUFFER = re.compile(r"Frames drawn in [^\n]*")
LOOP_FIGURES = r" (\d+) frames, ([0-9.]+) s of CPU, ([0-9.]+) s"
ENDED = re.compile(r"Main loop ended after" + LOOP_FIGURES)
SO_FAR_LEAD = "Main loop so far:"
SO_FAR = re.compile(SO_FAR_LEAD + LOOP_FIGURES)
# Seconds of running before the measured stretch starts.
SETTLE_SECONDS = 3.0
PEER_PROBE = "flimbs_peer:present"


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


def player_folder(width, height, parameters):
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
    if parameters:
        with open(os.path.join(home, "params.txt"), "w") as out:
            out.write("".join(line + "\n" for line in parameters))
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
    """utime + stime of a running process, its threads included."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def load_average():
    with open("/proc/loadavg") as loadavg:
        return loadavg.read().split()[0]


def run_once(args, case, size):
    width, height = (int(v) for v in size.split("x"))
    arguments, press_start, extra_env, parameters, on_band_cpus = CASES[case]
    xvfb, display = start_display(size)
    home = player_folder(width, height, parameters)
    log_path = os.path.join(home, "Cache", "Log", "flimbs.log")
    # FLIMBS_VSYNC=0: frames are not held to the display's refresh, so that they can be counted.
    env = dict(os.environ, SDL_VIDEODRIVER="x11", DISPLAY=display, SDL_AUDIODRIVER="dummy",
               ALSOFT_DRIVERS="null", FLIMBS_HOME=home, FLIMBS_VSYNC="1" if args.paced else "0")
    env.update(extra_env)
    cpus = args.band_cpus if on_band_cpus else args.cpus
    command = ["taskset", "-c", cpus, os.path.join(args.game_dir, "Bin", "FlimbsGame")] + arguments
    game = subprocess.Popen(command, cwd=args.game_dir, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if not arguments:
            if not wait_for(log_path, MENU_SHOWN, 60):
                raise RuntimeError("%s %s: the main menu did not open" % (case, size))
        elif not wait_for(log_path, LOADED, 60):
            raise RuntimeError("%s %s: the level did not load" % (case, size))
        if press_start:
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
        notes = BANDS.findall(text) + BUFFER.findall(text)[-1:] + KEPT.findall(text)
        if notes:
            print("  %s %s: %s" % (case, size, "; ".join(notes)), flush=True)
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


def find_peer(name):
    """The peer's program: on PATH, or in /usr/games (outside root's PATH on Debian)."""
    found = shutil.which(name)
    if found:
        return found
    candidate = os.path.join("/usr/games", name)
    return candidate if os.access(candidate, os.X_OK) else None


def find_peer_level(name, level):
    if os.path.isfile(level):
        return level
    found = sorted(glob.glob("/usr/share/games/%s/data/levels/*/%s.%s" % (name, level, name)))
    return found[0] if found else None


def peer_present_probe(pid):
    """A uprobe on the SDL_Flip the running peer calls; its perf event name or None."""
    if not shutil.which("perf") or not shutil.which("nm"):
        return None
    listed = subprocess.run(["perf", "probe", "-l"], capture_output=True, text=True)
    if PEER_PROBE in listed.stdout:
        return PEER_PROBE
    library = None
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            path = line.split()[-1]
            if "libSDL-1.2" in os.path.basename(path) or "libSDL2-2.0" in os.path.basename(path):
                library = path
                if "libSDL-1.2" in path:
                    break
    if not library:
        return None
    symbols = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True).stdout
    for line in symbols.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] in ("SDL_Flip", "SDL_RenderPresent"):
            # By address: by name perf also probes the library's own call stub.
            made = subprocess.run(["perf", "probe", "-q", "-x", library, "%s=0x%s" % (PEER_PROBE, parts[0])],
                                  capture_output=True, text=True)
            return PEER_PROBE if made.returncode == 0 else None
    return None


def remove_peer_probe():
    subprocess.run(["perf", "probe", "-q", "-d", PEER_PROBE], capture_output=True)


def round_order(keys, round_number):
    """keys with the two cases of each of OWN_RATIOS side by side (the later one moved up to
    the earlier), swapped in every second round, so that neither always goes first."""
    order = list(keys)
    placed = set()
    for first, second, *_ in OWN_RATIOS:
        for size in dict.fromkeys(size for _, size in keys):
            a, b = (first, size), (second, size)
            if a not in order or b not in order or a in placed or b in placed:
                continue
            earlier, later = sorted((a, b), key=order.index)
            order.remove(later)
            i = order.index(earlier) + 1
            order.insert(i, later)
            if round_number % 2 == 1:
                order[i - 1], order[i] = order[i], order[i - 1]
            placed.update((a, b))
    return order


def run_peer(args, program, level, scene, size):
    """(frames or None, CPU seconds, wall seconds) of the peer's scene over args.seconds."""
    for attempt in range(3):
        try:
            return run_peer_once(args, program, level, scene, size)
        except PeerStartFailed as failure:  # seen now and then on a busy host: start it again
            print("  peer %s %s: %s (attempt %d)" % (scene, size, failure, attempt + 1), flush=True)
            time.sleep(2)
    return None


class PeerStartFailed(RuntimeError):
    pass


def run_peer_once(args, program, level, scene, size):
    width, height = (int(v) for v in size.split("x"))
    xvfb, display = start_display(size)
    home = tempfile.mkdtemp(prefix="flimbs-bench-peer-")
    env = dict(os.environ, DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy")
    command = ["taskset", "-c", args.cpus, program, "-g", size, "-w", "-s", "-m", "--no-cfg-file", "-u", home,
               "--no-auto-scrolling"]
    if not args.paced:
        command += ["-k", "100000"]  # its frame cap lifted
    if scene == "level":
        command.append(level)
    output = open(os.path.join(home, "output.txt"), "w")
    peer = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT)
    try:
        time.sleep(5)  # its start-up is not counted
        if peer.poll() is not None:
            output.flush()
            with open(os.path.join(home, "output.txt"), errors="replace") as text:
                lines = [line.strip() for line in text if line.strip()]
            raise PeerStartFailed("ended at start-up with %s: %s (its display %s %s)" % (
                peer.returncode, lines[-1] if lines else "", display,
                "running" if xvfb.poll() is None else "gone"))
        if scene == "level":  # the level's start screen: Play, then the pointer to the middle
            subprocess.run(["xdotool", "mousemove", str(width // 2 + 278), str(height // 2 + 185), "click", "1",
                            "sleep", "0.5", "mousemove", str(width // 2), str(height // 2)], env=env, timeout=10,
                           check=False)
        time.sleep(SETTLE_SECONDS)
        probe = peer_present_probe(peer.pid) if args.peer_frames else None
        if args.peer_frames and not probe and not getattr(args, "probe_note", False):
            args.probe_note = True
            print("peer: its frames are not counted: a perf uprobe needs root, perf and nm, and tracefs mounted "
                  "(mount -t tracefs nodev /sys/kernel/tracing)", flush=True)
        start_cpu, start = process_cpu_seconds(peer.pid), time.monotonic()
        frames = None
        if probe:
            counted = subprocess.run(["perf", "stat", "-x", ",", "-e", probe, "-p", str(peer.pid), "--",
                                      "sleep", str(args.seconds)], capture_output=True, text=True)
            for line in counted.stderr.splitlines():
                fields = line.split(",")
                if len(fields) > 2 and fields[2] == probe and fields[0].isdigit():
                    frames = int(fields[0])
        else:
            time.sleep(args.seconds)
        cpu, wall = process_cpu_seconds(peer.pid) - start_cpu, time.monotonic() - start
        if peer.poll() is not None:
            raise RuntimeError("peer %s %s: ended while measured" % (scene, size))
        return frames, cpu, wall
    finally:
        if peer.poll() is None:
            peer.terminate()
            try:
                peer.wait(timeout=10)
            except subprocess.TimeoutExpired:
                peer.kill()
                peer.wait()
        output.close()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def print_run(label, size, frames, cpu, wall):
    counted = frames is not None
    print("%-12s %-9s %6s frames %7.2f s CPU %6.2f s  %7s fps  %6s ms CPU/frame  %5.1f%% of a core  load %s" %
          (label, size, frames if counted else "-", cpu, wall, "%.1f" % (frames / wall) if counted else "-",
           "%.2f" % (1000.0 * cpu / max(frames, 1)) if counted else "-", 100.0 * cpu / wall, load_average()),
          flush=True)


def figures_of(run):
    """(frames per second, ms CPU per frame, frames per CPU-second, share of a core %) of one run."""
    frames, cpu, wall = run
    if frames is None:
        return None, None, None, 100.0 * cpu / wall
    return frames / wall, 1000.0 * cpu / max(frames, 1), frames / cpu if cpu > 0 else None, 100.0 * cpu / wall


def median_ratio(numerators, denominators, index):
    """The median over the rounds of one figure's ratio; None when no round has both."""
    ratios = []
    for top, bottom in zip(numerators, denominators):
        if top is None or bottom is None:
            continue
        a, b = figures_of(top)[index], figures_of(bottom)[index]
        if a is not None and b:
            ratios.append(a / b)
    return statistics.median(ratios) if ratios else None


def medians(runs):
    """(frames per second, ms CPU per frame, frames per CPU-second, share of a core %); None where uncounted."""
    counted = [r for r in runs if r[0] is not None]
    share = statistics.median(100.0 * c / w for _, c, w in runs)
    if not counted:
        return None, None, None, share
    return (statistics.median(f / w for f, _, w in counted),
            statistics.median(1000.0 * c / max(f, 1) for f, c, _ in counted),
            statistics.median(f / c for f, c, _ in counted if c > 0), share)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game-dir", default=os.path.join(ROOT, "build"), help="the build's game folder")
    parser.add_argument("--cpus", default="0", help="processors the game is pinned to (taskset -c)")
    parser.add_argument("--band-cpus", default=None,
                        help="processors of the level-bands and level-1band cases (default: --cpus and the next)")
    parser.add_argument("--seconds", type=float, default=20.0, help="drawing time of one run")
    parser.add_argument("--rounds", type=int, default=3, help="interleaved rounds; the median is printed")
    parser.add_argument("--sizes", default="1280x720,1920x1080")
    parser.add_argument("--cases", default=None,
                        help="comma-separated, of %s (default %s; paced %s)" % (
                            ",".join(CASES), DEFAULT_CASES, DEFAULT_PACED_CASES))
    parser.add_argument("--paced", action="store_true", help="frames held to the display's refresh")
    parser.add_argument("--peer", default="pingus", help="the other 2-D game run beside ours, when installed")
    parser.add_argument("--peer-level", default="crystal4", help="the peer's level: a file or a level's name")
    parser.add_argument("--no-peer", dest="peer_run", action="store_false", help="leave the peer out")
    parser.add_argument("--no-peer-frames", dest="peer_frames", action="store_false",
                        help="do not count the peer's frames through a perf uprobe")
    args = parser.parse_args()
    args.game_dir = os.path.abspath(args.game_dir)
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        sys.exit("needs Xvfb and xdotool (tools/setup.sh installs them)")
    cases = (args.cases or (DEFAULT_PACED_CASES if args.paced else DEFAULT_CASES)).split(",")
    unknown = [case for case in cases if case not in CASES]
    if unknown:
        sys.exit("unknown cases: %s (known: %s)" % (", ".join(unknown), ", ".join(CASES)))
    if args.band_cpus is None:
        first = int(re.split(r"[,-]", args.cpus)[0])
        args.band_cpus = "%d,%d" % (first, (first + 1) % os.cpu_count())
    sizes = args.sizes.split(",")
    keys = [(case, size) for size in sizes for case in cases]
    results = {key: [] for key in keys}
    peer = find_peer(args.peer) if args.peer_run else None
    level = find_peer_level(args.peer, args.peer_level) if peer else None
    peer_keys = []
    if peer:
        peer_keys = [(PEER_SCENES[case], size) for size in sizes for case in cases if case in PEER_SCENES]
        if "level" in [scene for scene, _ in peer_keys] and not level:
            print("peer: its level %s is not found; its level is skipped" % args.peer_level, flush=True)
            peer_keys = [key for key in peer_keys if key[0] != "level"]
    elif args.peer_run:
        print("peer: %s is not installed (looked on PATH and in /usr/games); its column is skipped" % args.peer,
              flush=True)
    peer_results = {key: [] for key in peer_keys}
    try:
        def run_ours(round_number, key):
            frames, cpu, wall = run_once(args, *key)
            results[key].append((frames, cpu, wall))
            print_run("round %d %s" % (round_number + 1, key[0]), key[1], frames, cpu, wall)

        def run_theirs(round_number, key):
            measured = run_peer(args, peer, level, *key)
            peer_results[key].append(measured)
            if measured is None:
                print("round %d peer-%s %s: did not start; left out of this round" % (
                    round_number + 1, key[0], key[1]), flush=True)
                return
            print_run("round %d peer-%s" % (round_number + 1, key[0]), key[1], *measured)

        for round_number in range(args.rounds):
            for key in round_order(keys, round_number):
                partner = (PEER_SCENES.get(key[0]), key[1])
                paired = partner in peer_results
                if paired and round_number % 2 == 1:
                    run_theirs(round_number, partner)
                run_ours(round_number, key)
                if paired and round_number % 2 == 0:
                    run_theirs(round_number, partner)
    finally:
        if peer and args.peer_frames:
            remove_peer_probe()
    print("median of %d rounds, cpus %s (bands cases %s)%s, load %s:" % (
        args.rounds, args.cpus, args.band_cpus, ", paced" if args.paced else "", load_average()))
    ours = {key: medians(runs) for key, runs in results.items()}
    theirs = {key: medians([run for run in runs if run]) for key, runs in peer_results.items() if any(runs)}

    def figures(values):
        fps, cost, per_cpu, share = values
        if fps is None:
            return "%7s fps  %6s ms CPU/frame  %7s frames/CPU-s  %5.1f%% of a core" % ("-", "-", "-", share)
        return "%7.1f fps  %6.2f ms CPU/frame  %7.1f frames/CPU-s  %5.1f%% of a core" % (fps, cost, per_cpu, share)

    for key in keys:
        print("  %-12s %-9s %s" % (key[0], key[1], figures(ours[key])))
    for key in peer_keys:
        if key in theirs:
            print("  %-12s %-9s %s (%d rounds)" % ("peer-" + key[0], key[1], figures(theirs[key]),
                                                   len([run for run in peer_results[key] if run])))
    print("ratios (median of the rounds' ratios):")
    for size in sizes:
        def ratio(label, numerators, denominators, index):
            value = median_ratio(numerators, denominators, index)
            if value is not None:
                print("  %-40s %-9s %5.2f" % (label, size, value))

        for case, scene in PEER_SCENES.items():
            if (case, size) in results and (scene, size) in theirs:
                if args.paced:
                    ratio("%s share of a core / peer's" % case, results[(case, size)], peer_results[(scene, size)], 3)
                else:
                    ratio("%s frames/CPU-s / peer's" % case, results[(case, size)], peer_results[(scene, size)], 2)
        for numerator, denominator, label, index, paced_only in OWN_RATIOS:
            if (numerator, size) in results and (denominator, size) in results and (args.paced or not paced_only):
                ratio(label, results[(numerator, size)], results[(denominator, size)], index)


if __name__ == "__main__":
    main()
