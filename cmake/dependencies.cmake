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
  target_link_libraries(corvanto_deps INTERFACE bcrypt iphlpapi ws2_32 shell32 ole32 comdlg32
                                                gdi32 uuid)
endif()
