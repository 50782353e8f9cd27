#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace rescase::cli {

// Standard output or standard error, written with the system's own calls,
// so that a failed write is known with the system's words; a standard
// library stream only turns bad, and then drops every later text too.
//
// A failed write loses its own text and no more: the first failure is kept,
// and each later text is tried again, so that a line after a passing fault
// still goes out. The stream on top never turns bad: ask failure().
class SystemOutput : public std::streambuf {
 public:
  // Lines: a text that ends a line goes out with everything before it, as a
  // terminal and standard error want. Blocks: 64 KiB at a time, and the rest
  // at a flush.
  enum class Buffering { Lines, Blocks };

  SystemOutput(const SystemOutput&) = delete;
  SystemOutput& operator=(const SystemOutput&) = delete;

  // The system's words for the first write that failed; empty while none did.
  const std::string& failure() const { return failure_; }

 protected:
  explicit SystemOutput(Buffering buffering) : buffering_(buffering) {}

  // Writes all of `bytes`; the system's words when it could not, empty when
  // it did. The platform's class flushes in its own destructor, since this
  // one's cannot reach it.
  virtual std::string write(std::string_view bytes) = 0;

  // How much of the pending text goes out when a line ends: on a Windows
  // console only whole UTF-8 sequences.
  virtual std::size_t writableLength(std::string_view pending) const { return pending.size(); }

  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void writePending(bool all);

  Buffering buffering_;
  std::string pending_;
  std::string failure_;
};

}  // namespace rescase::cli
