#!/usr/bin/env bash
# Fills an empty corpus folder of a fuzz target with small valid inputs made from the test
# fixtures and resources: ./scripts/fuzz-seeds.sh BUILD_DIR TARGET
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$1"
target="$2"
corpus="$build_dir/corpus/$target"
if [ -d "$corpus" ] && [ -n "$(ls -A "$corpus")" ]; then
  exit 0
fi
mkdir -p "$corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
photo="resources/PreviewPhotos/Wine_by_Jakkub_Mede.jpg"

# A project with a track of each kind and a behavior, and a library description, as XML.
project_xml() {
  python3 - "$1" <<'PY'
import plistlib, sys
track = {"NumberOfLayers": 2, "LayerTypes": 0, "LayerActive": 3,
         "LayerTitles": ["Media Track 1", "Animation Layer"]}
items = [
    {"Type": 503, "Track": 0, "Layer": 0, "Frame": "{{0, 0}, {150, 23}}", "Locked": False,
     "MediaDemoPhotos": 4, "BorderTitle": "Ebony"},
    {"Type": 201, "Track": 0, "Layer": 1, "Frame": "{{0, 24}, {150, 31}}", "Locked": False,
     "Behavior": {"Class": "QMBehaviorLineup", "NumberOfSeizePoints": 2,
                  "SeizePoint 0": "{0, 0}", "SeizePoint 1": "{1, 1}", "SmoothType": 1}},
    {"Type": 502, "Track": 1, "Layer": 0, "Frame": "{{0, 0}, {50, 23}}", "Locked": True,
     "MediaFilenames": ["/nowhere/a.jpg", "/nowhere/b.mov"]},
    {"Type": 701, "Track": 2, "Layer": 0, "Frame": "{{0, 0}, {90, 23}}", "Locked": False,
     "Behavior": {"Class": "QMBehaviorCameraPosition"}},
]
d = {"FileFormatVersion": 300, "NumberOfTracks": 3, "Track 0": track, "Track 1": track,
     "Track 2": track, "Items": items, "TextureSize": 128, "Playhead": 10, "MarkIn": 0,
     "MarkOut": 100, "CameraPosition": "{0.000000,0.000000,10.000000}",
     "WindowFrame": "{{0, 0}, {800, 600}}", "MovieExportSize": "{360, 240}", "TopHeight": 300.5}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(d, f, fmt=plistlib.FMT_XML)
PY
}
library_xml() {
  python3 - "$1" <<'PY'
import plistlib, sys
images = {str(k): {"ImagePath": "/Lib/2005/%d.jpg" % k, "ThumbPath": "/Lib/Thumbs/%d.jpg" % k,
                   "ModDateAsTimerInterval": 130000000.5 + k, "Caption": "Photo %d" % k}
          for k in range(1, 4)}
albums = [{"AlbumId": 999, "AlbumName": "Library", "Master": True, "KeyList": ["1", "2", "3"]},
          {"AlbumId": 1, "AlbumName": "Rome", "Album Type": "Regular", "KeyList": ["1", "2"]},
          {"AlbumId": 2, "AlbumName": "Trips", "Album Type": "Folder", "KeyList": []},
          {"AlbumId": 3, "AlbumName": "Paris", "Album Type": "Regular", "Parent": 2, "KeyList": ["3"]}]
d = {"Application Version": "6.0.6", "List of Albums": albums, "Master Image List": images,
     "Archive Path": "/Lib"}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(d, f, fmt=plistlib.FMT_XML)
PY
}
to_binary() {
  python3 -c 'import plistlib,sys; plistlib.dump(plistlib.load(open(sys.argv[1],"rb")), open(sys.argv[2],"wb"), fmt=plistlib.FMT_BINARY)' "$1" "$2"
}

