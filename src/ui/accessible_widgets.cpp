/*
 * Supplies the accessible interfaces of combo boxes and graphics views in place of Qt's own. Qt
 * asks the installed factory by class name, from the object's own class up through its bases, so a
 * subclass of either widget is caught when the base name has its turn. A combo box gets an
 * AccessibleComboBox, which works every answer out from the live widget and stores nothing; a
 * graphics view gets a plain QAccessibleWidget with another role. A null from the factory leaves
 * the object to whatever other factory knows it.
 */
#include "ui/accessible_widgets.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>

namespace tw::ui {
namespace {

// What Qt's own combo box interface offers (the pop-up list and the typing part as children,
// opening the list as an action), with the caption as the name.
class AccessibleComboBox : public QAccessibleWidget {
  public:
    explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const QString current = box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                                         : box()->currentText();
        switch (t) {
            case QAccessible::Name: {
                // A box without an accessible name falls back to its current item, so name and
                // value are then the same.
                const QString caption = box()->accessibleName();
                return caption.isEmpty() ? current : caption;
            }
            case QAccessible::Value:
                return current;
            default:
                return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    // The list is child 0 and the typing part child 1. childCount and indexOfChild use the same
    // numbering, so the three must change together.
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->object() == box()->view()) return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (box()->isEditable() && box()->lineEdit()) {
            // x and y are screen coordinates. A point outside the typing part, on the arrow for
            // instance, gives null: no child there.
            const QPoint at = box()->lineEdit()->mapFromGlobal(QPoint(x, y));
            if (box()->lineEdit()->rect().contains(at)) return child(1);
        }
        return nullptr;
    }
    // The typing part of an editable box has the focus for a screen reader.
    QAccessibleInterface* focusChild() const override {
        return box()->isEditable() ? child(1) : nullptr;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            // Both actions are one toggle: a second call closes the list again.
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* factory(const QString& key, QObject* object) {
    if (key == QLatin1String("QComboBox"))
        if (auto* box = qobject_cast<QComboBox*>(object)) return new AccessibleComboBox(box);
    if (key == QLatin1String("QGraphicsView"))
        if (auto* view = qobject_cast<QGraphicsView*>(object))
            return new QAccessibleWidget(view, QAccessible::Graphic);
    return nullptr;
}

}  // namespace

// Qt keeps the interface it has made for an object, so call this before the controls are first
// asked for theirs.
void install_accessible_widgets() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&factory);
}

}  // namespace tw::ui
