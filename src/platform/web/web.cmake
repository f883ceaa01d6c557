# The browser's build (emcmake cmake -S . -B build-web -DDALANG_WEB=ON): the platform without
# SQLite or SDL, the rules, the panels and the game, over the page's services, linked to
# game.js + game.wasm with the data folder packed beside them; the page is made in site/.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "DALANG_WEB needs emscripten: configure with emcmake cmake -S . -B build-web -DDALANG_WEB=ON")
endif()

# Two builds of the same code: game.* throws with WebAssembly's own exception instructions
# (smaller and faster, where the browser has them), game-compat.* with emscripten's JavaScript
# exceptions for the browsers that lack them. loader.js picks one; both share game.data.

# nlohmann-json is header-only; its folder is put on the path alone, not the host's /usr/include.
find_path(DALANG_JSON_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT DALANG_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp was not found (Debian: nlohmann-json3-dev)")
endif()
set(DALANG_JSON_LINK ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${DALANG_JSON_LINK})
file(CREATE_LINK ${DALANG_JSON_DIR}/nlohmann ${DALANG_JSON_LINK}/nlohmann SYMBOLIC)
add_library(dalang_json INTERFACE)
target_include_directories(dalang_json SYSTEM INTERFACE ${DALANG_JSON_LINK})

# The layers as the desktop's build makes them (src/layers.cmake), without SQLite.
set(DALANG_JSON dalang_json)
set(DALANG_NO_SQLITE ON)
include(${CMAKE_SOURCE_DIR}/src/layers.cmake)

file(GLOB DALANG_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)

set(DALANG_SITE ${CMAKE_BINARY_DIR}/site)
set(DALANG_PAGE ${CMAKE_SOURCE_DIR}/src/platform/web/page)

# The layers and the program, built with one way of throwing; SUFFIX names the targets, NAME the
# program's files, DIR where they are written.
function(dalang_web_build SUFFIX EXCEPTIONS NAME DIR)
  dalang_layers("${SUFFIX}")
  target_compile_options(dalang_platform${SUFFIX} PUBLIC ${EXCEPTIONS})
  target_link_options(dalang_platform${SUFFIX} PUBLIC ${EXCEPTIONS})
  add_library(dalang_web${SUFFIX} STATIC ${DALANG_WEB_SOURCES})
  target_link_libraries(dalang_web${SUFFIX} PUBLIC dalang_platform${SUFFIX})
  add_executable(game${SUFFIX} src/web_main.cpp)
  target_link_libraries(game${SUFFIX} PRIVATE dalang_game${SUFFIX} dalang_web${SUFFIX})
  set_target_properties(game${SUFFIX} PROPERTIES OUTPUT_NAME ${NAME} SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${DIR})
  target_link_options(game${SUFFIX} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS,addRunDependency,removeRunDependency
    --preload-file ${CMAKE_SOURCE_DIR}/data@/data
    --exclude-file "*README*")
  # The data folder is packed at link time: a changed file links again.
  set_property(TARGET game${SUFFIX} APPEND PROPERTY LINK_DEPENDS ${DALANG_DATA_FILES})
endfunction()

file(GLOB_RECURSE DALANG_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
dalang_web_build("" -fwasm-exceptions game ${DALANG_SITE})
# The fallback is written beside the site; its code is copied in, its data is the same as game.data.
dalang_web_build(_compat -fexceptions game-compat ${CMAKE_BINARY_DIR}/compat)


# The page around it: HTML, scripts, manifest, service worker, the loading screen's picture, and
# the icon at the sizes a phone asks for (and a maskable one), made from the game's SVG icon.
file(GLOB DALANG_PAGE_FILES CONFIGURE_DEPENDS ${DALANG_PAGE}/*)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(DALANG_NODE NAMES node nodejs REQUIRED)
set(DALANG_ICON ${CMAKE_SOURCE_DIR}/data/sprites/icon.svg)
set(DALANG_ICONS)
foreach(size 192 512)
  set(icon ${DALANG_SITE}/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${DALANG_ICON}
    DEPENDS ${DALANG_ICON}
    COMMENT "icon ${size}x${size}")
  list(APPEND DALANG_ICONS ${icon})
endforeach()
set(DALANG_MASKABLE ${CMAKE_BINARY_DIR}/icon-maskable.svg)
add_custom_command(OUTPUT ${DALANG_SITE}/icon-maskable-512.png
  COMMAND ${CMAKE_COMMAND} -DIN=${DALANG_ICON} -DOUT=${DALANG_MASKABLE} -P ${CMAKE_SOURCE_DIR}/src/platform/web/maskable.cmake
  COMMAND ${RSVG_CONVERT} -w 512 -h 512 -o ${DALANG_SITE}/icon-maskable-512.png ${DALANG_MASKABLE}
  DEPENDS ${DALANG_ICON} ${CMAKE_SOURCE_DIR}/src/platform/web/maskable.cmake
  COMMENT "maskable icon 512x512")
list(APPEND DALANG_ICONS ${DALANG_SITE}/icon-maskable-512.png)
add_custom_command(OUTPUT ${DALANG_SITE}/.page
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DALANG_PAGE} ${DALANG_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${DALANG_ICON} ${DALANG_SITE}/icon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/sprites/load_bg.svg ${DALANG_SITE}/load_bg.svg
  COMMAND ${CMAKE_COMMAND} -E touch ${DALANG_SITE}/.page
  DEPENDS ${DALANG_PAGE_FILES} ${DALANG_ICON} ${CMAKE_SOURCE_DIR}/data/sprites/load_bg.svg)
# The fallback's code joins the site (its packed data must be game.data to the byte); the version
# names the service worker's cache, so a new site replaces the old one; then every file a browser
# takes compressed gets its .br and .gz copies.
add_custom_command(OUTPUT ${DALANG_SITE}/version.js
  COMMAND ${CMAKE_COMMAND} -E compare_files ${CMAKE_BINARY_DIR}/compat/game-compat.data ${DALANG_SITE}/game.data
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/compat/game-compat.js ${CMAKE_BINARY_DIR}/compat/game-compat.wasm ${DALANG_SITE}
  COMMAND ${CMAKE_COMMAND} -DSITE=${DALANG_SITE} -P ${CMAKE_SOURCE_DIR}/src/platform/web/version.cmake
  COMMAND ${DALANG_NODE} ${CMAKE_SOURCE_DIR}/src/platform/web/precompress.js ${DALANG_SITE}
  DEPENDS game game_compat ${DALANG_SITE}/.page ${DALANG_ICONS} ${CMAKE_SOURCE_DIR}/src/platform/web/version.cmake
          ${CMAKE_SOURCE_DIR}/src/platform/web/precompress.js)
add_custom_target(site ALL DEPENDS ${DALANG_SITE}/.page ${DALANG_SITE}/version.js ${DALANG_ICONS})

# The smallest emscripten page, the reference of bench/web_first_load.js, in build-web/bench-minimal.
set(DALANG_MINIMAL ${CMAKE_BINARY_DIR}/bench-minimal)
add_executable(web_minimal bench/web_minimal.c)
set_target_properties(web_minimal PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${DALANG_MINIMAL})
add_custom_command(OUTPUT ${DALANG_MINIMAL}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web_minimal.html ${DALANG_MINIMAL}/index.html
  COMMAND ${DALANG_NODE} ${CMAKE_SOURCE_DIR}/src/platform/web/precompress.js ${DALANG_MINIMAL}
  DEPENDS web_minimal ${CMAKE_SOURCE_DIR}/bench/web_minimal.html ${CMAKE_SOURCE_DIR}/src/platform/web/precompress.js)
add_custom_target(bench_minimal ALL DEPENDS ${DALANG_MINIMAL}/index.html)
