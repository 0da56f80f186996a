#include "watch/watch_output.h"

#include <algorithm>

#include "messages.h"
#include "probe_platform.h"
#include "value_text.h"
#include "watch/csv_append.h"
#include "watch/output_file.h"
#include "watch/watch_recording.h"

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
  if (output->mode == OutputMode::Replace && !output->created && !TruncateOutputFile(file, 0)) {
    *error = Text(MessageId::CannotWrite, {output->path});
    return false;
  }
  std::string existing;
  if (output->mode == OutputMode::Append) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) existing.append(buffer, n);
  }
  output->existing = existing;
  output->length = static_cast<long>(existing.size());
  if (existing.empty() || header.empty()) {
    if (!existing.empty()) ResumeWatchOutput(output);  // the table: no columns to check
    if (!WriteWatchText(output, header)) {
      *error = Text(MessageId::WatchCannotStart, {output->path});
      return false;
    }
    return true;
  }
  output->pending = true;
  return true;
}

void ResumeWatchOutput(WatchOutput* output) {
  // Writing after reading takes a seek; a row cut short by an ended run
  // gets its line end with the next row, so that it starts a line of its own.
  std::fseek(output->file, 0, SEEK_END);
  output->unended = !output->existing.empty() && output->existing.back() != '\n';
  output->pending = false;
}

namespace {

// Writes text at the file's position, through to the system.
bool Put(std::FILE* file, const std::string& text) {
  const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fflush(file) == 0 && whole;
}

// After a write that failed: the file back to its last whole row, its
// position at its end. When even the cut fails, the next row starts a line.
void PutBack(WatchOutput* output) {
  if (!TruncateOutputFile(output->file, output->length)) output->unended = true;
}

}  // namespace

HeaderChange ReplaceWatchHeader(WatchOutput* output, const std::string& header) {
  std::string content(static_cast<size_t>(output->length), '\0');
  const bool read = std::fseek(output->file, 0, SEEK_SET) == 0 &&
                    std::fread(&content[0], 1, content.size(), output->file) == content.size();
  std::fseek(output->file, 0, SEEK_END);
  if (!read) return HeaderChange::Failed;
  const std::string mark = Utf8ByteOrderMark;
  const size_t start = content.compare(0, mark.size(), mark) == 0 ? mark.size() : 0;
  size_t end = std::min(content.find('\n', start), content.size());
  if (end > start && content[end - 1] == '\r') --end;
  if (content.compare(start, end - start, header) == 0) return HeaderChange::Unchanged;
  content.replace(start, end - start, header);

  const std::string besidePath = FreeFileName(output->path + ".new", FileExists);
  std::FILE* beside = CreateBesideFile(besidePath);
  if (beside == nullptr) return HeaderChange::Failed;
  if (!Put(beside, content) || !CommitOutputFile(beside)) {
    std::fclose(beside);
    RemoveOutputFile(besidePath);
    return HeaderChange::Failed;
  }
  const bool replaced = ReplaceOutputFile(&output->file, output->path, beside, besidePath);
  if (output->file == nullptr) return HeaderChange::Failed;
  if (replaced) output->length = static_cast<long>(content.size());
  std::fseek(output->file, 0, SEEK_END);
  return replaced ? HeaderChange::Done : HeaderChange::Held;
}

bool WriteWatchText(WatchOutput* output, const std::string& text) {
  const std::string line = output->unended ? "\n" + text : text;
  if (!Put(output->file, line)) {
    PutBack(output);
    return false;
  }
  output->length = std::ftell(output->file);
  output->unended = false;
  return true;
}

bool WriteWatchRow(WatchOutput* output, const std::string& row) {
  if (!WriteWatchText(output, row)) return false;
  ++output->rows;
  return true;
}

void CloseWatchOutput(WatchOutput* output) {
  if (output->file == nullptr) return;
  std::fclose(output->file);
  output->file = nullptr;
  if (output->created && output->rows == 0) RemoveOutputFile(output->path);
}
