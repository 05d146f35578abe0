# Writes a C++ source holding the screen's files as they are, byte for byte, for the page's build
# to read from its own data (shell/web/embedded_files.h) rather than from a file system of
# emscripten's, whose script is a quarter of the page's bytes.
#   -DROOT=<assets folder> -DPREFIX=/assets -DOUT=<source to write> -DFILES=<paths under ROOT>
set(delimiter "qzt_file")
set(text "// Written by cmake/web/embed_files.cmake from ${ROOT}: edit those files, not this one.\n")
string(APPEND text "#include \"shell/web/embedded_files.h\"\n\nnamespace shell::web {\n\n")
string(APPEND text "const std::vector<EmbeddedFile>& embedded_files() {\n  static const std::vector<EmbeddedFile> files{\n")
foreach(file IN LISTS FILES)
  file(READ ${ROOT}/${file} body)
  string(FIND "${body}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the text that ends its literal here: )${delimiter}\"")
  endif()
  string(APPEND text "      {\"${PREFIX}/${file}\", R\"${delimiter}(${body})${delimiter}\"},\n")
endforeach()
string(APPEND text "  };\n  return files;\n}\n\n}  // namespace shell::web\n")
# Written only when it changed, so that an unchanged screen compiles nothing again.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${text}")
