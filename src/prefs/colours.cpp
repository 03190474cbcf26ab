/*
 * Turns the ledger colours into the text of color.ini, writes it and reports the outcome.
 * save_colours shows a failed write and stops there, so the success message and the list refresh
 * follow only a completed write.
 */
#include "prefs/colours.h"

#include "books/ledger_refresh.h"
#include "store/messenger.h"
#include "store/settings.h"

namespace tw {

QString colour_file_text(const LedgerColours& c) {
    // Wraps the decimal value in its key on both sides: 255 under "aa" becomes "aa255aa". The mask
    // drops the top byte.
    auto piece = [](const char* key, quint32 value) {
        const QString k = QString::fromLatin1(key);
        return k + QString::number(value & 0xFFFFFFu) + k;
    };
    return piece("aa", c.expense.text) + piece("bb", c.expense.back) + piece("cc", c.income.text) +
           piece("dd", c.income.back);
}

Result write_ledger_colours(const LedgerColours& colours) {
    const QString path = run_path(QStringLiteral("color.ini"));
    if (!write_text_file(path, colour_file_text(colours)))
        return Result::failure(QStringLiteral("无法写入文件 %1").arg(path));
    return {};
}

void load_colours(ColourForm& form) { form.colours = read_ledger_colours(); }

Result save_colours(const ColourForm& form) {
    if (Result r = write_ledger_colours(form.colours); !r) {
        show_failure(QStringLiteral("颜色设置没有保存。"), r);
        return r;
    }
    messenger().show(kColoursSavedText, kColoursSavedTitle);
    refresh_ledger_list();
    return {};
}

}  // namespace tw
