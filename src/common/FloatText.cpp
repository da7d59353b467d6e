#include "common/FloatText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <cmath>
#include <cstring>
#include <string>

namespace lanhe {

namespace {

constexpr int kSignificantDigits = 15;

ConversionError NotAFloat(const QString& text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks the typed form and returns it without blanks and without a leading "+".
bool NumberBody(const std::string& in, std::string& out)
{
    std::size_t i = 0;
    std::size_t end = in.size();
    while (i < end && in[i] == ' ')
        ++i;
    while (end > i && in[end - 1] == ' ')
        --end;
    if (i < end && (in[i] == '+' || in[i] == '-')) {
        if (in[i] == '-')
            out += '-';
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < end && (IsDigit(in[i]) || (in[i] == '.' && !point)); ++i) {
        if (in[i] == '.')
            point = true;
        else
            ++digits;
        out += in[i];
    }
    if (digits == 0)
        return false;
    if (i < end && (in[i] == 'e' || in[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < end && (in[i] == '+' || in[i] == '-'))
            out += in[i++];
        int expDigits = 0;
        for (; i < end && IsDigit(in[i]); ++i, ++expDigits)
            out += in[i];
        if (expDigits == 0)
            return false;
    }
    return i == end;
}

// The one rounding every route gives: the exact value's 19 significant digits (correctly rounded,
// ties to even), then rounded at the 16th half away from zero, whatever follows it. The exact
// value's digits after the 15th thereby round up from .49995 of the last digit's unit on.
constexpr int kDecidingDigits = 19;

// 15 digits from std::to_chars' scientific form of 19 digits, rounded at the 16th.
RoundedDigits RoundScientific(const char* first, const char* last)
{
    RoundedDigits r;
    const char* p = first;
    char next = '0';
    for (; p != last && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        if (r.count < kSignificantDigits)
            r.digits[static_cast<std::size_t>(r.count++)] = *p;
        else if (r.count++ == kSignificantDigits)
            next = *p;
    }
    r.count = std::min(r.count, kSignificantDigits);
    if (p != last) {
        ++p;
        if (p != last && *p == '+')
            ++p;
        std::from_chars(p, last, r.exponent);
    }
    if (next >= '5') {
        int i = r.count - 1;
        while (i >= 0 && r.digits[static_cast<std::size_t>(i)] == '9')
            r.digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            r.digits[0] = '1';
            ++r.exponent;
        } else {
            ++r.digits[static_cast<std::size_t>(i)];
        }
    }
    while (r.count > 1 && r.digits[static_cast<std::size_t>(r.count - 1)] == '0')
        --r.count;
    return r;
}

// The rounding as defined, for any finite nonzero double or extended value (std::to_chars gives
// the exact value's digits of either).
template <typename Float> RoundedDigits NineteenDigits(Float magnitude)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kDecidingDigits - 1);
    return RoundScientific(buf, res.ptr);
}

// The general form of rounded digits: fixed notation for exponents -4 to 14, else "1.5E20".
constexpr int kLowestFixedExponent = -4;

qsizetype GeneralText(const RoundedDigits& r, bool negative, char* out)
{
    char* p = out;
    if (negative)
        *p++ = '-';
    const char* digits = r.digits.data();
    const int n = r.count;
    const int exponent = r.exponent;
    if (exponent >= kSignificantDigits || exponent < kLowestFixedExponent) {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            p = std::copy(digits + 1, digits + n, p);
        }
        *p++ = 'E';
        p = std::to_chars(p, p + 8, exponent).ptr;
    } else if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -exponent - 1, '0');
        p = std::copy(digits, digits + n, p);
    } else if (n <= exponent + 1) {
        p = std::copy(digits, digits + n, p);
        p = std::fill_n(p, exponent + 1 - n, '0');
    } else {
        p = std::copy(digits, digits + exponent + 1, p);
        *p++ = '.';
        p = std::copy(digits + exponent + 1, digits + n, p);
    }
    return p - out;
}

