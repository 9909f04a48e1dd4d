# Compiler settings shared by every target of the project.
add_library(corvanto_options INTERFACE)
target_compile_options(corvanto_options INTERFACE -Wall -Wextra -Wpedantic -Werror=return-type)
# GCC 12 reports false -Wrestrict overlaps in inlined std::string appends at -O2, natively and
# with mingw (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(corvanto_options INTERFACE -Wno-restrict)
endif()
# Stricter warnings for the product's own sources, all of which pass them (tests, fuzz targets and
# third-party code keep the common set): GCC's names for the native and the mingw builds, clang's
# for the fuzz targets and anyone building with clang.
add_library(corvanto_product_warnings INTERFACE)
set(_strict -Wshadow -Wconversion -Wold-style-cast -Wformat=2 -Wnon-virtual-dtor -Woverloaded-virtual
            -Wcast-qual -Wimplicit-fallthrough -Wextra-semi -Wredundant-decls)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(corvanto_product_warnings INTERFACE ${_strict} -Wduplicated-cond
                                                             -Wlogical-op -Wmissing-declarations)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # -Wmissing-prototypes is clang's name for a function defined without an earlier declaration;
  # its -Wconversion also means -Wsign-conversion, which GCC's does not (not in the set yet).
  target_compile_options(corvanto_product_warnings INTERFACE ${_strict} -Wmissing-prototypes
                                                             -Wno-sign-conversion)
endif()
if(CORVANTO_WERROR)
  target_compile_options(corvanto_options INTERFACE -Werror)
endif()
if(CORVANTO_SANITIZE)
  target_compile_options(corvanto_options INTERFACE -fsanitize=address,undefined
                                                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(corvanto_options INTERFACE -fsanitize=address,undefined)
endif()
if(WIN32)
  # Wide-character Win32 calls and self-contained executables (they then import only system DLLs).
  target_compile_definitions(corvanto_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                        _WIN32_WINNT=0x0601)
  target_link_options(corvanto_options INTERFACE -static)
elseif(CORVANTO_STATIC)
  # One file that runs on any Linux of its architecture, whatever libraries it has installed.
  target_link_options(corvanto_options INTERFACE -static)
endif()

# corvanto_unicode_entry(target): the target's entry point is wmain or wWinMain (UTF-16 arguments).
# Only such targets link with -municode; test executables keep the plain main of GoogleTest.
function(corvanto_unicode_entry target)
  if(WIN32)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()
