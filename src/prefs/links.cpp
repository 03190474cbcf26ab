/*
 * Resolves each Link to a configured address, checks it and hands it to an opener. link_key names
 * the setting, link_address reads it with a built-in fallback, checked_link validates the result,
 * and open_checked_link calls the opener only for a valid URL. Failures are shown here, so callers
 * need not show them again.
 */
#include "prefs/links.h"

#include "store/messenger.h"
#include "store/settings.h"

namespace tw {

QString link_key(Link link) {
    switch (link) {
        case Link::FirstContact:
            return QStringLiteral("links/first_contact");
        case Link::SecondContact:
            return QStringLiteral("links/second_contact");
        case Link::ThirdContact:
            return QStringLiteral("links/third_contact");
        case Link::Upgrade:
            return QStringLiteral("links/upgrade");
        case Link::Feedback:
            return QStringLiteral("links/feedback");
        case Link::ProductPage:
            return QStringLiteral("links/product");
        case Link::Advertisement:
            return QStringLiteral("links/advertisement");
    }
    return {};
}

// Trimming keeps stray blanks around a configured address from spoiling the strict parse, and
// turns an address of blanks alone into an empty one.
QString link_address(Link link) {
    QString fallback;
    switch (link) {
        case Link::FirstContact:
            fallback = QStringLiteral("https://www.tallowick.example/chat?to=author&line=1");
            break;
        case Link::SecondContact:
            fallback = QStringLiteral("https://www.tallowick.example/chat?to=author&line=2");
            break;
        case Link::ThirdContact:
            fallback = QStringLiteral("tencent://message/?uin=10000001");
            break;
        case Link::Upgrade:
        case Link::ProductPage:
            fallback = download_address();
            break;
        case Link::Feedback:
            fallback = QStringLiteral("https://www.tallowick.example/feedback");
            break;
        case Link::Advertisement:
            fallback = kLocalAdvertisementPage;
            break;
    }
    return config_value(link_key(link), fallback).trimmed();
}

Result checked_link(Link link, QUrl& url) {
    const QString address = link_address(link);
    url = QUrl(address, QUrl::StrictMode);
    // A bare host name can parse as a valid relative URL, so the scheme is tested separately. On
    // failure url is cleared, and the detail reads key=address, such as "links/upgrade=" for an
    // empty one.
    if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        url = QUrl();
        const Result r = Result::failure(QStringLiteral("%1=%2").arg(link_key(link), address));
        show_failure(kNoValidLinkText, r);
        return r;
    }
    return {};
}

Result open_checked_link(Link link, const std::function<bool(const QUrl&)>& open) {
    QUrl url;
    if (Result r = checked_link(link, url); !r) return r;  // shown
    // The opener's false is the only sign that nothing could handle the address.
    if (open(url)) return {};
    const Result r = Result::failure(url.toString());
    show_failure(kNoBrowserText, r);
    return r;
}

}  // namespace tw
