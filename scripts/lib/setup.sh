# Installs what the build and the tests need, when it is missing. Sourced by scripts/test, scripts/run
# and scripts/fuzz.
# As root it installs with apt-get; otherwise it names the packages and stops.

# strace stops the tool at a chosen moment in the tests of runs that end early.
voxlet_native_packages=(cmake make g++ pkg-config zlib1g-dev libbz2-dev liblzma-dev libgtest-dev googletest
                        libfluidsynth-dev fluid-soundfont-gm libopencore-amrnb-dev libopencore-amrwb-dev libsndfile1-dev
                        libmpg123-dev libopus-dev libogg-dev
                        libbenchmark-dev libcli11-dev libsqlite3-dev sqlite3 zip unzip python3 fastjar p7zip-full
                        libarchive-tools strace)
# dpkg-dev unpacks the Debian sources of the libraries built for Windows; tcl generates SQLite's
# sqlite3.c from its source tree.
voxlet_windows_packages=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
                         libz-mingw-w64-dev dpkg-dev tcl wine wine32:i386 wine64 fonts-wine xvfb xauth)
# The fuzz targets (scripts/fuzz): libFuzzer comes with clang's runtime libraries.
voxlet_fuzz_packages=(clang-14 libclang-rt-14-dev)
# Real encoders and decoders of the test media: images, then sounds.
voxlet_image_packages=(imagemagick libjpeg-turbo-progs libimage-exiftool-perl)
# Sounds: sox, lame, oggenc, abc2midi and ffmpeg encode; the AMR encoders are the codec libraries,
# called from Python; mp3gain writes APE tags; ffmpeg and mido decode.
voxlet_sound_packages=(sox libsox-fmt-all lame vorbis-tools abcmidi ffmpeg libopencore-amrnb0 libvo-amrwbenc0
                       python3-mido mp3gain)
# The packages' makers and checkers.
voxlet_package_packages=(help2man lintian icoutils man-db file)
# The browser that opens the gallery pages.
voxlet_gallery_packages=(chromium imagemagick sox lame vorbis-tools)
# The decoders that check the pieces of a rip by structure (Pillow, mido, ffmpeg, sox), and the
# carvers it is measured against in the benchmarks.
voxlet_corpus_packages=(python3-pil python3-mido ffmpeg sox libsox-fmt-all xz-utils zip)
voxlet_carver_packages=(testdisk binwalk foremost)

voxlet_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

voxlet_have_deb_src() {
  grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}

# Adds source entries mirroring the binary ones, for `apt-get source` of the Windows build's libraries.
voxlet_add_deb_src() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in *voxlet-deb-src.sources) continue ;; esac
    sed -n 's/^Types: deb$/Types: deb-src/;p' "$f"
    echo
  done > /etc/apt/sources.list.d/voxlet-deb-src.sources
  [ -s /etc/apt/sources.list.d/voxlet-deb-src.sources ] || rm -f /etc/apt/sources.list.d/voxlet-deb-src.sources
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list > /etc/apt/sources.list.d/voxlet-deb-src.list
    [ -s /etc/apt/sources.list.d/voxlet-deb-src.list ] || rm -f /etc/apt/sources.list.d/voxlet-deb-src.list
  fi
}

# voxlet_setup [extra packages...]
voxlet_setup() {
  local need_update=0 missing
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    if [ "$(id -u)" -eq 0 ]; then dpkg --add-architecture i386; need_update=1
    else echo "voxlet: run 'dpkg --add-architecture i386' as root first" >&2; return 1; fi
  fi
  if ! voxlet_have_deb_src; then
    if [ "$(id -u)" -eq 0 ]; then voxlet_add_deb_src; need_update=1
    else echo "voxlet: add a deb-src line to the APT sources (needed for 'apt-get source' of the Windows build's libraries)" >&2; return 1; fi
  fi
  missing=$(voxlet_missing_packages "${voxlet_native_packages[@]}" "${voxlet_windows_packages[@]}" "$@")
  if [ -n "$missing" ] || [ $need_update -eq 1 ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "voxlet: please install these packages first (apt-get install as root):" $missing >&2
      return 1
    fi
    echo "voxlet: installing" $missing
    apt-get update -qq
    [ -z "$missing" ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  fi
}
