/*
 * Resamples in two separable passes from two tap tables, across and down. takeRow resamples each
 * wanted source row across into kept_ as float RGB, and finish combines the kept rows down into
 * each panel row. Only source rows between down_.lowest and down_.highest are kept, so rows that
 * are cut off cost nothing. A picture already at the panel's size uses neither table and passes
 * its rows straight through.
 */
#include "picture/picture_resample.h"

#include <algorithm>
#include <cmath>

namespace mordavel {

namespace {

// `out` samples taken from the span [from, from + span) of a line of
// `size` source samples: averages of the area each covers when shrinking,
// linear between the two nearest samples when growing.
void makeTaps(double from, double span, int size, int out, Taps& taps) {
  // step is source samples per output sample: above 1 the line shrinks and each output averages a
  // box, otherwise it grows and interpolates.
  const double step = span / out;
  taps.start.assign(out, 0);
  taps.count.assign(out, 0);
  taps.weight.clear();
  taps.lowest = size;
  taps.highest = 0;
  for (int i = 0; i < out; ++i) {
    int first, n = 0;
    if (step > 1) {
      const double a = from + i * step, b = a + step;
      first = std::clamp(static_cast<int>(std::floor(a)), 0, size - 1);
      const int end = std::clamp(static_cast<int>(std::ceil(b)), first + 1, size);
      // Each weight is the overlap of sample [j, j+1) with [a, b), divided by step. E.g. a = 1.5,
      // step 2: b = 3.5, samples 1, 2, 3 get 0.25, 0.5, 0.25.
      for (int j = first; j < end; ++j, ++n)
        taps.weight.push_back(static_cast<float>(
            std::max(0.0, std::min(b, j + 1.0) - std::max(a, double(j))) / step));
    } else {
      // The output pixel's centre in source coordinates, with source centres at integers. E.g.
      // from 0, step 0.5, i = 0: centre -0.25, so first becomes 0 with t = 0 and the edge sample
      // repeats.
      const double centre = from + (i + 0.5) * step - 0.5;
      first = static_cast<int>(std::floor(centre));
      double t = centre - first;
      if (first < 0) first = 0, t = 0;
      // At or past the last sample there is no right neighbour, so the last one is used alone.
      if (first >= size - 1) first = size - 1, t = 0;
      taps.weight.push_back(static_cast<float>(1 - t));
      n = 1;
      if (t > 0) taps.weight.push_back(static_cast<float>(t)), n = 2;
    }
    taps.start[i] = first;
    taps.count[i] = n;
    // lowest and highest bound every source sample any output touches; the constructor keeps just
    // those rows.
    taps.lowest = std::min(taps.lowest, first);
    taps.highest = std::max(taps.highest, first + n - 1);
  }
}

std::uint32_t opaque(int r, int g, int b) {
  return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

}  // namespace

PanelResampler::PanelResampler(int width, int height, int panelW, int panelH)
    : panelW_(panelW), panelH_(panelH), exact_(width == panelW && height == panelH) {
  // The larger ratio makes the picture cover the panel both ways. E.g. 1000x500 into 400x400:
  // scale 0.8, spans 500 and 500, so across starts at 250 and down uses all 500 rows.
  const double scale = std::max(double(panelW) / width, double(panelH) / height);
  const double spanX = panelW / scale, spanY = panelH / scale;
  makeTaps((width - spanX) / 2, spanX, width, panelW, across_);
  makeTaps((height - spanY) / 2, spanY, height, panelH, down_);
  firstRow_ = down_.lowest;
  rows_ = down_.highest - firstRow_ + 1;
  if (!exact_) {
    // Zero-filled because takeRow adds into it: three floats per panel column for each kept source
    // row.
    kept_.assign(std::size_t(rows_) * panelW * 3, 0.0f);
    line_.resize(panelW);
  }
}

void PanelResampler::takeRow(int y, const std::uint32_t* pixels, PictureRows& into) {
  if (exact_) {
    into.row(y, pixels);
    return;
  }
  if (!wants(y)) return;
  // Each row must be taken once: its slot starts at zero and the weighted sums add to it.
  float* out = kept_.data() + std::size_t(y - firstRow_) * panelW_ * 3;
  // The weights are read in the order makeTaps pushed them, count[x] per column.
  const float* weight = across_.weight.data();
  for (int x = 0; x < panelW_; ++x, out += 3) {
    const std::uint32_t* in = pixels + across_.start[x];
    for (int t = 0; t < across_.count[x]; ++t, ++in, ++weight)
      for (int c = 0; c < 3; ++c) out[c] += *weight * ((*in >> (16 - 8 * c)) & 0xFF);
  }
}

void PanelResampler::finish(PictureRows& into) {
  if (exact_) return;
  const float* weight = down_.weight.data();
  for (int y = 0; y < panelH_; ++y) {
    const float* weights = weight;
    // down_.start[y] is never below firstRow_, which is down_.lowest; each further tap is the next
    // kept row, panelW_ * 3 floats on.
    const float* first = kept_.data() + std::size_t(down_.start[y] - firstRow_) * panelW_ * 3;
    for (int x = 0; x < panelW_; ++x) {
      int rgb[3];
      for (int c = 0; c < 3; ++c) {
        const float* in = first + 3 * x + c;
        float sum = 0;
        for (int t = 0; t < down_.count[y]; ++t, in += std::size_t(panelW_) * 3)
          sum += weights[t] * *in;
        rgb[c] = static_cast<int>(std::clamp(std::lround(sum), 0L, 255L));
      }
      line_[x] = opaque(rgb[0], rgb[1], rgb[2]);
    }
    into.row(y, line_.data());
    // Moves past this row's weights to the next panel row's.
    weight += down_.count[y];
  }
}

}  // namespace mordavel
