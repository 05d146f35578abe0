# Writes a gzip copy beside each of the page folder's text and WebAssembly files (NAME.gz), which
# qzt-partners sends to a browser that accepts gzip: a third of the bytes or less, with no time
# spent compressing as they are asked for. -DOUT=<page folder>
file(GLOB files ${OUT}/*.html ${OUT}/*.js ${OUT}/*.wasm ${OUT}/*.webmanifest)
foreach(file IN LISTS files)
  # A raw archive of one file is that file gzip-compressed.
  file(ARCHIVE_CREATE OUTPUT ${file}.gz.new PATHS ${file} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
  file(RENAME ${file}.gz.new ${file}.gz)
endforeach()
