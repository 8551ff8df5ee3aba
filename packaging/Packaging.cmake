# Installation and the Debian package (cpack -G DEB, or the "package" target).
# Included at the end of the top-level CMakeLists so every target exists.

include(GNUInstallDirs)

set(KORVEX_APP_ID com.korvex.Assistant)
set(KORVEX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/korvex-assistant)
# Debian 12 packages put vendor udev rules here (/usr/lib/udev is the same
# folder on a merged /usr).
set(KORVEX_UDEV_RULES_DIR /lib/udev/rules.d)

install(TARGETS korvex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/udev/70-korvex-transmitter.rules
        DESTINATION ${KORVEX_UDEV_RULES_DIR})
# The product-ID lists the program falls back on before a catalogue download.
install(FILES ${CMAKE_SOURCE_DIR}/refserver/data/files/catalogue/Product_ID_List.csv
              ${CMAKE_SOURCE_DIR}/refserver/data/files/catalogue/Product_ID_List._Sendor.csv
        DESTINATION ${KORVEX_SHARE_DIR})

if(TARGET korvex-assistant)
    install(TARGETS korvex-assistant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The help video module, where the program looks for it (KORVEX_MODULE_DIR).
    install(TARGETS korvex_helpvideo LIBRARY DESTINATION ${KORVEX_MODULE_INSTALL_DIR})
    if(KORVEX_QM)
        install(FILES ${KORVEX_QM} DESTINATION ${KORVEX_SHARE_DIR}/translations)
    endif()
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/desktop/${KORVEX_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/desktop/${KORVEX_APP_ID}.metainfo.xml
                   ${CMAKE_BINARY_DIR}/packaging/${KORVEX_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${KORVEX_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # The application icon in the hicolor theme, rendered from its SVG source.
    set(_icons)
    foreach(_size 16 32 48 64 128 256)
        set(_png ${CMAKE_BINARY_DIR}/packaging/icons/${_size}/${KORVEX_APP_ID}.png)
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/icons/${_size})
        korvex_artwork_icon(${_png} ${_size})
        list(APPEND _icons ${_png})
        install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
    endforeach()
    add_custom_target(korvex_package_icons ALL DEPENDS ${_icons})
    install(FILES ${KORVEX_ARTWORK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${KORVEX_APP_ID}.svg)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvex-assistant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR KORVEX)
set(CPACK_PACKAGE_CONTACT "KORVEX support <support@korvex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Companion for KORVEX radio-control transmitters")
set(CPACK_PACKAGE_DESCRIPTION
    "Finds a KORVEX transmitter on USB, shows the identities and firmware versions of\n"
    "transmitter, RF module and receiver, updates their firmware and backs models up.\n"
    "Includes the command-line tool korvex-cli.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.korvex.com/)
# Library dependencies come from the binaries (dpkg-shlibdeps) and are added
# to these: the database driver is a Qt plugin loaded at run time, which no
# binary links, libcurl is opened at its first use (CurlLibrary), and the
# Chinese interface needs a CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-mysql")
if(TARGET korvex-assistant)
    # The package that holds the libcurl.so.4 built against (libcurl4 or its
    # successor under another name).
    set(_curl_package libcurl4)
    find_library(_curl_so4 NAMES libcurl.so.4)
    find_program(_dpkg_query dpkg-query)
    if(_curl_so4 AND _dpkg_query)
        get_filename_component(_curl_real ${_curl_so4} REALPATH)
        execute_process(COMMAND ${_dpkg_query} -S ${_curl_real} OUTPUT_VARIABLE _owner
                        ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(_owner MATCHES "^([a-z0-9.+-]+)(:[a-z0-9]+)?: ")
            set(_curl_package ${CMAKE_MATCH_1})
        endif()
    endif()
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${_curl_package}")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(KORVEX_BUILD_TESTS)
    # Builds the package, checks it, installs it into a scratch root, runs the
    # installed tool and removes it again. Slow: label "packaging".
    add_test(NAME packaging.deb
        COMMAND ${CMAKE_COMMAND} -E env
            KORVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR} KORVEX_BINARY_DIR=${CMAKE_BINARY_DIR}
            KORVEX_PACKAGE_GUI=$<IF:$<TARGET_EXISTS:korvex-assistant>,1,0>
            bash ${CMAKE_SOURCE_DIR}/packaging/test-package.sh)
    set_tests_properties(packaging.deb PROPERTIES LABELS "packaging;slow" TIMEOUT 900
        RUN_SERIAL TRUE)
endif()
