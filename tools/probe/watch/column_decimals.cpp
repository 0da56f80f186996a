/*
 * Format raises a column's count in most_ to the value's shortest decimals and writes with that
 * count, so 24 following 23.9 becomes 24.0.
 */
#include "watch/column_decimals.h"

#include <algorithm>

#include "value_text.h"

std::string ColumnDecimals::Format(size_t column, double value) {
  const int decimals = ShortestDecimals(value);
  if (decimals < 0) return FixedValue(value, -1);
  most_[column] = std::max(most_[column], decimals);
  return FixedValue(value, most_[column]);
}

void ColumnDecimals::AtLeast(size_t column, int decimals) {
  most_[column] = std::max(most_[column], std::min(decimals, MostDecimals));
}
