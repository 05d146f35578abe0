# Writes the page folder's service worker with the digest of the app's files in it, so that each
# build that changes the app is a new worker, which replaces the cached app.
# -DOUT=<page folder> -DWORKER=<sw.js source>
set(digest "")
foreach(file index.html app.js screen_view.js purchase_sheet.js prefs_db.js qzt-miner-web.js qzt-miner-web.wasm manifest.webmanifest)
  file(SHA256 ${OUT}/${file} one)
  string(APPEND digest ${one})
endforeach()
string(SHA256 version "${digest}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${WORKER} text)
string(REPLACE "@QZT_WEB_VERSION@" ${version} text "${text}")
file(WRITE ${OUT}/sw.js.new "${text}")
file(COPY_FILE ${OUT}/sw.js.new ${OUT}/sw.js ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}/sw.js.new)
