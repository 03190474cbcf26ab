#pragma once
// The commands of the main window that the preferences provide; each is one call.
#include <QString>

#include "prefs/links.h"

class QWidget;

namespace tw {

/// The file dialog for the data file: "备份为" (save) or "选择还原文件" (open), "*.mdb",
/// starting in the home folder with db.mdb. Empty when cancelled.
QString choose_data_file(QWidget* parent, bool save);

/// "数据备份": the save dialog, then the backup.
void backup_command(QWidget* parent);
/// "还原数据": the automatic copies first when there are some, else the open dialog.
void restore_command(QWidget* parent);
/// "上传到服务器" and "下载到本机": the window of the server's address (and the new file).
void upload_command(QWidget* parent);
void download_command(QWidget* parent);
/// "收支颜色设置", "皮肤设置" (`main_window` is what its picture shows), "共享设置".
void open_colour_window(QWidget* parent);
void open_skin_window(QWidget* main_window);
void open_sharing_window(QWidget* parent);

/// Hands the configured address to the desktop (browser, messenger); a missing or malformed
/// address is reported.
void open_link(Link link);

/// Installs the 33 looks as the skin hook (start-up, before the login window).
void install_skin_looks();

}  // namespace tw
