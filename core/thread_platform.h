#pragma once
// The thread primitives behind what the host's threads share: two locks,
// made at load and never taken at unload, and the value cells that belong
// to each calling thread. One file per platform implements them
// (threads_win32.cpp: critical sections and a TLS slot; threads_posix.cpp:
// pthread mutexes and thread_local).

#include <cstddef>

// Room for a channel's name: 20 characters and the NUL.
constexpr size_t ChannelNameSize = 21;

// What the exports hand back by address to one thread: pead's and psad's
// values and the names nea and nead build. Another thread's call cannot
// change them before this thread has read them.
struct ThreadCells {
  double pead;
  double psad;
  char nea[ChannelNameSize];
  char nead[ChannelNameSize];
};

// At load, before any export can run.
void ThreadsStart();
// At an unload by the host, when no export runs: frees what ThreadsStart
// made and the cells of every thread, taking neither lock. Not called at
// process exit, where the system takes everything back.
void ThreadsEnd();
// A thread of the process is ending: its cells are given back.
void ThreadEnded();

// The line and reception: one reader at a time. False, at once, when
// another thread is reading.
bool TryLockLine();
void UnlockLine();
// The device's readings: held only while a frame is decoded into them or an
// answer or a name is taken from them.
void LockReadings();
void UnlockReadings();

// The calling thread's cells, the same on every call of that thread; never
// null.
ThreadCells* CallerCells();
