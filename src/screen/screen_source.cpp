/*
 * Reads a JSON screen description from a main file and the files it names, and gives back the
 * parsed documents or the first error met. Both entry points parse the main text and pass it to
 * read_all, which takes the size, gathers the include list, reads the project information and then
 * reads the fragments. A step that fails ends the load at once with a LoadError that carries the
 * file's name and, where one is known, the place in its JSON. What else the documents hold is not
 * checked here.
 */
#include "screen/screen_source.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <set>

#include "platform/bounded_file.h"
#include "platform/path_text.h"
#include "screen/json_place.h"

namespace screen {

namespace {

using detail::child_place;
using nlohmann::json;

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// An empty std::function tests false, so a caller that passes no reader gets the file system. The
// name goes into the error alone; the path is what is opened.
Loaded<std::string> read_file(const std::string& path, const std::string& name, const FileReader& reader) {
  platform::ErrorOr<std::string> text = reader ? reader(path) : platform::read_bounded_file(path);
  if (!text) return LoadError{name, "", "cannot read file: " + text.error().message};
  return std::move(text).value();
}

Loaded<json> parse(std::string_view text, const std::string& name) {
  try {
    // The two flags ask for exceptions and refuse comments in the JSON. The exceptions are needed
    // because the catch below takes the line and column from their text.
    return json::parse(text.begin(), text.end(), nullptr, true, false);
  } catch (const json::exception& e) {
    // A syntax error reads "[json.exception.parse_error.101] parse error at line 3, column 5: ...";
    // a number too large for a double comes as out_of_range.
    std::string what = e.what();
    const std::size_t at = what.find("at line ");
    const std::size_t tag_end = what.find("] ");
    if (at != std::string::npos) return LoadError{name, "", "bad JSON " + what.substr(at)};
    return LoadError{name, "", "bad JSON: " + (tag_end == std::string::npos ? what : what.substr(tag_end + 2))};
  }
}

// The main file's "screen": {"width": W, "height": H}, both whole numbers above 0.
std::optional<LoadError> read_size(const json& screen, const std::string& name, ScreenSource& out) {
  const std::string place = "/screen";
  if (!screen.is_object()) return LoadError{name, place, "must be an object {\"width\": W, \"height\": H}"};
  // Unknown keys are refused before missing ones are looked for, so a misspelt "widht" is reported
  // by its own name and not as a missing "width".
  for (const auto& [key, value] : screen.items())
    if (key != "width" && key != "height")
      return LoadError{name, child_place(place, key), "unknown key " + in_quotes(key)};
  for (const char* key : {"width", "height"}) {
    const auto it = screen.find(key);
    if (it == screen.end()) return LoadError{name, place, std::string("missing \"") + key + "\""};
    // The value is tested as 64 bits before it is narrowed to int, and the upper bound makes that
    // narrowing lossless. A number written 300.0 is a float to the JSON library and is refused,
    // although it is whole.
    if (!it->is_number_integer() || it->get<std::int64_t>() <= 0 || it->get<std::int64_t>() > 100000)
      return LoadError{name, child_place(place, key), "must be a whole number of pixels from 1 to 100000"};
    (std::string_view(key) == "width" ? out.width : out.height) = it->get<int>();
  }
  return std::nullopt;
}

// A file the main file names, by its path from the main file's folder.
std::string beside(const std::string& main_file, const std::string& name) {
  // Normalising gives spellings such as a.json and ./a.json the same text, which the duplicate
  // check in read_all depends on.
  return platform::lexically_normal(platform::join_path(platform::parent_path(main_file), name));
}

// Takes the main document by value so that it can be moved into the result without a copy.
// Everything needed from it must therefore be read before that move.
Loaded<ScreenSource> read_all(json main, const std::string& path, const FileReader& reader) {
  const std::string& name = path;
  if (!main.is_object()) return LoadError{name, "", "the top level must be an object"};
  ScreenSource source;
  if (const auto it = main.find("screen"); it != main.end())
    if (auto error = read_size(*it, name, source)) return *error;

  // Each pair is a fragment's path and its place in the include list. They are copies, since the
  // main document has been moved away by the time the fragments are read.
  std::vector<std::pair<std::string, std::string>> fragments;
  if (const auto it = main.find("include"); it != main.end()) {
    if (!it->is_array()) return LoadError{name, "/include", "must be a list of file names"};
    std::set<std::string> seen;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const json& entry = (*it)[i];
      const std::string place = child_place("/include", i);
      if (!entry.is_string() || entry.get_ref<const std::string&>().empty())
        return LoadError{name, place, "must be a file name"};
      const std::string fragment = beside(path, entry.get_ref<const std::string&>());
      // The set compares joined and normalised paths, not the text of the entries. The second of
      // two equal paths is the one reported, at its own index.
      if (!seen.insert(fragment).second) return LoadError{name, place, in_quotes(fragment) + " is included twice"};
      fragments.emplace_back(fragment, place);
    }
  }
  if (const auto it = main.find("project_info"); it != main.end()) {
    const std::string place = "/project_info";
    if (!it->is_object()) return LoadError{name, place, "must be an object {\"file\": NAME, \"panel\": NAME}"};
    for (const auto& [key, value] : it->items())
      if (key != "file" && key != "panel")
        return LoadError{name, child_place(place, key), "unknown key " + in_quotes(key)};
    // Both keys are proved present and non-empty strings here, so the at() and string reads below
    // cannot throw.
    for (const char* key : {"file", "panel"}) {
      const auto v = it->find(key);
      if (v == it->end()) return LoadError{name, place, std::string("missing \"") + key + "\""};
      if (!v->is_string() || v->get_ref<const std::string&>().empty())
        return LoadError{name, child_place(place, key), "must be a name"};
    }
    const std::string file = beside(path, it->at("file").get_ref<const std::string&>());
    Loaded<std::string> text = read_file(file, file, reader);
    if (!text) {
      LoadError error = text.error();
      // The reader knows just the path, so the place that asked for the file is added here. A
      // parse error goes back without it, as it already points into the file itself.
      error.message += " (named by " + name + " " + place + "/file)";
      return error;
    }
    Loaded<json> document = parse(text.value(), file);
    if (!document) return document.error();
    // Unlike a fragment, this document may have any JSON value at its top level; no shape is
    // checked here.
    source.project_info = ScreenFile{file, std::make_shared<const json>(std::move(document.value())), place + "/file"};
    source.project_info_panel = it->at("panel").get<std::string>();
  }
  // The move must stay below the last lookup in the main document, and above the fragment loop so
  // that the main file comes first in the list.
  source.files.push_back(ScreenFile{name, std::make_shared<const json>(std::move(main)), ""});