// A typed amount as most are: blanks, a sign, up to 19 digits with one point, blanks. Its
// digits as a whole number are exact in extended precision, and so is the power of ten below
// 10^28, so one division rounds it exactly as a full conversion does. False for anything else.
constexpr int kPlainDigits = 19;    // below 10^19 < 2^64: exact in 64 bits and in the extended significand
constexpr int kPlainDecimals = 27;  // 10^27 = 5^27 x 2^27 with 5^27 < 2^64, exact; 5^28 is not

bool PlainDecimal(const QString& text, long double& value)
{
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    while (c != end && *c == u' ')
        ++c;
    while (end != c && end[-1] == u' ')
        --end;
    bool negative = false;
    if (c != end && (*c == u'+' || *c == u'-')) {
        negative = *c == u'-';
        ++c;
    }
    std::uint64_t digits = 0;
    int significant = 0, fraction = 0, count = 0;
    bool point = false;
    for (; c != end; ++c) {
        const char16_t ch = c->unicode();
        if (ch == u'.' && !point) {
            point = true;
            continue;
        }
        if (ch < u'0' || ch > u'9')
            return false;
        ++count;
        if (point)
            ++fraction;
        if (digits == 0 && ch == u'0')
            continue;
        if (++significant > kPlainDigits)
            return false;
        digits = digits * 10 + (ch - u'0');
    }
    if (count == 0 || fraction > kPlainDecimals)
        return false;
    long double scale = 1;
    for (int i = 0; i < fraction; ++i)
        scale *= 10;
    value = static_cast<long double>(digits) / scale;
    if (negative)
        value = -value;
    return true;
}

} // namespace

long double StrToFloat(const QString& text)
{
    long double plain = 0;
    if (PlainDecimal(text, plain))
        return plain;
    std::string body;
    if (!NumberBody(text.toStdString(), body))
        throw NotAFloat(text);
    long double value = 0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec != std::errc() || ptr != body.data() + body.size() || !std::isfinite(value))
        throw NotAFloat(text);
    return value;
}

