#pragma once
// A file mapped read-only into memory. Only the pages read are resident, and they are the page
// cache's, shared with every other program that maps the file: a font's rasteriser reads a few
// tables and the outlines of the glyphs it draws, a small part of the file.

#include <cstddef>
#include <string>

namespace shell::window {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the file at `path`; an empty file, a missing or unreadable one leaves this empty.
  static MappedFile open(const std::string& path);
  bool empty() const { return size_ == 0; }
  // Read-only pages: writing through this pointer faults.
  unsigned char* data() const { return static_cast<unsigned char*>(data_); }
  std::size_t size() const { return size_; }
  // Lets the pages read so far go: the mapping stays, and a later read brings them back from
  // the page cache.
  void release_pages() const;

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace shell::window
