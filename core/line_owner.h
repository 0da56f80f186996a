#pragma once
// Who may read the line: one thread at a time, named by its mark in the
// line's slot (line_owner.cpp), set and cleared by single atomic operations.
//
// - Only the thread whose mark is in the slot queries, reads or closes the
//   port and touches reception's buffer; every other caller answers from
//   the readings as they stand, at once.
// - A mark counts as ended only when its thread object says so (the handle
//   is signalled); a suspended thread has not ended.
// - So a live holder never loses the line: the slot is taken over only from
//   a holder that has ended, and the taker drops what that holder half read.
// - A thread without a handle of its own (none could be duplicated, or no
//   TLS slot) gets its thread id as its mark, with the low bit set, which no
//   handle has. Such a mark is never taken for ended: ended while holding
//   the line, it keeps it until the library is unloaded. Windows reuses
//   thread ids, so a later thread can get the same handleless mark; it still
//   cannot take the line from the slot that shows it (the take needs the
//   slot free, or its holder ended).
// - Marks of threads with a handle carry the claim's number as well: no
//   two such threads ever get the same mark in the life of the library.
#include <cstdint>

using ThreadMark = uint64_t;  // 0 is no thread
// The calling thread's mark.
ThreadMark CallerThreadMark();
// Whether the thread that mark names has ended; false for a thread that is
// only suspended, and where that cannot be told.
bool ThreadHasEnded(ThreadMark mark);
// The mark in the line's slot, 0 when the line is free; cells are not taken
// back from a thread that still holds it.
ThreadMark LineHolder();

// Takes the line for the calling thread. False, at once, when another
// thread holds it and has not ended. *fromEndedHolder is set when the line
// was taken over from a thread that ended while holding it: whatever that
// thread had half read is then worthless.
bool TryTakeLine(bool* fromEndedHolder);
void ReleaseLine();
