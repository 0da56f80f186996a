#pragma once
// Files of the tests' own: a temporary folder that goes with its owner, and
// a file's bytes read whole.
#include <string>

// A new folder under /tmp, removed with everything in it on destruction;
// throws when it cannot be made.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The bytes of the file at path; empty when it cannot be read.
std::string ReadFile(const std::string& path);
