#pragma once
// A reading as text: on screen, and in a CSV file that opens right in the
// spreadsheet of the PC it was written on.
#include <cstddef>
#include <string>

// The most decimals a reading is written with in fixed notation.
constexpr int MostDecimals = 6;

// The fewest decimals (0 to MostDecimals) that read back as the same
// double; -1 when even MostDecimals do not.
int ShortestDecimals(double value);

// The value with that many decimals; for -1, all the digits it takes.
std::string FixedValue(double value, int decimals);

// The point of a number written by the above replaced by decimalSign.
std::string WithDecimalSign(std::string text, const std::string& decimalSign);

// The value in fixed notation with the fewest decimals (up to 6) that read
// back as the same double; beyond that, all the digits it takes.
std::string FormatValue(double value);

// The value as FormatValue writes it, with decimalSign for the point.
std::string FormatValue(double value, const std::string& decimalSign);

// A CSV field: quoted when it holds the list separator, a quote or a line end.
std::string CsvField(const std::string& text, const std::string& listSeparator);

// Columns a UTF-8 text takes on a terminal (one per character here), and
// the text padded with spaces to width columns, on its left or its right.
size_t DisplayWidth(const std::string& utf8);
std::string PadLeft(const std::string& text, size_t width);
std::string PadRight(const std::string& text, size_t width);

// What begins a UTF-8 file so that a spreadsheet does not take it for the
// system's code page (which turns "°C" into "Â°C").
constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";
