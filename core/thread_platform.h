#pragma once
// The thread primitives behind what the host's threads share: which thread
// holds the line, and the value cells that belong to each calling thread.
// Nothing here waits: a host may suspend or end a thread anywhere, even
// inside a call, and no other thread may then wait for ever. One file per
// platform implements the thread side (threads_win32.cpp: thread handles
// and a TLS slot; threads_posix.cpp: thread_local); line_owner.cpp holds
// the line's slot.

#include <cstddef>
#include <cstdint>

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
// At an unload by the host: frees what ThreadsStart made and the cells of
// every thread. Not called at process exit, where the system takes
// everything back.
void ThreadsEnd();
// A thread of the process is ending: its cells are given back.
void ThreadEnded();

// The calling thread's cells, the same on every call of that thread; never
// null.
ThreadCells* CallerCells();

// What names a thread in the line's slot. A mark is never given to two
// threads in the life of the library, so no value left in the slot can be
// taken for another thread's (thread handles and ids are reused). 0 is no
// thread.
using ThreadMark = uint64_t;
ThreadMark CallerThreadMark();
// Whether the thread that mark names has ended (its thread object says so);
// false for a thread that is only suspended, and where that cannot be told.
bool ThreadHasEnded(ThreadMark mark);
// The mark in the line's slot, 0 when the line is free; cells are not taken
// back from a thread that still holds it.
ThreadMark LineHolder();

// The line and reception: one reader at a time. False, at once, when
// another thread holds the line and has not ended. *fromEndedHolder is set
// when the line was taken over from a thread that ended while holding it:
// whatever that thread had half read is then worthless.
bool TryTakeLine(bool* fromEndedHolder);
void ReleaseLine();
