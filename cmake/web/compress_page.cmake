# Writes a gzip copy beside each of the page folder's text and WebAssembly files (NAME.gz), and a
# brotli one (NAME.br), which qzt-partners sends to a browser that accepts the coding: a third of
# the bytes or less, with no time spent compressing as they are asked for. -DOUT=<page folder>
# zopfli writes gzip that any browser reads, 5 % smaller than zlib's best (8 KiB of the .wasm: 40 ms
# on a slow phone's network), in about a second.
file(GLOB files ${OUT}/*.html ${OUT}/*.js ${OUT}/*.wasm ${OUT}/*.webmanifest)
find_program(QZT_ZOPFLI zopfli)
foreach(file IN LISTS files)
  if(QZT_ZOPFLI)
    execute_process(COMMAND ${QZT_ZOPFLI} -c ${file} OUTPUT_FILE ${file}.gz.new COMMAND_ERROR_IS_FATAL ANY)
  else()
    # A raw archive of one file is that file gzip-compressed.
    file(ARCHIVE_CREATE OUTPUT ${file}.gz.new PATHS ${file} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
  endif()
  file(RENAME ${file}.gz.new ${file}.gz)
endforeach()
# Brotli's copies with Node's zlib; without Node (never in the web build, which runs it) the
# gzip copies alone.
find_program(QZT_NODE NAMES node nodejs)
if(QZT_NODE)
  execute_process(COMMAND ${QZT_NODE} ${CMAKE_CURRENT_LIST_DIR}/brotli_copy.js ${files} COMMAND_ERROR_IS_FATAL ANY)
endif()
