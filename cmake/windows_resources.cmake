# corvanto_windows_resources(target MANIFEST file DESCRIPTION text): compiles into a Windows
# program its application manifest (src/resources/), its icon and its version information, filled
# in from the project version. Does nothing on other platforms.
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

  # The programs' icon, drawn by a script of the sources once per build folder (and again when the
  # script changes).
  set(_icon_script ${PROJECT_SOURCE_DIR}/src/resources/make_icon.py)
  set(_icon ${CMAKE_BINARY_DIR}/resources/corvanto.ico)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                               ${_icon_script})
  if(NOT EXISTS ${_icon} OR ${_icon_script} IS_NEWER_THAN ${_icon})
    find_program(CORVANTO_ICON_PYTHON NAMES python3 REQUIRED)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/resources)
    execute_process(COMMAND ${CORVANTO_ICON_PYTHON} ${_icon_script} ${_icon}
                    RESULT_VARIABLE _icon_result)
    if(NOT _icon_result EQUAL 0)
      message(FATAL_ERROR "the programs' icon could not be drawn (${_icon_script})")
    endif()
  endif()

  set(_dir ${CMAKE_BINARY_DIR}/resources/${target})
  set(_manifest ${_dir}/${_arg_MANIFEST})
  configure_file(${PROJECT_SOURCE_DIR}/src/resources/${_arg_MANIFEST} ${_manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/src/resources/program.rc.in ${_dir}/program.rc @ONLY)
  target_sources(${target} PRIVATE ${_dir}/program.rc)
  # windres reads the manifest when it compiles the script.
  set_source_files_properties(${_dir}/program.rc PROPERTIES OBJECT_DEPENDS "${_manifest};${_icon}")
endfunction()
