/*
 * Makes every call of a function land in a replacement while keeping the original callable.
 * PatchFunction checks that the function starts with the expected prologue. It then builds an
 * executable copy of that prologue followed by a jump back past it, and writes a rel32 jump over
 * the prologue. On x86-64 the rel32 jump goes to a stub that AllocateNear places within rel32
 * reach, and the stub jumps absolutely to the replacement. On i386 the jump goes straight to the
 * replacement.
 */
#include "hot_patch.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

#if defined(__x86_64__)
const unsigned char Prologue[] = {0x48, 0x8D, 0xA4, 0x24, 0x00, 0x00, 0x00, 0x00};
#else
const unsigned char Prologue[] = {0x8B, 0xFF, 0x55, 0x8B, 0xEC};
#endif
constexpr size_t PrologueSize = sizeof Prologue;
constexpr size_t AbsoluteJumpSize = 14;  // jmp [rip+0], then the address

// jmp to `to` from `from`, written into `bytes`: rel32 (5 bytes).
void RelativeJump(unsigned char* bytes, const unsigned char* from, const void* to) {
  // The offset counts from the end of the 5-byte jump, and the int32 cast keeps only rel32 reach,
  // which is why x86-64 needs a nearby stub.
  const int32_t offset = static_cast<int32_t>(reinterpret_cast<intptr_t>(to) - reinterpret_cast<intptr_t>(from + 5));
  bytes[0] = 0xE9;
  std::memcpy(bytes + 1, &offset, 4);
}

#if defined(__x86_64__)
void AbsoluteJump(unsigned char* at, const void* to) {
  const unsigned char jump[] = {0xFF, 0x25, 0, 0, 0, 0};
  const uint64_t address = reinterpret_cast<uintptr_t>(to);
  std::memcpy(at, jump, sizeof jump);
  std::memcpy(at + sizeof jump, &address, 8);
}

// Executable memory within a rel32 jump of `site`.
unsigned char* AllocateNear(const void* site) {
  // Rounds the site down to 64 KiB, then tries 64 KiB steps alternately below and above it, up to
  // 1 GiB away. For example, a site at 0x7FF812345678 tries 0x7FF812330000 first, then
  // 0x7FF812350000.
  const uintptr_t start = reinterpret_cast<uintptr_t>(site) & ~static_cast<uintptr_t>(0xFFFF);
  constexpr uintptr_t Step = 0x10000, Reach = 0x40000000;
  for (uintptr_t distance = Step; distance < Reach; distance += Step) {
    for (uintptr_t address : {start - distance, start + distance}) {
      void* memory = VirtualAlloc(reinterpret_cast<void*>(address), 4096, MEM_RESERVE | MEM_COMMIT,
                                  PAGE_EXECUTE_READWRITE);
      if (memory != nullptr) return static_cast<unsigned char*>(memory);
    }
  }
  return nullptr;
}
#endif

}  // namespace

void* PatchFunction(void* function, void* replacement) {
  auto* code = static_cast<unsigned char*>(function);
  // A function that is already patched no longer starts with the prologue, so patching it a second
  // time returns nullptr.
  if (code == nullptr || std::memcmp(code, Prologue, PrologueSize) != 0) return nullptr;
#if defined(__x86_64__)
  // The stub that reaches the replacement, and the way back to the function.
  unsigned char* memory = AllocateNear(code);
  if (memory == nullptr) return nullptr;
  unsigned char* toReplacement = memory;
  // The stub is 36 bytes: bytes 0 to 13 jump to the replacement, then come the 8 copied prologue
  // bytes, then a 14-byte jump to code plus 8.
  unsigned char* original = memory + AbsoluteJumpSize;
  AbsoluteJump(toReplacement, replacement);
  std::memcpy(original, Prologue, PrologueSize);
  AbsoluteJump(original + PrologueSize, code + PrologueSize);
  const void* target = toReplacement;
#else
  auto* original = static_cast<unsigned char*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
  if (original == nullptr) return nullptr;
  std::memcpy(original, Prologue, PrologueSize);
  RelativeJump(original + PrologueSize, original + PrologueSize, code + PrologueSize);
  const void* target = replacement;
#endif
  unsigned char patch[PrologueSize];
  std::memset(patch, 0x90, sizeof patch);
  // On x86-64 the 3 bytes after the 5-byte jump keep the memset fill value; on i386 the jump fills
  // the whole 5-byte prologue.
  RelativeJump(patch, code, target);
  DWORD protection;
  if (!VirtualProtect(code, PrologueSize, PAGE_EXECUTE_READWRITE, &protection)) return nullptr;
  std::memcpy(code, patch, PrologueSize);
  // Puts back the page protection that was saved before the write.
  VirtualProtect(code, PrologueSize, protection, &protection);
  FlushInstructionCache(GetCurrentProcess(), code, PrologueSize);
  return original;
}
