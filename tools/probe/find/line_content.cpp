#include "find/line_content.h"

#include "line/line_frames.h"

LineVerdict ClassifyLine(const std::vector<std::string>& frames, bool held) {
  if (frames.empty()) return {held ? LineContent::Unfit : LineContent::Silent, 0, 0};
  int thermometer = 0;  // frames within the thermometer's codes, which fit the light meter's layout too
  int lightOnly = 0;
  int neither = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameLayout layout = LayoutOf(frames[i]);
    if (layout == FrameLayout::LightMeter) {
      ++lightOnly;
    } else if (layout == FrameLayout::Neither) {
      if (i > 0) ++neither;
    } else {  // the thermometer's layout, which may fit the light meter's too
      ++thermometer;
    }
  }
  const int fitting = thermometer + lightOnly;
  const int weighed = fitting + neither;
  if (fitting <= neither) return {LineContent::Unfit, weighed, neither};
  if (lightOnly > thermometer) return {LineContent::LightMeter, weighed, neither};
  return {LineContent::Thermometer, weighed, neither + lightOnly};
}
