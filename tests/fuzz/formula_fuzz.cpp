// libFuzzer target: any text given to the formula evaluator returns a number, never crashes.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "printing/formula.h"
#include "store/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const double value = tw::evaluate_formula(text);
    // Every value has passed through number text and back.
    if (std::isnan(value)) __builtin_trap();
    // The quick rounding agrees with writing 13 significant digits and reading them back.
    for (double v : {value, value / 3, value * 1e-7}) {
        char digits[40];
        std::snprintf(digits, sizeof digits, "%.13g", v);
        if (tw::round_13(v) != tw::read_number_text(QString::fromLatin1(digits))) __builtin_trap();
    }
    (void)tw::count_occurrences(text, QStringLiteral("^"));
    (void)tw::substitute_columns(text, {QStringLiteral("a"), QStringLiteral("序号")},
                                 {QStringLiteral("1.5"), QStringLiteral("(2")});
    return 0;
}
