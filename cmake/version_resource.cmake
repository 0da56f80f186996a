# add_version_resource(TARGET DESCRIPTION [ENGLISH_DESCRIPTION])
# Gives a Windows executable or DLL the standard version resource: the
# project's version, a French and an English string table, each with
# DESCRIPTION (UTF-8, stored as UTF-16; ENGLISH_DESCRIPTION in the English
# table when given) followed by the word size it is for ("(32 bits)",
# "(64 bits)") as its FileDescription, which Properties shows, and its own
# file name. Does nothing in native builds.
function(add_version_resource TARGET DESCRIPTION)
  if(NOT WIN32)
    return()
  endif()
  set(english "${DESCRIPTION}")
  if(ARGC GREATER 2)
    set(english "${ARGV2}")
  endif()
  foreach(text IN ITEMS "${DESCRIPTION}" "${english}")
    if(text MATCHES "[\"\\\\]")
      message(FATAL_ERROR "add_version_resource: '${text}' holds a quote or a backslash")
    endif()
  endforeach()
  get_target_property(type ${TARGET} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(VERSION_FILE_TYPE VFT_APP)
    set(suffix ".exe")
  else()
    set(VERSION_FILE_TYPE VFT_DLL)
    set(suffix ".dll")
  endif()
  get_target_property(output_name ${TARGET} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${TARGET})
  endif()
  set(VERSION_INTERNAL_NAME "${output_name}")
  set(VERSION_FILE_NAME "${output_name}${suffix}")
  # Once copied, a 32-bit and a 64-bit file are told apart by this alone.
  math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(VERSION_DESCRIPTION_FR "${DESCRIPTION} (${bits} bits)")
  set(VERSION_DESCRIPTION_EN "${english} (${bits} bits)")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version_resource.rc.in" "${rc}" @ONLY)
  target_sources(${TARGET} PRIVATE "${rc}")
  # windres runs the C preprocessor over the script: give it the version header.
  target_link_libraries(${TARGET} PRIVATE project_version)
endfunction()
