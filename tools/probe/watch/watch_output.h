#pragma once
// watch --output: the file is had before the drivers load, so that a name
// that cannot be used is refused at once; it gets its header or is checked
// once they have loaded; and a file the probe made holds at least one row
// or is gone when the probe ends. Its header is completed by writing the
// file anew, not in place, so that its cells hold their names and no room. A write goes in whole or not at all: one
// that fails (a full disk, a file-size limit) is cut off again, so that the
// file always ends with a whole row and the next row starts a line.
#include <cstdio>
#include <string>

// What watch does with an --output file that is already there.
enum class OutputMode { New, Append, Replace };

struct WatchOutput {
  std::string path;
  OutputMode mode = OutputMode::New;
  std::FILE* file = nullptr;
  bool created = false;
  long rows = 0;
  // The file's length up to its last whole row (or header), where a write
  // that fails is cut back to.
  long length = 0;
  // The file ends inside a line (an appended file cut short, or a cut that
  // failed): the next text written starts with a line end.
  bool unended = false;
  // --append to a file with content: what it holds, read at the start; no
  // row goes in while pending, until every column has been checked.
  bool pending = false;
  std::string existing;
};

// Opens options.output. False with one line to say (exit status 2): the
// file is there and neither --append nor --replace was given, or it cannot
// be written.
bool OpenWatchOutput(const std::string& path, OutputMode mode, WatchOutput* output, std::string* error);

// Starts the file: header (with its byte-order mark and line end; empty for
// the table) into a new or replaced file, or an empty one given --append.
// Appending to a file with content writes nothing: output->existing gets
// the content, and output->pending is set until ResumeWatchOutput. False
// with one line to say when the file cannot be emptied or the header written.
bool StartWatchOutput(WatchOutput* output, const std::string& header, std::string* error);

// The end of a pending file, on a line of its own: rows go in from now on.
void ResumeWatchOutput(WatchOutput* output);

// Each false when the text could not be written whole: the file then ends
// with its last whole row, as before the write.
bool WriteWatchRow(WatchOutput* output, const std::string& row);
bool WriteWatchText(WatchOutput* output, const std::string& text);
// Gives the file the header line (without byte-order mark and line end):
// the file is written anew beside it with every row so far, made durable,
// and renamed over it, so that whenever the power goes one whole file or the
// other holds the name, never a part. Unchanged when the file has that
// header already; Held when the file could not be replaced (a spreadsheet
// has it open), Failed when the file beside could not be written (a full
// disk): the rows go on into the file as it is.
enum class HeaderChange { Done, Unchanged, Held, Failed };
HeaderChange ReplaceWatchHeader(WatchOutput* output, const std::string& header);

// Closes the file; removes it when the probe made it and wrote no row.
void CloseWatchOutput(WatchOutput* output);
