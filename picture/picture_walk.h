// The walk over a JPEG file's segments, from its start marker, before
// anything decodes: its frame's size held to the limits, its scans counted,
// and a file that stops early told apart from one that merely lacks its end
// marker.
#pragma once

#include <cstddef>
#include <string>

namespace mordavel {

// What the walk over the file's segments learns before anything decodes.
struct JpegLayout {
  long width = 0, height = 0;
  bool huffman = true;
  bool ended = false;         // reached its end marker
  bool cutInScan = false;     // the bytes stop inside a scan's data
  bool fullyCovered = false;  // its scans carry every coefficient of every component
};

// Returns the reason for a refusal, or "" when the layout is fine.
std::string walkJpeg(const unsigned char* b, std::size_t n, JpegLayout& out);

}  // namespace mordavel
