#pragma once
// What the device glue needs to answer several host threads at once: the
// readings lock held for a scope, and the rule by which a name buffer that
// other threads may be reading is rewritten.
#include <cstddef>

#include "thread_platform.h"

class ReadingsHeld {
 public:
  ReadingsHeld() { LockReadings(); }
  ~ReadingsHeld() { UnlockReadings(); }
  ReadingsHeld(const ReadingsHeld&) = delete;
  ReadingsHeld& operator=(const ReadingsHeld&) = delete;
};

// Copies name, NUL included, into the shared buffer, writing only the bytes
// that differ: a name that stays the same (it changes with the units) is
// never rewritten under a thread that reads it. Under the readings lock.
template <size_t Size>
void PublishName(char (&shared)[Size], const char (&name)[Size]) {
  for (size_t i = 0; i < Size; ++i) {
    if (shared[i] != name[i]) shared[i] = name[i];
    if (name[i] == '\0') break;
  }
}
