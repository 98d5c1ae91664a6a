"""Real decoders asked whether a file is what its kind says: Pillow for images, ffmpeg's demuxers
and decoders for sounds, sox for AMR (through the codec library that also encoded it: ffmpeg's
own AMR decoders do not implement the comfort-noise frames of discontinuous transmission),
Python's mido for MIDI (ffmpeg has no MIDI demuxer).

check(kind, path) gives None when the file decodes, else what the decoder said.
"""
import io
import resource
import signal
import struct
import subprocess
import zlib

import models
import ringtones
from sounds import smaf_crc  # the same CRC that made the files

IMAGE_FORMATS = {"png": "PNG", "jpg": "JPEG", "gif": "GIF", "bmp": "BMP"}
# The demuxer each sound kind is read with, named so that a file of another format fails.
FFMPEG_FORMATS = {"wav": "wav", "mp3": "mp3", "ogg": "ogg", "au": "au", "mmf": "mmf"}
SOX_CPU_SECONDS = 30


def mended_crcs(data):
    """A PNG with the CRC of every chunk made right: a wrong one is taken as viewers take it (the
    rip keeps it so, marking the piece damaged), which Pillow does not."""
    out, at = bytearray(data), 8
    while at + 12 <= len(data):
        n = struct.unpack(">I", data[at:at + 4])[0]
        if at + 12 + n > len(data):
            break
        out[at + 8 + n:at + 12 + n] = struct.pack(">I", zlib.crc32(data[at + 4:at + 8 + n]))
        at += 12 + n
    return bytes(out)


def check_image(kind, data):
    from PIL import Image
    if kind == "png":
        data = mended_crcs(data)
    try:
        with Image.open(io.BytesIO(data)) as im:
            im.verify()  # chunk CRCs, for PNG
        with Image.open(io.BytesIO(data)) as im:
            if im.format != IMAGE_FORMATS[kind]:
                return f"Pillow reads it as {im.format}"
            for frame in range(getattr(im, "n_frames", 1)):  # every frame of an animation
                im.seek(frame)
                im.load()
    except Exception as e:  # Pillow raises many kinds
        return f"Pillow: {type(e).__name__}: {e}"
    return None


def ffmpeg_decode(fmt, path):
    res = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-xerror", "-f", fmt, "-i", path,
                          "-f", "null", "-"], capture_output=True, text=True)
    if res.returncode != 0 or res.stderr.strip():
        return f"ffmpeg -f {fmt}: " + (res.stderr.strip().splitlines() or [f"exit {res.returncode}"])[-1]
    return None


def midi_tracks_only(data):
    """The file without its chunks of other names, which readers are to skip and mido does not."""
    if data[:4] != b"MThd" or len(data) < 14:
        return data
    out, at = data[:8 + struct.unpack(">I", data[4:8])[0]], 8 + struct.unpack(">I", data[4:8])[0]
    while at + 8 <= len(data):
        end = at + 8 + struct.unpack(">I", data[at + 4:at + 8])[0]
        if data[at:at + 4] == b"MTrk" or end > len(data):
            out += data[at:end]
        at = end
    return out + data[at:]


def limit_cpu():
    resource.setrlimit(resource.RLIMIT_CPU, (SOX_CPU_SECONDS, SOX_CPU_SECONDS + 1))


def sox_decode(fmt, path):
    # sox loops on some broken AMR frames instead of failing: a decode that uses this much processor
    # time is one. Its own time, not the clock's, so that a loaded machine does not look like a loop.
    res = subprocess.run(["sox", "-V2", "-t", fmt, path, "-n"], capture_output=True, text=True, preexec_fn=limit_cpu)
    if res.returncode in (-signal.SIGXCPU, -signal.SIGKILL):  # at the limit, then past it
        return f"sox -t {fmt}: no end of decoding"
    if res.returncode != 0 or res.stderr.strip():
        return f"sox -t {fmt}: " + (res.stderr.strip().splitlines() or [f"exit {res.returncode}"])[-1]
    return None


def check_midi(data):
    import mido
    try:
        midi = mido.MidiFile(file=io.BytesIO(midi_tracks_only(data)))
    except Exception as e:
        return f"mido: {type(e).__name__}: {e}"
    if not midi.tracks:
        return "mido: no track"
    for i, track in enumerate(midi.tracks):
        if not track or track[-1].type != "end_of_track":
            return f"mido: track {i} does not end with an end-of-track event"
    return None


def check_ott(data):
    """A ringing tone read note by note into a MIDI file, which mido then opens."""
    import mido
    try:
        midi, _ = ringtones.to_midi(data)
        mido.MidiFile(file=io.BytesIO(midi))
    except Exception as e:
        return f"OTT to MIDI: {type(e).__name__}: {e}"
    return None


def smaf_chunks(data):
    """The chunks inside a SMAF file's MMMD chunk, or a reason it is not one.

    SMAF's score tracks (the synthesiser's notes) have no decoder on a Debian system; ffmpeg reads
    only the PCM audio tracks. So the layout is checked here: the file chunk's size covers the
    file, its contents-info chunk comes first, every chunk inside fits, and the chunks fill the
    file or end where its 2-byte CRC (over every byte before it) begins."""
    if len(data) < 8 or data[:4] != b"MMMD":
        return None, "no MMMD chunk"
    size = struct.unpack(">I", data[4:8])[0]
    if size + 8 != len(data):
        return None, f"MMMD size {size} for a file of {len(data)} bytes"
    at, end, chunks = 8, len(data), []
    while at < end:
        if at + 8 > end:
            if end - at == 2 and smaf_crc(data[:at]) == struct.unpack(">H", data[at:])[0]:
                break  # the closing CRC
            return None, f"a chunk header cut at {at}"
        name, n = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        if at + 8 + n > end:
            return None, f"chunk {name!r} at {at} runs past the end"
        chunks.append(name)
        at += 8 + n
    if not chunks or chunks[0] != b"CNTI":
        return None, "the contents-info chunk is not first"
    return chunks, None


def check(kind, path):
    with open(path, "rb") as f:
        data = f.read()
    if kind in IMAGE_FORMATS:
        return check_image(kind, data)
    if kind == "midi":
        return check_midi(data)
    if kind == "mmf":
        chunks, why = smaf_chunks(data)
        if why:
            return "SMAF: " + why
        if any(c.startswith(b"ATR") for c in chunks):
            return ffmpeg_decode("mmf", path)
        return None
    if kind == "ott":
        return check_ott(data)
    if kind == "m3g":
        why = models.walk(data)
        return "M3G: " + why if why else None
    if kind == "amr":
        return sox_decode("amr-wb" if data.startswith(b"#!AMR-WB\n") else "amr-nb", path)
    return ffmpeg_decode(FFMPEG_FORMATS[kind], path)
