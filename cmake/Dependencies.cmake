# Everything comes from Debian packages; see scripts/install-deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED)

# Debian's Bullet CMake config file is broken (relative include dir): use pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# Debian's libstb already holds the compiled implementations.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# Recast/Detour ship neither a pkg-config nor a CMake config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(_lib Recast Detour DetourCrowd)
  find_library(${_lib}_LIBRARY ${_lib} REQUIRED)
  add_library(Recast::${_lib} UNKNOWN IMPORTED)
  set_target_properties(Recast::${_lib} PROPERTIES IMPORTED_LOCATION "${${_lib}_LIBRARY}"
                                                   INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
endforeach()

if(HT_BUILD_TESTS OR HT_HEADER_CHECK)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(HT_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
