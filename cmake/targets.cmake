# How the project's own targets are made, so that the layout in the README
# holds in the build and not only by custom.
#
# Includes are written from the root ("timing/timing.h"), but no target has
# the root on its include path: each library gets a folder of its own in the
# build tree that holds, under their folder names, links to the headers it
# lists among its sources and nothing else. A library sees the headers of the
# libraries it links and of those they expose; an include of any other folder
# does not build.

# Warnings, the sanitizers and the fuzzer's coverage, on every target of ours
# and on no one else's (GoogleTest, Qt's generated code).
add_library(zova_build_flags INTERFACE)
target_compile_options(zova_build_flags INTERFACE -Wall -Wextra -Wshadow)
if(ZOVA_WERROR)
  target_compile_options(zova_build_flags INTERFACE -Werror)
endif()
if(ZOVA_SANITIZE)
  target_compile_options(zova_build_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                    -fno-omit-frame-pointer)
  target_link_options(zova_build_flags INTERFACE -fsanitize=address,undefined)
endif()
# Everything is built with the fuzzer's coverage and the sanitizers; only the
# fuzz targets link the fuzzer itself.
if(ZOVA_FUZZ)
  target_compile_options(zova_build_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(zova_build_flags INTERFACE -fsanitize=address,undefined)
endif()
# The page is optimised for speed: at -Oz the link's exchange cost several
# times more, and the folder is hardly smaller (about 190 KB either way).
if(EMSCRIPTEN)
  target_compile_options(zova_build_flags INTERFACE -O2)
endif()

set(ZOVA_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)

# Makes the headers among target's sources includable by their path from the
# root, for the target (PRIVATE for a program) and for whoever links it (PUBLIC
# for a library).
function(zova_expose_headers target)
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  endif()
  set(folder ${ZOVA_INCLUDE_ROOT}/${target})
  # Afresh on each configure, so that a header dropped from the list is gone.
  file(REMOVE_RECURSE ${folder})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(exposed FALSE)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(h|inc)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(relative MATCHES "^\\.\\./")
      continue()
    endif()
    get_filename_component(parent ${folder}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${path} ${folder}/${relative} SYMBOLIC)
    set(exposed TRUE)
  endforeach()
  if(exposed)
    target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${folder}>)
  endif()
endfunction()

# A library of ours: its sources (headers included), the build flags, its
# headers exposed.
function(zova_add_library target)
  add_library(${target} STATIC ${ARGN})
  target_link_libraries(${target} PRIVATE zova_build_flags)
  zova_expose_headers(${target})
endfunction()

# A program of ours, tests and tools included.
function(zova_add_executable target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE zova_build_flags)
  zova_expose_headers(${target})
endfunction()

# The generated headers, each for the targets that include it.
add_library(zova_version INTERFACE)
target_include_directories(zova_version INTERFACE ${ZOVA_GENERATED_DIR}/version)

# Every target of ours must have the build flags: a target made some other way
# would miss the warnings, or link without the sanitizers' runtime.
function(zova_check_build_flags directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT "zova_build_flags" IN_LIST libraries)
      message(FATAL_ERROR "${target} does not link zova_build_flags: make it with zova_add_library or zova_add_executable")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    zova_check_build_flags(${subdirectory})
  endforeach()
endfunction()
