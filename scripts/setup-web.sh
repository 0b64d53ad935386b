#!/usr/bin/env bash
# Sets up the web build: Debian's emscripten and Chromium, then SDL2, Dear ImGui and SQLite from
# Debian's own source packages, built once for the browser into build/web/third_party and reused.
#
# The sources come through a source list of the project's own (build/web/apt), so the machine's
# apt configuration is left as it is. Nothing is fetched from anywhere else: emscripten's port
# downloads are never used.
#
# With --env it prints the environment the build needs (NODE_PATH) as an `export` line. The
# system libraries come prebuilt with Debian's package (its cache is frozen: nothing is built or
# fetched into it).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WEB=$ROOT/build/web
TP=$WEB/third_party
JOBS=${CRAYON_JOBS:-3}
[ "$JOBS" -gt 3 ] && JOBS=3

web_env() {
  # Debian's emscripten runs its JavaScript tools on Debian's own node modules.
  local paths=()
  for d in /usr/share/nodejs /usr/lib/nodejs; do [ -d "$d" ] && paths+=("$d"); done
  local IFS=:
  echo "export NODE_PATH=${paths[*]}"
}
if [ "${1:-}" = "--env" ]; then
  web_env
  exit 0
fi

scripts/setup.sh
PACKAGES=(emscripten chromium tcl xz-utils)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=()
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then SUDO=(sudo -n)
  else
    echo "setup-web: not root and no sudo: run  apt-get install -y ${missing[*]}  as an administrator" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

eval "$(web_env)"

# The sources of the machine's own suite, through a list of the project's own.
SRC=$TP/src
if [ ! -f "$SRC/.fetched" ]; then
  # shellcheck disable=SC1091
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mirror=http://deb.debian.org/debian
  apt_dir=$WEB/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$SRC"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename main" > "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -qq
  (cd "$SRC" && apt-get "${apt_opts[@]}" source --download-only -qq libsdl2 imgui sqlite3)
  touch "$SRC/.fetched"
fi
unpack() {  # unpack <tarball glob> -> prints the folder it made
  local tarball
  tarball=$(ls "$SRC"/$1 | head -1)
  local dir
  dir=$(tar tf "$tarball" | head -1 | cut -d/ -f1)
  [ -d "$SRC/$dir" ] || tar xf "$tarball" -C "$SRC"
  echo "$SRC/$dir"
}
SDL_SRC=$(unpack 'libsdl2_*.orig.tar.*')
IMGUI_SRC=$(unpack 'imgui_*.orig.tar.*')
SQLITE_SRC=$(unpack 'sqlite3_*.orig.tar.*')

PREFIX=$TP/install
mkdir -p "$PREFIX/include" "$PREFIX/lib"

# SDL2: video, events and audio on emscripten's HTML5 back end; no threads.
if [ ! -f "$PREFIX/lib/libSDL2.a" ]; then
  echo "setup-web: building SDL2"
  emcmake cmake -S "$SDL_SRC" -B "$TP/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >/dev/null
  cmake --build "$TP/build/sdl2" -j"$JOBS" >/dev/null
  cmake --install "$TP/build/sdl2" >/dev/null
fi

# SQLite: the amalgamation made from the source tree (needs tclsh), compiled without threads.
if [ ! -f "$PREFIX/lib/libsqlite3.a" ]; then
  echo "setup-web: building SQLite"
  mkdir -p "$TP/build/sqlite3"
  (cd "$TP/build/sqlite3" && [ -f sqlite3.c ] || { "$SQLITE_SRC/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null; })
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$TP/build/sqlite3/sqlite3.c" -o "$TP/build/sqlite3/sqlite3.o"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$TP/build/sqlite3/sqlite3.o"
  cp "$TP/build/sqlite3/sqlite3.h" "$PREFIX/include/"
fi

# Dear ImGui with its SDL2 and OpenGL 3 (WebGL 2 / GLES 3) back ends, laid out as Debian's
# package lays it out (headers under imgui/, back ends under imgui/backends/).
if [ ! -f "$PREFIX/lib/libimgui.a" ]; then
  echo "setup-web: building Dear ImGui"
  out=$TP/build/imgui
  mkdir -p "$out" "$PREFIX/include/imgui/backends"
  objs=()
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
           backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp misc/cpp/imgui_stdlib.cpp; do
    o=$out/$(basename "$f" .cpp).o
    em++ -O2 -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$IMGUI_SRC" -I"$PREFIX/include/SDL2" \
      -sUSE_SDL=0 -c "$IMGUI_SRC/$f" -o "$o" &
    objs+=("$o")
    [ "$(jobs -rp | wc -l)" -ge "$JOBS" ] && wait -n
  done
  wait
  emar rcs "$PREFIX/lib/libimgui.a" "${objs[@]}"
  cp "$IMGUI_SRC"/*.h "$IMGUI_SRC"/misc/cpp/imgui_stdlib.h "$PREFIX/include/imgui/"
  cp "$IMGUI_SRC"/backends/imgui_impl_sdl.h "$IMGUI_SRC"/backends/imgui_impl_opengl3*.h "$PREFIX/include/imgui/backends/"
fi
# The header-only libraries of the Debian packages that scripts/setup.sh installed.
mkdir -p "$PREFIX/include/thirdparty"
for d in /usr/include/nlohmann /usr/include/glm; do
  [ -d "$PREFIX/include/thirdparty/$(basename "$d")" ] || cp -r "$d" "$PREFIX/include/thirdparty/"
done
[ -d "$PREFIX/include/stb" ] || cp -r /usr/include/stb "$PREFIX/include/stb"
# stb_truetype, stb_rect_pack and stb_image_write compiled once, as Debian's libstb carries them.
if [ ! -f "$PREFIX/lib/libstb.a" ]; then
  echo "setup-web: building stb"
  mkdir -p "$TP/build/stb"
  printf '%s\n' '#define STB_TRUETYPE_IMPLEMENTATION' '#define STB_RECT_PACK_IMPLEMENTATION' \
    '#define STB_IMAGE_WRITE_IMPLEMENTATION' '#include <stb/stb_rect_pack.h>' \
    '#include <stb/stb_truetype.h>' '#include <stb/stb_image_write.h>' > "$TP/build/stb/stb.c"
  emcc -O2 -I"$PREFIX/include" -c "$TP/build/stb/stb.c" -o "$TP/build/stb/stb.o"
  emar rcs "$PREFIX/lib/libstb.a" "$TP/build/stb/stb.o"
fi
echo "setup-web: third-party libraries ready in $PREFIX"
