#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "watch/output_file.h"

std::FILE* OpenOutputFile(const std::string& path, bool mayExist, OutputOpen* outcome) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  *outcome = OutputOpen::Created;
  if (fd < 0 && errno == EEXIST) {
    *outcome = OutputOpen::AlreadyThere;
    if (!mayExist) return nullptr;
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    *outcome = OutputOpen::Existing;
  }
  std::FILE* file = fd >= 0 ? fdopen(fd, "r+b") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) close(fd);
    *outcome = OutputOpen::Failed;
  }
  return file;
}

bool TruncateOutputFile(std::FILE* file, long length) {
  std::fflush(file);
  std::clearerr(file);
  const bool cut = ftruncate(fileno(file), length) == 0;
  return std::fseek(file, 0, SEEK_END) == 0 && cut;
}

void RemoveOutputFile(const std::string& path) { unlink(path.c_str()); }
