// libFuzzer target: the amount-box reading rule and the number text it reads back.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "store/amount_text.h"
#include "store/record_store.h"
#include "store/text.h"

namespace {

// The same text typed with the full-width digits, signs and point of a Chinese keyboard.
QString full_width(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            c = QChar(char16_t(0xFF10 + (u - '0')));
        else if (u == '+')
            c = QChar(char16_t(0xFF0B));
        else if (u == '-')
            c = QChar(char16_t(0xFF0D));
        else if (u == '.')
            c = QChar(char16_t(0xFF0E));
    }
    return text;
}

}  // namespace

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // The first eight bytes as a number: its text reads back to the same text.
    if (size >= sizeof(double)) {
        double v;
        std::memcpy(&v, data, sizeof v);
        if (std::isfinite(v)) {
            bool found = false;
            const double back = tw::read_number_text(tw::number_text(v), &found);
            check(found && tw::number_text(back) == tw::number_text(v));
        }
    }

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    bool found = false;
    const double value = tw::read_number_text(text, &found);
    // An amount is a number that can be stored and summed, or none at all.
    check(std::isfinite(value));
    check(found || value == 0);

    bool wide_found = false;
    check(tw::read_number_text(full_width(text), &wide_found) == value && wide_found == found);
    // The number ends where the text stops being one.
    check(tw::read_number_text(text + QStringLiteral("元")) == value);

    const QString written = tw::number_text(value);
    bool again = false;
    check(tw::number_text(tw::read_number_text(written, &again)) == written && again);

    // What an amount box stores: a value a money column holds, the same typed full width, or
    // a refusal that says why.
    const tw::AmountReading amount = tw::read_amount(text);
    check(amount.ok() ? std::isfinite(amount.value) && std::fabs(amount.value) <= tw::kMaxCurrency
                      : amount.value == 0 && !amount.reason().isEmpty());
    const tw::AmountReading wide = tw::read_amount(full_width(text));
    check(wide.refusal == amount.refusal && wide.value == amount.value);
    // A number written back reads as itself (where four decimals are exact in a double).
    if (amount.ok() && std::fabs(amount.value) < 1e11)
        check(tw::read_amount(tw::number_text(amount.value)).value == amount.value);
    return 0;
}
