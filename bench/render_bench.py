#!/usr/bin/env python3
"""Seconds of audio rendered per CPU second (user and system, of a rip on one worker): rip
--playable on MIDI, AMR and SMAF, beside `fluidsynth -F` and ffmpeg converting the same files; and
rip --gallery against rip alone on the whole benchmark corpus, with one worker and with the
default of one a core. One run; prints tables.

With gallery, only `gallery FILE` on the catalogue of a rip --gallery of the corpus's first 20
games, by this build's tool and by each older one given (each rips into its own folder and
catalogue): the median of three runs.

Usage: render_bench.py TOP BUILD [corpus]   (corpus: only the rips of the benchmark corpus)
       render_bench.py TOP BUILD gallery [OLDER_VOXLET_CLI ...]
"""
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import time
import zipfile

top, build = os.path.abspath(sys.argv[1]), sys.argv[2]
sys.path.insert(0, os.path.join(top, "tests", "media"))
import sounds  # noqa: E402

delta = sounds.midi_delta

cli = os.path.join(build, "src", "voxlet-cli")
work = os.path.join(top, "build", "bench", "render")
SOUNDFONT = "/usr/share/sounds/sf2/default-GM.sf2"


def measured(args):
    """Wall and CPU seconds (user and system) of one command."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def programs(seed):
    return [seed % 80, 33, 48 + seed % 8, 73]


def melody(channel, step, seed):
    return 48 + (step * (channel + 3) + seed) % 24


def drum(step):
    return 36 if step % 4 == 0 else 42


def game_midi(path, seed):
    """A minute of four instruments and drums at 120 beats a minute, as game tunes are."""
    tracks = []
    for channel, program in enumerate(programs(seed)):
        events = [bytes([0x00, 0xC0 | channel, program])]
        for step in range(240):  # eighths, 60 s
            note = melody(channel, step, seed)
            events += [b"\x00" + bytes([0x90 | channel, note, 90]), delta(240) + bytes([0x80 | channel, note, 0])]
        tracks.append(sounds.midi_track(events))
    drums = []
    for step in range(480):
        drums += [b"\x00\x99" + bytes([drum(step), 100]), delta(120) + b"\x89" + bytes([42, 0])]
    tracks.append(sounds.midi_track(drums))
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), 480) + b"".join(tracks))
    return 60.0


def smaf_number(v):
    """SMAF's variable-length number, of one or two bytes."""
    return bytes([v]) if v < 128 else bytes([0x80 | (v // 128 - 1), v % 128])


def game_smaf_score(path, seed):
    """The same minute as game_midi's, as one uncompressed Mobile Standard score track in 1 ms ticks:
    SMAF's score tracks go through the synthesizer too."""
    seq = b"".join(bytes([0x00, 0xC0 | channel, program]) for channel, program in enumerate(programs(seed)))
    delta = 0
    for step in range(480):  # sixteenths of 125 ms
        notes = [(9, drum(step), 100, 125)]
        if step % 2 == 0:
            notes += [(channel, melody(channel, step // 2, seed), 90, 250) for channel in range(4)]
        for channel, note, velocity, gate in notes:
            seq += smaf_number(delta) + bytes([0x90 | channel, note, velocity]) + smaf_number(gate)
            delta = 0
        delta = 125
    seq += smaf_number(delta) + b"\xff\x2f\x00"

    def chunk(name, body):
        return name + struct.pack(">I", len(body)) + body
    track = b"\x02\x00\x00\x00" + bytes(16) + chunk(b"Mtsq", seq)
    body = chunk(b"CNTI", b"\x00\x32\x01\x00\x00") + chunk(b"MTR\x00", track)
    data = b"MMMD" + struct.pack(">I", len(body) + 2) + body
    with open(path, "wb") as f:
        f.write(data + struct.pack(">H", sounds.smaf_crc(data)))
    return 60.0


def game_amr(path, _):
    """30 s of AMR-NB at 12.2 kbit/s from the reference encoder."""
    nb = "libopencore-amrnb.so.0"
    frames = b"".join(sounds.amr_frames(nb, "Encoder_Interface_init", "Encoder_Interface_Encode",
                                        "Encoder_Interface_exit", 160, 8000, [7], 0) for _ in range(25))
    with open(path, "wb") as f:
        f.write(b"#!AMR\n" + frames)
    return 30.0


def game_smaf(path, _):
    """30 s of SMAF ADPCM wave data from ffmpeg's encoder."""
    wav = path + ".wav"
    sounds.sox_synth(wav, 8000, 16, 1, "30", effect=("sine", "200-1200"))
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-c:a", "adpcm_yamaha", path], check=True)
    os.remove(wav)
    return 30.0


LINEAR = os.path.join(work, "linear.cfg")  # the synthesizer's shell command for linear interpolation
# The other tools, each on one file: the synthesizer as it comes, as it writes Ogg, and at the
# settings of ours (mono aside, which it does not write); ffmpeg to Ogg and to WAV.
SYNTH_PEERS = [
    ("fluidsynth -F (WAV)", lambda f: ["fluidsynth", "-ni", "-q", "-r", "44100", "-F", f + ".fs.wav", SOUNDFONT, f]),
    ("fluidsynth -F -T oga (Ogg)", lambda f: ["fluidsynth", "-ni", "-q", "-r", "44100", "-T", "oga", "-F",
                                              f + ".fs.ogg", SOUNDFONT, f]),
    ("fluidsynth -F as ours, stereo (WAV)", lambda f: ["fluidsynth", "-ni", "-q", "-r", "22050", "-R", "0", "-C", "0",
                                                       "-o", "synth.polyphony=64", "-o", "synth.dynamic-sample-loading=1",
                                                       "-f", LINEAR, "-F", f + ".fs-ours.wav", SOUNDFONT, f]),
]
FFMPEG_PEERS = [
    ("ffmpeg -c:a libvorbis (Ogg)", lambda f: ["ffmpeg", "-nostdin", "-v", "error", "-y", "-threads", "1", "-i", f,
                                               "-c:a", "libvorbis", "-q:a", "4", f + ".ff.ogg"]),
    ("ffmpeg (WAV)", lambda f: ["ffmpeg", "-nostdin", "-v", "error", "-y", "-threads", "1", "-i", f, f + ".ff.wav"]),
]


def render_speed():
    with open(LINEAR, "w") as f:
        f.write("interp 1\n")
    rows = []
    # No other tool plays SMAF's score tracks: those of "mmf score" are the MIDI row's tunes.
    for label, kind, maker, extension, peers in [("midi", "midi", game_midi, ".mid", SYNTH_PEERS),
                                                 ("amr", "amr", game_amr, ".amr", FFMPEG_PEERS),
                                                 ("mmf wave", "mmf", game_smaf, ".mmf", FFMPEG_PEERS),
                                                 ("mmf score", "mmf", game_smaf_score, ".mmf", [])]:
        name = label.replace(" ", "-")
        folder = os.path.join(work, name)
        os.makedirs(folder)
        files, seconds = [], 0.0
        for n in range(10):
            path = os.path.join(folder, f"{name}{n}{extension}")
            seconds += maker(path, n)
            files.append(path)
        jar = os.path.join(work, name + ".jar")
        with zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("META-INF/MANIFEST.MF", f"MIDlet-Name: {name}\nMIDlet-Vendor: Bench\nMIDlet-Version: 1\n")
            for f in files:
                z.write(f, "res/" + os.path.basename(f))
        # The rip alone, then with the copies: the difference is the rendering.
        _, rip_cpu = measured([cli, "rip", "-q", "-j", "1", "-k", kind, "-o", os.path.join(work, "plain-" + name), jar])
        wall, cpu = measured([cli, "rip", "-q", "-j", "1", "-k", kind, "--playable", "-o",
                              os.path.join(work, "ours-" + name), jar])
        rows.append((label, "voxlet-cli rip --playable (Ogg)", seconds, cpu - rip_cpu, wall))
        for tool, command in peers:
            total_wall = total_cpu = 0.0
            for f in files:
                w, c = measured(command(f))
                total_wall += w
                total_cpu += c
            rows.append((label, tool, seconds, total_cpu, total_wall))

    print(f"{'kind':9} {'tool':36} {'audio s':>8} {'CPU s':>7} {'x real time':>12}")
    for label, tool, seconds, cpu, wall in rows:
        print(f"{label:9} {tool:36} {seconds:8.0f} {cpu:7.2f} {seconds / cpu if cpu > 0 else 0:12.0f}")


def bench_corpus():
    corpus = os.path.join(top, "build", "bench", "corpus")
    subprocess.run([sys.executable, os.path.join(top, "bench", "make_corpus.py"), corpus, "200", "100"], check=True,
                   stdout=subprocess.DEVNULL)
    return corpus


def gallery_on_corpus():
    """rip --gallery of the whole bench corpus against rip alone, on one worker and on the default."""
    corpus = bench_corpus()
    games = len([f for f in os.listdir(corpus) if f.endswith(".jar")])
    print(f"\n{f'rip of the bench corpus ({games} games, -k all)':40} {'jobs':>5} {'wall s':>8} {'CPU s':>8}")
    for jobs in [["-j", "1"], []]:  # one, and the default: one a core
        for name, extra in [("rip", []), ("rip --gallery", ["--gallery"])]:
            # Into a fresh folder each time: nothing is found present.
            out = os.path.join(work, "corpus-out")
            shutil.rmtree(out, ignore_errors=True)
            wall, cpu = measured([cli, "rip", "-q", *jobs, "-k", "all", *extra, "-o", out, corpus])
            print(f"{name:40} {jobs[-1] if jobs else os.cpu_count():>5} {wall:8.2f} {cpu:8.2f}", flush=True)
            shutil.rmtree(out)


def pages_from_catalogue(clis, count=20):
    """gallery FILE of each tool on the catalogue of its own rip --gallery of the first games."""
    corpus = bench_corpus()
    games = os.path.join(work, "games")
    os.makedirs(games)
    for name in sorted(f for f in os.listdir(corpus) if f.endswith(".jar"))[:count]:
        shutil.copy2(os.path.join(corpus, name), games)
    print(f"{f'gallery FILE of {count} games (median of 3)':60} {'rip s':>7} {'wall s':>8} {'CPU s':>8} {'copies':>7}")
    for n, tool in enumerate(clis):
        out, db = os.path.join(work, f"pages{n}"), os.path.join(work, f"pages{n}.db")
        rip_wall, _ = measured([tool, "rip", "-q", "-k", "all", "--gallery", "-o", out, "--catalogue", db, games])
        runs = [measured([tool, "gallery", db]) for _ in range(3)]
        copies = sum(len(files) for folder, _, files in os.walk(out) if os.path.basename(folder) == "Playable")
        print(f"{tool:60} {rip_wall:7.2f} {statistics.median(w for w, _ in runs):8.2f} "
              f"{statistics.median(c for _, c in runs):8.2f} {copies:7}", flush=True)
        shutil.rmtree(out)


def main():
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if sys.argv[3:4] == ["gallery"]:
        pages_from_catalogue([cli, *sys.argv[4:]])
        return
    if sys.argv[3:] != ["corpus"]:
        render_speed()
    gallery_on_corpus()

if __name__ == "__main__":
    main()
