# The web build's toolchain (the `web` preset; scripts/web sets it up): Debian's emscripten, the
# libraries scripts/web built into its cache ($TAPSTRIKE_WEB_DEPS) and found through our own
# pkg-config files and package files, and the compatibility headers for emscripten's libc++ 13.
if(DEFINED ENV{TAPSTRIKE_WEB_DEPS})
    set(TAPSTRIKE_WEB_DEPS "$ENV{TAPSTRIKE_WEB_DEPS}")
elseif(NOT TAPSTRIKE_WEB_DEPS)
    message(FATAL_ERROR "the web preset is configured by scripts/web, which builds the libraries "
                        "first and names their folder in TAPSTRIKE_WEB_DEPS")
endif()
set(ENV{TAPSTRIKE_WEB_DEPS} "${TAPSTRIKE_WEB_DEPS}") # for the checks' own configure runs

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# pkg-config sees only the web build's .pc files, never the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${TAPSTRIKE_WEB_DEPS}/lib/pkgconfig-web")
set(ENV{PKG_CONFIG_PATH} "")
# Header-only and prebuilt libraries the project finds by package.
foreach(package glm spdlog nlohmann_json CLI11)
    set(${package}_DIR "${CMAKE_CURRENT_LIST_DIR}/packages" CACHE PATH "" FORCE)
endforeach()
set(SQLite3_INCLUDE_DIR "${TAPSTRIKE_WEB_DEPS}/include" CACHE PATH "")
set(SQLite3_LIBRARY "${TAPSTRIKE_WEB_DEPS}/lib/libsqlite3.a" CACHE FILEPATH "")

set(compat "${CMAKE_CURRENT_LIST_DIR}/../compat")
# clang 14 finds the coroutine traits in std::experimental and says it will stop in clang 15;
# the warning is about this libc++, not about our code.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions -isystem ${compat} -include ${compat}/std_compat.h \
-Wno-deprecated-experimental-coroutine")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-O2")
