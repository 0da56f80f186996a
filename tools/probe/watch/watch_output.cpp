#include "watch/watch_output.h"

#include "messages.h"
#include "probe_platform.h"
#include "value_text.h"
#include "watch/csv_append.h"
#include "watch/output_file.h"

bool OpenWatchOutput(const std::string& path, OutputMode mode, WatchOutput* output, std::string* error) {
  OutputOpen outcome = OutputOpen::Failed;
  std::FILE* file = OpenOutputFile(path, mode != OutputMode::New, &outcome);
  if (file == nullptr) {
    *error = Text(outcome == OutputOpen::AlreadyThere ? MessageId::OutputExists : MessageId::CannotWrite, {path});
    return false;
  }
  // On Windows a name such as COM1.csv opens the port itself.
  if (!IsDiskFile(file)) {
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

bool StartWatchOutput(WatchOutput* output, const std::string& header, std::string* error) {
  std::FILE* file = output->file;
  if (output->mode == OutputMode::Replace && !output->created && !TruncateOutputFile(file)) {
    *error = Text(MessageId::CannotWrite, {output->path});
    return false;
  }
  std::string existing;
  if (output->mode == OutputMode::Append) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) existing.append(buffer, n);
  }
  output->existing = existing;
  if (existing.empty() || header.empty()) {
    if (!existing.empty()) ResumeWatchOutput(output);  // the table: no columns to check
    WriteWatchText(output, header);
    return true;
  }
  output->pending = true;
  return true;
}

void ResumeWatchOutput(WatchOutput* output) {
  // Writing after reading takes a seek; a row cut short by an ended run
  // gets its line end, so that the next row starts a line of its own.
  std::fseek(output->file, 0, SEEK_END);
  if (!output->existing.empty() && output->existing.back() != '\n') WriteWatchText(output, "\n");
  output->pending = false;
}

void WriteWatchTextAt(WatchOutput* output, size_t offset, const std::string& text) {
  std::fseek(output->file, static_cast<long>(offset), SEEK_SET);
  WriteWatchText(output, text);
  std::fseek(output->file, 0, SEEK_END);
}

void WriteWatchText(WatchOutput* output, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), output->file);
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
  if (output->created && output->rows == 0) RemoveOutputFile(output->path);
}
