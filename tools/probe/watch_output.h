#pragma once
// watch --output: the file is had before the drivers load, so that a name
// that cannot be used is refused at once; it gets its header or is checked
// once they have loaded; and a file the probe made holds at least one row
// or is gone when the probe ends.
#include <cstdio>
#include <string>

#include "command_line.h"

struct WatchOutput {
  std::string path;
  OutputMode mode = OutputMode::New;
  std::FILE* file = nullptr;
  bool created = false;
  long rows = 0;
};

// Opens options.output. False with one line to say (exit status 2): the
// file is there and neither --append nor --replace was given, or it cannot
// be written.
bool OpenWatchOutput(const std::string& path, OutputMode mode, WatchOutput* output, std::string* error);

// Starts the file: header (with its byte-order mark and line end; empty for
// the table) into a new or replaced file; when appending, nothing but a
// check that the file was written the same way, which is false with one
// line to say. separator and timeField as CsvAppendMismatch takes them.
bool StartWatchOutput(WatchOutput* output, const std::string& header, const std::string& separator,
                      const std::string& timeField, std::string* error);

void WriteWatchRow(WatchOutput* output, const std::string& row);
void WriteWatchText(WatchOutput* output, const std::string& text);

// Closes the file; removes it when the probe made it and wrote no row.
void CloseWatchOutput(WatchOutput* output);
