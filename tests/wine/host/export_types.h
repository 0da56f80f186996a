#pragma once
// The drivers' exports as the host calls them: the register convention
// (Delphi's: the first arguments in eax, edx, ecx) or stdcall on 32-bit,
// the one convention of x86-64 otherwise.
#include <cstdint>

#if defined(__i386__)
#define REGISTER_CALL __attribute__((regparm(3), stdcall))
#define STD_CALL __attribute__((stdcall))
#else
#define REGISTER_CALL
#define STD_CALL
#endif

typedef int32_t(REGISTER_CALL* IntFunction)(int32_t);
typedef double(REGISTER_CALL* DoubleFunction)(int32_t);
typedef const double*(REGISTER_CALL* CellFunction)(int32_t);
typedef const double*(REGISTER_CALL* CellOfFunction)(int32_t, const double*);
typedef const char*(REGISTER_CALL* TextFunction)(int32_t);
typedef int32_t(STD_CALL* StdIntFunction)(int32_t);
typedef double(STD_CALL* StdDoubleFunction)(int32_t);
