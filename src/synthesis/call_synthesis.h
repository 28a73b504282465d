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

// Zeroes the record and fills it with one random call. Every draw of a run is
// taken here, in a fixed order, so a seed determines the file.
void SynthesizeCall(RandomSource& random, CallRecord& record);

}  // namespace kolvento
