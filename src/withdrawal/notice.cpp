#include "withdrawal/notice.h"

#include <algorithm>
#include <charconv>

namespace app {

namespace {

constexpr std::string_view kHeader = "notices/1\n";

// The length counts bytes, not characters: "RFX1" becomes "4:RFX1" and an empty text "0:".
void put_text(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  bool at_end() const { return rest_.empty(); }
  bool literal(std::string_view expected) {
    if (!rest_.starts_with(expected)) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }
  std::optional<int> count() {
    if (rest_.empty() || rest_.front() < '0' || rest_.front() > '9') return std::nullopt;
    int value = 0;
    // Every int we write has at most ten digits; from_chars refuses one past the int's range.
    const std::string_view digits = rest_.substr(0, std::min<std::size_t>(rest_.size(), 10));
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc()) return std::nullopt;
    rest_.remove_prefix(static_cast<std::size_t>(end - digits.data()));
    return value;
  }
  std::optional<std::string> text() {
    const std::optional<int> length = count();
    if (!length || !literal(":") || rest_.size() < static_cast<std::size_t>(*length)) return std::nullopt;
    std::string value(rest_.substr(0, static_cast<std::size_t>(*length)));
    rest_.remove_prefix(value.size());
    return value;
  }

 private:
  std::string_view rest_;
};

std::optional<Notice> read_notice(Reader& in) {
  Notice notice;
  std::optional<std::string> receipt = in.text();
  if (!receipt || !in.literal(" ")) return std::nullopt;
  notice.receipt = std::move(*receipt);
  const std::optional<int> attempts = in.count();
  if (!attempts || !in.literal(" ")) return std::nullopt;
  notice.failed_attempts = *attempts;
  const std::optional<int> fields = in.count();
  if (!fields) return std::nullopt;
  for (int i = 0; i < *fields; ++i) {
    if (!in.literal(" ")) return std::nullopt;
    std::optional<std::string> name = in.text();
    if (!name || !in.literal(" ")) return std::nullopt;
    std::optional<std::string> value = in.text();
    if (!value) return std::nullopt;
    // Fields are added as they are read, so a huge count fails at the first absent field without
    // reserving memory for it.
    notice.fields.push_back({std::move(*name), std::move(*value)});
  }
  if (!in.literal("\n")) return std::nullopt;
  return notice;
}

}  // namespace

bool Notice::same_as(const Notice& other) const {
  if (receipt != other.receipt || fields.size() != other.fields.size()) return false;
  // Compared position by position: the same fields in another order make a different notice.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name != other.fields[i].name || fields[i].value != other.fields[i].value) return false;
  return true;
}

std::string encode_notices(const std::vector<Notice>& notices) {
  std::string out(kHeader);
  for (const Notice& notice : notices) {
    put_text(out, notice.receipt);
    out += ' ' + std::to_string(notice.failed_attempts) + ' ' + std::to_string(notice.fields.size());
    for (const platform::FormField& field : notice.fields) {
      out += ' ';
      put_text(out, field.name);
      out += ' ';
      put_text(out, field.value);
    }
    out += '\n';
  }
  return out;
}

std::optional<std::vector<Notice>> decode_notices(std::string_view text) {
  std::vector<Notice> notices;
  if (text.empty()) return notices;
  Reader in(text);
  if (!in.literal(kHeader)) return std::nullopt;
  while (!in.at_end()) {
    std::optional<Notice> notice = read_notice(in);
    if (!notice) return std::nullopt;
    notices.push_back(std::move(*notice));
  }
  return notices;
}

}  // namespace app
