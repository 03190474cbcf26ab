# Installing and packaging: `make package` builds tallowick_<version>_<arch>.deb from these
# rules. The version is the project's; the release date goes with it.
set(TALLOWICK_RELEASE_DATE 2027-01-03)
set(TALLOWICK_LICENSE GPL-3.0-or-later)  # what our sources are under; Qt Charts asks for GPL-3.0
set(TALLOWICK_APPSTREAM_ID example.tallowick.Tallowick)
set(dist ${CMAKE_CURRENT_LIST_DIR})
set(out ${CMAKE_BINARY_DIR}/dist)

# Relocations resolved at start and then read-only (lintian's hardening-no-bindnow).
target_link_options(tallowick PRIVATE -Wl,-z,relro,-z,now)
install(TARGETS tallowick RUNTIME DESTINATION bin)
install(FILES ${dist}/tallowick.desktop DESTINATION share/applications)
install(FILES ${dist}/tallowick.svg DESTINATION share/icons/hicolor/scalable/apps)

# The PNG sizes of the menu icon, rendered from the SVG.
find_program(RSVG_CONVERT rsvg-convert)
set(dist_outputs)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${out}/icons/${size}x${size}/apps/tallowick.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${dist}/tallowick.svg
    DEPENDS ${dist}/tallowick.svg VERBATIM)
  list(APPEND dist_outputs ${png})
endforeach()
install(DIRECTORY ${out}/icons/ DESTINATION share/icons/hicolor)

# The copyright file names every linked library as the About window lists them.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/app/help/libraries.tsv library_rows ENCODING UTF-8)
set(TALLOWICK_LINKED_LIBRARIES "")
foreach(row IN LISTS library_rows)
  if(row MATCHES "^([^#\t][^\t]*)\t[^\t]*\t[^\t]*\t([^\t]+)$")
    string(APPEND TALLOWICK_LINKED_LIBRARIES " ${CMAKE_MATCH_1}: ${CMAKE_MATCH_2}\n")
  endif()
endforeach()
configure_file(${dist}/copyright.in ${out}/copyright @ONLY)
install(FILES ${out}/copyright DESTINATION share/doc/tallowick)

configure_file(${dist}/tallowick.metainfo.xml.in ${out}/${TALLOWICK_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${out}/${TALLOWICK_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)

# The manual page and the changelog, compressed as Debian keeps them.
execute_process(COMMAND date -u -R -d "${TALLOWICK_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE TALLOWICK_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${dist}/tallowick.1.in ${out}/tallowick.1 @ONLY)
configure_file(${dist}/changelog.in ${out}/changelog @ONLY)
foreach(file tallowick.1 changelog)
  add_custom_command(OUTPUT ${out}/${file}.gz
    COMMAND gzip -9nf -k ${out}/${file}
    DEPENDS ${out}/${file} VERBATIM)
  list(APPEND dist_outputs ${out}/${file}.gz)
endforeach()
install(FILES ${out}/tallowick.1.gz DESTINATION share/man/man1)
install(FILES ${out}/changelog.gz DESTINATION share/doc/tallowick)
add_custom_target(dist_files DEPENDS ${dist_outputs})

# `make package` builds only the program and dist_files, not every test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallowick)
set(CPACK_PACKAGE_VENDOR "The Tallowick developers")
set(CPACK_PACKAGE_CONTACT "The Tallowick developers <tallowick@tallowick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "household account books")
set(CPACK_PACKAGE_DESCRIPTION
  "Tallowick keeps a household's accounts. Several people on one machine each keep
their own password-protected account book in one encrypted data file: income
and expense entries, receivables and payables with reminders, payment accounts
and transfers, a gift register, an address book and a diary, with charts,
printing and workbook import and export. Its windows are in Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.tallowick.example/)
# The linked libraries, from dpkg-shlibdeps; below what the program loads without linking it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a CJK font every Chinese text is drawn as boxes.
# libpq is loaded on the first use of a server, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpq5, fonts-noto-cjk | fonts-wqy-zenhei | fonts-wqy-microhei")
# Qt's own texts (standard buttons, file dialogs) in Chinese; the Wayland platform plugin
# (without it Qt draws through XWayland); Qt's VNC display, which the program's advice for a
# machine without a display names; xdg-open for the contact and feedback links. The X11
# plugin comes with libqt6gui6, the sound's back ends with libqt6multimedia6.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland, qt6-qpa-plugins, xdg-utils")
# The command line to look inside the data file; a calculator for the toolbar's button.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
  "sqlcipher, gnome-calculator | kcalc | galculator | mate-calc | qalculate-gtk | x11-apps")
include(CPack)
