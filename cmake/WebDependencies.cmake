# The libraries of the WebAssembly build, built from their upstream sources with the same tool chain
# (Debian's x86-64 binaries cannot be linked into WebAssembly). The sources are archives in
# HT_THIRD_PARTY_DIR (by default ../shared/third_party beside the source tree, or the environment's
# HT_THIRD_PARTY_DIR), checked against the
# SHA-256 sums below; each archive's place and sum can be given instead (HT_<NAME>_URL, HT_<NAME>_SHA256),
# for example an upstream release archive on the internet. The header-only libraries (nlohmann-json,
# stb) come from Debian's packages, as for the desktop build.
include(FetchContent)
find_package(Threads)

get_filename_component(_ht_default_third_party "${CMAKE_SOURCE_DIR}/../shared/third_party" ABSOLUTE)
if(DEFINED ENV{HT_THIRD_PARTY_DIR})
  set(_ht_default_third_party "$ENV{HT_THIRD_PARTY_DIR}")
endif()
set(HT_THIRD_PARTY_DIR "${_ht_default_third_party}" CACHE PATH "Folder with the upstream source archives")

# ht_web_source(NAME archive sha256): declares where NAME's sources come from.
function(ht_web_source name archive sha256)
  set(HT_${name}_URL "${HT_THIRD_PARTY_DIR}/${archive}" CACHE STRING "Source archive of ${name}")
  set(HT_${name}_SHA256 "${sha256}" CACHE STRING "SHA-256 of the source archive of ${name}")
  if(NOT HT_${name}_URL MATCHES "^[a-z]+://" AND NOT EXISTS "${HT_${name}_URL}")
    message(FATAL_ERROR "The web build needs the sources of ${name}: ${HT_${name}_URL} does not exist. Set "
                        "HT_THIRD_PARTY_DIR to the folder of the source archives, or HT_${name}_URL and "
                        "HT_${name}_SHA256 to an archive of ${name}.")
  endif()
  string(TOLOWER "${name}" _lower)
  FetchContent_Declare(${_lower} URL "${HT_${name}_URL}" URL_HASH SHA256=${HT_${name}_SHA256}
                                 DOWNLOAD_EXTRACT_TIMESTAMP ON)
endfunction()

ht_web_source(SDL2 libsdl2_2.26.5+dfsg.orig.tar.gz b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3)
ht_web_source(BULLET bullet_3.24+dfsg.orig.tar.xz 43c1edae2024ba18bb5d7bfd3bb2394b066a79151a29789504a2d8efcdc333d7)
ht_web_source(RECAST recastnavigation-e75adf8.tar.gz ea34cea61d27becee4d7b3efee4e24b0065a5d855f9d02e1ab16947419ef09b6)

# Only what the game links is built (EXCLUDE_FROM_ALL), in the same build graph as the game.
macro(ht_web_add name)
  FetchContent_GetProperties(${name})
  if(NOT ${name}_POPULATED)
    FetchContent_Populate(${name})
  endif()
endmacro()

# SDL2 with its Emscripten back end: window, WebGL context, touch, keys and audio.
set(SDL_SHARED OFF CACHE BOOL "" FORCE)
set(SDL_STATIC ON CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
ht_web_add(sdl2)
add_subdirectory(${sdl2_SOURCE_DIR} ${sdl2_BINARY_DIR} EXCLUDE_FROM_ALL)
# SDL2::SDL2 is its static library here (SDL defines the name).

# The libraries below are static, like SDL.
set(BUILD_SHARED_LIBS OFF)

# Bullet: its three libraries the physics uses, from their own CMake files (the top level one builds
# demos and tools).
ht_web_add(bullet)
set(BULLET_PHYSICS_SOURCE_DIR "${bullet_SOURCE_DIR}")
set(BULLET_VERSION 3.24)
set(INSTALL_LIBS OFF)
foreach(_lib LinearMath BulletCollision BulletDynamics)
  add_subdirectory(${bullet_SOURCE_DIR}/src/${_lib} ${bullet_BINARY_DIR}/${_lib} EXCLUDE_FROM_ALL)
endforeach()
add_library(ht_bullet INTERFACE)
target_include_directories(ht_bullet SYSTEM INTERFACE "${bullet_SOURCE_DIR}/src")
target_link_libraries(ht_bullet INTERFACE BulletDynamics BulletCollision LinearMath)
add_library(PkgConfig::BULLET ALIAS ht_bullet)

# Recast/Detour.
set(RECASTNAVIGATION_DEMO OFF CACHE BOOL "" FORCE)
set(RECASTNAVIGATION_TESTS OFF CACHE BOOL "" FORCE)
set(RECASTNAVIGATION_EXAMPLES OFF CACHE BOOL "" FORCE)
ht_web_add(recast)
add_subdirectory(${recast_SOURCE_DIR} ${recast_BINARY_DIR} EXCLUDE_FROM_ALL)
foreach(_lib Recast Detour DetourCrowd)
  add_library(Recast::${_lib} ALIAS ${_lib})
endforeach()

# Header-only libraries from Debian's packages, seen through a folder of their own (the system's
# include folder must not shadow the WebAssembly C library's headers).
set(_ht_web_headers "${CMAKE_BINARY_DIR}/web_headers")
find_path(HT_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(HT_STB_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY "${_ht_web_headers}")
file(CREATE_LINK "${HT_NLOHMANN_DIR}/nlohmann" "${_ht_web_headers}/nlohmann" SYMBOLIC)
foreach(_h stb_image.h stb_image_write.h stb_truetype.h)
  file(CREATE_LINK "${HT_STB_DIR}/${_h}" "${_ht_web_headers}/${_h}" SYMBOLIC)
endforeach()
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${_ht_web_headers}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
# Debian's libstb holds stb's compiled code; here it is compiled from the same headers.
add_library(ht_stb STATIC "${CMAKE_SOURCE_DIR}/web/stb_code.c")
target_include_directories(ht_stb SYSTEM PUBLIC "${_ht_web_headers}")
add_library(PkgConfig::STB ALIAS ht_stb)

if(HT_BUILD_TESTS OR HT_BUILD_BENCH)
  message(FATAL_ERROR "The web build has no unit tests or benchmarks here: configure it with "
                      "HT_BUILD_TESTS=OFF and HT_BUILD_BENCH=OFF (the web preset does).")
endif()

# The game catches the JSON parser's exceptions (content and save text). A routine awaiting another
# hands over to it by a tail call (WebAssembly's tail calls: Chrome 112, Firefox 121, Safari 18.2).
# Warnings of clang's that g++'s -Wall lacks, on code the desktop build checks with g++: components whose
# Init or Start takes arguments beside the engine's own, typeid of a dereferenced pointer, constants
# kept for tuning that nothing reads yet.
target_compile_options(ht_options INTERFACE -fexceptions -mtail-call -Wno-overloaded-virtual
                                            -Wno-potentially-evaluated-expression -Wno-unused-const-variable)
target_link_options(ht_options INTERFACE -fexceptions -mtail-call)
