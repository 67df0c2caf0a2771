# Install rules of the Linux desktop build: the program tree, the menu entry, the icon in the hicolor
# theme and the AppStream metainfo.
#
# The program and the files it looks up beside itself live in one self-contained folder,
# lib/korvia-viewer, so that it can be replaced as a whole; bin/korvia-viewer links to it.

set(KORVIA_DESKTOP_ID "app.korvia.Viewer")
set(KORVIA_PROGRAM_DIR "lib/korvia-viewer")
# GTK names the X11 window class after the program's file name; under Wayland the window carries
# the application id, which is the desktop file's name.
set(KORVIA_WM_CLASS "korvia-viewer")
set(KORVIA_ICON_SIZES 16 24 32 48 64 128 256 512)
set(KORVIA_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(KORVIA_GENERATED_DIR "${CMAKE_BINARY_DIR}/packaging")

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# The PNG icons are rendered from the one SVG at build time.
set(korvia_icon_svg "${KORVIA_PACKAGING_DIR}/${KORVIA_DESKTOP_ID}.svg")
set(korvia_icon_pngs)
foreach(size IN LISTS KORVIA_ICON_SIZES)
  set(png "${KORVIA_GENERATED_DIR}/icons/${size}x${size}/${KORVIA_DESKTOP_ID}.png")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KORVIA_GENERATED_DIR}/icons/${size}x${size}"
    COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} "${korvia_icon_svg}" -o "${png}"
    DEPENDS "${korvia_icon_svg}"
    VERBATIM)
  list(APPEND korvia_icon_pngs "${png}")
endforeach()
add_custom_target(korvia_icons ALL DEPENDS ${korvia_icon_pngs})

string(TIMESTAMP KORVIA_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file("${KORVIA_PACKAGING_DIR}/${KORVIA_DESKTOP_ID}.metainfo.xml.in"
               "${KORVIA_GENERATED_DIR}/${KORVIA_DESKTOP_ID}.metainfo.xml" @ONLY)

# A relative link, so the installed tree can be moved (DESTDIR, packages) without breaking it.
file(CREATE_LINK "../${KORVIA_PROGRAM_DIR}/korvia-viewer" "${KORVIA_GENERATED_DIR}/korvia-viewer"
     SYMBOLIC)

install(TARGETS korvia-viewer RUNTIME DESTINATION "${KORVIA_PROGRAM_DIR}")
install(TARGETS korvia-web-extension LIBRARY DESTINATION "${KORVIA_PROGRAM_DIR}/web-extension")
install(FILES "${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.txt" DESTINATION "${KORVIA_PROGRAM_DIR}")
install(PROGRAMS "${KORVIA_GENERATED_DIR}/korvia-viewer" DESTINATION bin)

# The menu entry names the program by its absolute installed path, which is only known at install
# time (`cmake --install --prefix` and packaging may change it), so it is written then.
install(CODE "
  set(KORVIA_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/korvia-viewer\")
  set(KORVIA_WM_CLASS \"${KORVIA_WM_CLASS}\")
  configure_file(\"${KORVIA_PACKAGING_DIR}/${KORVIA_DESKTOP_ID}.desktop.in\"
                 \"${KORVIA_GENERATED_DIR}/install/${KORVIA_DESKTOP_ID}.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE
       FILES \"${KORVIA_GENERATED_DIR}/install/${KORVIA_DESKTOP_ID}.desktop\")
")
install(FILES "${korvia_icon_svg}" DESTINATION share/icons/hicolor/scalable/apps)
foreach(size IN LISTS KORVIA_ICON_SIZES)
  install(FILES "${KORVIA_GENERATED_DIR}/icons/${size}x${size}/${KORVIA_DESKTOP_ID}.png"
          DESTINATION "share/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${KORVIA_GENERATED_DIR}/${KORVIA_DESKTOP_ID}.metainfo.xml" DESTINATION share/metainfo)

# Caches are refreshed only for a real installation: a staged one (DESTDIR, packages) leaves that to
# the package manager's triggers.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(korvia_update_desktop_database update-desktop-database)
    if(korvia_update_desktop_database)
      execute_process(COMMAND \"\${korvia_update_desktop_database}\" -q
                      \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
    endif()
    find_program(korvia_update_icon_cache NAMES gtk4-update-icon-cache gtk-update-icon-cache)
    if(korvia_update_icon_cache AND EXISTS \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/index.theme\")
      execute_process(COMMAND \"\${korvia_update_icon_cache}\" -q -f
                      \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor\")
    endif()
  endif()
")
