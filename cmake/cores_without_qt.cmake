# Configures and builds the project with ZOVA_CORES_ONLY in a folder of its own:
# the plain cores must compile with no Qt on the include path, so a Qt header
# that slips back into one fails this check. Qt cannot be found there at all.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... [-DLAUNCHER=ccache] [-DBUILD_TYPE=...] -P cores_without_qt.cmake
foreach(required SOURCE_DIR BUILD_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "cores_without_qt.cmake needs -D${required}=...")
  endif()
endforeach()

set(configure_arguments
    -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
    -DZOVA_CORES_ONLY=ON
    -DZOVA_WERROR=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
    --no-warn-unused-cli)
if(BUILD_TYPE)
  list(APPEND configure_arguments -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
if(LAUNCHER)
  list(APPEND configure_arguments -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()

execute_process(COMMAND ${CMAKE_COMMAND} ${configure_arguments} RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the cores-only configuration failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j2 RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the plain cores do not build without Qt")
endif()
