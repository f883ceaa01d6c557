# The Debian packages (cpack -G DEB, run by scripts/package.sh): "dalang", the game with its data,
# menu entry, icons, metainfo and man page, and "dalang-sim", the balance simulator for whoever
# tunes the tables, which plays the installed game's data.
include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)
dalang_version_from_git()
message(STATUS "dalang version ${DALANG_VERSION}")

set(DALANG_HOMEPAGE "https://apps.example.com/dalang" CACHE STRING "The game's home page")
set(DALANG_SCREENSHOT_URL "${DALANG_HOMEPAGE}/screenshots" CACHE STRING
    "Where the screenshots of build/screenshots/ are published (the metainfo names them there)")
set(DALANG_MAINTAINER "The dalang developers <dalang@apps.example.com>" CACHE STRING "The packages' maintainer")
set(DALANG_APPSTREAM_ID com.example.apps.dalang)

set(dist ${PROJECT_SOURCE_DIR}/dist)
set(out ${PROJECT_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${out})

# The man pages, compressed as Debian wants them, and the changelog a native package carries.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(made "")
foreach(page dalang dalang-sim)
  configure_file(${dist}/${page}.6 ${out}/${page}.6 @ONLY)
  add_custom_command(OUTPUT ${out}/${page}.6.gz
                     COMMAND ${GZIP_EXECUTABLE} -9nkf ${out}/${page}.6
                     DEPENDS ${out}/${page}.6)
  list(APPEND made ${out}/${page}.6.gz)
endforeach()
execute_process(COMMAND git log -1 --format=%aD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE DALANG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR NOT DALANG_DATE)
  string(TIMESTAMP DALANG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
configure_file(${dist}/changelog.in ${out}/changelog @ONLY)
add_custom_command(OUTPUT ${out}/changelog.gz COMMAND ${GZIP_EXECUTABLE} -9nkf ${out}/changelog
                   DEPENDS ${out}/changelog)
list(APPEND made ${out}/changelog.gz)

# The icon in the sizes the hicolor theme looks in, drawn from the game's own icon.svg.
set(DALANG_ICON_SIZES 16 22 24 32 48 64 128 256 512)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(size ${DALANG_ICON_SIZES})
    add_custom_command(OUTPUT ${out}/icons/${size}/dalang.png
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}
                       COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${out}/icons/${size}/dalang.png
                               ${PROJECT_SOURCE_DIR}/data/sprites/icon.svg
                       DEPENDS ${PROJECT_SOURCE_DIR}/data/sprites/icon.svg)
    list(APPEND made ${out}/icons/${size}/dalang.png)
  endforeach()
else()
  message(STATUS "rsvg-convert not found: the PNG icons are not made (scripts/install-deps.sh installs it)")
endif()
add_custom_target(dalang_dist ALL DEPENDS ${made})

configure_file(${dist}/dalang.metainfo.xml.in ${out}/${DALANG_APPSTREAM_ID}.metainfo.xml @ONLY)

# What the game's package holds beside the program and its data.
set(doc ${CMAKE_INSTALL_DATADIR}/doc)
install(FILES ${out}/dalang.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${dist}/copyright ${out}/changelog.gz DESTINATION ${doc}/dalang)
if(TARGET dalang_sdl)
  install(FILES ${dist}/dalang.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${out}/${DALANG_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${PROJECT_SOURCE_DIR}/data/sprites/icon.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME dalang.svg)
  if(RSVG_CONVERT)
    foreach(size ${DALANG_ICON_SIZES})
      install(FILES ${out}/icons/${size}/dalang.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
  endif()
endif()

# The simulator's package.
install(TARGETS dalang-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT sim)
install(FILES ${out}/dalang-sim.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT sim)
install(FILES ${dist}/copyright ${out}/changelog.gz DESTINATION ${doc}/dalang-sim COMPONENT sim)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dalang)
set(CPACK_PACKAGE_VERSION ${DALANG_VERSION})
set(CPACK_PACKAGE_VENDOR "The dalang developers")
set(CPACK_PACKAGE_CONTACT ${DALANG_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game sim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DALANG_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack indents the description's lines under the synopsis itself.
# Depends from the libraries the programs link (dpkg-shlibdeps), plus what the window loads at
# run time: SDL2_image for a picture not in the cache, fontconfig to find a font, and the font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME dalang)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-wqy-microhei, libsdl2-image-2.0-0, libfontconfig1")
set(CPACK_DEBIAN_GAME_DESCRIPTION "casual Chinese-language game about making ends meet
Da Lang, a middle-aged office worker, has just lost his job: 10000 yuan of
savings, a mortgage drawn every night, a family to feed and a father in
hospital. Each day he spends his power on ways to make money: fishing,
digging, a street stall, videos and live streams, shares and the lottery.
Sleeping settles the night. Every step is saved at once.
.
The game is in Chinese; it opens in a window from the desktop's menu.")
set(CPACK_DEBIAN_SIM_PACKAGE_NAME dalang-sim)
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION games)
set(CPACK_COMPONENT_SIM_DEPENDS game)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_SIM_DESCRIPTION "balance simulator for the game dalang
Bots play the real game of the dalang package without a window, pressing only
the buttons a player could press, over seeded batches on every core, and
write a report of savings, wins and losses per strategy. A table cell can be
changed for one batch to see what it does to the game's balance.")
include(CPack)
