# The icon: one SVG source, rendered as 32-bit RGBA pictures of each size
# for the desktop's themes, the Qt window and the Windows programs' .ico.
set(RESCASE_ICON_SVG ${PROJECT_SOURCE_DIR}/ui/icons/rescase.svg)
set(RESCASE_ICON_SIZES 16 32 48 64 128 256)

# rescase_render_icon(<variable>): renders the pictures into icons/ of the
# calling folder's build tree and sets <variable> to their paths. Called
# where they are used: a custom command's output is known only to targets of
# the folder that adds it, so a Makefile build of a target elsewhere would
# find no rule to make it.
function(rescase_render_icon pictures_variable)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # Debian package librsvg2-bin
  set(pictures)
  foreach(size ${RESCASE_ICON_SIZES})
    set(picture ${CMAKE_CURRENT_BINARY_DIR}/icons/rescase-${size}.png)
    add_custom_command(OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${picture} ${RESCASE_ICON_SVG}
      DEPENDS ${RESCASE_ICON_SVG}
      VERBATIM)
    list(APPEND pictures ${picture})
  endforeach()
  set(${pictures_variable} ${pictures} PARENT_SCOPE)
endfunction()

# rescase_windows_icon(<variable>): the same pictures in one rescase.ico of
# the calling folder's build tree, each kept in 32-bit colour, as the shell
# shows it from a program's resources; sets <variable> to its path.
function(rescase_windows_icon icon_variable)
  find_program(MAGICK NAMES magick convert REQUIRED)  # ImageMagick
  rescase_render_icon(pictures)
  set(icon_file ${CMAKE_CURRENT_BINARY_DIR}/rescase.ico)
  add_custom_command(OUTPUT ${icon_file}
    COMMAND ${MAGICK} ${pictures} ${icon_file}
    DEPENDS ${pictures} VERBATIM)
  set(${icon_variable} ${icon_file} PARENT_SCOPE)
endfunction()
