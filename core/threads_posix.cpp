// pthread mutexes and thread_local behind the shared state (native builds).
// The mutexes are made with the library's data when it is loaded, and a
// thread's cells go with the thread, so start and end have nothing to do.
#include <pthread.h>

#include "thread_platform.h"

namespace {

pthread_mutex_t LineLock = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t ReadingsLock = PTHREAD_MUTEX_INITIALIZER;
thread_local ThreadCells Cells;

}  // namespace

void ThreadsStart() {}
void ThreadsEnd() {}
void ThreadEnded() {}

bool TryLockLine() { return pthread_mutex_trylock(&LineLock) == 0; }
void UnlockLine() { pthread_mutex_unlock(&LineLock); }
void LockReadings() { pthread_mutex_lock(&ReadingsLock); }
void UnlockReadings() { pthread_mutex_unlock(&ReadingsLock); }

ThreadCells* CallerCells() { return &Cells; }
