# Writes site/version.js: the service worker's cache name, from the shipped files' contents.
set(all "")
foreach(f game.js game.wasm game.data app.js index.html sw.js)
  file(SHA1 ${SITE}/${f} h)
  string(APPEND all ${h})
endforeach()
string(SHA1 version "${all}")
string(SUBSTRING ${version} 0 16 version)
file(WRITE ${SITE}/version.js "self.DALANG_VERSION = \"${version}\";\n")
