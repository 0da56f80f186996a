#pragma once
// Port faults in one vocabulary, for every injector that makes them happen:
// the Wine test host's hook on a DLL's kernel32 imports, port_hooks.dll in a
// Windows program, port_shim.so preloaded into a native one.
//
// A list of rules separated by ';', each "FUNCTION CALLS ACTION":
//   FUNCTION  the platform's name of a call on the port: CreateFileW,
//             ClearCommError, ReadFile ...; open, read, close
//   CALLS     N, N-M or N-: that function's Nth call on the port, the Nth
//             to the Mth, the Nth and every later one (from 1, decimal);
//             N-M/S or N-/S: every Sth of those, from the Nth on
//   ACTION    fail=E    the call is not made; it fails with error E
//             delay=MS  the call is made after MS milliseconds
//             hold      the call is made once the test lets it go
//             end       the calling thread ends there, as TerminateThread
//                       ends it: nothing more of the call runs
//             empty     a read returns at once with nothing
//             deny      an open made while the port is held open is
//                       refused, as Windows refuses a second open of a port
//             as=PATH   an open opens PATH instead (no blank or ';' in it)
// Each injector names the functions it passes and the actions each can
// take; a rule outside them is refused. The text is parsed once, into fixed
// storage, so that an injector can read it where nothing may allocate.
#include <cstddef>
#include <cstdint>

enum class FaultAction : unsigned { Fail, Delay, Hold, End, Empty, Deny, As };
constexpr unsigned ActionBit(FaultAction a) { return 1u << static_cast<unsigned>(a); }

// A function an injector passes, and the actions it takes (ActionBit's).
struct FaultFunction {
  const char* name;
  unsigned actions;
};

constexpr uint32_t EveryLaterCall = UINT32_MAX;

struct PortFault {
  size_t function = 0;  // in the injector's functions
  uint32_t first = 0;   // calls, from 1
  uint32_t last = 0;    // EveryLaterCall for "N-"
  uint32_t step = 1;    // "/S": every Sth call from first
  FaultAction action = FaultAction::Fail;
  uint32_t value = 0;   // fail: the error; delay: milliseconds
  char path[256] = "";  // as
};

constexpr size_t MaxPortFaults = 16;
struct PortFaults {
  PortFault rules[MaxPortFaults];
  size_t count = 0;
};

// Appends text's rules to into; false, with what is wrong in message and
// into as it was, when one of them is not in the vocabulary or not for
// these functions.
bool ParsePortFaults(const char* text, const FaultFunction* functions, size_t functionCount, PortFaults& into,
                     char* message, size_t messageSize);

// What the rules that cover one call make of it, whatever their order: it
// waits out every delay, then a hold, then ends its thread, is refused, is
// failed, or reads nothing, in that order of precedence.
struct CallFaults {
  uint32_t delayMs = 0;
  bool hold = false;
  bool end = false;
  bool deny = false;
  bool fail = false;
  uint32_t error = 0;
  bool empty = false;
  const char* as = nullptr;
};

inline bool Covers(const PortFault& rule, size_t function, uint32_t call) {
  return rule.function == function && call >= rule.first && call <= rule.last && (call - rule.first) % rule.step == 0;
}
void AddFault(const PortFault& rule, CallFaults& call);
// The faults of function's callth call (from 1).
CallFaults FaultsOn(const PortFaults& rules, size_t function, uint32_t call);
