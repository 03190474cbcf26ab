/*
 * Builds the text of the diary clock: the common date, the same day in the Chinese calendar, and
 * the time of day. clock_text passes its date to lunar_date_text, which reads ICU's calendar
 * fields and turns them into characters through the name tables, with day_name spelling the day.
 * An invalid date or a calendar failure leaves the lunar part empty, while the common date and
 * time are still put together.
 */
#include "diary/lunar_clock.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

#include "store/text.h"

namespace tw {
namespace {

const char16_t kStems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t kBranches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t* const kMonths[] = {u"正月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                   u"七月", u"八月", u"九月", u"十月", u"冬月", u"腊月"};
const char16_t kDigits[] = u"一二三四五六七八九十";

// 10, 20 and 30 are answered first because their last digit 0 would index kDigits at -1. Day 21
// takes 廿 from tens[2] and 一 from kDigits[0], giving 廿一.
QString day_name(int day) {
    if (day == 10) return QStringLiteral("初十");
    if (day == 20) return QStringLiteral("二十");
    if (day == 30) return QStringLiteral("三十");
    static const QString tens[] = {QStringLiteral("初"), QStringLiteral("十"),
                                   QStringLiteral("廿")};
    return tens[day / 10] + QChar(kDigits[day % 10 - 1]);
}

}  // namespace

QString lunar_date_text(QDate date) {
    if (!date.isValid()) return {};
    UErrorCode status = U_ZERO_ERROR;
    // Noon of the day in UTC, read in UTC: the Gregorian day is exactly `date`, whatever the
    // machine's time zone.
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
        icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status) || !cal) return {};
    const qint64 ms = QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    cal->setTime(UDate(ms), status);
    const int year = cal->get(UCAL_YEAR, status);  // 1..60 within the cycle
    const int month = cal->get(UCAL_MONTH, status);
    const bool leap = cal->get(UCAL_IS_LEAP_MONTH, status) != 0;
    const int day = cal->get(UCAL_DATE, status);
    if (U_FAILURE(status) || year < 1 || month < 0 || month > 11 || day < 1 || day > 30) return {};
    QString text;
    // Stems repeat every 10 years and branches every 12, so year 41 of the cycle gives the indexes
    // 0 and 4: 甲辰.
    text += QChar(kStems[(year - 1) % 10]);
    text += QChar(kBranches[(year - 1) % 12]);
    text += QStringLiteral("年");
    if (leap) text += QStringLiteral("闰");
    text += QString::fromUtf16(kMonths[month]);
    text += day_name(day);
    return text;
}

QString clock_text(const QDateTime& now) {
    const QTime t = now.time();
    return date_text(now.date()) + QStringLiteral("  ") + lunar_date_text(now.date()) +
           QStringLiteral("  ") + t.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace tw
