#include "ui/controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tw::ui {

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    if (buddy) {
        label->setBuddy(buddy);
        QString name = text.trimmed();
        if (name.endsWith(u'：') || name.endsWith(u':')) name.chop(1);
        buddy->setAccessibleName(name);
    }
    return label;
}

QLabel* live_label(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

void set_live_text(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
}

QLineEdit* line_edit(QWidget* parent, const QString& caption, const QString& name, int max_length) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    edit->setMaxLength(max_length);
    return edit;
}

QLineEdit* password_edit(QWidget* parent, const QString& caption, const QString& name, char mask) {
    auto* edit = line_edit(parent, caption, name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(int(mask)));
    return edit;
}

QComboBox* combo_box(QWidget* parent, const QString& caption, const QString& name, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setEditable(editable);
    return box;
}

QPushButton* push_button(QWidget* parent, const QString& text, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(text).remove(u'&'));
    b->setAutoDefault(true);
    return b;
}

void set_text(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

void set_items(QComboBox* box, const QStringList& items, const QString& current, bool keep_none) {
    const bool blocked = box->blockSignals(true);
    QStringList now;
    for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
    if (now != items) {
        box->clear();
        box->addItems(items);
    }
    int at = current.isEmpty() ? -1 : int(items.indexOf(current));
    if (at < 0 && !keep_none && !items.isEmpty()) at = 0;
    box->setCurrentIndex(at);
    box->blockSignals(blocked);
}

}  // namespace tw::ui
