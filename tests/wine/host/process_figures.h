#pragma once
// The test host's own process, counted as the leak checks count it: its
// threads and its handles, each in one query, so that taking the figures
// stays quick under an emulated 32-bit Wine with callers busy.

// Threads of this process (a Toolhelp snapshot); -1 when they cannot be
// listed.
int OwnThreads();
// Handles open in this process, its entries in the system's handle table
// (NtQuerySystemInformation; Wine's GetProcessHandleCount answers 0). Asking
// GetHandleInformation of every value below 0x10000 gives the same count
// but makes 16,383 calls to Wine's server: seconds under load. -1 when the
// table cannot be had.
long OwnHandles();
