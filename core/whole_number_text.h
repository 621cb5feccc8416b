// How the program writes a double for the operator: as "%.0f" does in the C locale.
#pragma once

#include <string>

// The whole number nearest the value, every digit however long (the largest double has 309): a
// value exactly halfway between two whole numbers goes to the even one (0.5 "0", 1.5 and 2.5
// "2"), a small negative one shows "-0", and values that are not numbers show "nan", "-nan",
// "inf" or "-inf".
std::string WholeNumberText(double value);
