#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there, then
# runs the installed program's own command line without a display.
#   installTest.sh CMAKE BUILD_DIR VERSION APP_ID
set -uo pipefail
cmake=$1 build=$2 version=$3 id=$4
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
for tool in file groff python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done
[ "$failures" -eq 0 ] || exit 1

prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }

share=$prefix/share
for f in bin/quendril share/quendril/quendril.cfg "share/applications/$id.desktop" \
         "share/metainfo/$id.metainfo.xml" share/man/man1/quendril.1; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/quendril" ] || fail "bin/quendril is not executable"
cmp -s "$share/quendril/quendril.cfg" "$(dirname "$0")/../quendril.cfg" || fail "the installed quendril.cfg is not the default"

# Every hicolor size is a PNG of exactly that size.
for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/quendril.png
  kind=$(file -b "$png" 2>&1)
  case $kind in
    "PNG image data, $size x $size,"*) ;;
    *) fail "$png: $kind" ;;
  esac
done
svg=$share/icons/hicolor/scalable/apps/quendril.svg
python3 -c 'import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); sys.exit(d.documentElement.tagName != "svg")' "$svg" ||
  fail "$svg is not an SVG document"

# The desktop entry starts the installed name and shows the installed icon.
desktop=$share/applications/$id.desktop
grep -qx 'Exec=quendril --no-local-files %U' "$desktop" || fail "$desktop: Exec is not 'quendril --no-local-files %U'"
grep -qx 'Icon=quendril' "$desktop" || fail "$desktop: Icon is not 'quendril'"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not launch $id.desktop"

# The manual page renders without a warning and names its version.
man_out=$work/man.txt
man_err=$work/man.err
groff -man -Tutf8 -ww "$share/man/man1/quendril.1" >"$man_out" 2>"$man_err" || fail "groff failed on quendril.1"
[ -s "$man_err" ] && fail "groff warns on quendril.1: $(cat "$man_err")"
grep -q "QUENDRIL $version" "$man_out" || fail "quendril.1 does not name version $version"
# Every option and argument kind, the formats, the name sources and the Tool
# output window, as the page reads (long lines and no hyphenation, so that no
# word is broken; groff's overstrikes taken away).
plain=$(groff -man -Tutf8 -rHY=0 -rLL=500n "$share/man/man1/quendril.1" 2>/dev/null | sed 's/.\x08//g')
for word in --help --version --trace --no-local-files FILE.wav DEVICE IMAGE /dev/sr0 cdda:// .cue .toc .nrg \
            "ID3v2.4 and ID3v1" FLAC "Ogg Vorbis" Opus "Vorbis comments" MusicBrainz CDDB CD-Text "Tool output" Ctrl+T; do
  grep -qF -- "$word" <<<"$plain" || fail "quendril.1 does not name $word"
done
grep -q '@' "$share/man/man1/quendril.1" && fail "quendril.1 keeps an unreplaced @VARIABLE@"
grep -qF "$share/quendril/quendril.cfg" "$share/man/man1/quendril.1" || fail "quendril.1 does not name the installed $share/quendril/quendril.cfg"

# A fresh user of their own: a home and XDG folders nobody else uses.
home=$work/home
mkdir -p "$home"
user=(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CONFIG_DIRS="$home/etc/xdg"
      XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache")

# The command line, with no display at all, from a folder of its own.
program=$prefix/bin/quendril
run() { (cd "$work" && "${user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$work/out" 2>"$work/err"); echo $?; }
for option in --help -h; do
  code=$(run "$program" "$option")
  [ "$code" -eq 0 ] || fail "quendril $option exits $code: $(cat "$work/err")"
  grep -q '^Usage: .*quendril \[options\]' "$work/out" || fail "quendril $option prints no usage: $(cat "$work/out")"
  for listed in --version --trace --no-local-files FILE.wav DEVICE IMAGE.cue; do
    grep -q -- "$listed" "$work/out" || fail "quendril $option does not list $listed"
  done
done
for option in --version -v; do
  code=$(run "$program" "$option")
  [ "$code" -eq 0 ] || fail "quendril $option exits $code: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "QUENDRIL $version" ] || fail "quendril $option prints '$(cat "$work/out")'"
done

# An unknown option is an error on standard error, with the usage, and no
# window: no settings are written.
# (--help-all is Qt's, which the program does not offer.)
profile=$home/.config/quendril/QUENDRIL.INI
for option in --no-such-option --help-all; do
  code=$(run env QT_QPA_PLATFORM=offscreen QUENDRIL_EXIT_AFTER_SHOW=1 "$program" "$option")
  [ "$code" -eq 1 ] || fail "quendril $option exits $code"
  grep -q "Unknown option '${option#--}'" "$work/err" || fail "quendril $option: the option is not named: $(cat "$work/err")"
  grep -q '^Usage: ' "$work/err" || fail "quendril $option prints no usage on standard error"
  [ -s "$work/out" ] && fail "quendril $option prints on standard output: $(cat "$work/out")"
  [ -e "$profile" ] && fail "quendril $option opened the window"
done
code=$(run "$program" --no-such-option)
[ "$code" -eq 1 ] || fail "an unknown option without a display exits $code"
grep -q "^Unknown option 'no-such-option'" "$work/err" ||
  fail "an unknown option without a display is not named: $(cat "$work/err")"

# Qt's own options are still Qt's: the window opens and closes.
code=$(run env QUENDRIL_EXIT_AFTER_SHOW=1 "$program" -platform offscreen)
[ "$code" -eq 0 ] || fail "quendril -platform offscreen exits $code: $(cat "$work/err")"
[ -e "$profile" ] || fail "quendril -platform offscreen did not open the window"
rm -rf "$home/.config"

# Started as the desktop entry says, in the user's home folder: the boxes are
# filled from the installed quendril.cfg, the settings land in
# $XDG_CONFIG_HOME/quendril, and nothing in the folder it was started in.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -r -a command <<<"${exec_line//%U/}"
code=$( (cd "$home" && "${user[@]}" PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen QUENDRIL_EXIT_AFTER_SHOW=1 \
           "${command[@]}" >"$work/out" 2>"$work/err"); echo $?)
[ "$code" -eq 0 ] || fail "'$exec_line' exits $code: $(cat "$work/err")"
[ -s "$profile" ] || fail "'$exec_line' saved no settings in $profile"
grep -qx 'Grabber=cd-paranoia' "$profile" || fail "the grabber box was not filled from the installed quendril.cfg"
grep -qx 'Encoder=LAME MP3 (CBR)' "$profile" || fail "the encoder box was not filled from the installed quendril.cfg"
left=$(cd "$home" && find . -path ./.config -prune -o -path ./.cache -prune -o -path ./.local -prune -o -path ./Music -prune -o ! -name . -print)
[ -z "$left" ] && true || fail "'$exec_line' left files in the folder it was started in: $left"

# A profile that cannot be written is told, with its place and the reason,
# and the exit code says so.
# (A file in the config folder's place: root, too, cannot write below it.)
rm -rf "$home/.config" && echo "not a folder" >"$home/.config"
code=$(run env QT_QPA_PLATFORM=offscreen QUENDRIL_EXIT_AFTER_SHOW=1 "$program")
[ "$code" -eq 2 ] || fail "an unwritable profile exits $code"
grep -q "The settings cannot be saved in $profile: Not a directory." "$work/err" ||
  fail "an unwritable profile is not told on standard error: $(cat "$work/err")"
rm -f "$home/.config"

[ "$failures" -eq 0 ] && echo "installation checks passed"
[ "$failures" -eq 0 ]
