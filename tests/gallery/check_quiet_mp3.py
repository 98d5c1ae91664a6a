#!/usr/bin/env python3
"""rip --gallery of a game holding a good MP3 and a damaged copy of it (its frames' side
information overwritten, as lame wrote it otherwise): the decoder says nothing on stderr, the good
sound's tile shows its length, the damaged one is still listed.

Usage: check_quiet_mp3.py VOXLET_CLI WORKDIR
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

CLI, WORK = sys.argv[1], os.path.abspath(sys.argv[2])


def damaged(mp3):
    """Every MPEG 1 layer 3 frame (no CRC) with its side information set to ones: big_values too large."""
    data = bytearray(mp3)
    for i in range(len(data) - 12):
        if data[i] == 0xFF and data[i + 1] == 0xFB:
            data[i + 4:i + 12] = b"\xff" * 8
    return bytes(data)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    wav, good = os.path.join(WORK, "tone.wav"), os.path.join(WORK, "tone.mp3")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "2", "sine", "440"], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", wav, good], check=True)
    with open(good, "rb") as f:
        mp3 = f.read()
    jar = os.path.join(WORK, "quiet.jar")
    with zipfile.ZipFile(jar, "w") as z:
        z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMIDlet-Name: Quiet\r\nMIDlet-Vendor: Voxlet\r\nMIDlet-Version: 1.0\r\n")
        z.writestr("good.mp3", mp3)
        z.writestr("bad.mp3", damaged(mp3))
    out = os.path.join(WORK, "out")
    r = subprocess.run([CLI, "rip", "-k", "mp3", "--gallery", "-o", out, jar], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    failures = []
    if r.returncode != 0:
        failures.append(f"rip ended {r.returncode}")
    if r.stderr:
        failures.append(f"stderr holds {r.stderr.decode(errors='replace')[:300]!r}")
    with open(os.path.join(out, "Voxlet - Quiet - 1.0", "index.html"), encoding="utf-8") as f:
        page = f.read()
    tiles = re.findall(r'<figure class="tile">.*?</figure>', page, re.S)
    metas = {re.search(r'src">([^ ]+) @', t).group(1): re.search(r'class="meta">(.*?)</span>', t).group(1) for t in tiles}
    if sorted(metas) != ["bad.mp3", "good.mp3"]:
        failures.append(f"tiles of {sorted(metas)}")
    # lame's two seconds: the gallery shows tenths.
    if not metas.get("good.mp3", "").startswith("0:02.0 "):
        failures.append(f"the good MP3's tile says {metas.get('good.mp3')!r}")
    for f in failures:
        print("FAIL:", f)
    print(f"check_quiet_mp3: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
