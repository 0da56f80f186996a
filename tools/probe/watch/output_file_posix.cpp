/*
 * POSIX calls behind watch's output file. O_EXCL makes checking for a file and creating it one
 * step. fdopen wraps descriptors as stdio streams. The commit and replace functions pair fsync
 * with rename, so a new file takes the old one's name whole.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "watch/output_file.h"

std::FILE* OpenOutputFile(const std::string& path, bool mayExist, OutputOpen* outcome) {
  // O_EXCL fails with EEXIST when anything is at path; the mode is reduced by the umask.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  *outcome = OutputOpen::Created;
  if (fd < 0 && errno == EEXIST) {
    *outcome = OutputOpen::AlreadyThere;
    if (!mayExist) return nullptr;
    // If the file vanished since, this open fails and the outcome becomes Failed.
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    *outcome = OutputOpen::Existing;
  }
  std::FILE* file = fd >= 0 ? fdopen(fd, "r+b") : nullptr;
  if (file == nullptr) {
    // fdopen failing leaves the descriptor open, so it is closed here.
    if (fd >= 0) close(fd);
    *outcome = OutputOpen::Failed;
  }
  return file;
}

bool TruncateOutputFile(std::FILE* file, long length) {
  // Buffered bytes are written before the cut, so none land past the new end later.
  std::fflush(file);
  std::clearerr(file);
  const bool cut = ftruncate(fileno(file), length) == 0;
  return std::fseek(file, 0, SEEK_END) == 0 && cut;
}

void RemoveOutputFile(const std::string& path) { unlink(path.c_str()); }

std::FILE* CreateBesideFile(const std::string& path) {
  OutputOpen outcome = OutputOpen::Failed;
  return OpenOutputFile(path, false, &outcome);
}

bool CommitOutputFile(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool ReplaceOutputFile(std::FILE** file, const std::string& path, std::FILE* besideFile, const std::string& beside) {
  if (std::rename(beside.c_str(), path.c_str()) != 0) {
    std::fclose(besideFile);
    unlink(beside.c_str());
    return false;
  }
  // The new name itself is on the disk only once its folder is.
  const size_t slash = path.rfind('/');
  // "a.csv" gives ".", "/a.csv" gives "/", and "out/a.csv" gives "out".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  // The old handle is closed only once the rename has succeeded; on failure the caller keeps
  // writing on *file.
  std::fclose(*file);
  *file = besideFile;
  return true;
}