case "$target" in
  property_list)
    project_xml "$corpus/project.xml"
    library_xml "$corpus/library.xml"
    to_binary "$corpus/project.xml" "$corpus/project.bplist"
    to_binary "$corpus/library.xml" "$corpus/library.bplist"
    head -c 60000 resources/AnimationsDictionary.xml > "$work/catalogue.xml"
    cp resources/AnimationsDictionary.xml "$corpus/catalogue.xml"
    ;;
  project)
    project_xml "$corpus/project.xml"
    to_binary "$corpus/project.xml" "$corpus/project.bplist"
    ;;
  library_description)
    library_xml "$corpus/library.xml"
    to_binary "$corpus/library.xml" "$corpus/library.bplist"
    ;;
  picture)
    # The first byte picks the ending: jpg png gif tif bmp psd pct webp heic.
    vipsthumbnail "$photo" -s 48 -o "$work/small.jpg"
    vips copy "$work/small.jpg" "$work/small.png"
    vips copy "$work/small.jpg" "$work/small.tif[compression=deflate]"
    vips copy "$work/small.jpg" "$work/small.webp"
    vips copy "$work/small.jpg" "$work/small.gif"
    for ending in bmp psd pict; do
      vips magicksave "$work/small.jpg" "$work/small.$ending" --format "$ending" || true
    done
    mv "$work/small.pict" "$work/small.pct" 2>/dev/null || true
    vips copy "$work/small.jpg" "$work/small.heic" 2>/dev/null || true
    i=0
    for ending in jpg png gif tif bmp psd pct webp heic; do
      if [ -f "$work/small.$ending" ]; then
        { printf "\\x$(printf %02x $i)"; cat "$work/small.$ending"; } > "$corpus/$ending"
      fi
      i=$((i + 1))
    done
    cp resources/Borders/Ebony.tif "$work/border.tif"
    vipsthumbnail "$work/border.tif" -s 40 -o "$work/border-small.tif"
    { printf '\x03'; cat "$work/border-small.tif"; } > "$corpus/border-tif"
    ;;
  jpeg_eighth)
    # Baseline files of each sampling, with and without restart markers and optimised tables.
    vipsthumbnail "$photo" -s 200 -o "$work/base.v"
    vips colourspace "$work/base.v" "$work/grey.v" b-w
    vips jpegsave "$work/base.v" "$corpus/420.jpg" --Q 80 --subsample-mode on
    vips jpegsave "$work/base.v" "$corpus/444-restarts.jpg" --Q 90 --subsample-mode off --restart-interval 3
    vips jpegsave "$work/base.v" "$corpus/420-optimised.jpg" --Q 60 --subsample-mode on --optimize-coding \
      --restart-interval 1
    vips jpegsave "$work/grey.v" "$corpus/grey.jpg" --Q 85
    # Progressive ones: spectral selection and successive approximation, tables between scans.
    vips jpegsave "$work/base.v" "$corpus/420-progressive.jpg" --Q 80 --subsample-mode on --interlace
    vips jpegsave "$work/base.v" "$corpus/420-progressive-restarts.jpg" --Q 70 --subsample-mode on --interlace \
      --restart-interval 2
    vips jpegsave "$work/base.v" "$corpus/444-progressive.jpg" --Q 90 --subsample-mode off --interlace
    vips jpegsave "$work/grey.v" "$corpus/grey-progressive.jpg" --Q 85 --interlace
    ;;
  movie)
    for spec in "mov:mpeg4" "mp4:libx264" "avi:mjpeg" "mpg:mpeg1video"; do
      container="${spec%%:*}"
      codec="${spec##*:}"
      ffmpeg -loglevel error -f lavfi -i testsrc=size=32x24:rate=25 -frames:v 5 -c:v "$codec" \
        -y "$corpus/small.$container" || true
    done
    ffmpeg -loglevel error -f lavfi -i testsrc=size=720x576:rate=25 -frames:v 2 -c:v dvvideo \
      -pix_fmt yuv420p -y "$work/small.dv" && head -c 300000 "$work/small.dv" > "$corpus/small.dv" || true
    ;;
  show_style)
    cp resources/Styles/*.json "$corpus/"
    ;;
  *)
    echo "unknown fuzz target: $target" >&2
    exit 2
    ;;
esac
