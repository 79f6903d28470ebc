// Shows the transfer notice over a captioned window of its own on the X
// display it is given, as the program shows it, and reports what the X
// server holds once the notice is drawn: the notice's own picture (saved
// where the first argument after the language says), where the notice and
// its owner are, where the program meant the notice to be, and whether the
// notice stands above its owner's top-level window among the screen's
// windows.  The test that starts it judges.
//
//   kt_notice_on_x en|zh PICTURE.png
//
// It writes one line: notice X Y W H owner X Y W H known X Y W H meant
// X Y W H client X Y W H above 0|1 (the owner's client area on the X
// server and as the program has it; the notice's window and client
// rectangles as the program has them).

#include "app/DisplayDlg.h"
#include "model/Globals.h"
#include "platform/sys/MessageQueue.h"
#include "platform/win/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until `done`; bounded far above a start under a
// sanitizer on a busy machine.
template <typename Done> bool PumpUntil(Done done) {
    for (const auto end = Clock::now() + std::chrono::seconds(60); Clock::now() < end;) {
        if (done())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

xcb_window_t ParentOf(xcb_connection_t* c, xcb_window_t w, std::vector<xcb_window_t>* children = nullptr) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree)
        return XCB_NONE;
    const xcb_window_t parent = tree->parent;
    if (children) {
        const xcb_window_t* list = xcb_query_tree_children(tree);
        children->assign(list, list + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return parent;
}

// Shown on the screen as far as the X server knows: mapped, with every
// window it is in.
bool Viewable(xcb_connection_t* c, QWidget* widget) {
    if (!widget->windowHandle())
        return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, widget->winId()), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
}

// The window's place on the screen and its size.
QRect OnScreen(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    QRect r;
    if (g && t)
        r = QRect(t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
    return r;
}

// The picture the X server holds of a window of the program's 24-bit
// visual; read from the window itself, as a rootless X server of a
// compositor shows nothing on its root.
QImage Held(xcb_connection_t* c, xcb_window_t w, QSize size) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, size.width(), size.height(), ~0u), nullptr);
    QImage image;
    if (reply && reply->depth >= 24 &&
        xcb_get_image_data_length(reply) >= int(size.width() * size.height() * 4))
        image = QImage(xcb_get_image_data(reply), size.width(), size.height(), size.width() * 4,
                       QImage::Format_RGB32)
                    .copy();
    std::free(reply);
    return image;
}

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + " " + std::to_string(r.y()) + " " + std::to_string(r.width()) + " " +
           std::to_string(r.height());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::AttachQueueToEventLoop();
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (argc != 3 || !x11)
        return 2;
    xcb_connection_t* c = x11->connection();
    g_bChinese = std::string(argv[1]) == "zh";
    g_bTransferBusy = 1;

    CWnd owner;
    if (!owner.CreateEx(0, "KtNoticeOwner", "Owner", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                        RECT{300, 200, 940, 680}, nullptr, 0))
        return 3;
    owner.ShowWindow(SW_SHOW);
    QWidget* ownerWidget = platform::win::Window::From(owner.GetSafeHwnd())->widget;
    if (!PumpUntil([&] { return Viewable(c, ownerWidget); })) {
        std::fprintf(stderr, "the owner never shows: %s\n", ownerWidget->isVisible() ? "visible" : "hidden");
        return 4;
    }
    if (!CDisplayDlg::CreateForView(&owner))
        return 5;
    CDisplayDlg::ShowTransferPopup(0);
    QWidget* notice = platform::win::Window::From(g_pDisplayDlg->GetSafeHwnd())->widget;
    // Drawn once what the X server holds of it is what Qt paints; the
    // text's blinking may come between the two.
    QImage held;
    PumpUntil([&] {
        if (!Viewable(c, notice))
            return false;
        held = Held(c, notice->winId(), notice->size());
        return held == notice->grab().toImage().convertToFormat(QImage::Format_RGB32);
    });
    if (held.isNull() || !held.save(QString::fromLocal8Bit(argv[2])))
        return 6;

    // Whether the notice stands above the top-level window that holds the
    // owner (the window manager's frame around it, if any) among the
    // screen's, bottom first.
    const xcb_window_t screenRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto isAbove = [&] {
        std::vector<xcb_window_t> stack;
        ParentOf(c, screenRoot, &stack);
        xcb_window_t ownerTop = ownerWidget->winId();
        for (xcb_window_t p = ParentOf(c, ownerTop); p != XCB_NONE && p != screenRoot; p = ParentOf(c, p))
            ownerTop = p;
        const auto at = [&](xcb_window_t w) {
            return std::find(stack.begin(), stack.end(), w) - stack.begin();
        };
        return at(notice->winId()) < qsizetype(stack.size()) && at(notice->winId()) > at(ownerTop);
    };

    CRect meant, client;
    g_pDisplayDlg->GetWindowRect(&meant);
    g_pDisplayDlg->GetClientRect(&client);
    g_pDisplayDlg->ClientToScreen(&client);
    const platform::win::Window* known = platform::win::Window::From(owner.GetSafeHwnd());
    // A busy manager may place and raise what it was shown late: what the
    // test judges is waited for, and reported as it is then however long
    // that took.
    bool above = false;
    PumpUntil([&] {
        above = isAbove();
        return above && OnScreen(c, screenRoot, notice->winId()) ==
                            QRect(meant.left, meant.top, meant.Width(), meant.Height());
    });
    std::printf("notice %s owner %s known %s meant %s client %s above %d\n",
                Text(OnScreen(c, screenRoot, notice->winId())).c_str(),
                Text(OnScreen(c, screenRoot, ownerWidget->winId())).c_str(),
                Text(QRect(known->ScreenOrigin(), known->rect.size())).c_str(),
                Text(QRect(meant.left, meant.top, meant.Width(), meant.Height())).c_str(),
                Text(QRect(client.left, client.top, client.Width(), client.Height())).c_str(), above ? 1 : 0);
    std::fflush(stdout);
    CDisplayDlg::CloseTransferPopup();
    CDisplayDlg::DestroyForView();
    owner.DestroyWindow();
    return 0;
}
