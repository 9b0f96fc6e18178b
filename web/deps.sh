#!/usr/bin/env bash
# Builds the C and C++ libraries of the web build from Debian's source packages with emscripten,
# into PREFIX (include/, lib/, lib/pkgconfig/ with our own .pc files, emcache/ for emcc's system
# libraries). scripts/web runs it once per key: the key hashes this file (its flags), the
# emscripten version and the source versions, so a change of any of them builds afresh.
# Usage: web/deps.sh PREFIX SOURCES   (SOURCES: where `apt-get source` unpacked the packages)
set -euo pipefail
prefix="$1"
sources="$2"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
work="$prefix/work"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$work"

# Optimised as the game is; the C++ ones with the same wasm exceptions, so one libc++ serves all.
cflags="-O2 -DNDEBUG"
cxxflags="-O2 -DNDEBUG -fwasm-exceptions"

# emcc builds missing system libraries (libc++ with wasm exceptions) into a cache of our own:
# Debian's is read-only. Seeded with the prebuilt ones.
export EM_CACHE="$prefix/emcache" EM_FROZEN_CACHE=
if [ ! -d "$EM_CACHE/sysroot" ]; then
    mkdir -p "$EM_CACHE"
    cp -a /usr/share/emscripten/cache/. "$EM_CACHE/"
    rm -f "$EM_CACHE/cache.lock"
fi

source_dir() { # the unpacked folder of a source package: imgui -> SOURCES/imgui-1.89...
    local dir
    dir="$(find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)"
    [ -n "$dir" ] || { echo "web deps: no unpacked source of $1 in $sources" >&2; exit 1; }
    echo "$dir"
}

step() { echo "web deps: $*"; }

# --- SQLite: the amalgamation is generated from Debian's source (needs tcl) ---
build_sqlite() {
    step "sqlite (amalgamation)"
    local src out="$work/sqlite"
    src="$(source_dir sqlite3)"
    mkdir -p "$out"
    (cd "$out" && "$src/configure" --quiet > /dev/null && make -s sqlite3.c > /dev/null)
    # One thread, no loadable extensions: the browser has neither.
    emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$out/sqlite3.c" \
        -o "$out/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$out/sqlite3.o"
    cp "$out/sqlite3.h" "$prefix/include/"
}

# --- Dear ImGui: Debian's -dev package lacks the .cpp files; the source has them ---
build_imgui() {
    step "imgui"
    local src out="$work/imgui" objects=()
    src="$(source_dir imgui)"
    mkdir -p "$out" "$prefix/include/imgui" "$prefix/share/imgui"
    for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo; do
        em++ $cxxflags -I"$src" -c "$src/$f.cpp" -o "$out/$f.o"
        objects+=("$out/$f.o")
    done
    emar rcs "$prefix/lib/libimgui.a" "${objects[@]}"
    cp "$src"/imgui.h "$src"/imconfig.h "$src"/imgui_internal.h "$src"/imstb_*.h \
        "$prefix/include/imgui/"
    cp -r "$src/backends" "$prefix/share/imgui/"
}

# --- stb: Debian's libstb is a shared library; compile the two parts the game uses ---
build_stb() {
    step "stb"
    local out="$work/stb"
    mkdir -p "$out"
    printf '%s\n' '#define STB_IMAGE_IMPLEMENTATION' '#include <stb_image.h>' \
        '#define STB_IMAGE_WRITE_IMPLEMENTATION' '#include <stb_image_write.h>' > "$out/stb.c"
    emcc $cflags -I/usr/include/stb -c "$out/stb.c" -o "$out/stb.o"
    emar rcs "$prefix/lib/libstb.a" "$out/stb.o"
}

# --- SDL2 with its emscripten video and audio drivers ---
build_sdl2() {
    step "SDL2 (its configure runs some hundred checks through emcc: minutes)"
    local src out="$work/sdl2"
    src="$(source_dir libsdl2)"
    emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF > "$work/sdl2-configure.log"
    cmake --build "$out" --parallel "$jobs" > /dev/null
    cmake --install "$out" > /dev/null
}

