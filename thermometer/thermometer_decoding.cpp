// The thermometer's frame: position 2 the sign code, 3 T2's unit code, 4-5
// T1's, 6 and 7 the decimal flags of T2 and T1, 8-11 T2's digits, 12-15
// T1's.
#include "field_rules.h"
#include "thermometer.h"

double T1 = 0.0;
double T2 = 0.0;
const char* T1UnitLabel = "";
const char* T2UnitLabel = "";

namespace {

const char Celsius[] = "\xB0" "C";
const char Fahrenheit[] = "\xB0" "F";

}  // namespace

void DecodeThermometerFrame(const unsigned char* text, size_t length) {
  const int signCode = CharAt(text, length, 2);
  const bool t2Fahrenheit = CharAt(text, length, 3) == '2';
  const bool t1Fahrenheit = CharAt(text, length, 4) == '0' && CharAt(text, length, 5) == '2';
  const double t2Divisor = CharAt(text, length, 6) == '1' ? 10.0 : 1.0;
  const double t1Divisor = CharAt(text, length, 7) == '1' ? 10.0 : 1.0;

  T1UnitLabel = t1Fahrenheit ? Fahrenheit : Celsius;
  T2UnitLabel = t2Fahrenheit ? Fahrenheit : Celsius;
  T1 = FieldValue(TakeField(text, length, 12, 4)) / t1Divisor;
  T2 = FieldValue(TakeField(text, length, 8, 4)) / t2Divisor;
  if (signCode == '1' || signCode == '3') T1 = -T1;
  if (signCode == '2' || signCode == '3') T2 = -T2;
}
