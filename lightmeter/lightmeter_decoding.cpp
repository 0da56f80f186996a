// The light meter's frame: positions 4-5 the unit code ("16" foot-candles,
// anything else lux), 12-15 the reading.
#include "field_rules.h"
#include "lightmeter.h"

double Illuminance = 0.0;
const char* UnitLabel = "";

namespace {

const char Lux[] = "(lux)";
const char FootCandles[] = "(Ft-cd)";

}  // namespace

void DecodeLightMeterFrame(const unsigned char* text, size_t length) {
  const bool footCandles = CharAt(text, length, 4) == '1' && CharAt(text, length, 5) == '6';
  UnitLabel = footCandles ? FootCandles : Lux;
  Illuminance = FieldValue(TakeField(text, length, 12, 4));
}
