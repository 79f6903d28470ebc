#include "platform/win/EditLine.h"

#include "platform/sys/Gbk.h"

#include <algorithm>

namespace platform::win {

namespace {

// Each UTF-16 unit on its own, so a text's length is the sum of its units'.
int EncodedLength(QChar c) {
    if (c.unicode() < 0x80)
        return 1;
    if (const auto gbk = platform::GbkLength(QString(c).toStdString()))
        return int(*gbk);
    return 2;
}

} // namespace

int EncodedLength(const QString& text) {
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
    if (c.isLetterOrNumber() || c == u'_')
        return Kind::Word;
    return Kind::Mark;
}

} // namespace

void EditLine::SetText(const QString& text) {
    m_text = text;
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
    const int kept = EncodedLength(m_text) - EncodedLength(Selected());
    if (kept + EncodedLength(character) > m_limit)
        return false;
    Begin(HasSelection() ? Run::None : Run::Typing);
    Replace(SelStart(), SelEnd(), character);
    m_run = Run::Typing;
    return true;
}

bool EditLine::Insert(const QString& text) {
    const int room = m_limit - (EncodedLength(m_text) - EncodedLength(Selected()));
    // The longest start that fits, measured as it grows: a long paste into
    // a short box costs no more than the part kept.
    qsizetype kept = 0;
    for (int used = 0; kept < text.size(); ++kept) {
        used += EncodedLength(text[kept]);
        if (used > room)
            break;
    }
    // A character outside the basic plane goes whole or not at all.
    if (kept > 0 && kept < text.size() && text[kept - 1].isHighSurrogate() && text[kept].isLowSurrogate())
        --kept;
    const QString inserted = text.left(kept);
    if (inserted.isEmpty() && !HasSelection())
        return false;
    Begin(Run::None);
    Replace(SelStart(), SelEnd(), inserted);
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
    Snapshot now{m_text, m_anchor, m_caret};
    m_text = m_undo->text;
    m_anchor = m_undo->anchor;
    m_caret = m_undo->caret;
    m_undo = std::move(now);
    m_run = Run::None;
    return true;
}

void EditLine::Begin(Run run) {
    if (run == Run::None || run != m_run)
        m_undo = Snapshot{m_text, m_anchor, m_caret};
    m_run = run;
}

void EditLine::Replace(int start, int end, const QString& with) {
    m_text.replace(start, end - start, with);
    m_caret = m_anchor = start + int(with.size());
}

} // namespace platform::win
