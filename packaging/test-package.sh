#!/usr/bin/env bash
# Builds the Debian package, checks its metadata and file list, installs it
# into a scratch root, runs the installed command-line tool there and removes
# the package again, checking that nothing of it is left.
# Environment: KORVEX_SOURCE_DIR, KORVEX_BINARY_DIR, KORVEX_PACKAGE_GUI (1/0).
set -euo pipefail

src=${KORVEX_SOURCE_DIR:?}
bin=${KORVEX_BINARY_DIR:?}
gui=${KORVEX_PACKAGE_GUI:-1}
export PATH="$PATH:/usr/sbin:/sbin"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

targets=(korvex-cli)
if [ "$gui" = 1 ]; then targets+=(korvex-assistant korvex_helpvideo korvex_package_icons); fi
cmake --build "$bin" --target "${targets[@]}" >"$scratch/build.log" 2>&1 ||
    { tail -40 "$scratch/build.log"; fail "building the packaged programs"; }

(cd "$bin" && cpack -G DEB -B "$scratch/out" --config "$bin/CPackConfig.cmake") >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# --- metadata ---
info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvex-assistant ] || fail "package name $(field Package)"
version=$(sed -n 's/^project(KorvexAssistant VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ "$(field Version)" = "$version" ] || fail "version $(field Version), expected $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
echo "depends: $depends"
# Computed from the binaries: the libraries the programs link must be there.
# The command-line tool needs only the core, link and local-data libraries;
# the network, database and web libraries come with the assistant; libcurl,
# opened at its first use, and the media libraries of the help video module
# too.
for lib in libqt5core5a libhidapi-hidraw0 libudev1 libc6 libqt5sql5-mysql; do
    grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib"
done
if [ "$gui" = 1 ]; then
    for lib in libqt5widgets5 libqt5network5 libcurl4 libjsoncpp25 libqt5multimedia5 libqt5multimediawidgets5; do
        grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib"
    done
fi
grep -q '\bfonts-noto-cjk\b' <<<"$(field Recommends)" || fail "Recommends lacks fonts-noto-cjk"
grep -q ' postinst' <<<"$info" || fail "no postinst in the control archive"
grep -q ' postrm' <<<"$info" || fail "no postrm in the control archive"

# --- file list ---
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/files"
expect=(
    /usr/bin/korvex-cli
    /lib/udev/rules.d/70-korvex-transmitter.rules
    /usr/share/korvex-assistant/Product_ID_List.csv
    /usr/share/korvex-assistant/Product_ID_List._Sendor.csv
)
if [ "$gui" = 1 ]; then
    expect+=(
        /usr/bin/korvex-assistant
        /usr/share/korvex-assistant/translations/en.qm
        /usr/share/applications/com.korvex.Assistant.desktop
        /usr/share/metainfo/com.korvex.Assistant.metainfo.xml
        /usr/share/icons/hicolor/scalable/apps/com.korvex.Assistant.svg
    )
    for s in 16 32 48 64 128 256; do
        expect+=("/usr/share/icons/hicolor/${s}x${s}/apps/com.korvex.Assistant.png")
    done
fi
if [ "$gui" = 1 ]; then
    # The help video module in the program's library folder (multiarch or not).
    module=$(grep -E '^/usr/lib/([^/]+/)?korvex-assistant/korvex_helpvideo\.so$' "$scratch/files" || true)
    [ -n "$module" ] || fail "missing in the package: the help video module"
    expect+=("$module")
fi
for f in "${expect[@]}"; do
    grep -qxF "$f" "$scratch/files" || fail "missing in the package: $f"
done
# Nothing from the build tree or the tests slips in.
if grep -E '/(tests?|include|build)/|\.a$|refserver$' "$scratch/files"; then
    fail "unexpected files in the package"
fi

# --- contents ---
dpkg-deb -x "$deb" "$scratch/x"
grep -q 'TAG+="uaccess"' "$scratch/x/lib/udev/rules.d/70-korvex-transmitter.rules" || fail "udev rule content"
if [ "$gui" = 1 ]; then
    appstreamcli validate --no-net "$scratch/x/usr/share/metainfo/com.korvex.Assistant.metainfo.xml" ||
        fail "appstreamcli rejects the metainfo"
    desktop="$scratch/x/usr/share/applications/com.korvex.Assistant.desktop"
    grep -q '^Name\[zh_CN\]=' "$desktop" || fail "no Chinese name in the desktop entry"
    grep -q '^Icon=com.korvex.Assistant$' "$desktop" || fail "desktop entry icon"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate"
    fi
    for s in 16 32 48 64 128 256; do
        png="$scratch/x/usr/share/icons/hicolor/${s}x${s}/apps/com.korvex.Assistant.png"
        # PNG header: width and height, big-endian, at bytes 16..23.
        dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
        [ "$dims" = "$s $s" ] || fail "icon ${s}: size $dims"
    done
fi
if command -v lintian >/dev/null; then
    lintian --no-tag-display-limit "$deb" || echo "lintian reported findings (not failing)"
else
    echo "lintian not installed: skipped"
fi

# --- install into a scratch root, run, remove ---
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkgr() {
    dpkg --root="$root" --log=/dev/null --force-script-chrootless --force-depends \
        --force-not-root "$@"
}
dpkgr -i "$deb" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "dpkg -i"; }
dpkgr -s korvex-assistant | grep -q '^Status: install ok installed' || fail "not installed"
for f in "${expect[@]}"; do
    [ -e "$root$f" ] || fail "not installed: $f"
done
help=$("$root/usr/bin/korvex-cli" --help) || fail "installed korvex-cli --help failed"
grep -q '^usage: korvex-cli' <<<"$help" || fail "installed korvex-cli --help printed: $help"
grep -q '^  info' <<<"$help" || fail "installed korvex-cli lacks its commands"
if [ "$gui" = 1 ]; then
    # The installed program renders every window; the help video window comes
    # from the module in its library folder.
    QT_QPA_PLATFORM=offscreen KORVEX_DATA_ROOT="$scratch/data" \
        "$root/usr/bin/korvex-assistant" --screenshot-dir "$scratch/shots" >"$scratch/shots.log" 2>&1 ||
        { tail -20 "$scratch/shots.log"; fail "installed korvex-assistant --screenshot-dir"; }
    [ -s "$scratch/shots/zh/dialog-help-video.png" ] || fail "installed program showed no help video window"
fi

dpkgr --purge korvex-assistant >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "dpkg --purge"; }
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "left behind after removal: $left"
left_dirs=$(cd "$root" && find . -path ./var -prune -o -mindepth 1 -type d -print)
[ -z "$left_dirs" ] || fail "folders left behind after removal: $left_dirs"
if ls "$root/var/lib/dpkg/info" | grep -q '^korvex-assistant\.'; then
    fail "package scripts left in the dpkg database"
fi
echo "package checks passed"
