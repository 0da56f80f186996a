#include "find/line_content.h"

#include "line/line_frames.h"

LineVerdict ClassifyLine(const std::vector<std::string>& frames, bool held) {
  if (frames.empty()) return {held ? LineContent::Unfit : LineContent::Silent, 0, 0};
  int thermometer = 0;
  int lightMeter = 0;
  int neither = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    switch (KindOf(frames[i])) {
      case FrameKind::Thermometer: ++thermometer; break;
      case FrameKind::LightMeter: ++lightMeter; break;
      case FrameKind::Neither:
        if (i > 0) ++neither;  // the first may be the end of a frame under way at the open
        break;
    }
  }
  const int fitting = thermometer + lightMeter;
  const int weighed = fitting + neither;
  if (fitting <= neither) return {LineContent::Unfit, weighed, neither};
  // On a port of one instrument, the other's frames are damaged ones too.
  if (lightMeter > thermometer) return {LineContent::LightMeter, weighed, neither + thermometer};
  return {LineContent::Thermometer, weighed, neither + lightMeter};
}
