#pragma once
// A scripted serial line for unit tests: the platform calls of the serial
// unit, served from a queue that the test fills. The clock advances one
// millisecond per reading, so a time-out runs without waiting.
#include <cstdint>
#include <cstddef>
#include <string>

#include "serial_platform.h"

namespace fake_line {

void Reset();                            // empty queue, queries succeed, clock at 0
void ResetReception();                   // reception as at load: nothing buffered, LastChar NUL
// Reset, then the port opened and reception as a library has them right
// after load (nothing buffered, LastChar NUL). Device state is the caller's.
void StartAsLoaded();
void Arrive(const std::string& bytes);   // bytes received by the driver
size_t Queued();                         // bytes still waiting
void FailQueries(bool fail);             // ClearCommError-style query fails: the port is gone
void FailQueriesAsNotOurs(bool notOurs); // a failing query says the handle is no longer an open one
void FailQueriesAfter(int successes);    // the next successes queries answer, then all fail
void FailReads(bool fail);               // one-byte reads succeed with nothing
void FailReadsWith(ReadResult failure);  // one-byte reads fail so
// Work run apart: at once on the caller's thread, unless deferred (kept
// until RunDeferred, or until a pause finds the clock at runsAt, as a thread
// that has not run yet) or refused (as when no thread can be started).
void DeferApart(bool defer, uint32_t runsAt = UINT32_MAX);
void RefuseApart(bool refuse);
bool RunDeferred();                      // runs the deferred work; false when none
void SetClock(uint32_t ms);
uint32_t Now();                          // the clock, without advancing it

// Ports by number for a driver that finds its port: each listed or not,
// refusing its open or not, and sending frame after frame (empty: silent)
// at two frames a second of the clock from its open, the first one cut.
// Opens of other names go to the one scripted line above.
struct Port {
  bool listed = true;
  OpenFailure openFailure = OpenFailure::None;
  std::string frame;
  bool gone = false;  // its status query and reads fail: the device went away
  // What happened to it.
  int opens = 0;
  int closes = 0;
  bool open = false;
};
Port& AddPort(unsigned n);               // a port as listed above; kept until Reset
Port* PortNumbered(unsigned n);          // null when none was added
intptr_t PortHandleOf(unsigned n);       // the handle its open gives

extern std::string OpenedName;           // what the last open was given
extern std::string OpenedSettings;
extern int Opens;
extern int Closes;
extern int ClosedHandle;                 // what the last close was given
extern int Queries;                      // input-queue queries made
extern int Reads;                        // one-byte reads made
extern bool OpenFails;                   // next open gives NoHandle

}  // namespace fake_line
