# Common compile options for every target of the project.
add_library(ht_options INTERFACE)
target_compile_options(ht_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(HT_WERROR)
  target_compile_options(ht_options INTERFACE -Werror)
endif()
if(HT_FUZZ)
  # Everything the fuzzers reach is checked; tests/fuzz adds coverage where they steer.
  target_compile_options(ht_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(ht_options INTERFACE -fsanitize=address,undefined)
endif()
if(HT_SANITIZE)
  target_compile_options(ht_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(ht_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds a library from every source file of a folder (headers sit beside their sources).
function(ht_add_folder_library name folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(NOT _srcs)
    # A facility whose folder is still empty: keep the target so that others can link it.
    set(_srcs "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${_srcs}" "// ${folder} has no sources yet\n")
  endif()
  add_library(${name} ${_srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ht_options)
endfunction()
