#include "platform/win/WinApp.h"

#include "platform/sys/MessageQueue.h"
#include "platform/win/DetectableAutoRepeat.h"
#include "platform/win/WindowSystem.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

CWinApp* s_app = nullptr;

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

CWinApp::CWinApp() {
    s_app = this;
}

CWinApp::~CWinApp() {
    if (s_app == this)
        s_app = nullptr;
}

int CWinApp::Run(int argc, char** argv) {
    CString why;
    if (!platform::win::HasDisplay(&why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    m_lpCmdLine = platform::win::JoinCommandLine(argc - 1, argv + 1);
    // Chosen for this process only: what it starts (the help viewer) picks
    // its own platform as usual.
    const char* defaultPlatform = platform::win::PlatformToChoose(
        std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (defaultPlatform)
        qputenv("QT_QPA_PLATFORM", defaultPlatform);
    QApplication app(argc, argv);
    if (defaultPlatform)
        qunsetenv("QT_QPA_PLATFORM");
    // A held key must reach the windows as presses and one release at its
    // end, however late the program reads the server's events.
    platform::win::AskForDetectableAutoRepeat();
    // Numbers are written and read the same way whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    platform::AttachQueueToEventLoop();
    if (!InitInstance())
        return ExitInstance();
    m_running = true;
    const int code = QApplication::exec();
    m_running = false;
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

CWinApp* AfxGetApp() {
    return s_app;
}

// Qt keeps a quit until its loop is next entered: one asked for while Run's
// loop does not run (the main window going as the program ends after it)
// would end every loop the thread enters afterwards, a menu's or a file
// chooser's, at once.
void AfxPostQuitMessage(int exitCode) {
    if (s_app && s_app->m_running)
        QCoreApplication::exit(exitCode);
}

namespace platform::win {

bool HasDisplay(CString* why) {
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))
        return true;
    if (why)
        *why =
            "No display: neither DISPLAY nor WAYLAND_DISPLAY is set. Run the program in a desktop session, "
            "or without one under a virtual display, e.g. xvfb-run -a bash scripts/run.sh";
    return false;
}

CString JoinCommandLine(int argc, char** argv) {
    CString line;
    for (int i = 0; i < argc; ++i) {
        if (i)
            line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace platform::win
