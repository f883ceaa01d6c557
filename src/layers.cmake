# The game's layers, one static library each; each links only the layers below it, and the
# layer check (scripts/check-layers.sh, a test) refuses an include that reaches up or sideways.
# Both builds include this list: the desktop's (CMakeLists.txt) and the browser's
# (src/platform/web/web.cmake). A build sets before it DALANG_JSON, the target that brings
# nlohmann-json, and DALANG_NO_SQLITE where there is no SQLite (the save files stay out: the
# frontend brings its own store); then dalang_layers(SUFFIX) makes the libraries, each named
# with SUFFIX at its end (the browser makes them twice, once for each way of throwing).
set(DALANG_SRC ${CMAKE_CURRENT_LIST_DIR})

function(dalang_layers SUFFIX)
  file(GLOB platform CONFIGURE_DEPENDS ${DALANG_SRC}/platform/*.cpp)
  if(DALANG_NO_SQLITE)
    list(FILTER platform EXCLUDE REGEX "src/platform/(prefs_sqlite|save_file|save_lock|save_move)[.]cpp$")
  endif()
  add_library(dalang_platform${SUFFIX} STATIC ${platform})
  target_include_directories(dalang_platform${SUFFIX} PUBLIC ${DALANG_SRC})
  target_link_libraries(dalang_platform${SUFFIX} PUBLIC ${DALANG_JSON})
  if(NOT DALANG_NO_SQLITE)
    target_link_libraries(dalang_platform${SUFFIX} PRIVATE PkgConfig::SQLITE3)
  endif()

  file(GLOB headless CONFIGURE_DEPENDS ${DALANG_SRC}/platform/headless/*.cpp)
  add_library(dalang_headless${SUFFIX} STATIC ${headless})
  target_link_libraries(dalang_headless${SUFFIX} PUBLIC dalang_platform${SUFFIX})

  file(GLOB rules CONFIGURE_DEPENDS ${DALANG_SRC}/core/*.cpp ${DALANG_SRC}/story/*.cpp
    ${DALANG_SRC}/activities/computer/*.cpp ${DALANG_SRC}/activities/life/*.cpp)
  add_library(dalang_rules${SUFFIX} STATIC ${rules})
  target_link_libraries(dalang_rules${SUFFIX} PUBLIC dalang_platform${SUFFIX})

  add_library(dalang_panels${SUFFIX} STATIC ${DALANG_SRC}/panels.cpp)
  target_link_libraries(dalang_panels${SUFFIX} PUBLIC dalang_rules${SUFFIX})

  file(GLOB game CONFIGURE_DEPENDS ${DALANG_SRC}/game/*.cpp)
  add_library(dalang_game${SUFFIX} STATIC ${game})
  target_link_libraries(dalang_game${SUFFIX} PUBLIC dalang_panels${SUFFIX} dalang_headless${SUFFIX})
  if(DALANG_NO_SQLITE)
    target_compile_definitions(dalang_game${SUFFIX} PRIVATE DALANG_NO_SQLITE)
  endif()

  # The script language, which only the desktop's programs and tests play.
  if(NOT DALANG_WEB)
    file(GLOB scenario CONFIGURE_DEPENDS ${DALANG_SRC}/scenario/*.cpp)
    add_library(dalang_scenario${SUFFIX} STATIC ${scenario})
    target_link_libraries(dalang_scenario${SUFFIX} PUBLIC dalang_game${SUFFIX})

    # Everything a test or a benchmark may drive: the game and its script language.
    add_library(dalang_scripted_game${SUFFIX} INTERFACE)
    target_link_libraries(dalang_scripted_game${SUFFIX} INTERFACE dalang_scenario${SUFFIX})
  endif()
endfunction()
