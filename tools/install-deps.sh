#!/usr/bin/env bash
# Installs everything Vexmoor needs to build, test and run on Debian 12.
# Idempotent: a second run checks stamps and returns at once.
# SDL3 and QuickJS are not in Debian 12; they are built from the next
# release's source packages into a private prefix, leaving apt's state alone.
# The rich-presence kit is built the same way, with a patch of ours.
set -euo pipefail
shopt -s inherit_errexit

PREFIX=${VX_DEPS_PREFIX:-/opt/vexmoor-deps}
SDL3_VERSION=3.2.10+ds-1
QUICKJS_VERSION=2025.04.26-1
VMA_VERSION=3.2.1+dfsg-1
INIH_VERSION=59-1
# The kit's Debian version, marked with our patches' round: a new patch moves the mark, which builds it again.
DISCORD_RPC_VERSION=3.4.0-1+vx1
STAMP="$PREFIX/.stamp"
# Any change to this script (a package added, a version moved) makes the next run check again.
WANT_STAMP=$(sha256sum "${BASH_SOURCE[0]}" | cut -d" " -f1)

APT_PACKAGES=(
  # build
  build-essential cmake pkg-config ninja-build ccache lld dpkg-dev xz-utils
  debian-archive-keyring gettext glslang-tools python3-glad zip unzip bzip2 locales
  # libraries
  libopenal-dev libogg-dev libvorbis-dev libopusfile-dev libtheora-dev
  libfreetype-dev libharfbuzz-dev libfribidi-dev libpng-dev libturbojpeg0-dev
  libphysfs-dev libzip-dev zlib1g-dev libbz2-dev libcurl4-openssl-dev
  libsqlite3-dev libsqlitecpp-dev libre2-dev libsodium-dev libdeflate-dev libminiupnpc-dev
  libutf8proc-dev libutfcpp-dev libinih-dev libfmt-dev nlohmann-json3-dev rapidjson-dev
  libhowardhinnant-date-dev libvulkan-dev libglm-dev libexpected-dev libstb-dev
  libgl-dev libegl-dev libsquish-dev
  # the crash reports' stack traces
  libunwind-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev mesa-vulkan-drivers vulkan-validationlayers vulkan-tools spirv-tools xvfb xauth faketime
  clang-14 libclang-rt-14-dev unicode-data
  # the tests' own HTTPS servers: TLS library and the tool that makes their certificate authority
  libssl-dev openssl
  # the router daemon the port-mapping test starts in a network namespace of its own, and the tools that set it up
  miniupnpd-nftables nftables iproute2 util-linux
  # encoders the generator of our own music and sounds calls (tools/make-game-sounds.py)
  vorbis-tools opus-tools
  # headers SDL3 builds against
  libx11-dev libxext-dev libxcursor-dev libxi-dev libxfixes-dev libxrandr-dev
  libxrender-dev libxss-dev libasound2-dev libpulse-dev libpipewire-0.3-dev
  libdbus-1-dev libudev-dev
  # fonts for the bundled data
  fonts-dejavu-core fonts-noto-cjk
)

if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$WANT_STAMP" ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

log() { printf 'install-deps: %s\n' "$*"; }

# Runs an apt command; while another apt or dpkg run holds one of apt's locks, waits and tries again
# (for up to ten minutes) instead of failing at once.
apt_wait() {
  local err rc waited=0
  err=$(mktemp)
  while :; do
    rc=0
    "$@" 2>"$err" || rc=$?
    if [ "$rc" != 0 ] && [ "$waited" -lt 600 ] &&
      grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$err"; then
      if [ "$waited" = 0 ]; then log "waiting for another apt run to finish"; fi
      sleep 5
      waited=$((waited + 5))
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    return "$rc"
  done
}

