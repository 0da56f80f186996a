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

// A new file at path, to be moved over another by ReplaceOutputFile; null
// when it cannot be made or was there already.
std::FILE* CreateBesideFile(const std::string& path);

// Flushes the file through to the disk itself, so that a power cut after
// it loses nothing of it. True when the system says it is there.
bool CommitOutputFile(std::FILE* file);

// Moves the file at beside (open as besideFile, complete and committed)
// over the one at path (open as *file), in one step that a power cut cannot
// split, and makes *file the handle to write on: the moved file's when true,
// else the old one's (the file beside removed). Windows replaces no file
// that is open, so there *file is closed first and opened again when the
// move fails, and becomes null when even that fails.
bool ReplaceOutputFile(std::FILE** file, const std::string& path, std::FILE* besideFile, const std::string& beside);
