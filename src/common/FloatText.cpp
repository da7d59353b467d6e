#include "common/FloatText.h"

#include <charconv>
#include <cmath>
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

} // namespace

long double StrToFloat(const QString& text)
{
    std::string body;
    if (!NumberBody(text.toStdString(), body))
        throw NotAFloat(text);
    long double value = 0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec != std::errc() || ptr != body.data() + body.size() || !std::isfinite(value))
        throw NotAFloat(text);
    return value;
}

QString FloatToStr(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // 19 significant digits hold the extended value; the last four decide the rounding to 15.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 18);
    const std::string sci(buf, res.ptr);
    const std::size_t ePos = sci.find('e');
    std::string digits = sci.substr(0, 1) + sci.substr(2, ePos - 2);
    int exponent = std::stoi(sci.substr(ePos + 1));

    const bool up = digits[kSignificantDigits] >= '5';
    digits.resize(kSignificantDigits);
    if (up) {
        int i = kSignificantDigits - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    const int n = static_cast<int>(digits.size());
    if (exponent >= kSignificantDigits || exponent < -4) {
        out += digits[0];
        if (n > 1)
            out += '.' + digits.substr(1);
        out += 'E' + std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0." + std::string(-exponent - 1, '0') + digits;
    } else if (n <= exponent + 1) {
        out += digits + std::string(exponent + 1 - n, '0');
    } else {
        out += digits.substr(0, exponent + 1) + '.' + digits.substr(exponent + 1);
    }
    return QString::fromStdString(out);
}

} // namespace lanhe
