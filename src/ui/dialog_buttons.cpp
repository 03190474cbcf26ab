/*
 * Makes the two buttons through push_button and lines them up after a stretch, with nothing but
 * the rejecting one wired here.
 */
#include "ui/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/controls.h"

namespace tw::ui {

DialogButtons dialog_buttons(QDialog* dialog, const QString& ok_text, const QString& cancel_text,
                             const QString& ok_name, const QString& cancel_name) {
    DialogButtons b;
    b.ok = push_button(dialog, ok_text, ok_name);
    b.ok->setDefault(true);
    b.cancel = push_button(dialog, cancel_text, cancel_name);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Made without a parent: it gets its owner when the caller adds it to the dialog's layout.
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}

}  // namespace tw::ui
