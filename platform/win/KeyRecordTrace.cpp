#include "platform/win/KeyRecordTrace.h"

#include "platform/win/InputState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform::win {

namespace {

// The file asked for, opened once; none when nobody asked.
std::FILE* KeyRecordFile() {
    static std::FILE* const file = [] {
        const char* path = std::getenv("KT_KEY_RECORD");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

// By its X window's number, as the X tools write it.
std::string WindowText(const QWindow* window) {
    if (!window)
        return "no window";
    return std::to_string(window->winId()) + " \"" + window->title().toStdString() + "\"";
}

// The popup open now, which takes the keys whichever window they reach.
std::string PopupText() {
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->windowHandle() ? " (popup " + WindowText(popup->windowHandle()) + " open)" : "";
}

// The record now: each key by the code it is kept under.
std::string RecordText() {
    std::vector<unsigned> down, held;
    for (const auto& [key, virtualKey] : Input().keysDown)
        down.push_back(key);
    for (const quint32 key : Input().heldAtOpen)
        held.push_back(key);
    std::sort(down.begin(), down.end());
    std::sort(held.begin(), held.end());
    const auto list = [](const std::vector<unsigned>& keys) {
        std::string text;
        for (const unsigned key : keys)
            text += (text.empty() ? "" : " ") + std::to_string(key);
        return "{" + text + "}";
    };
    return "down " + list(down) + " held " + list(held);
}

void WriteLine(const std::string& line) {
    static const auto start = std::chrono::steady_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::fprintf(KeyRecordFile(), "%8lld %s\n", static_cast<long long>(ms), line.c_str());
    std::fflush(KeyRecordFile());
}

// Each key event as a window of the program takes it, with the record as
// the event comes (the next line shows what it left); and each click.
class KeyEventTrace final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->isWindowType())
            return false;
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
            // The clicks too: a key's way often follows a click's (a menu
            // opened by its button).
            const auto& mouse = *static_cast<QMouseEvent*>(e);
            const QPoint at = mouse.position().toPoint();
            WriteLine(std::string(e->type() == QEvent::MouseButtonPress ? "mouse press" : "mouse release") +
                      " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " to " +
                      WindowText(static_cast<QWindow*>(watched)) + PopupText());
            return false;
        }
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        const auto& key = *static_cast<QKeyEvent*>(e);
        const char* kind = key.type() == QEvent::KeyRelease ? "release"
                           : key.isAutoRepeat()             ? "repeat"
                                                            : "press";
        const std::string event = std::string(kind) + " " + QKeySequence(key.key()).toString().toStdString() +
                                  " (" + std::to_string(key.nativeScanCode()) + ")";
        WriteLine(event + " to " + WindowText(static_cast<QWindow*>(watched)) + PopupText() + "; " +
                  RecordText());
        // What it left, once it is done with (in the loop of what it opened,
        // if it opened one).
        QMetaObject::invokeMethod(
            this, [event] { WriteLine("after " + event + ": " + RecordText()); }, Qt::QueuedConnection);
        return false;
    }
};

void WatchKeysForTheRecord() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!KeyRecordFile() || !app)
        return;
    // Installed once the program runs, after the filters of the layer's
    // own: the filter installed last sees an event first, as it comes.
    QMetaObject::invokeMethod(
        app, [app] { app->installEventFilter(new KeyEventTrace(app)); }, Qt::QueuedConnection);
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow* focus) {
        WriteLine("keyboard to " + WindowText(focus) + "; " + RecordText());
    });
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
        WriteLine(
            std::string(state == Qt::ApplicationActive ? "application active" : "application inactive") +
            "; " + RecordText());
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchKeysForTheRecord)

void TraceKeyRecord(const char* what) {
    if (KeyRecordFile())
        WriteLine(std::string(what) + "; " + RecordText());
}

} // namespace platform::win
