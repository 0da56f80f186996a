#pragma once
// A pseudo-terminal as the port of a test build of a deliverable: the row of
// such builds names "port-under-test", a path relative to the working
// folder, so the fixture makes a temporary folder, goes into it and links
// that name to the pty's slave. The slave stays open in the test, so that
// what the test writes stays queued until a driver reads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pty_pair.h"

struct PortUnderTest {
  PtyPair pty;
  std::string folder;
  std::string previousFolder;

  // Call through ASSERT_NO_FATAL_FAILURE; prefix names the temporary folder.
  void Open(const std::string& prefix) {
    ASSERT_TRUE(pty.Opened()) << pty.Error();
    std::string temporary = "/tmp/" + prefix + "-XXXXXX";
    ASSERT_NE(mkdtemp(&temporary[0]), nullptr);
    folder = temporary;
    char* current = getcwd(nullptr, 0);
    previousFolder = current;
    std::free(current);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), "port-under-test"), 0);
  }
  void Close() {
    unlink((folder + "/port-under-test").c_str());
    if (!previousFolder.empty() && chdir(previousFolder.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previousFolder;
    rmdir(folder.c_str());
    pty.CloseSlave();
    pty.CloseMaster();
  }
};
