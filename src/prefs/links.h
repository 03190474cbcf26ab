#pragma once
// The configured addresses of the main menu, the status bar and the advertisement window.
// Each is a setting (tallowick.conf, section links).
#include <QString>
#include <QUrl>
#include <functional>

#include "store/result.h"

namespace tw {

enum class Link {
    FirstContact,   // "一号Q聊"
    SecondContact,  // "二号Q聊"
    ThirdContact,   // "三号Q聊"
    Upgrade,        // "软件升级"
    Feedback,       // "问题反馈"
    ProductPage,    // right click on the status bar
    Advertisement,  // the advertisement window's page
};

/// The setting's key ("links/upgrade", …) and its address.
QString link_key(Link link);
QString link_address(Link link);

/// The configured address as a URL the desktop can open into `url`; a missing or malformed
/// address (no scheme) is shown and returned as the failure.
Result checked_link(Link link, QUrl& url);
inline const QString kNoValidLinkText = QStringLiteral("没有设置有效的网址。");

/// Opens the configured address with `open` (the desktop's opener). An address the desktop
/// cannot open (no browser, no handler for its scheme) is shown with the address and returned
/// as the failure, as is a missing or malformed one.
Result open_checked_link(Link link, const std::function<bool(const QUrl&)>& open);
inline const QString kNoBrowserText =
    QStringLiteral("打不开网页：没有找到可以打开这个网址的浏览器或程序。");

/// The shipped advertisement page, shown when no other page is configured.
inline const QString kLocalAdvertisementPage = QStringLiteral("qrc:/prefs/advertisement.html");
inline const QString kAdvertisementTitle =
    QStringLiteral("免费软件靠广告维持，支持本软件，请多点击广告！谢谢！");

}  // namespace tw