install_apt() {
  local missing=()
  for p in "${APT_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "apt: ${missing[*]}"
    apt_wait $SUDO apt-get update -qq --error-on=any || apt_wait $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt_wait $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# The archive address of this machine's Debian 12 'main' entry.
archive_uri() {
  local uri=""
  if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
    uri=$(awk '
      BEGIN { RS=""; FS="\n" }
      /Suites:[^\n]*bookworm([ \n]|$)/ && /Components:[^\n]*main/ {
        for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { sub(/^URIs:[ \t]*/, "", $i); split($i, a, " "); print a[1]; exit }
      }' /etc/apt/sources.list.d/*.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 ~ / bookworm / { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "install-deps: no Debian 12 archive in the apt configuration" >&2; return 1; }
  printf '%s\n' "$uri"
}

# Private apt state that reads the next release's sources without touching the system's.
setup_trixie_apt() {
  local uri
  uri=$(archive_uri)
  APTDIR=$(mktemp -d /tmp/vx-apt.XXXXXX)
  mkdir -p "$APTDIR/lists/partial" "$APTDIR/cache/archives/partial" "$APTDIR/work"
  # apt downloads as the _apt user: it must be able to write the private state.
  chmod 755 "$APTDIR"
  chown -R _apt "$APTDIR" 2>/dev/null || chmod -R a+rwx "$APTDIR"
  cat >"$APTDIR/sources.list" <<SRC
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main
SRC
  APT_OPTS=(-o "Dir::Etc::sourcelist=$APTDIR/sources.list" -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$APTDIR/lists" -o "Dir::Cache=$APTDIR/cache"
    -o "Dir::State::status=/var/lib/dpkg/status" -o "APT::Get::List-Cleanup=0")
  apt-get "${APT_OPTS[@]}" update -qq --error-on=any
}

# Picks VERSION or, if the archive has moved on, a newer Debian revision of the same upstream version.
pick_source_version() {
  local pkg=$1 want=$2 upstream avail
  upstream=${want%-*}
  avail=$(apt-cache "${APT_OPTS[@]}" showsrc "$pkg" 2>/dev/null | awk '/^Version:/ { print $2 }' | grep -F "$upstream-" | sort -V | tail -n 1 || true)
  printf '%s\n' "${avail:-$want}"
}

fetch_source() {
  local pkg=$1 ver=$2
  ver=$(pick_source_version "$pkg" "$ver")
  (cd "$APTDIR/work" && apt-get "${APT_OPTS[@]}" source --download-only -qq "$pkg=$ver" >/dev/null 2>&1)
  local dsc
  dsc=$(ls "$APTDIR/work/${pkg}_"*.dsc | head -n 1)
  (cd "$APTDIR/work" && dpkg-source --no-check -x "$dsc" "$pkg-src" >/dev/null)
  printf '%s\n' "$APTDIR/work/$pkg-src"
}

build_sdl3() {
  [ -f "$PREFIX/.sdl3-$SDL3_VERSION" ] && return 0
  log "building SDL3 $SDL3_VERSION"
  local src
  src=$(fetch_source libsdl3 "$SDL3_VERSION")
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF \
    -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF -DSDL_X11=ON -DSDL_WAYLAND=OFF \
    -DSDL_KMSDRM=OFF -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_VULKAN=ON \
    -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON -DSDL_ALSA=ON -DSDL_PULSEAUDIO=ON \
    -DSDL_PIPEWIRE=ON -DSDL_DISKAUDIO=ON -DSDL_DUMMYAUDIO=ON -DSDL_DBUS=ON \
    -DSDL_LIBUDEV=ON -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_OSS=OFF -DSDL_IBUS=OFF \
    -DSDL_LIBURING=OFF -DSDL_HIDAPI_LIBUSB=OFF >/dev/null
  cmake --build "$src/build" >/dev/null
  cmake --install "$src/build" >/dev/null
  touch "$PREFIX/.sdl3-$SDL3_VERSION"
}

build_quickjs() {
  [ -f "$PREFIX/.quickjs-$QUICKJS_VERSION" ] && return 0
  log "building QuickJS $QUICKJS_VERSION"
  local src
  src=$(fetch_source quickjs "$QUICKJS_VERSION")
  # CFLAGS must come from the environment: on make's command line it replaces the Makefile's defines.
  (cd "$src" && CFLAGS=-fPIC make -j"$(nproc)" libquickjs.a qjs qjsc >/dev/null)
  mkdir -p "$PREFIX/include/quickjs" "$PREFIX/lib/cmake/QuickJS" "$PREFIX/bin"
  cp "$src"/quickjs.h "$src"/quickjs-libc.h "$PREFIX/include/quickjs/"
  cp "$src"/libquickjs.a "$PREFIX/lib/"
  cp "$src"/qjs "$src"/qjsc "$PREFIX/bin/"
  cat >"$PREFIX/lib/cmake/QuickJS/QuickJSConfig.cmake" <<'CM'
# Imported static QuickJS built by tools/install-deps.sh.
get_filename_component(_qjs_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET QuickJS::quickjs)
  add_library(QuickJS::quickjs STATIC IMPORTED)
  set_target_properties(QuickJS::quickjs PROPERTIES
    IMPORTED_LOCATION "${_qjs_prefix}/lib/libquickjs.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_qjs_prefix}/include"
    INTERFACE_LINK_LIBRARIES "m;dl;pthread")
endif()
set(QuickJS_FOUND TRUE)
CM
  touch "$PREFIX/.quickjs-$QUICKJS_VERSION"
}

install_vma() {
  [ -f "$PREFIX/.vma-$VMA_VERSION" ] && return 0
  log "unpacking VulkanMemoryAllocator $VMA_VERSION"
  local ver deb
  ver=$(apt-cache "${APT_OPTS[@]}" show libvulkan-memory-allocator-dev 2>/dev/null | awk '/^Version:/ { print $2 }' | grep -F "${VMA_VERSION%-*}-" | sort -V | tail -n 1 || true)
  (cd "$APTDIR/work" && apt-get "${APT_OPTS[@]}" download -qq "libvulkan-memory-allocator-dev=${ver:-$VMA_VERSION}" >/dev/null 2>&1)
  deb=$(ls "$APTDIR/work"/libvulkan-memory-allocator-dev_*.deb | head -n 1)
  dpkg-deb -x "$deb" "$APTDIR/vma"
  mkdir -p "$PREFIX/include"
  cp -r "$APTDIR/vma/usr/include/." "$PREFIX/include/"
  touch "$PREFIX/.vma-$VMA_VERSION"
}

# The rich-presence kit: built from the next release's source package with our patches (tools/patches/discord-rpc-*,
# applied as the package's own are), the library and its header installed into the prefix's lib and include folders
# (the game's run path covers the lib folder). Its JSON reader comes from Debian 12's rapidjson; the upstream build
# looks for one in its "thirdparty" folder, which points there. The files are renamed into place, so that a game
# running meanwhile keeps the library it loaded.
build_discord_rpc() {
  [ -f "$PREFIX/.discord-rpc-$DISCORD_RPC_VERSION" ] && return 0
  log "building the rich-presence kit $DISCORD_RPC_VERSION"
  local src patch stage file name into
  src=$(fetch_source discord-rpc "${DISCORD_RPC_VERSION%+*}")
  for patch in "$(dirname "${BASH_SOURCE[0]}")"/patches/discord-rpc-*.patch; do
    patch -d "$src" -p1 -s <"$patch"
  done
  mkdir -p "$src/thirdparty/rapidjson"
  ln -sfn /usr/include "$src/thirdparty/rapidjson/include"
  CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS) LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_EXAMPLES=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include/DiscordRPC >/dev/null
  cmake --build "$src/build" >/dev/null
  stage="$APTDIR/discord-rpc"
  DESTDIR="$stage" cmake --install "$src/build" >/dev/null
  mkdir -p "$PREFIX/include/DiscordRPC" "$PREFIX/lib"
  for file in "$stage"/usr/include/DiscordRPC/*.h "$stage"/usr/lib/libdiscord-rpc.so*; do
    name=$(basename "$file")
    case $file in
      *.h) into="$PREFIX/include/DiscordRPC" ;;
      *) into="$PREFIX/lib" ;;
    esac
    cp -P "$file" "$into/.$name.new"
    mv -fT "$into/.$name.new" "$into/$name"
  done
  touch "$PREFIX/.discord-rpc-$DISCORD_RPC_VERSION"
}

# Debian 12's shared inih is built with a 200-byte line limit and inline comments; the settings
# text wants 1023-byte lines (its reader hands them over, so the buffer holds one more byte and
# the terminator), no inline comments and no multi-line values: a static build with those options.
build_inih() {
  [ -f "$PREFIX/.inih-$INIH_VERSION" ] && return 0
  log "building inih $INIH_VERSION"
  local src
  src=$(fetch_source libinih "$INIH_VERSION")
  mkdir -p "$PREFIX/lib" "$PREFIX/include/vxinih"
  cc -O2 -fPIC -c "$src/ini.c" -o "$src/ini.o" \
    -DINI_MAX_LINE=1025 -DINI_ALLOW_MULTILINE=0 -DINI_ALLOW_INLINE_COMMENTS=0 -DINI_ALLOW_BOM=1 \
    -DINI_START_COMMENT_PREFIXES='";#"' -DINI_USE_STACK=1 -DINI_STOP_ON_FIRST_ERROR=0 -DINI_HANDLER_LINENO=0
  ar rcs "$PREFIX/lib/libvxinih.a" "$src/ini.o"
  cp "$src/ini.h" "$PREFIX/include/vxinih/ini.h"
  touch "$PREFIX/.inih-$INIH_VERSION"
}

$SUDO mkdir -p "$PREFIX"
if [ "$SUDO" = sudo ]; then $SUDO chown "$(id -u):$(id -g)" "$PREFIX"; fi
# One run at a time works on the prefix: a second one waits here, then finds the first one's stamp.
exec 9>"$PREFIX/.lock"
if ! flock -n 9; then
  log "waiting for another run to finish with $PREFIX"
  flock 9
fi
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$WANT_STAMP" ]; then
  exit 0
fi
install_apt
if [ ! -f "$PREFIX/.sdl3-$SDL3_VERSION" ] || [ ! -f "$PREFIX/.quickjs-$QUICKJS_VERSION" ] || [ ! -f "$PREFIX/.vma-$VMA_VERSION" ] || [ ! -f "$PREFIX/.inih-$INIH_VERSION" ] ||
  [ ! -f "$PREFIX/.discord-rpc-$DISCORD_RPC_VERSION" ]; then
  setup_trixie_apt
  trap 'rm -rf "$APTDIR"' EXIT
  build_sdl3
  build_quickjs
  install_vma
  build_inih
  build_discord_rpc
fi
# Written whole, then renamed: a run that checks it without the lock never reads half of it.
printf '%s' "$WANT_STAMP" >"$STAMP.new"
mv -f "$STAMP.new" "$STAMP"
log "done"
