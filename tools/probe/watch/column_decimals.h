#pragma once
// The readings of one column written alike: with as many decimals as the
// most the column has shown so far, so that 24.0 stands beside 23.9 (the
// instrument sent both with one decimal; the double of 24.0 does not say
// so). A column of whole numbers stays whole.
#include <cstddef>
#include <string>
#include <vector>

class ColumnDecimals {
 public:
  explicit ColumnDecimals(size_t columns) : most_(columns, 0) {}
  // The value as text with a point; a value that needs more than
  // MostDecimals is written whole and leaves the column as it was.
  std::string Format(size_t column, double value);
  // The decimals the instrument sends a column's readings with, when known
  // before they come: its first rows are written with them too (17.0, not
  // 17 then 17.2).
  void AtLeast(size_t column, int decimals);

 private:
  std::vector<int> most_;
};
