# Install rules and the Debian package (cpack -G DEB; scripts/package drives it).
#
#   /usr/lib/halvex5/            Halvex5, Halvex5-monitor, Halvex5-trust, HVX_Update, adapters/ (server stand-ins),
#                                bundle/ (samples, pages, language modules, icons) and
#                                make-install-dir, the install-directory maker
#   /usr/bin/halvex5             the launcher: makes the user's install directory on first
#                                start, renews its programs after an upgrade, runs the monitor
#   /usr/share/...               menu entry, hicolor icons, AppStream metadata, manual page
#   /etc/phpmyadmin/conf.d/      the override through which phpMyAdmin reaches the MariaDB
#                                of the install directory whose Apache serves it
#
# The program folder is read-only: users' install directories are theirs, and the package
# never touches them.

set(HALVEX_APP_ID net.halvex.Halvex5)
set(HALVEX_PROGRAM_DIR lib/halvex5) # the launcher finds it as ../lib/halvex5 from itself
set(HALVEX_PACKAGING_SRC ${CMAKE_SOURCE_DIR}/packaging)
set(HALVEX_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS Halvex5 Halvex5-monitor Halvex5-trust HVX_Update RUNTIME DESTINATION ${HALVEX_PROGRAM_DIR})
install(TARGETS halvex-apache halvex-mysqld halvex-mysqlclient
        RUNTIME DESTINATION ${HALVEX_PROGRAM_DIR}/adapters)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/bundle/ DESTINATION ${HALVEX_PROGRAM_DIR}/bundle
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/make-install-dir DESTINATION ${HALVEX_PROGRAM_DIR})
install(PROGRAMS ${HALVEX_PACKAGING_SRC}/halvex5 DESTINATION bin)
install(FILES ${HALVEX_PACKAGING_SRC}/${HALVEX_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${HALVEX_PACKAGING_SRC}/${HALVEX_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${HALVEX_PACKAGING_SRC}/copyright DESTINATION share/doc/halvex5)
install(FILES ${HALVEX_PACKAGING_SRC}/lintian-overrides DESTINATION share/lintian/overrides
        RENAME halvex5)
install(FILES ${CMAKE_SOURCE_DIR}/bundle/Server/Halvex/phpmyadmin/halvex5-conf.d.php
        DESTINATION /etc/phpmyadmin/conf.d RENAME halvex5.php)

# Generated: the manual page and the changelog compressed as Debian wants them (gzip -9n,
# no name or time stamp inside), and the icons rendered from the program's SVG.
find_program(HALVEX_GZIP gzip)
find_program(HALVEX_RSVG rsvg-convert)
set(generated)
if(HALVEX_GZIP)
  foreach(pair "halvex5.1:halvex5.1.gz" "changelog.Debian:changelog.Debian.gz")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 in)
    list(GET pair 1 out)
    add_custom_command(OUTPUT ${HALVEX_PACKAGING_OUT}/${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${HALVEX_PACKAGING_OUT}
      COMMAND ${HALVEX_GZIP} -9n -c ${HALVEX_PACKAGING_SRC}/${in} > ${HALVEX_PACKAGING_OUT}/${out}
      DEPENDS ${HALVEX_PACKAGING_SRC}/${in} VERBATIM)
    list(APPEND generated ${HALVEX_PACKAGING_OUT}/${out})
  endforeach()
  install(FILES ${HALVEX_PACKAGING_OUT}/halvex5.1.gz DESTINATION share/man/man1)
  install(FILES ${HALVEX_PACKAGING_OUT}/changelog.Debian.gz DESTINATION share/doc/halvex5)
endif()
set(HALVEX_ICON_SVG ${CMAKE_SOURCE_DIR}/bundle/icons/icon128_program.svg)
install(FILES ${HALVEX_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${HALVEX_APP_ID}.svg)
if(HALVEX_RSVG)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${HALVEX_PACKAGING_OUT}/icons/${size}x${size}/${HALVEX_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${HALVEX_PACKAGING_OUT}/icons/${size}x${size}
      COMMAND ${HALVEX_RSVG} -w ${size} -h ${size} -o ${png} ${HALVEX_ICON_SVG}
      DEPENDS ${HALVEX_ICON_SVG} VERBATIM)
    list(APPEND generated ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
# Part of the default build only where packages are made (scripts/package), so that
# other builds need neither gzip nor rsvg-convert to succeed.
option(HALVEX_PACKAGE "Build the generated files of the Debian package" OFF)
if(HALVEX_PACKAGE)
  if(NOT HALVEX_GZIP OR NOT HALVEX_RSVG)
    message(FATAL_ERROR "HALVEX_PACKAGE needs gzip and rsvg-convert (package librsvg2-bin)")
  endif()
  add_custom_target(halvex_package_files ALL DEPENDS ${generated})
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvex5)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Halvex developers <dev@halvex.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel for your own Apache, PHP and MariaDB")
set(CPACK_PACKAGE_DESCRIPTION
    "Halvex is a control panel in the tray for a web stack of your own: a\n"
    "real Apache web server with PHP, a MariaDB database and phpMyAdmin, all\n"
    "in one folder of the user's, made on the first start of halvex5. It\n"
    "starts, stops and watches both servers, writes and edits their\n"
    "configuration, switches PHP extensions and keeps two dynamic-DNS\n"
    "accounts current. It runs without a display too (halvex5 --headless,\n"
    "--status, --start, --stop).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.halvex.net")
# The libraries the programs link (Qt, the C++ runtime) come from dpkg-shlibdeps; the
# programs they run and the libraries they load cannot be found that way and are listed here:
# libcurl (opened at run time on the first request), Apache and its modules, php-cgi with the
# extensions the samples load, MariaDB's server (with mariadb-install-db) and client,
# phpMyAdmin, and Qt's platform plugins for the window.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# PHP 8.2 first, as the install-directory maker looks for it first; the default PHP
# packages satisfy the same needs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcurl4, apache2-bin, libapache2-mod-fcgid, php8.2-cgi | php-cgi, php8.2-mysql | php-mysql, php8.2-mbstring | php-mbstring, php8.2-gd | php-gd, php8.2-xml | php-xml, mariadb-server, mariadb-client, phpmyadmin, qt6-qpa-plugins, libnss-myhostname, libnss3-tools")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
file(WRITE ${HALVEX_PACKAGING_OUT}/control/conffiles "/etc/phpmyadmin/conf.d/halvex5.php\n")
# postinst: "myhostname" in the hosts: line of /etc/nsswitch.conf, so that every program
# using the system's resolver finds the sites' NAME.localhost names.
configure_file(${CMAKE_SOURCE_DIR}/packaging/postinst ${HALVEX_PACKAGING_OUT}/control/postinst
  COPYONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${HALVEX_PACKAGING_OUT}/control/conffiles
  ${HALVEX_PACKAGING_OUT}/control/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