namespace {

// The digits of n / 10^k (n a whole number from 1 to 10^15 - 1) without trailing zeros.
RoundedDigits ScaledDigits(std::uint64_t whole, int k)
{
    RoundedDigits r;
    r.count = digits::Count(whole);
    digits::PutAll(r.digits.data() + r.count, whole, r.count);
    r.exponent = r.count - 1 - k;
    while (r.count > 1 && r.digits[static_cast<std::size_t>(r.count - 1)] == '0')
        --r.count;
    return r;
}

// Route 1, amounts: most values are whole or carry a few decimals. When n / 10^4 with n of at
// most 15 digits reads back as the value, n's digits are its 15-digit rounding (no other such
// decimal lies as close). n and 10^4 are exact doubles, so the division rounds correctly. Any
// number of decimals that works gives the same digits, and when one does, four do too (the value
// times 10^4 is then within a quarter of n), so four decide. A value whose n would need 16 digits
// (from 1E11 on) is left to route 2.
constexpr int kAmountDecimals = 4;
constexpr double kAmountScale = 1e4;        // 10^kAmountDecimals
constexpr double kAmountWholeLimit = 1e15;  // n below it has at most 15 digits

bool AmountDigits(double magnitude, RoundedDigits& r)
{
    const double scaled = RoundToWhole(magnitude * kAmountScale);
    if (!(scaled >= 1 && scaled < kAmountWholeLimit && scaled / kAmountScale == magnitude))
        return false;
    r = ScaledDigits(static_cast<std::uint64_t>(scaled), kAmountDecimals);
    return true;
}

// Route 2, any other value from 1E-5 to below 1E15 in whole-number arithmetic on the double's
// bits, many times cheaper than the 19 digits of std::to_chars. The double is m x 2^-s exactly,
// so its value x 10^k is m x 10^k x 2^-s, whose whole part and rest are exact.
constexpr double kWholeLowest = 1e-5;   // 10^19 (x 10^-5 gives 15 digits) is the last power in 64 bits
constexpr double kWholeLimit = 1e15;    // from here on 10^k would be below 1, a division
constexpr int kMantissaBits = 52;       // stored bits; the leading 1 is implied
constexpr int kExponentBias = 1023;
// floor(e x log10 2) as (e x 78913) >> 18: 78913 / 2^18 = 0.301029..., log10 2 = 0.301029995...,
// exact for every binary exponent e this route sees (-17 to 49).
constexpr int kLog10Of2Times2To18 = 78913;
constexpr int kLog10Of2Shift = 18;
// The rest rounds up from 0.49995 of the last digit's unit on (kDecidingDigits): rest / unit >=
// 49995 / 100000.
constexpr std::uint64_t kRoundUpFrom = 49995;
constexpr std::uint64_t kRoundUpScale = 100000;

bool WholeNumberDigits(double magnitude, RoundedDigits& r)
{
    constexpr auto& kPowers = digits::kPowersOf10;
    constexpr std::uint64_t kLow = kPowers[kSignificantDigits - 1]; // 15 digits: 10^14
    constexpr std::uint64_t kHigh = kPowers[kSignificantDigits];    // to below 10^15
    if (!(magnitude >= kWholeLowest && magnitude < kWholeLimit))
        return false;
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> kMantissaBits);
    const std::uint64_t implied = std::uint64_t(1) << kMantissaBits;
    const std::uint64_t mantissa = (bits & (implied - 1)) | implied;
    const int shift = kExponentBias + kMantissaBits - biased; // from 3 (below 2^50) to 69 (1E-5)
    // The decimal exponent from the binary one is right or one too low: the whole part of the
    // first try reaches 10^15 when it is too low.
    int exponent = ((biased - kExponentBias) * kLog10Of2Times2To18) >> kLog10Of2Shift;
    unsigned __int128 product = 0;
    std::uint64_t whole = 0;
    for (int tries = 0; tries < 2; ++tries, ++exponent) {
        if (kSignificantDigits - 1 - exponent >= static_cast<int>(std::size(kPowers)))
            continue;
        product = static_cast<unsigned __int128>(mantissa) * kPowers[kSignificantDigits - 1 - exponent];
        whole = static_cast<std::uint64_t>(product >> shift);
        if (whole < kHigh)
            break;
    }
    if (whole < kLow || whole >= kHigh)
        return false;
    const unsigned __int128 rest = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
    if (rest * kRoundUpScale >= static_cast<unsigned __int128>(kRoundUpFrom) << shift)
        ++whole;
    // Rounded up to 10^15: the digit 1, one place higher.
    if (whole == kHigh) {
        whole /= 10;
        ++exponent;
    }
    r = ScaledDigits(whole, kSignificantDigits - 1 - exponent);
    return true;
}

} // namespace

RoundedDigits RoundTo15Digits(double value)
{
    const double magnitude = std::fabs(value);
    RoundedDigits r;
    if (AmountDigits(magnitude, r) || WholeNumberDigits(magnitude, r))
        return r;
    // Route 3, the rest (below 1E-5, from 1E15 on): the rounding as defined.
    return NineteenDigits(magnitude);
}

qsizetype FloatToChars(double value, char* out)
{
    const auto put = [out](const char* text) { return qsizetype(std::copy_n(text, std::strlen(text), out) - out); };
    if (std::isnan(value))
        return put("NAN");
    if (std::isinf(value))
        return put(value < 0 ? "-INF" : "INF");
    if (value == 0)
        return put("0");
    return GeneralText(RoundTo15Digits(value), value < 0, out);
}

QString FloatToStr(long double value)
{
    char out[48];
    // Amounts held as doubles take the double digits; only true extended values need the
    // extended conversion.
    const auto asDouble = static_cast<double>(value);
    if (static_cast<long double>(asDouble) == value || !std::isfinite(value))
        return QString::fromLatin1(out, FloatToChars(asDouble, out));
    return QString::fromLatin1(out, GeneralText(NineteenDigits(std::fabs(value)), value < 0, out));
}

} // namespace lanhe
