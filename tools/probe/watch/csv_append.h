#pragma once
// Whether watch may add its rows to a CSV file that is already there: the
// file must have been written the same way (the same columns with the same
// units, list separator and kind of time), or the spreadsheet would mix
// columns up. A unit missing on either side is no mismatch by itself: files
// written before an instrument spoke have "T1 " where others have "T1 °C".
#include <string>
#include <vector>

// A CSV file as watch reads it before adding rows.
struct CsvFile {
  std::vector<std::string> columns;  // the header's fields, unquoted, as written (padding included)
  long rows = 0;
  std::string firstTime, lastTime;   // the time field of the first and the last row
};
CsvFile ReadCsvFile(const std::string& existing, const std::string& separator);

// One channel as the check sees it: its label before any frame ("T1 ",
// "ch0", after "thermcom2.dll:" when there are several drivers), and its
// name with the unit the recording took (empty while it is not known).
struct AppendColumn {
  std::string bare, named;
};

// What stands in the way, as one line in the current language; empty when
// the rows fit. Columns whose name is not known yet are checked as far as
// their label before a frame tells. timeField: the time field of a row
// watch would write now; otherName: the name suggested instead of path.
std::string CsvAppendMismatch(const std::string& path, const CsvFile& file, const std::string& timeColumn,
                              const std::vector<AppendColumn>& columns, const std::string& timeField, const std::string& otherName);
