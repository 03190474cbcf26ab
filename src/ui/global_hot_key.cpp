/*
 * Grabs one function key on the X11 root window and turns its presses into a Qt signal. The
 * constructor translates the Qt key to a keycode, asks the server for the grabs and, once all of
 * them succeeded, installs the object as a native event filter that emits activated(). A nonzero
 * keycode_ marks that grabs and filter are in place, and the destructor undoes them only then. The
 * application object has to exist first, since the X11 connection comes from it.
 */
#include "ui/global_hot_key.h"

#include <QGuiApplication>
#include <cstdlib>

// After Qt: the X11 headers define macros (Status, Bool, None) that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace tw {
namespace {

unsigned long keysym_of(int qt_key) {
    // Both sides number these keys consecutively: Qt::Key_F5 gives XK_F1 + 4, which is XK_F5.
    // Other keys give 0, and the constructor then grabs nothing.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F35) return XK_F1 + (qt_key - Qt::Key_F1);
    return 0;
}

// The key counts whatever the lock keys are.
constexpr uint16_t kLockCombinations[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                          XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

xcb_connection_t* x11_connection(Display** display) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return nullptr;
    *display = x11->display();
    return x11->connection();
}

xcb_window_t root_window(xcb_connection_t* c) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : 0;
}

}  // namespace

GlobalHotKey::GlobalHotKey(int qt_key, QObject* parent) : QObject(parent) {
    Display* display = nullptr;
    xcb_connection_t* c = x11_connection(&display);
    const unsigned long keysym = keysym_of(qt_key);
    if (!c || !display || !keysym) return;
    const unsigned keycode = XKeysymToKeycode(display, keysym);
    const xcb_window_t root = root_window(c);
    if (!keycode || !root) return;
    bool all = true;
    for (uint16_t mods : kLockCombinations) {
        // Waiting for the server's answer here makes a refusal known before the filter is
        // installed.
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_grab_key_checked(c, 1, root, mods, xcb_keycode_t(keycode),
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            all = false;
            std::free(error);
        }
    }
    if (!all) {  // someone else has the key: leave it to them
        // Some combinations may have been granted before one was refused, so all are released.
        for (uint16_t mods : kLockCombinations)
            xcb_ungrab_key(c, xcb_keycode_t(keycode), root, mods);
        xcb_flush(c);
        return;
    }
    keycode_ = keycode;
    qApp->installNativeEventFilter(this);
}

GlobalHotKey::~GlobalHotKey() {
    if (!keycode_) return;
    if (qApp) qApp->removeNativeEventFilter(this);
    Display* display = nullptr;
    if (xcb_connection_t* c = x11_connection(&display)) {
        const xcb_window_t root = root_window(c);
        for (uint16_t mods : kLockCombinations)
            xcb_ungrab_key(c, xcb_keycode_t(keycode_), root, mods);
        xcb_flush(c);
    }
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* key = static_cast<xcb_key_press_event_t*>(message);
    const uint16_t other_mods = key->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    if (key->detail != keycode_ || other_mods != 0) return false;
    emit activated();
    return true;
}

}  // namespace tw
