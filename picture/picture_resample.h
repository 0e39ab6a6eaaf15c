// Resampling to the panel: of the decoded picture, the centred part with
// the panel's proportions, scaled uniformly to exactly the panel's size,
// by the average of the area each panel pixel covers when shrinking and
// linearly between the two nearest pixels when growing.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_decode.h"

namespace mordavel {

// The taps of a one-dimensional resampling: output sample i is the
// weighted sum of source samples start[i] .. start[i] + count[i] - 1.
struct Taps {
  std::vector<int> start, count;
  std::vector<float> weight;  // count[i] weights per output sample, in order
  int lowest = 0, highest = 0;
};

class PanelResampler {
 public:
  // From a picture of width by height pixels to a panel of panelW by panelH.
  PanelResampler(int width, int height, int panelW, int panelH);

  // Whether row y of the picture counts for the panel.
  bool wants(int y) const { return exact_ || (y >= firstRow_ && y < firstRow_ + rows_); }
  // Takes row y of the picture (width ARGB pixels), top to bottom. A
  // picture of exactly the panel's size goes to `into` row by row as it
  // comes; the rows of any other add to what is kept of them.
  void takeRow(int y, const std::uint32_t* pixels, PictureRows& into);
  // Once every row has been taken: the panel's rows, when they were not
  // handed over as they came.
  void finish(PictureRows& into);

 private:
  int panelW_, panelH_;
  bool exact_;
  Taps across_, down_;
  int firstRow_, rows_;
  std::vector<float> kept_;  // the rows in use, already resampled across, RGB
  std::vector<std::uint32_t> line_;
};

}  // namespace mordavel
