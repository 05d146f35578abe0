#pragma once
// Where a wrapped line of the window may end. The font's word wrap also breaks after a full stop
// or a comma inside a word, so "ada@example.com" came apart after "example." and "0.00004" after
// "0.". Here a line ends at a blank; a word wider than the whole line is cut before its last "@"
// that leaves something on the line (an e-mail address breaks at its "@" or not at all), and
// only a word without one is cut where it must.

namespace shell::window {

// `wrap` is where the font's word wrap would end the line that starts at `begin` (before `end`,
// the paragraph's end); returns where it ends: `wrap` when that is a blank or the end, else the
// last blank of the line before the word it cut (a blank the caller skips), else the word's last
// "@" after `begin` up to `wrap`, else `wrap`.
const char* break_at_blank(const char* begin, const char* wrap, const char* end);

}  // namespace shell::window
