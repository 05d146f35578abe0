#include "shell/window/word_break.h"

namespace shell::window {

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

const char* break_at_blank(const char* begin, const char* wrap, const char* end) {
  if (wrap <= begin || wrap >= end || blank(*wrap) || blank(wrap[-1])) return wrap;
  for (const char* b = wrap - 1; b > begin; --b)
    if (blank(*b)) return b;
  // One word wider than the line: an address breaks before its "@", anything else where it must.
  for (const char* a = wrap; a > begin; --a)
    if (*a == '@') return a;
  return wrap;
}

}  // namespace shell::window
