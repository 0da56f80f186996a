/*
 * Manages the file that watch writes its rows into. OpenWatchOutput gets the file first and
 * refuses a name that is taken without --append or --replace, or that opens something other than a
 * disk file. StartWatchOutput then truncates a replaced file, writes the header into an empty one,
 * or reads an appended file through and has CsvAppendMismatch compare its first line with the new
 * header. Rows go through WriteWatchRow, which counts them. CloseWatchOutput uses that count and
 * the created flag to remove a file this run made but never filled.
 */
#include "watch_output.h"

#include "csv_append.h"
#include "messages.h"
#include "output_file.h"
#include "probe_platform.h"
#include "value_text.h"

bool OpenWatchOutput(const std::string& path, OutputMode mode, WatchOutput* output, std::string* error) {
  OutputOpen outcome = OutputOpen::Failed;
  // The second argument lets an existing file open for Append and Replace alike; outcome tells a
  // name already taken apart from any other failure.
  std::FILE* file = OpenOutputFile(path, mode != OutputMode::New, &outcome);
  if (file == nullptr) {
    *error = Text(outcome == OutputOpen::AlreadyThere ? MessageId::OutputExists : MessageId::CannotWrite, {path});
    return false;
  }
  // On Windows a name such as COM1.csv opens the port itself.
  if (!IsDiskFile(file)) {
    // The handle is closed here, and output is not touched.
    std::fclose(file);
    *error = Text(MessageId::NotADiskFile, {path});
    return false;
  }
  output->path = path;
  output->mode = mode;
  output->file = file;
  output->created = outcome == OutputOpen::Created;
  output->rows = 0;
  return true;
}

bool StartWatchOutput(WatchOutput* output, const std::string& header, const std::string& separator,
                      const std::string& timeField, std::string* error) {
  std::FILE* file = output->file;
  // A file this run just created is empty already, so only an existing one is truncated.
  if (output->mode == OutputMode::Replace && !output->created && !TruncateOutputFile(file)) {
    *error = Text(MessageId::CannotWrite, {output->path});
    return false;
  }
  std::string existing;
  if (output->mode == OutputMode::Append) {
    char buffer[65536];
    // The whole file is read so that its first line can be checked and its last byte seen.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) existing.append(buffer, n);
  }
  // An appended file that is empty gets the header as a new one would.
  if (existing.empty()) {
    WriteWatchText(output, header);
    return true;
  }
  // The table's header is empty, so a table is appended without any check.
  if (!header.empty()) {
    const std::string mark = Utf8ByteOrderMark;
    // The byte-order mark is dropped, and only the header's first line is compared: a header of
    // mark + "time,T1\n" gives "time,T1".
    const std::string bare = header.substr(header.compare(0, mark.size(), mark) == 0 ? mark.size() : 0);
    *error = CsvAppendMismatch(output->path, existing, bare.substr(0, bare.find('\n')), separator, timeField);
    if (!error->empty()) return false;
  }
  // Writing after reading takes a seek; a row cut short by an ended run
  // gets its line end, so that the next row starts a line of its own.
  std::fseek(file, 0, SEEK_END);
  if (existing.back() != '\n') WriteWatchText(output, "\n");
  return true;
}

void WriteWatchText(WatchOutput* output, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), output->file);
  // Each write is flushed, so the rows written so far stay in the file however the run ends.
  std::fflush(output->file);
}

void WriteWatchRow(WatchOutput* output, const std::string& row) {
  WriteWatchText(output, row);
  ++output->rows;
}

void CloseWatchOutput(WatchOutput* output) {
  if (output->file == nullptr) return;
  std::fclose(output->file);
  output->file = nullptr;
  // The header alone does not count as a row, so a created file holding only its header is
  // removed; a file that was already there is kept.
  if (output->created && output->rows == 0) RemoveOutputFile(output->path);
}
