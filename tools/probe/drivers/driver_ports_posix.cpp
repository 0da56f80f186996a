// The ports natively: a driver twin for COMN opens /dev/ttyS(N-1); the one
// it was made for is in its ELF file: each twin carries its own file name as
// its SONAME (thermcom2.so), which a copy keeps whatever it is renamed.
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/driver_files.h"
#include "drivers/driver_ports.h"
#include "probe_platform.h"

namespace {

// The SONAME of a 64-bit ELF file's dynamic section, or empty.
std::string SharedObjectName(const std::vector<char>& file) {
  Elf64_Ehdr header;
  if (file.size() < sizeof header) return "";
  std::memcpy(&header, file.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return "";
  auto fits = [&](size_t offset, size_t size) { return offset <= file.size() && size <= file.size() - offset; };
  const size_t count = header.e_shnum;
  if (header.e_shentsize != sizeof(Elf64_Shdr) || !fits(header.e_shoff, count * sizeof(Elf64_Shdr))) return "";
  std::vector<Elf64_Shdr> sections(count);
  if (count > 0) std::memcpy(sections.data(), file.data() + header.e_shoff, count * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_DYNAMIC || section.sh_link >= count || !fits(section.sh_offset, section.sh_size)) {
      continue;
    }
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (!fits(strings.sh_offset, strings.sh_size)) return "";
    for (size_t at = 0; at + sizeof(Elf64_Dyn) <= section.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      std::memcpy(&entry, file.data() + section.sh_offset + at, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag != DT_SONAME || entry.d_un.d_val >= strings.sh_size) continue;
      const char* name = file.data() + strings.sh_offset + entry.d_un.d_val;
      return std::string(name, strnlen(name, strings.sh_size - entry.d_un.d_val));
    }
  }
  return "";
}

}  // namespace

std::string DriverPortName(unsigned com) { return "/dev/ttyS" + std::to_string(com - 1); }

unsigned DriverBuiltPort(const std::string& path) {
  std::FILE* stream = OpenFile(path, "rb");
  if (stream == nullptr) return 0;
  std::vector<char> file;
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stream)) > 0 && file.size() < (64u << 20);) {
    file.insert(file.end(), chunk, chunk + n);
  }
  std::fclose(stream);
  Instrument instrument;
  unsigned port = 0;
  return DriverOfFileName(SharedObjectName(file), &instrument, &port) ? port : 0;
}
