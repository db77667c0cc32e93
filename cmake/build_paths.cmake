# The folders of this build and its programs, known to one small generated
# file only (tests/support/build_paths.h). Written into the tests' own compile
# lines they would make every test differ from the same test built in another
# clone, and a compiler cache would compile them all again there.
set(zova_build_paths_dir ${PROJECT_BINARY_DIR}/generated/build_paths)
configure_file(${PROJECT_SOURCE_DIR}/tests/support/build_paths.cpp.in ${zova_build_paths_dir}/build_paths.cpp.in @ONLY)
file(GENERATE OUTPUT ${zova_build_paths_dir}/build_paths.cpp INPUT ${zova_build_paths_dir}/build_paths.cpp.in)
zova_add_library(zova_build_paths ${PROJECT_SOURCE_DIR}/tests/support/build_paths.h
                                  ${zova_build_paths_dir}/build_paths.cpp)
target_link_libraries(zova_build_paths PUBLIC Qt6::Core)
