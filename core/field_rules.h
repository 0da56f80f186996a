#pragma once
// The two rules by which decoders read a frame: taking a field by position
// and width, and the number rule FieldValue. Apart from reception, so that
// a decoder can be linked without a serial line behind it.
#include <cstddef>

constexpr size_t FieldWidthMax = 4;  // the widest field any decoder reads

// A field cut from a frame: the characters that exist at its positions.
struct Field {
  const unsigned char* chars;
  size_t length;
};
// The field at position (counted from 1) and width, cut short where the
// text ends; empty when the text ends before position. Width is capped at
// FieldWidthMax.
Field TakeField(const unsigned char* text, size_t length, size_t position, size_t width);
// The character at position (from 1), or -1 past the end of the text: a
// missing position equals no code character.
int CharAt(const unsigned char* text, size_t length, size_t position);
// The number rule: never fails. A well-formed number gives its value; any
// other field gives its digits run together, unsigned and unscaled.
double FieldValue(Field field);
