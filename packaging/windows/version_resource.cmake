# The version resource that Explorer's Details tab shows, from the one
# project version and the maker's settings.
set(RESCASE_COPYRIGHT "Copyright © 2026 ${RESCASE_MAKER_NAME}" CACHE STRING
    "The copyright line of the Windows programs' version resources")

# What Explorer, the Start menu and the installer say each program is.
set(RESCASE_WINDOW_DESCRIPTION "rescase, lower-case names for Android resource folders")
set(RESCASE_CLI_DESCRIPTION "rescase-cli, lower-case names for Android resource folders on the command line")

# rescase_version_resource(<target> <description>): adds to the program
# <target> a version resource that names it <target>.exe and describes it.
function(rescase_version_resource target description)
  set(RESCASE_PROGRAM ${target})
  set(RESCASE_DESCRIPTION "${description}")
  foreach(text RESCASE_DESCRIPTION RESCASE_MAKER_NAME RESCASE_COPYRIGHT)
    if("${${text}}" MATCHES "[\"\\\\]")
      message(FATAL_ERROR "${text} must hold no quotes or backslashes: it goes into a resource script")
    endif()
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
endfunction()
