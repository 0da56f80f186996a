/*
 * Opens, truncates, commits and replaces the watch output file through the Win32 file API. Each
 * file is opened with CreateFileW and its handle is wrapped into a C runtime descriptor and then a
 * read-write binary FILE*. Once the descriptor is made it owns the handle, so cleanup closes the
 * descriptor rather than the handle. A header replacement writes and commits a beside file, then
 * moves it over the path, and reopens the original when the move fails.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "watch/output_file.h"
#include "wide_text_win32.h"

std::FILE* OpenOutputFile(const std::string& path, bool mayExist, OutputOpen* outcome) {
  auto open = [&](DWORD disposition) {
    return CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  // CREATE_NEW comes first so the outcome can tell a file made now from one already there; only an
  // "exists" error leads to the second open.
  HANDLE handle = open(CREATE_NEW);
  *outcome = OutputOpen::Created;
  if (handle == INVALID_HANDLE_VALUE &&
      (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)) {
    *outcome = OutputOpen::AlreadyThere;
    // The outcome stays AlreadyThere here, so the caller can tell a refused existing file from a
    // failed open.
    if (!mayExist) return nullptr;
    handle = open(OPEN_EXISTING);
    *outcome = OutputOpen::Existing;
  }
  // Once _open_osfhandle succeeds, the descriptor owns the handle, which is why cleanup below
  // closes the descriptor and closes the handle only when no descriptor was made.
  const int fd = handle != INVALID_HANDLE_VALUE ? _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY) : -1;
  std::FILE* file = fd >= 0 ? _fdopen(fd, "r+b") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) _close(fd);
    else if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    *outcome = OutputOpen::Failed;
  }
  return file;
}

bool TruncateOutputFile(std::FILE* file, long length) {
  // The flush comes before the cut, so buffered bytes cannot land past the new end, and clearerr
  // resets the error flag left by a failed write.
  std::fflush(file);
  std::clearerr(file);
  const bool cut = _chsize(_fileno(file), length) == 0;
  // The seek to the end runs even when the cut fails; the result is true only when both succeed.
  return std::fseek(file, 0, SEEK_END) == 0 && cut;
}

void RemoveOutputFile(const std::string& path) { DeleteFileW(Widen(path).c_str()); }

std::FILE* CreateBesideFile(const std::string& path) {
  // Shared for deleting, so that it can be moved while it is open.
  HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  std::FILE* file = fd >= 0 ? _fdopen(fd, "r+b") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) _close(fd);
    else CloseHandle(handle);
  }
  return file;
}

// fflush hands the stream's buffer to the system, and _commit then asks the system to write it to
// disk.
bool CommitOutputFile(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool ReplaceOutputFile(std::FILE** file, const std::string& path, std::FILE* besideFile, const std::string& beside) {
  // The current file is closed before the move because its handle shares only reading.
  std::fclose(*file);
  *file = nullptr;
  if (MoveFileExW(Widen(beside).c_str(), Widen(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *file = besideFile;
    return true;
  }
  // When the move fails, the beside file is closed and deleted and the original path is reopened
  // as existing; *file is null only if that reopen fails too.
  std::fclose(besideFile);
  DeleteFileW(Widen(beside).c_str());
  OutputOpen outcome = OutputOpen::Failed;
  *file = OpenOutputFile(path, true, &outcome);
  return false;
}
