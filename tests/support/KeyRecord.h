#pragma once

// The record of the keys a program run by a test writes as it changes
// (platform/win/KeyRecordTrace.h): each key event its windows took, where
// the keyboard went, and what the program counted as down and as held since
// an opening after each.  Read for a failure's message: it tells whether a
// key reached the window it was meant for and whether the program ignored
// it as held.

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace testsupport {

class KeyRecord {
public:
    // Makes the program run with `env` write its record here; every
    // program run so writes after the one before.
    void AskOf(QProcessEnvironment& env) const { env.insert("KT_KEY_RECORD", m_path); }

    // Where the record ends now: Since() reads what comes after.
    qint64 Mark() const { return QFileInfo(m_path).size(); }
    QString Since(qint64 mark) const {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(mark))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    // The window (its X number) the first press of `key` after `mark`
    // reached, as the program took it; empty before any.
    QString FirstTaker(qint64 mark, const QString& key) const {
        const QString press = " press " + key + " (";
        for (const QString& line : Since(mark).split('\n'))
            if (const qsizetype at = line.indexOf(press); at >= 0)
                return line.mid(line.indexOf(" to ", at) + 4).section(' ', 0, 0);
        return {};
    }

    // Its last `count` lines, for a failure's message.
    std::string Tail(int count = 40) const {
        const QStringList lines = Since(0).split('\n', Qt::SkipEmptyParts);
        if (lines.isEmpty())
            return "the program's key record is empty";
        return "the program's key record, last lines:\n" +
               lines.mid(lines.size() - count).join('\n').toStdString();
    }

private:
    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath("keys");
};

} // namespace testsupport
