// thread_local behind the per-thread state (native builds). A thread's cells
// go with the thread, so start and end have nothing to do. A POSIX thread
// cannot be ended from outside in the middle of a call the way Windows'
// TerminateThread ends one, so no holder of the line is ever taken for ended.
#include "caller_cells.h"
#include "line_owner.h"

namespace {

thread_local ThreadCells Cells;

}  // namespace

void ThreadsStart() {}
void ThreadsEnd() {}
void ThreadEnded() {}

ThreadCells* CallerCells() { return &Cells; }
ThreadMark CallerThreadMark() { return reinterpret_cast<ThreadMark>(&Cells); }
bool ThreadHasEnded(ThreadMark) { return false; }
