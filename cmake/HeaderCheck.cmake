# Every header compiles on its own (it includes what it uses): with HT_HEADER_CHECK the target
# header_check compiles one source per header of engine/, game/, tools/, tests/ and bench/ that includes
# that header and nothing else.
function(ht_add_header_check)
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/engine/*.h"
       "${CMAKE_SOURCE_DIR}/game/*.h" "${CMAKE_SOURCE_DIR}/tools/*.h" "${CMAKE_SOURCE_DIR}/tests/*.h"
       "${CMAKE_SOURCE_DIR}/bench/*.h")
  set(_srcs "")
  foreach(_h IN LISTS _headers)
    string(MAKE_C_IDENTIFIER "${_h}" _id)
    set(_src "${CMAKE_BINARY_DIR}/header_check/${_id}.cpp")
    file(CONFIGURE OUTPUT "${_src}" CONTENT "#include \"${_h}\"\n")
    list(APPEND _srcs "${_src}")
  endforeach()
  add_library(header_check OBJECT ${_srcs})
  # Only the third-party headers' paths: no sanitizers or optimisation, so the check stays cheap.
  target_include_directories(header_check PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(header_check PRIVATE SDL2::SDL2 nlohmann_json::nlohmann_json
                                             PkgConfig::BULLET PkgConfig::STB Recast::Recast Recast::Detour
                                             Recast::DetourCrowd GTest::gtest)
  target_compile_options(header_check PRIVATE -O0 -g0 -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  target_compile_definitions(header_check PRIVATE HT_CONTENT_DIR="${HT_CONTENT_DIR}"
                                                  HT_TEST_DIR="${CMAKE_SOURCE_DIR}/tests")
endfunction()
