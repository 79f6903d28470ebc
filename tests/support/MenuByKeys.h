#pragma once

// A menu of the program on an X server chosen from by keys, as a user does
// it: opened by a click on its button, its item reached by Down keys and
// taken by Return.  Each step is waited for and checked, and a failure says
// which step failed, which window had the X focus, and what the program's
// key record held.

#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyRecord.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/Xvfb.h"

#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class MenuByKeys {
public:
    // The program of process `pid` on the server of `env`; `record` is the
    // key record it writes, or none.
    MenuByKeys(const QProcessEnvironment& env, qint64 pid, const KeyRecord* record = nullptr)
        : m_env(env), m_windows(env, pid), m_record(record) {}

    // The menu of the button at `at` in `window` opened, `downs` Down keys
    // and Return pressed in it.
    ::testing::AssertionResult Choose(const QString& window, QPoint at, int downs) {
        QString menu;
        if (auto opened = Open(window, at, &menu); !opened)
            return opened;
        if (auto moved = Down(menu, downs); !moved)
            return moved;
        return Take(menu);
    }

    // Opens the menu: a click on its button, then a window of the program's
    // shown that was not, which the program holds once it has taken what
    // came before.  `*menu` is that window.
    ::testing::AssertionResult Open(const QString& window, QPoint at, QString* menu) {
        const QStringList before = m_windows.Shown();
        if (!Xdotool(m_env, {"mousemove", "--window", window, QString::number(at.x()),
                             QString::number(at.y()), "click", "1"}))
            return Failed("the click on the menu's button: xdotool failed");
        if (!WaitFor([&] {
                for (const QString& w : m_windows.Shown())
                    if (!before.contains(w))
                        return !(*menu = w).isEmpty();
                return false;
            }))
            return Failed("the menu: none showed after the click on its button");
        // Keys sent before the program holds the menu reach the window
        // under it.
        if (!CaughtUp(m_env, *menu))
            return Failed("the menu: it went, or the program never answered, before any key");
        // The pointer leaves once the program has taken the click, so that
        // no item is chosen by its hovering.  Not sooner: under load the
        // program got the click's release where the pointer had gone, and
        // the button, released outside itself, opened nothing.
        if (!Xdotool(m_env, {"mousemove", "0", "0"}))
            return Failed("the pointer's leaving: xdotool failed");
        return ::testing::AssertionSuccess();
    }

    // `downs` Down keys pressed in the open `menu`; each must reach it.
    ::testing::AssertionResult Down(const QString& menu, int downs) {
        if (downs == 0)
            return ::testing::AssertionSuccess();
        const qint64 mark = m_record ? m_record->Mark() : 0;
        QStringList keys{"key"};
        for (int i = 0; i < downs; ++i)
            keys << "Down";
        if (!Xdotool(m_env, keys))
            return Failed("the Down keys: xdotool failed");
        if (!CaughtUp(m_env, menu))
            return Failed("the Down keys: the menu went, or the program never answered, after them");
        if (m_record) {
            int taken = 0;
            for (const QString& line : m_record->Since(mark).split('\n'))
                taken += line.contains(" press Down (") && line.contains("(popup " + menu + " ");
            if (taken != downs)
                return Failed("the Down keys: the menu took " + std::to_string(taken) + " of " +
                              std::to_string(downs));
        }
        return ::testing::AssertionSuccess();
    }

    // `key` (Return) pressed in `menu`, which must close at it.
    ::testing::AssertionResult Take(const QString& menu, const QString& key = "Return") {
        if (!Xdotool(m_env, {"key", key}))
            return Failed("the " + key.toStdString() + " key: xdotool failed");
        // Once the program has taken the key the menu has closed: the
        // server has unmapped it before the program's answer.
        if (CaughtUp(m_env, menu) && m_windows.Shown().contains(menu))
            return Failed("the " + key.toStdString() + " key: the menu stays open once the program took it");
        return ::testing::AssertionSuccess();
    }

    // The window of the program, none of `before`, that takes the X focus;
    // empty when none did.
    QString NewFocus(const QStringList& before) {
        QString dialog;
        WaitFor([&] {
            const QString focus = m_windows.Focus();
            if (!before.contains(focus) && m_windows.Shown().contains(focus))
                dialog = focus;
            return !dialog.isEmpty();
        });
        return dialog;
    }

    // The program's windows, as the steps find them.
    const ProgramWindows& Windows() const { return m_windows; }

    // Where the X focus is, what the program shows, and its key record,
    // for a failure's message.
    std::string Where() const {
        return m_windows.Describe() + "\n" + (m_record ? m_record->Tail() : std::string("no key record"));
    }

private:
    ::testing::AssertionResult Failed(const std::string& step) const {
        return ::testing::AssertionFailure() << "step failed: " << step << "\n" << Where();
    }

    QProcessEnvironment m_env;
    ProgramWindows m_windows;
    const KeyRecord* m_record;
};

} // namespace testsupport
