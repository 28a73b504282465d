#pragma once

#include <string>

#include "callfile/call_record.h"
#include "synthesis/random_source.h"

namespace kolvento {

// n decimal digits, each "0" plus draw(9): the digits 0 to 8, never 9.
std::string MakeDigits(RandomSource& random, int n);
// A telephone number: "19" and 3 digits (11 in 999), "00" and 2 + 9 digits
// (20 in 999), or 9 digits (968 in 999).
std::string MakeNumber(RandomSource& random);
// Empty, or 4 digits in 11 calls out of 999.
std::string MakeOptionalCode(RandomSource& random);

// The default generator's draws of the fields a scenario may leave to it,
// each as SynthesizeCall takes it: a scenario that says nothing of a field
// draws it with these, draw for draw.
CallKind DrawKind(RandomSource& random);
// Day, month, year, minute, hour, as one whole minute's timestamp.
double DrawTimestamp(RandomSource& random);
// The draws after the optional code: odd_code4, value480, value999 and
// odd_digit, each only for the kinds that carry it.
void DrawKindFields(RandomSource& random, CallKind kind, CallRecord& record);

// Zeroes the record and fills it with one random call. Every draw of a run is
// taken here, in a fixed order, so a seed determines the file.
void SynthesizeCall(RandomSource& random, CallRecord& record);

}  // namespace kolvento
