# Checks every portable source of src/ with the compiler CLANG (front end only); fails listing
# the files it rejects. Windows-only files and the third-party implementation units are left out.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp)
list(FILTER sources EXCLUDE REGEX "(_windows\\.cpp$|/window/|/thirdparty/|win_error\\.cpp$|window_selftest\\.cpp$)")
set(failed "")
foreach(source IN LISTS sources)
  execute_process(COMMAND ${CLANG} -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                          -I${SOURCE_DIR}/src -isystem ${SOURCE_DIR}/src/thirdparty/libyaml
                          ${source}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("${err}")
    list(APPEND failed ${source})
  endif()
endforeach()
list(LENGTH sources checked)
if(failed)
  message(FATAL_ERROR "rejected by ${CLANG}: ${failed}")
endif()
message("${checked} sources accepted by ${CLANG}")
