# A packager's plain Release configure: warnings must not become errors.
file(REMOVE_RECURSE "${OUT}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SRC}" -B "${OUT}" -G Ninja -DCMAKE_BUILD_TYPE=Release
          -DTALVOREN_TESTS=OFF
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the plain configure failed: ${result}")
endif()
file(READ "${OUT}/build.ninja" ninja)
file(REMOVE_RECURSE "${OUT}")
string(FIND "${ninja}" "-Werror" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a plain configure builds with -Werror")
endif()
