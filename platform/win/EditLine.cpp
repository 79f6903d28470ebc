/*
 * Holds a single-line edit's text, selection and one step of undo, measuring the text in code-page
 * bytes and finding word edges. Each change (Put, BackSpace, Delete, DeleteSelection) first calls
 * Begin, which keeps a Snapshot unless the change continues the same run. It then calls Replace,
 * which keeps m_bytes in step with m_text and leaves the caret after the new text. Undo swaps the
 * Snapshot with the current state, so a second Undo restores the first one's change.
 */
#include "platform/win/EditLine.h"

#include "platform/sys/Gbk.h"

#include <algorithm>

namespace platform::win {

namespace {

// Each UTF-16 unit on its own, so a text's length is the sum of its units'.
int EncodedLength(QChar c) {
    // ASCII units count one byte without asking the code page.
    if (c.unicode() < 0x80)
        return 1;
    // A unit the code page measures counts what GbkLength reports; any other counts two.
    if (const auto gbk = platform::GbkLength(QString(c).toStdString()))
        return int(*gbk);
    return 2;
}

} // namespace

// Sums per unit, e.g. "a" and one unmeasured unit give 1 + 2 = 3.
int EncodedLength(QStringView text) {
    int length = 0;
    for (const QChar c : text)
        length += EncodedLength(c);
    return length;
}

namespace {

// Words are runs of letters and digits; spaces and runs of other marks part
// them, so a move by word stops at each part of a path or a number's unit.
enum class Kind { Space, Word, Mark };

Kind KindOf(QChar c) {
    if (c.isSpace())
        return Kind::Space;
    // The underscore counts as a letter, so an identifier moves as one word.
    if (c.isLetterOrNumber() || c == u'_')
        return Kind::Word;
    return Kind::Mark;
}

} // namespace

void EditLine::SetText(const QString& text) {
    m_text = text;
    m_bytes = EncodedLength(m_text);
    m_caret = m_anchor = int(m_text.size());
    m_run = Run::None;
    m_undo.reset();
}

void EditLine::Select(int anchor, int caret) {
    const int n = int(m_text.size());
    m_anchor = std::clamp(anchor, 0, n);
    m_caret = std::clamp(caret, 0, n);
    m_run = Run::None;
}

// In "foo  bar", from 8 this returns 5; from 5 it skips the spaces to 3, then the word to 0.
int EditLine::WordLeft(int from) const {
    int i = std::clamp(from, 0, int(m_text.size()));
    while (i > 0 && KindOf(m_text[i - 1]) == Kind::Space)
        --i;
    if (i == 0)
        return 0;
    const Kind kind = KindOf(m_text[i - 1]);
    while (i > 0 && KindOf(m_text[i - 1]) == kind)
        --i;
    return i;
}

// In "foo  bar", from 0 this passes "foo" to 3, then the spaces to 5.
int EditLine::WordRight(int from) const {
    const int n = int(m_text.size());
    int i = std::clamp(from, 0, n);
    if (i < n && KindOf(m_text[i]) != Kind::Space) {
        const Kind kind = KindOf(m_text[i]);
        while (i < n && KindOf(m_text[i]) == kind)
            ++i;
    }
    while (i < n && KindOf(m_text[i]) == Kind::Space)
        ++i;
    return i;
}

std::pair<int, int> EditLine::WordAt(int index) const {
    const int n = int(m_text.size());
    if (n == 0)
        return {0, 0};
    // An index at or past the end clamps to the last character, so its run is returned.
    const int at = std::clamp(index, 0, n - 1);
    const Kind kind = KindOf(m_text[at]);
    int start = at, end = at + 1;
    while (start > 0 && KindOf(m_text[start - 1]) == kind)
        --start;
    while (end < n && KindOf(m_text[end]) == kind)
        ++end;
    return {start, end};
}

bool EditLine::Type(const QString& character) {
    return Put(character, Run::Typing);
}

bool EditLine::TypePasted(const QString& character) {
    return Put(character, Run::Pasting);
}

bool EditLine::Put(const QString& character, Run run) {
    // The selection's bytes are freed first: with limit 10, 10 bytes held and 2 selected, a 1-byte
    // character gives 8 + 1 = 9 and is taken.
    const int kept = m_bytes - EncodedLength(QStringView(m_text).mid(SelStart(), SelEnd() - SelStart()));
    if (kept + EncodedLength(character) > m_limit)
        return false;
    Begin(HasSelection() && run == Run::Typing ? Run::None : run);
    Replace(SelStart(), SelEnd(), character);
    m_run = run;
    return true;
}

bool EditLine::BackSpace() {
    if (HasSelection())
        return DeleteSelection();
    if (m_caret == 0)
        return false;
    Begin(Run::BackSpacing);
    Replace(m_caret - 1, m_caret, {});
    return true;
}

bool EditLine::Delete() {
    if (HasSelection())
        return DeleteSelection();
    if (m_caret >= int(m_text.size()))
        return false;
    Begin(Run::Deleting);
    Replace(m_caret, m_caret + 1, {});
    return true;
}

bool EditLine::DeleteSelection() {
    if (!HasSelection())
        return false;
    Begin(Run::None);
    Replace(SelStart(), SelEnd(), {});
    return true;
}

bool EditLine::Undo() {
    if (!m_undo)
        return false;
    // Current state becomes the new undo, so undoing twice restores the change.
    Snapshot now{m_text, m_anchor, m_caret};
    m_text = m_undo->text;
    m_bytes = EncodedLength(m_text);
    m_anchor = m_undo->anchor;
    m_caret = m_undo->caret;
    m_undo = std::move(now);
    m_run = Run::None;
    return true;
}

void EditLine::Begin(Run run) {
    // A change of the same kind as the running one keeps the older Snapshot, so undo goes back to
    // before the run's first change.
    if (run == Run::None || run != m_run)
        m_undo = Snapshot{m_text, m_anchor, m_caret};
    m_run = run;
}

void EditLine::Replace(int start, int end, const QString& with) {
    // Measured before the replace, while the old span is still in m_text.
    m_bytes += EncodedLength(with) - EncodedLength(QStringView(m_text).mid(start, end - start));
    m_text.replace(start, end - start, with);
    m_caret = m_anchor = start + int(with.size());
}

} // namespace platform::win
