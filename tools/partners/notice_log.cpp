#include "notice_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/net/form_encoding.h"

namespace partners {

std::string utc_timestamp(std::chrono::system_clock::time_point time) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[80];
  // `tm_year` counts from 1900 and `tm_mon` from 0, so both are shifted: 1500 ms after the epoch
  // gives 1970-01-01T00:00:01.500Z.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

NoticeLog::Appended NoticeLog::append(const std::vector<platform::FormField>& fields,
                                      std::chrono::system_clock::time_point received) {
  nlohmann::ordered_json line;
  line["fields"] = nlohmann::ordered_json::array();
  for (const platform::FormField& field : fields)
    line["fields"].push_back(nlohmann::ordered_json::array({field.name, field.value}));
  line["form"] = platform::net::form_encode(fields);
  line["received"] = utc_timestamp(received);
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

  std::lock_guard lock(mutex_);
  // The notices carry personal data: only the owner may read them. A symlink put in their place
  // is not followed, so they are written nowhere else.
  const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Appended::Failed;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return Appended::Failed;
  }
  if (static_cast<std::uintmax_t>(st.st_size) + text.size() > cap_) {
    close(fd);
    return Appended::Full;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // A line cut short (the disk full) is taken back, so that every line in the file is whole.
  if (written != text.size() && ftruncate(fd, st.st_size) != 0) written = 0;
  const bool ok = close(fd) == 0 && written == text.size();
  return ok ? Appended::Yes : Appended::Failed;
}

}  // namespace partners