# --- SDL2_mixer: WAV only (the game's sounds are WAV or synthesised) ---
build_sdl2_mixer() {
    step "SDL2_mixer"
    local src out="$work/sdl2-mixer" codec codecs=()
    src="$(source_dir libsdl2-mixer)"
    for codec in CMD FLAC MOD MIDI OPUS MP3 GME WAVPACK VORBIS_STB VORBIS_TREMOR VORBIS_VORBISFILE \
        OGG MIDI_FLUIDSYNTH MIDI_TIMIDITY MIDI_NATIVE MOD_XMP MOD_MODPLUG FLAC_LIBFLAC \
        FLAC_DRFLAC MP3_MPG123 MP3_DRMP3 VORBIS; do
        codecs+=("-DSDL2MIXER_$codec=OFF")
    done
    emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_WAVE=ON "${codecs[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" > "$work/sdl2-mixer-configure.log"
    cmake --build "$out" --parallel "$jobs" > /dev/null
    cmake --install "$out" > /dev/null
}

# --- Bullet: the three libraries the engine's scene physics uses ---
build_bullet() {
    step "bullet (LinearMath, BulletCollision, BulletDynamics)"
    local src out="$work/bullet"
    src="$(source_dir bullet)"
    emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE="$cxxflags" -DCMAKE_C_FLAGS_RELEASE="$cflags" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF -DBUILD_UNIT_TESTS=OFF \
        -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
        -DINSTALL_LIBS=OFF > "$work/bullet-configure.log"
    cmake --build "$out" --parallel "$jobs" --target LinearMath BulletCollision BulletDynamics \
        > /dev/null
    find "$out" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
    (cd "$src/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
}

# --- header-only libraries from Debian's -dev packages: just their folders ---
stage_headers() {
    step "header-only libraries"
    local dir
    for dir in glm nlohmann spdlog fmt CLI stb; do
        [ -d "/usr/include/$dir" ] || { echo "web deps: /usr/include/$dir missing" >&2; exit 1; }
        ln -sfn "/usr/include/$dir" "$prefix/include/$dir"
    done
}

# --- pkg-config files the project's CMake asks for; libraries by path (a bare -lSDL2 would be
#     emscripten's SDL 1 emulation) ---
write_pkgconfig() {
    local pc="$prefix/lib/pkgconfig-web"
    mkdir -p "$pc"
    pkgconfig() { # NAME CFLAGS LIBS; paths relative to the file, so the cache folder can move
        printf 'prefix=${pcfiledir}/../..\nName: %s\nDescription: %s for the web build\nVersion: 1\nCflags: %s\nLibs: %s\n' \
            "$1" "$1" "$2" "$3" > "$pc/$1.pc"
    }
    pkgconfig sdl2 '-I${prefix}/include -I${prefix}/include/SDL2' '${prefix}/lib/libSDL2.a'
    pkgconfig SDL2_mixer '-I${prefix}/include/SDL2' '${prefix}/lib/libSDL2_mixer.a'
    pkgconfig glesv2 '' '' # WebGL 2 comes with emcc's -sMAX_WEBGL_VERSION=2
    pkgconfig imgui '-I${prefix}/include/imgui' '${prefix}/lib/libimgui.a'
    pkgconfig stb '-I${prefix}/include/stb' '${prefix}/lib/libstb.a'
    pkgconfig bullet '-I${prefix}/include/bullet' \
        '${prefix}/lib/libBulletDynamics.a ${prefix}/lib/libBulletCollision.a ${prefix}/lib/libLinearMath.a'
}

# --- emcc's own system libraries in the variants the game links (wasm exceptions, WebGL 2,
#     OpenAL), built now by linking a one-line program, so the game's first link does not ---
build_system_libraries() {
    step "emscripten system libraries"
    local out="$work/system"
    mkdir -p "$out"
    printf '%s\n' '#include <string>' '#include <stdexcept>' \
        'int main(int c, char**) { try { if (c > 5) throw std::runtime_error("x"); } catch (...) {} return std::string("a").size() == 1 ? 0 : 1; }' \
        > "$out/main.cpp"
    em++ $cxxflags "$out/main.cpp" -o "$out/main.js" -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 \
        -lopenal -lidbfs.js -sALLOW_MEMORY_GROWTH=1 > /dev/null
    em++ $cxxflags "$out/main.cpp" -o "$out/node.js" -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 > /dev/null
}

stage_headers
build_system_libraries
build_stb
build_imgui
build_sqlite
build_bullet
build_sdl2
build_sdl2_mixer
write_pkgconfig
rm -rf "$work"
