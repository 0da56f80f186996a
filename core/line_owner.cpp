// The line's slot: the mark of the thread that holds it, set and cleared by
// single interlocked operations, so that a thread stopped anywhere leaves
// either the line free or its own mark, which the next caller can test.
#include <atomic>

#include "line_owner.h"

namespace {

std::atomic<ThreadMark> Holder{0};

}  // namespace

ThreadMark LineHolder() { return Holder.load(); }

bool TryTakeLine(bool* fromEndedHolder) {
  *fromEndedHolder = false;
  const ThreadMark mine = CallerThreadMark();
  ThreadMark holder = 0;
  if (Holder.compare_exchange_strong(holder, mine)) return true;
  // Held: by a thread that is running or suspended, the caller answers from
  // the readings as they stand; by one that has ended, it takes over.
  if (!ThreadHasEnded(holder) || !Holder.compare_exchange_strong(holder, mine)) return false;
  *fromEndedHolder = true;
  return true;
}

void ReleaseLine() { Holder.store(0); }
