// The project's own files as the documents' tests read them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace mordavel::docs_testing {

// A file of the source tree, by its path from the root; empty when missing.
inline std::string readSource(const std::string& file) {
  std::ifstream in(std::string(MORDAVEL_SOURCE_DIR) + "/" + file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The part of text from the line that starts with heading to the next line
// that starts with next (or the end); empty when there is no such heading.
inline std::string section(const std::string& text, const std::string& heading,
                           const std::string& next) {
  const std::size_t from = text.find("\n" + heading);
  if (from == std::string::npos) return {};
  const std::size_t to = text.find("\n" + next, from + 1 + heading.size());
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

}  // namespace mordavel::docs_testing
