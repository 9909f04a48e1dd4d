# corvanto_windows_resources(target MANIFEST file DESCRIPTION text): compiles into a Windows
# program its application manifest (src/resources/) and its version information, both filled in
# from the project version. Does nothing on other platforms.
function(corvanto_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "MANIFEST;DESCRIPTION" "")
  get_target_property(_output_name ${target} OUTPUT_NAME)
  if(NOT _output_name)
    set(_output_name ${target})
  endif()
  set(_internal_name ${_output_name})
  set(_file_name ${_output_name}.exe)
  set(_description ${_arg_DESCRIPTION})
  # A version text with a suffix ("-dev") marks the files as a pre-release.
  if(CORVANTO_VERSION_TEXT STREQUAL PROJECT_VERSION)
    set(_file_flags 0)
  else()
    set(_file_flags VS_FF_PRERELEASE)
  endif()

  set(_dir ${CMAKE_BINARY_DIR}/resources/${target})
  set(_manifest ${_dir}/${_arg_MANIFEST})
  configure_file(${PROJECT_SOURCE_DIR}/src/resources/${_arg_MANIFEST} ${_manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/src/resources/program.rc.in ${_dir}/program.rc @ONLY)
  target_sources(${target} PRIVATE ${_dir}/program.rc)
  # windres reads the manifest when it compiles the script.
  set_source_files_properties(${_dir}/program.rc PROPERTIES OBJECT_DEPENDS ${_manifest})
endfunction()
