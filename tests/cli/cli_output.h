#pragma once
// What rescase-cli prints, made comparable, for its tests on every platform.

#include <regex>
#include <string>
#include <vector>

namespace rescase::test {

struct CliRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// A summary line with its time, which differs from run to run, as "T".
inline std::string withoutTime(const std::string& line) {
  static const std::regex time(", [0-9]+\\.[0-9]{3} s");
  return std::regex_replace(line, time, ", T s");
}

// The line after the refusals of a run that says what to do about them.
inline std::string refusalAdvice(int refused) {
  return "rescase-cli: " + std::to_string(refused) +
         (refused == 1 ? " entry was refused: resolve what its line says" : " entries were refused: resolve what their lines say") +
         " (a name taken: rename or remove the other entry), then run the same command again";
}

// The lines of a text, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace rescase::test
