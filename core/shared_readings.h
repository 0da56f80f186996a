#pragma once
// What the device glue needs to answer several host threads at once: the
// readings lock held for a scope.
#include "thread_platform.h"

class ReadingsHeld {
 public:
  ReadingsHeld() { LockReadings(); }
  ~ReadingsHeld() { UnlockReadings(); }
  ReadingsHeld(const ReadingsHeld&) = delete;
  ReadingsHeld& operator=(const ReadingsHeld&) = delete;
};
