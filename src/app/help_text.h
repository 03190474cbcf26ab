#pragma once
// What the menu 帮助 shows: the user's guide with this run's folders filled in, and the
// program's version, data folder and the libraries it is built with.
#include <QString>
#include <vector>

namespace tw {

struct LinkedLibrary {
    QString name;
    QString use;
    QString licence;
};

/// Every library the program links (the link lines of CMakeLists.txt), with its licence, as
/// help/libraries.tsv lists them.
const std::vector<LinkedLibrary>& linked_libraries();

/// The guide (help/guide.html) with the run directory, the data file and the backup folder
/// in use.
QString help_page();
/// The version, the folders in use and the libraries with their licences.
QString about_page();

inline const QString kHelpTitle = QStringLiteral("使用帮助");
inline const QString kAboutTitle = QStringLiteral("关于 Tallowick");

}  // namespace tw
