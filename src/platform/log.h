#pragma once
// The platform log: one line of text per call, fanned out to any number of sinks.
//
// A line may hold anything a component was given (a fetched document, a server's answer): the
// sinks that write text out escape it (platform/text/escaped_text.h), so that it stays one line
// and neither its line breaks nor its terminal controls can pass for lines of their own.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(std::string_view line) = 0;
};

class Log {
 public:
  void add_sink(std::shared_ptr<LogSink> sink) { sinks_.push_back(std::move(sink)); }
  void write(std::string_view line) {
    for (auto& sink : sinks_) sink->write(line);
  }

 private:
  std::vector<std::shared_ptr<LogSink>> sinks_;
};

// Standard error (or the stream a test gives), with a prefix so the lines stand out from other
// output.
class StderrSink final : public LogSink {
 public:
  explicit StderrSink(std::FILE* to = stderr) : to_(to) {}
  void write(std::string_view line) override;

 private:
  std::FILE* to_;
};

// Appends each line to a file, flushing so a crash loses nothing already logged.
class FileSink final : public LogSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  void write(std::string_view line) override;
  bool ok() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
};

// Keeps every line as it was written; tests and the scenario runner read them back.
class MemorySink final : public LogSink {
 public:
  void write(std::string_view line) override { lines_.emplace_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace platform
