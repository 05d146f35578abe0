# Writes a gzip copy beside the page folder's WebAssembly (NAME.gz), which qzt-partners sends to a
# browser that accepts gzip: a third of the bytes. Text files it compresses as it sends them.
# -DOUT=<page folder>
file(GLOB files ${OUT}/*.wasm)
foreach(file IN LISTS files)
  # A raw archive of one file is that file gzip-compressed.
  file(ARCHIVE_CREATE OUTPUT ${file}.gz.new PATHS ${file} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
  file(RENAME ${file}.gz.new ${file}.gz)
endforeach()
