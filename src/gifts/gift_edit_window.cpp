/*
 * Edits one stored gift, found by the id given to the constructor. Loading fills form_ from the
 * store and copy_in shows it; saving goes the other way, with copy_out collecting the widgets
 * before save_gift_changes gets the form. Choosing a person makes a round trip through both, so
 * that the form can adjust fields that depend on the name. Opening the address book ends in a
 * fresh load instead, which drops unsaved typing.
 */
#include "gifts/gift_edit_window.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <limits>

#include "contacts/contact_window.h"
#include "ui/controls.h"

namespace tw {

GiftEditWindow::GiftEditWindow(qint64 gift_id, QWidget* parent) : QDialog(parent) {
    // Must be set before the load at the end of the constructor, which reads the gift by this id.
    form_.id = gift_id;
    setModal(true);
    setWindowTitle(QStringLiteral("礼尚往来 修改"));
    resize(460, 300);

    direction_ = ui::combo_box(this, QStringLiteral("类别"), QStringLiteral("direction"));
    type_ = ui::combo_box(this, QStringLiteral("类型"), QStringLiteral("type"), true);
    type_->lineEdit()->setMaxLength(ui::kTextLimit);
    date_ = new QDateTimeEdit(this);
    date_->setObjectName(QStringLiteral("date"));
    date_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    date_->setCalendarPopup(true);
    person_ = ui::combo_box(this, QStringLiteral("姓名"), QStringLiteral("person"), true);
    person_->lineEdit()->setMaxLength(ui::kTextLimit);
    auto* add_person = ui::tool_button(this, QStringLiteral("+"), QStringLiteral("add_person"),
                                       QStringLiteral("通讯录"));
    relationship_ = ui::live_label(QStringLiteral("relationship"), this);
    cash_ = ui::line_edit(this, QStringLiteral("礼金"), QStringLiteral("cash"));
    present_ = ui::line_edit(this, QStringLiteral("礼品"), QStringLiteral("present"));
    value_ = ui::line_edit(this, QStringLiteral("礼品价值"), QStringLiteral("value"));
    // The note passes the largest int as its length limit, while the type and name boxes stop at
    // ui::kTextLimit.
    note_ = ui::line_edit(this, QStringLiteral("说明"), QStringLiteral("note"),
                          std::numeric_limits<int>::max());
    auto* save = ui::push_button(this, QStringLiteral("修 改"), QStringLiteral("save"));
    save->setAccessibleName(QStringLiteral("修改"));
    save->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(ui::caption(QStringLiteral("类别："), direction_, this), 0, 0);
    grid->addWidget(direction_, 0, 1);
    grid->addWidget(ui::caption(QStringLiteral("类型："), type_, this), 0, 2);
    grid->addWidget(type_, 0, 3, 1, 2);
    grid->addWidget(ui::caption(QStringLiteral("日期："), date_, this), 1, 0);
    grid->addWidget(date_, 1, 1);
    grid->addWidget(ui::caption(QStringLiteral("姓名："), person_, this), 1, 2);
    auto* person_row = new QHBoxLayout;
    person_row->setSpacing(2);
    person_row->addWidget(person_, 1);
    person_row->addWidget(add_person);
    grid->addLayout(person_row, 1, 3, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("往来关系："), this), 2, 0);
    grid->addWidget(relationship_, 2, 1);
    grid->addWidget(ui::caption(QStringLiteral("礼金："), cash_, this), 2, 2);
    grid->addWidget(cash_, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("元"), this), 2, 4);
    grid->addWidget(ui::amount_preview(cash_, this), 2, 5);
    grid->addWidget(ui::caption(QStringLiteral("礼品："), present_, this), 3, 0);
    grid->addWidget(present_, 3, 1);
    grid->addWidget(ui::caption(QStringLiteral("礼品价值："), value_, this), 3, 2);
    grid->addWidget(value_, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("元"), this), 3, 4);
    grid->addWidget(ui::amount_preview(value_, this), 3, 5);
    grid->addWidget(ui::caption(QStringLiteral("说明："), note_, this), 4, 0);
    grid->addWidget(note_, 4, 1, 1, 4);
    grid->addWidget(save, 5, 3, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);

    connect(save, &QPushButton::clicked, this, &GiftEditWindow::save_clicked);
    // activated is emitted for a user's pick only, not when code changes the index, so copy_in
    // cannot set off person_chosen again.
    connect(person_, &QComboBox::activated, this, &GiftEditWindow::person_chosen);
    connect(add_person, &QToolButton::clicked, this, &GiftEditWindow::open_address_book);

    load([&] { return load_gift_for_edit(form_); });
}

void GiftEditWindow::copy_in() {
    const GiftFields& f = form_.fields;
    ui::set_items(direction_, kGiftDirections, f.direction);
    ui::set_items(type_, form_.types, f.type);
    // The stored type may be missing from the current list; writing it as edit text shows it all
    // the same, and copy_out reads it back unchanged.
    type_->setEditText(f.type);
    ui::set_items(person_, form_.names, f.person);
    person_->setEditText(f.person);
    // A gift without a valid date leaves the box at the date it already shows.
    if (f.date.isValid()) date_->setDateTime(f.date);
    ui::set_live_text(relationship_, f.relationship);
    ui::set_text(cash_, f.cash_text);
    ui::set_text(present_, f.present);
    ui::set_text(value_, f.value_text);
    ui::set_text(note_, f.note);
}

void GiftEditWindow::copy_out() {
    GiftFields& f = form_.fields;
    f.direction = direction_->currentIndex() >= 0 ? direction_->currentText() : QString();
    f.type = type_->currentText();
    f.date = date_->dateTime();
    f.person = person_->currentText();
    // The relationship is a label, not an input: this reads back what copy_in last showed, so
    // saving passes it on.
    f.relationship = relationship_->text();
    f.cash_text = cash_->text();
    f.present = present_->text();
    f.value_text = value_->text();
    f.note = note_->text();
}

// The window closes only after a successful save. On failure copy_in is not called, so everything
// typed stays in the widgets for another try.
void GiftEditWindow::save_clicked() {
    copy_out();
    if (save_gift_changes(form_)) accept();
}

void GiftEditWindow::person_chosen() {
    // Needed first: copy_in rewrites all the fields, and amounts or notes typed since the last
    // copy_out would fall back to older values.
    copy_out();
    if (choose_gift_person(form_.fields)) copy_in();
}

void GiftEditWindow::open_address_book() {
    // exec returns when the address book is closed. There is no copy_out before it, since the load
    // below replaces the fields anyway.
    ContactWindow contacts(this);
    contacts.exec();
    // The fields return to the stored gift, with the names as they are now.
    load([&] { return load_gift_for_edit(form_); });
}

}  // namespace tw
