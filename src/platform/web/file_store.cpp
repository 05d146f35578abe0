/*
 * Keeps preferences in one file that is read and written as a whole. open checks the header, then
 * fills values_ line by line, and refuses the whole file at the first line that does not fit, so a
 * caller gets either a full store or an error. write_changes turns values_ back into the same
 * format, so the two must change together.
 */
#include "platform/web/file_store.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform::web {

namespace {
// The first line of every store file; then one value a line:
//   i KEYSIZE KEY VALUE | f KEYSIZE KEY BITS | s KEYSIZE KEY SIZE TEXT
// with sizes in bytes, so keys and texts may hold any byte.
constexpr std::string_view kHeader = "qzt-miner preference store 1\n";

// Reads a decimal size, one blank and then exactly that many bytes, failing if fewer are left. The
// limit of 2^30 is checked before the resize, so a damaged size cannot ask for a huge allocation.
bool read_sized(std::istream& in, std::string& out) {
  std::size_t size = 0;
  if (!(in >> size) || in.get() != ' ' || size > (std::size_t{1} << 30)) return false;
  out.resize(size);
  return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(size)));
}
}  // namespace

ErrorOr<std::unique_ptr<FileStore>> FileStore::open(const std::string& path) {
  std::unique_ptr<FileStore> store(new FileStore(path));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return store;  // a first run: the first save makes the file
    return Error{"cannot read the preference store " + path + ": " + std::strerror(errno)};
  }
  std::ostringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  const auto refuse = [&] {
    return Error::of(ErrorKind::Invalid,
                     "the file " + path + " is not a preference store of this app; it was left untouched");
  };
  if (!text.starts_with(kHeader)) return refuse();
  std::istringstream values(text.substr(kHeader.size()));
  char kind = 0;
  while (values >> kind) {
    std::string key;
    if (values.get() != ' ' || !read_sized(values, key) || values.get() != ' ') return refuse();
    if (kind == 'i') {
      std::int32_t v = 0;
      if (!(values >> v)) return refuse();
      store->values_.insert_or_assign(key, v);
    } else if (kind == 'f') {
      std::uint32_t bits = 0;
      // The base stays with the stream, so it must go back to decimal: otherwise the next key size
      // "10" would be read as 16.
      if (!(values >> std::hex >> bits >> std::dec)) return refuse();
      store->values_.insert_or_assign(key, std::bit_cast<float>(bits));
    } else if (kind == 's') {
      std::string v;
      if (!read_sized(values, v)) return refuse();
      store->values_.insert_or_assign(key, std::move(v));
    } else {
      return refuse();
    }
    if (values.get() != '\n') return refuse();
  }
  store->mark_all_saved();
  return store;
}

// Ignores which keys changed, since the file is replaced as a whole.
ErrorOr<void> FileStore::write_changes(const Keys&) {
  std::string text(kHeader);
  for (const auto& [key, value] : values_) {
    // Key "ab" with the integer 7 becomes "i 2 ab 7".
    const std::string head = std::to_string(key.size()) + " " + key + " ";
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      text += "i " + head + std::to_string(*i) + "\n";
    } else if (const auto* f = std::get_if<float>(&value)) {
      char bits[16];
      std::snprintf(bits, sizeof bits, "%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(*f)));
      text += "f " + head + bits + "\n";
    } else {
      const auto& s = std::get<std::string>(value);
      text += "s " + head + std::to_string(s.size()) + " " + s + "\n";
    }
  }
  // Written beside the real file and renamed over it at the end, so a failed write leaves the old
  // store in place.
  const std::string temporary = path_ + ".new";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return Error{std::strerror(errno)};
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
  // Kept because fclose may change errno before the message is made.
  const int saved_errno = errno;
  std::fclose(out);
  if (!written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
    Error error{std::strerror(written ? errno : saved_errno)};
    std::remove(temporary.c_str());
    return error;
  }
  return {};
}

}  // namespace platform::web
