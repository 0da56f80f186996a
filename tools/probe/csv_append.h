#pragma once
// Whether watch may add its rows to a CSV file that is already there: the
// file must have been written the same way (the same columns with the same
// units, list separator and kind of time), or the spreadsheet would mix
// columns up.
#include <string>

// What stands in the way, as one line in the current language; empty when
// the rows fit. existing: the file's content (it may begin with a
// byte-order mark); header: the header watch would write, without the mark
// and line end; timeField: the time field of a row watch would write now.
std::string CsvAppendMismatch(const std::string& path, const std::string& existing, const std::string& header,
                              const std::string& separator, const std::string& timeField);
