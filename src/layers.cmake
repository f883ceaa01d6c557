# The game's layers, one static library each; each links only the layers below it, and the
# layer check (scripts/check-layers.sh, a test) refuses an include that reaches up or sideways.
# Both builds include this list: the desktop's (CMakeLists.txt) and the browser's
# (src/platform/web/web.cmake). A build sets before it DALANG_JSON, the target that brings
# nlohmann-json, and DALANG_NO_SQLITE where there is no SQLite (the save files stay out: the
# frontend brings its own store).
set(DALANG_SRC ${CMAKE_CURRENT_LIST_DIR})

file(GLOB DALANG_PLATFORM CONFIGURE_DEPENDS ${DALANG_SRC}/platform/*.cpp)
if(DALANG_NO_SQLITE)
  list(FILTER DALANG_PLATFORM EXCLUDE REGEX "src/platform/(prefs_sqlite|save_file|save_lock|save_move)[.]cpp$")
endif()
add_library(dalang_platform STATIC ${DALANG_PLATFORM})
target_include_directories(dalang_platform PUBLIC ${DALANG_SRC})
target_link_libraries(dalang_platform PUBLIC ${DALANG_JSON})
if(NOT DALANG_NO_SQLITE)
  target_link_libraries(dalang_platform PRIVATE PkgConfig::SQLITE3)
endif()

file(GLOB DALANG_HEADLESS CONFIGURE_DEPENDS ${DALANG_SRC}/platform/headless/*.cpp)
add_library(dalang_headless STATIC ${DALANG_HEADLESS})
target_link_libraries(dalang_headless PUBLIC dalang_platform)

file(GLOB DALANG_RULES CONFIGURE_DEPENDS ${DALANG_SRC}/core/*.cpp ${DALANG_SRC}/story/*.cpp
  ${DALANG_SRC}/activities/computer/*.cpp ${DALANG_SRC}/activities/life/*.cpp)
add_library(dalang_rules STATIC ${DALANG_RULES})
target_link_libraries(dalang_rules PUBLIC dalang_platform)

add_library(dalang_panels STATIC ${DALANG_SRC}/panels.cpp)
target_link_libraries(dalang_panels PUBLIC dalang_rules)

file(GLOB DALANG_GAME CONFIGURE_DEPENDS ${DALANG_SRC}/game/*.cpp)
add_library(dalang_game STATIC ${DALANG_GAME})
target_link_libraries(dalang_game PUBLIC dalang_panels dalang_headless)
if(DALANG_NO_SQLITE)
  target_compile_definitions(dalang_game PRIVATE DALANG_NO_SQLITE)
endif()

# The script language, which only the desktop's programs and tests play.
if(NOT DALANG_WEB)
  file(GLOB DALANG_SCENARIO CONFIGURE_DEPENDS ${DALANG_SRC}/scenario/*.cpp)
  add_library(dalang_scenario STATIC ${DALANG_SCENARIO})
  target_link_libraries(dalang_scenario PUBLIC dalang_game)

  # Everything a test or a benchmark may drive: the game and its script language.
  add_library(dalang_scripted_game INTERFACE)
  target_link_libraries(dalang_scripted_game INTERFACE dalang_scenario)
endif()
