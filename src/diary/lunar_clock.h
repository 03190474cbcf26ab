#pragma once
// The diary clock: the date in the common calendar, the same day in the traditional Chinese
// calendar (ICU's Chinese calendar) and the time.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace tw {

/// "癸卯年闰二月初一": the year's stem-branch name, the month (正月 … 冬月, 腊月; 闰 before a
/// leap month) and the day (初一 … 三十). Empty when the calendar cannot be had.
QString lunar_date_text(QDate date);
/// "2024年2月10日  甲辰年正月初一  9:5:0"
QString clock_text(const QDateTime& now);

}  // namespace tw
