# Third-party libraries. Header-only Boost (JSON, URL, Regex) and CLI11 serve both the native and
# the cross build; SHA-256 comes from the platform (OpenSSL on POSIX, CNG on Windows).
add_library(corvanto_deps INTERFACE)

if(WIN32)
  # Never put the native /usr/include on the mingw compiler's path: stage only the header-only
  # libraries in the build folder and use that as a system include directory.
  set(_stage ${CMAKE_BINARY_DIR}/staged-include)
  file(MAKE_DIRECTORY ${_stage})
  foreach(_hdr boost CLI)
    if(EXISTS /usr/include/${_hdr} AND NOT EXISTS ${_stage}/${_hdr})
      file(CREATE_LINK /usr/include/${_hdr} ${_stage}/${_hdr} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(corvanto_deps SYSTEM INTERFACE ${_stage})
else()
  find_package(Boost 1.81 REQUIRED)
  target_link_libraries(corvanto_deps INTERFACE Boost::headers)
  # A static program (the release files) carries libcrypto inside it.
  if(CORVANTO_STATIC)
    set(OPENSSL_USE_STATIC_LIBS TRUE)
  endif()
  find_package(OpenSSL REQUIRED)
  target_link_libraries(corvanto_deps INTERFACE OpenSSL::Crypto)
endif()

target_compile_definitions(corvanto_deps INTERFACE BOOST_JSON_NO_LIB BOOST_URL_NO_LIB
                                                   BOOST_CONTAINER_NO_LIB BOOST_ALL_NO_LIB)
if(WIN32)
  target_link_libraries(corvanto_deps INTERFACE bcrypt ntdll iphlpapi ws2_32 shell32 ole32 comdlg32
                                                gdi32 uuid)
endif()

# Reading backups: zlib for gzip and libgcrypt (with libgpg-error) for SecureTar, from Debian's
# native and mingw packages alike. The cross builds and the static programs link the static
# archives. gcrypt.h includes gpg-error.h, which Debian keeps in the architecture's own folder.
add_library(corvanto_backup_deps INTERFACE)
find_path(CORVANTO_ZLIB_INCLUDE zlib.h REQUIRED)
find_path(CORVANTO_GCRYPT_INCLUDE gcrypt.h REQUIRED)
find_path(CORVANTO_GPG_ERROR_INCLUDE gpg-error.h REQUIRED)
if(CMAKE_CROSSCOMPILING OR CORVANTO_STATIC)
  set(_static_first libz.a libgcrypt.a libgpg-error.a)
else()
  set(_static_first z gcrypt gpg-error)
endif()
list(GET _static_first 0 _z)
list(GET _static_first 1 _gcrypt)
list(GET _static_first 2 _gpg_error)
find_library(CORVANTO_ZLIB_LIBRARY NAMES ${_z} z REQUIRED)
find_library(CORVANTO_GCRYPT_LIBRARY NAMES ${_gcrypt} gcrypt REQUIRED)
find_library(CORVANTO_GPG_ERROR_LIBRARY NAMES ${_gpg_error} gpg-error REQUIRED)
target_include_directories(corvanto_backup_deps SYSTEM INTERFACE ${CORVANTO_ZLIB_INCLUDE}
                                                                 ${CORVANTO_GCRYPT_INCLUDE}
                                                                 ${CORVANTO_GPG_ERROR_INCLUDE})
target_link_libraries(corvanto_backup_deps INTERFACE ${CORVANTO_GCRYPT_LIBRARY}
                                                     ${CORVANTO_GPG_ERROR_LIBRARY}
                                                     ${CORVANTO_ZLIB_LIBRARY})
if(WIN32)
  # The static libgpg-error uses Winsock; it must come after it on the link line.
  target_link_libraries(corvanto_backup_deps INTERFACE ws2_32)
endif()

# Line editing for the terminal screens on POSIX systems: libedit (BSD licence), with the terminal
# descriptions of ncurses' libtinfo. The static programs also link what libedit.a takes from
# libbsd (strlcpy and the vis functions), and libmd, whose digests libbsd's getentropy fallback
# uses. A Windows console edits lines itself.
add_library(corvanto_line_editing INTERFACE)
if(NOT WIN32)
  find_path(CORVANTO_LIBEDIT_INCLUDE histedit.h REQUIRED)
  target_include_directories(corvanto_line_editing SYSTEM INTERFACE ${CORVANTO_LIBEDIT_INCLUDE})
  if(CMAKE_CROSSCOMPILING OR CORVANTO_STATIC)
    foreach(_lib edit tinfo bsd md)
      string(TOUPPER ${_lib} _upper)
      find_library(CORVANTO_${_upper}_LIBRARY NAMES lib${_lib}.a REQUIRED)
      target_link_libraries(corvanto_line_editing INTERFACE ${CORVANTO_${_upper}_LIBRARY})
    endforeach()
  else()
    find_library(CORVANTO_EDIT_LIBRARY NAMES edit REQUIRED)
    find_library(CORVANTO_TINFO_LIBRARY NAMES tinfo ncursesw ncurses REQUIRED)
    target_link_libraries(corvanto_line_editing INTERFACE ${CORVANTO_EDIT_LIBRARY}
                                                          ${CORVANTO_TINFO_LIBRARY})
  endif()
endif()
