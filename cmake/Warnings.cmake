# Every target of the project gets the same warnings. Third-party headers come in as SYSTEM
# includes, so the warnings are about our own code.
#
# QZT_WERROR turns them into errors. It is off by default: a compiler newer than ours may bring
# a false warning, and that must never stop someone's build. The presets and CI turn it on.
option(QZT_WERROR "Treat compiler warnings as errors (on in the presets and CI)" OFF)

set(qzt_warning_flags -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
                      -Wimplicit-fallthrough)

# GCC 12 reports a false -Wrestrict inside libstdc++'s char_traits.h when it inlines
# `"literal" + std::string&&` at -O3 (GCC bug 105329: "accessing 9223372036854775810 or more
# bytes ... may overlap"); the warning is gone from GCC 13 on. It points at no fault of ours and
# would stop every optimised GCC 12 build, so that warning alone is off for that compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND qzt_warning_flags -Wno-restrict)
endif()

if(QZT_WERROR)
  list(APPEND qzt_warning_flags -Werror)
endif()

function(qzt_set_warnings target)
  target_compile_options(${target} PRIVATE ${qzt_warning_flags})
endfunction()

if(QZT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