  for (const auto& [fragment, place] : fragments) {
    const std::string& fragment_name = fragment;
    Loaded<std::string> text = read_file(fragment, fragment_name, reader);
    if (!text) {
      LoadError error = text.error();
      error.message += " (included from " + name + " " + place + ")";
      return error;
    }
    Loaded<json> document = parse(text.value(), fragment_name);
    if (!document) return document.error();
    if (!document->is_object()) return LoadError{fragment_name, "", "the top level must be an object"};
    // Barring "include" in a fragment keeps includes one level deep, so they cannot form a cycle.
    // Barring "screen" leaves a single source for the size.
    for (const char* key : {"include", "screen"})
      if (document->contains(key))
        return LoadError{fragment_name, std::string("/") + key, "only the main file may have " + in_quotes(key)};
    source.files.push_back(ScreenFile{fragment_name, std::make_shared<const json>(std::move(document.value())), place});
  }
  return source;
}

}  // namespace

Loaded<ScreenSource> read_screen(const std::string& main_file, const FileReader& reader) {
  Loaded<std::string> text = read_file(main_file, main_file, reader);
  if (!text) return text.error();
  return read_screen_text(text.value(), main_file, reader);
}

// The main file is not opened here: the path names it in errors and gives the folder that the
// files it names are joined to.
Loaded<ScreenSource> read_screen_text(std::string_view text, const std::string& path, const FileReader& reader) {
  Loaded<json> document = parse(text, path);
  if (!document) return document.error();
  return read_all(std::move(document.value()), path, reader);
}

}  // namespace screen
