#pragma once

// The text of a single-line edit with its selection and its one step of
// undo, apart from any window.  The selection runs from the anchor to the
// caret, its active end.  The changes a user makes (typing, deleting,
// pasting) answer whether the text changed.  Characters typed one after the
// other make one step of undo, as do BackSpaces or Deletes in a row, or the
// characters of one paste; moving the caret or EndRun ends such a run.  An
// undo puts back the text and selection from before the last step, and a
// second undo takes that back.

#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

namespace platform::win {

class EditLine {
public:
    const QString& Text() const { return m_text; }
    int Caret() const { return m_caret; }
    int Anchor() const { return m_anchor; }
    int SelStart() const { return std::min(m_caret, m_anchor); }
    int SelEnd() const { return std::max(m_caret, m_anchor); }
    bool HasSelection() const { return m_caret != m_anchor; }
    QString Selected() const { return m_text.mid(SelStart(), SelEnd() - SelStart()); }

    // The program's text: the caret goes to its end, nothing is left to undo.
    void SetText(const QString& text);
    // Both ends clamped to the text.
    void Select(int anchor, int caret);
    // The caret to `to`; `extend` keeps the anchor, else the selection ends.
    void MoveCaret(int to, bool extend) { Select(extend ? m_anchor : to, to); }

    // Where a move by word from `from` ends: the start of the word before,
    // or the start of the next word.
    int WordLeft(int from) const;
    int WordRight(int from) const;
    // The word (or run of spaces or of marks) that holds the character at
    // `index`.
    std::pair<int, int> WordAt(int index) const;

    // Each length counted in the bytes of the program's 8-bit code page.
    void SetLimit(int bytes) { m_limit = bytes; }
    int Limit() const { return m_limit; }

    // One typed character (a single unit, or a surrogate pair for one
    // outside the basic plane) in place of the selection; refused whole
    // when the text would pass the limit.
    bool Type(const QString& character);
    // The same for a character of a paste: those of one paste, up to the
    // next EndRun, are one step of undo.
    bool TypePasted(const QString& character);
    void EndRun() { m_run = Run::None; }
    // The selection, else the character before (BackSpace) or after
    // (Delete) the caret.
    bool BackSpace();
    bool Delete();
    bool DeleteSelection();
    bool Undo();
    bool CanUndo() const { return m_undo.has_value(); }

private:
    enum class Run { None, Typing, BackSpacing, Deleting, Pasting };
    struct Snapshot {
        QString text;
        int anchor = 0;
        int caret = 0;
    };
    bool Put(const QString& character, Run run);
    // Keeps what undo goes back to, unless the change continues the run.
    void Begin(Run run);
    void Replace(int start, int end, const QString& with);

    QString m_text;
    // The text's encoded length, kept as it changes: a paste measures each
    // of its characters against the limit.
    int m_bytes = 0;
    int m_caret = 0;
    int m_anchor = 0;
    int m_limit = 30000;
    Run m_run = Run::None;
    std::optional<Snapshot> m_undo;
};

// The bytes `text` takes in the program's 8-bit code page; a character that
// has none there counts two.
int EncodedLength(QStringView text);

} // namespace platform::win
