// The ball's value replies ("B", the ranges, the time) on arbitrary bytes, against a plain
// reading of the rule: blanks and control bytes at either end, an optional sign, decimal digits
// that fit an int; anything else is -1.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "device/device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64) return 0;
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    size_t begin = 0, end = size;
    while (begin < end && data[begin] <= 32) ++begin;
    while (end > begin && data[end - 1] <= 32) --end;
    bool negative = false;
    if (begin < end && (data[begin] == '+' || data[begin] == '-')) negative = data[begin++] == '-';
    bool number = begin < end;
    long long value = 0;
    bool fits = true;
    for (size_t i = begin; number && i < end; ++i) {
        if (data[i] < '0' || data[i] > '9') number = false;
        else if (fits) value = value * 10 + (data[i] - '0');
        fits = fits && value <= 2147483648LL;
    }
    if (negative) value = -value;
    fits = fits && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    const int expected = number && fits ? static_cast<int>(value) : -1;
    if (ParseValueReply(reply) != expected) std::abort();
    return 0;
}
