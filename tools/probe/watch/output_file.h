#pragma once
// The file watch writes into, opened by one call per platform
// (output_file_win32.cpp, output_file_posix.cpp): created so that it
// cannot have existed, rather than checked and then opened.
#include <cstdio>
#include <string>

enum class OutputOpen { Created, Existing, AlreadyThere, Failed };

// Opens path for reading and writing, binary. A new file is made, and an
// existing one is never touched (AlreadyThere) unless mayExist, when it is
// opened as it is (Existing). Null unless Created or Existing.
std::FILE* OpenOutputFile(const std::string& path, bool mayExist, OutputOpen* outcome);

// Cuts an open file back to its first length bytes, whatever it still
// buffers dropped, and puts its position at its end (even when the cut fails).
bool TruncateOutputFile(std::FILE* file, long length);

// Deletes the file at path.
void RemoveOutputFile(const std::string& path);
