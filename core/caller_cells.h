#pragma once
// What the exports hand back by address to one calling thread, and the
// thread bookkeeping behind it. Nothing here waits: a host may suspend or
// end a thread anywhere, even inside a call, and no other thread may then
// wait for ever. One file per platform implements it (threads_win32.cpp:
// thread handles and a TLS slot; threads_posix.cpp: thread_local).
#include <cstddef>

// Room for a channel's name: 20 characters and the NUL.
constexpr size_t ChannelNameSize = 21;

// pead's and psad's values and the names nea and nead build, for one
// thread: another thread's call cannot change them before this thread has
// read them.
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
