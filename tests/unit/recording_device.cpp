/*
 * Keeps each frame passed to DecodeFrame, in arrival order, as a string in
 * recording_device::Decoded, with the thermometer as the frame kind.
 */
#include "recording_device.h"

#include "device.h"

const FrameKind DeviceFrames = FrameKind::Thermometer;

namespace recording_device {

std::vector<std::string> Decoded;

}  // namespace recording_device

void DecodeFrame(const unsigned char* text, size_t length) {
  recording_device::Decoded.emplace_back(reinterpret_cast<const char*>(text), length);
}
