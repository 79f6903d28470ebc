// Typing as a person types: Qt's key events on the program's real edits and
// on the preset grid, through the window layer's translation of keys.  What
// each key does to the text, the selection and the clipboard, and a preset
// name edited with BackSpace and Delete reaching the processor without a
// control byte.

#include "app/ProgramDlg.h"
#include "app/SaveDlg.h"
#include "model/DataDefine.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/EditSight.h"
#include "tests/app/QtInput.h"
#include "tests/app/ShellFixture.h"
#include "tests/app/TestClipboard.h"

#include <QMenu>
#include <QTimer>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using apptest::Press;
using apptest::Stroke;
using apptest::TypeText;

class Typing : public apptest::AppFixture {
protected:
    using Step = std::function<void(CDialog&)>;

    void Command(UINT command) { View()->SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); }
    // The preset dialog in `mode` (its menu command), `step` run in it; the
    // dialog is closed after the step.
    void InPresets(UINT command, const Step& step) {
        apptest::WhenOpen<CProgramDlg>([step](CProgramDlg& presets) {
            step(presets);
            presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        Command(command);
        Pump();
    }
    // The name prompt the save action opens over the preset dialog, on the
    // preset in `row`; closed after the step, whatever the step found.
    void InNamePrompt(int row, const std::function<void(CSaveDlg&)>& step) {
        InPresets(721, [row, step](CDialog& d) {
            auto& presets = dynamic_cast<CProgramDlg&>(d);
            ClickCell(presets, row);
            apptest::WhenOpen<CSaveDlg>([step](CSaveDlg& prompt) {
                step(prompt);
                prompt.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
            presets.SendMessage(WM_COMMAND, MAKEWPARAM(2727, BN_CLICKED), 0);
        });
    }
    static void ClickCell(CProgramDlg& presets, int row) {
        CRect cell;
        ASSERT_TRUE(presets.m_grid.GetCellRect(row, 1, &cell));
        apptest::ClickAt(presets.m_grid, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
    }
    static int Caret(CEdit& edit) {
        int start = 0, end = 0;
        edit.GetSel(start, end);
        return start == end ? start : -1;
    }
};

// What a row of keys does to a text typed into the empty edit (the caret
// at its end, the clipboard holding `held`, the edit's own limit unless the
// row has one): the text, the selection and the clipboard after it.  A key
// of text kText types the row's `typed`.
constexpr auto kText = Qt::Key_unknown;
struct EditCase {
    const char* keys;
    const char* start;
    std::vector<Stroke> strokes;
    const char* text;
    int selStart;
    int selEnd;
    const char* clipboard = "clip";
    const char* typed = "";
    const char* held = "clip";
    UINT limit = 0; // bytes
};

// A text far longer than any limit, of digits, which both edits take.
const char* LongPaste() {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < 10000; ++i)
            t += "1234567890";
        return t;
    }();
    return text.c_str();
}

const std::vector<EditCase>& EditCases() {
    constexpr auto shift = Qt::ShiftModifier;
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto alt = Qt::AltModifier;
    const Stroke left{Qt::Key_Left}, right{Qt::Key_Right}, home{Qt::Key_Home}, end{Qt::Key_End};
    const Stroke shiftLeft{Qt::Key_Left, shift}, shiftRight{Qt::Key_Right, shift};
    const Stroke all{Qt::Key_A, ctrl}, copy{Qt::Key_C, ctrl}, cut{Qt::Key_X, ctrl}, paste{Qt::Key_V, ctrl},
        undo{Qt::Key_Z, ctrl};
    static const std::vector<EditCase> cases = {
        {"BackSpace", "45", {{Qt::Key_Backspace}}, "4", 1, 1},
        {"Left Delete", "45", {left, {Qt::Key_Delete}}, "4", 1, 1},
        {"Left BackSpace", "45", {left, {Qt::Key_Backspace}}, "5", 0, 0},
        {"Home Delete", "45", {home, {Qt::Key_Delete}}, "5", 0, 0},
        {"Home BackSpace", "45", {home, {Qt::Key_Backspace}}, "45", 0, 0},
        {"Home End Delete", "45", {home, end, {Qt::Key_Delete}}, "45", 2, 2},
        {"BackSpace x3", "45", {{Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Backspace}}, "", 0, 0},
        {"Home Delete x3", "45", {home, {Qt::Key_Delete}, {Qt::Key_Delete}, {Qt::Key_Delete}}, "", 0, 0},
        {"Left 7", "45", {left, {kText}}, "475", 2, 2, "clip", "7"},
        // Tab moves the focus on: the dialog keys' own tests.
        {"keys that type nothing", "45", {{Qt::Key_B, ctrl}, {Qt::Key_F2}, {Qt::Key_Insert}}, "45", 2, 2},
        // Shift extends the selection; without it an arrow ends the
        // selection at its own side.
        {"End Shift+Left x2 y", "Bas", {end, shiftLeft, shiftLeft, {kText}}, "By", 2, 2, "clip", "y"},
        {"Shift+Home", "Bas", {{Qt::Key_Home, shift}}, "Bas", 0, 3},
        {"Home Shift+End", "Bas", {home, {Qt::Key_End, shift}}, "Bas", 0, 3},
        {"Shift+Left x2 Shift+Right", "Bas", {shiftLeft, shiftLeft, shiftRight}, "Bas", 2, 3},
        {"Shift+Left x2 Left", "Bas", {shiftLeft, shiftLeft, left}, "Bas", 1, 1},
        {"Home Shift+Right x2 Right", "Bas", {home, shiftRight, shiftRight, right}, "Bas", 2, 2},
        {"Shift+Home Delete", "Bas", {{Qt::Key_Home, shift}, {Qt::Key_Delete}}, "", 0, 0},
        // By word.
        {"Ctrl+Left", "Bass 12", {{Qt::Key_Left, ctrl}}, "Bass 12", 5, 5},
        {"Ctrl+Left x2", "Bass 12", {{Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl}}, "Bass 12", 0, 0},
        {"Home Ctrl+Right", "Bass 12", {home, {Qt::Key_Right, ctrl}}, "Bass 12", 5, 5},
        {"Ctrl+Shift+Left", "Bass 12", {{Qt::Key_Left, ctrl | shift}}, "Bass 12", 5, 7},
        {"Home Ctrl+Shift+Right x2",
         "Bass 12",
         {home, {Qt::Key_Right, ctrl | shift}, {Qt::Key_Right, ctrl | shift}},
         "Bass 12",
         0,
         7},
        // Select all and the clipboard.
        {"Ctrl+A", "Bas", {all}, "Bas", 0, 3},
        {"Ctrl+A y", "Bas", {all, {kText}}, "y", 1, 1, "clip", "y"},
        {"Ctrl+A Ctrl+C", "Bas", {all, copy}, "Bas", 0, 3, "Bas"},
        {"Ctrl+C without a selection", "Bas", {copy}, "Bas", 3, 3},
        {"Home Shift+Right Ctrl+Insert", "Bas", {home, shiftRight, {Qt::Key_Insert, ctrl}}, "Bas", 0, 1, "B"},
        {"Shift+Left x2 Ctrl+X", "Bas", {shiftLeft, shiftLeft, cut}, "B", 1, 1, "as"},
        {"Shift+Home Shift+Delete", "Bas", {{Qt::Key_Home, shift}, {Qt::Key_Delete, shift}}, "", 0, 0, "Bas"},
        {"Ctrl+V", "Bas", {paste}, "Basclip", 7, 7},
        {"Home Shift+Insert", "Bas", {home, {Qt::Key_Insert, shift}}, "clipBas", 4, 4},
        {"Ctrl+A Ctrl+V", "Bas", {all, paste}, "clip", 4, 4},
        // Undo takes back the last change, a second undo takes it back in.
        {"Ctrl+Z", "Bas", {undo}, "", 0, 0},
        {"Ctrl+Z x2", "Bas", {undo, undo}, "Bas", 3, 3},
        {"Left x2 BackSpace Ctrl+Z", "Bas", {left, left, {Qt::Key_Backspace}, undo}, "Bas", 1, 1},
        {"Ctrl+A Ctrl+X Ctrl+Z", "Bas", {all, cut, undo}, "Bas", 0, 3, "Bas"},
        {"Ctrl+V Ctrl+Z", "Bas", {paste, undo}, "Bas", 3, 3},
        {"Alt+BackSpace", "Bas", {{Qt::Key_Backspace, alt}}, "", 0, 0},
        {"Alt+BackSpace x2", "Bas", {{Qt::Key_Backspace, alt}, {Qt::Key_Backspace, alt}}, "Bas", 3, 3},
        // A paste keeps the start the limit leaves room for; a character
        // outside the basic plane, two units of text, is never cut in half.
        {"😀 typed with room for one byte", "ab", {{kText}}, "ab", 2, 2, "clip", "😀", "clip", 3},
        {"Ctrl+V of a long text", "Bas", {paste}, "Bas1234", 7, 7, LongPaste(), "", LongPaste(), 7},
        // Alt makes a key a system key: it moves and deletes nothing.
        {"Alt+Left Alt+Home Alt+y",
         "Bas",
         {{Qt::Key_Left, alt}, {Qt::Key_Home, alt}, {Qt::Key_Y, alt}},
         "Bas",
         3,
         3},
        {"Home Alt+Delete Alt+Shift+End",
         "Bas",
         {home, {Qt::Key_Delete, alt}, {Qt::Key_End, alt | shift}},
         "Bas",
         0,
         0},
    };
    return cases;
}

void RunEditCases(CEdit& edit, UINT limit) {
    apptest::TestClipboard clipboard;
    for (const EditCase& c : EditCases()) {
        SCOPED_TRACE(c.keys);
        clipboard.text = c.held;
        edit.SetLimitText(c.limit ? c.limit : limit);
        edit.SetWindowText("");
        ASSERT_EQ(::GetFocus(), edit.GetSafeHwnd());
        TypeText(c.start);
        ASSERT_EQ(edit.GetWindowText(), c.start);
        for (const Stroke& s : c.strokes) {
            if (s.key == kText)
                TypeText(c.typed);
            else
                Press({s});
        }
        EXPECT_EQ(edit.GetWindowText(), c.text);
        int start = 0, end = 0;
        edit.GetSel(start, end);
        EXPECT_EQ(start, c.selStart);
        EXPECT_EQ(end, c.selEnd);
        EXPECT_EQ(clipboard.text, c.clipboard);
    }
}

TEST_F(Typing, EachKeyInABandValueAndThePresetNameEdit) {
    ASSERT_TRUE(Start());
    {
        SCOPED_TRACE("band frequency");
        CNumEdit& edit = View()->GetOutputPage().m_editFreq[4];
        apptest::ClickAt(edit, {5, 5});
        ASSERT_EQ(CWnd::GetFocus(), &edit);
        RunEditCases(edit, 0);
    }
    bool prompted = false;
    InNamePrompt(2, [&](CSaveDlg& prompt) {
        SCOPED_TRACE("preset name");
        prompted = true;
        RunEditCases(prompt.m_editName, CSaveDlg::kNameLimit);
        // A name takes single-byte characters only.
        prompt.m_editName.SetWindowText("");
        TypeText("a高b");
        EXPECT_EQ(prompt.m_editName.GetWindowText(), "ab");
        prompt.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_TRUE(prompted);
}

// A paste takes what typing the same characters takes, by each way to
// paste: the name refuses what GBK cannot store and double-byte characters
// alike, a band value anything beyond ASCII; control characters are keys.
// What the edit refused takes no room under the limit, and one undo takes
// the whole paste back.
TEST_F(Typing, APasteTakesWhatTypingTheSameCharactersTakes) {
    ASSERT_TRUE(Start());
    struct Way {
        const char* name;
        Stroke stroke;
        bool menu = false; // the stroke opens the edit's menu, whose Paste is picked
    };
    const Way ways[] = {{"Ctrl+V", {Qt::Key_V, Qt::ControlModifier}},
                        {"Shift+Insert", {Qt::Key_Insert, Qt::ShiftModifier}},
                        {"the edit's menu", {Qt::Key_F10, Qt::ShiftModifier}, true}};
    // After "ab", with room for 13 bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"xôy", "abxy"},
        {"Côte", "abCte"},
        {"Señor", "abSeor"},
        {"你好", "ab"},
        {"5°0\t0", "ab500"},
        {"😀7", "ab7"},
        {"ôôôô0123456789xyz", "ab0123456789x"},
    };
    const auto run = [&](CEdit& edit) {
        apptest::TestClipboard clipboard;
        edit.SetLimitText(CSaveDlg::kNameLimit);
        for (const Way& way : ways) {
            for (const auto& [pasted, text] : cases) {
                SCOPED_TRACE(std::string(way.name) + " of " + pasted);
                clipboard.text = pasted;
                edit.SetWindowText("");
                TypeText("ab");
                if (way.menu)
                    apptest::WhenMenuOpen([](QMenu& m) { QTest::keyClick(&m, Qt::Key_P); });
                Press({way.stroke});
                EXPECT_EQ(edit.GetWindowText(), text);
                // A paste that took nothing is no step: the undo would take
                // back the typing.
                if (edit.GetWindowText() != "ab") {
                    Press({{Qt::Key_Z, Qt::ControlModifier}});
                    EXPECT_EQ(edit.GetWindowText(), "ab") << "one undo takes the paste back";
                }
            }
        }
    };
    {
        SCOPED_TRACE("band frequency");
        CNumEdit& band = View()->GetOutputPage().m_editFreq[4];
        apptest::ClickAt(band, {5, 5});
        ASSERT_EQ(CWnd::GetFocus(), &band);
        run(band);
        Press({{Qt::Key_Escape}});
    }
    bool prompted = false;
    InNamePrompt(2, [&](CSaveDlg& prompt) {
        SCOPED_TRACE("preset name");
        prompted = true;
        ASSERT_EQ(CWnd::GetFocus(), &prompt.m_editName);
        run(prompt.m_editName);
    });
    EXPECT_TRUE(prompted);
}

// What a person sees of the edits they type in, in both languages: the
// selection a click makes in a strip's gain, a band value typed past the
// box's width, and the caret blinking in the name prompt.
TEST_F(Typing, TheFocusedEditsShowTheirSelectionAndCaretInBothLanguages) {
    ASSERT_TRUE(Start());
    // The ping thread's pause of a second would run the clock on by itself
    // and take the caret's ticks on that thread: held, only the test moves
    // the time and the caret blinks where it looks.
    clock->HoldSleepsFrom(1000);
    auto count = [](const QImage& look, int colour) {
        const COLORREF c = GetSysColor(colour);
        int n = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x)
                // Glyphs are smoothed at their edges: near the colour counts.
                n += std::abs(qRed(look.pixel(x, y)) - GetRValue(c)) < 48 &&
                     std::abs(qGreen(look.pixel(x, y)) - GetGValue(c)) < 48 &&
                     std::abs(qBlue(look.pixel(x, y)) - GetBValue(c)) < 48;
        return n;
    };
    for (int chinese : {0, 1}) {
        if (g_bChinese != chinese) {
            View()->SendMessage(WM_COMMAND, MAKEWPARAM(729, 0), 0);
            Pump();
        }
        ASSERT_EQ(g_bChinese, chinese);
        const QString language = chinese ? "zh" : "en";
        SCOPED_TRACE(language.toStdString());

        COutRoute_Dlg& strip = View()->GetStrip(0);
        strip.SetGain(0);
        Pump();
        CNumEdit& gain = strip.m_editGain;
        ASSERT_EQ(gain.GetWindowText(), chinese ? "关闭" : "OFF");
        apptest::ClickAt(gain, {5, 5});
        ASSERT_EQ(CWnd::GetFocus(), &gain);
        const QImage selected = apptest::LookAt(gain);
        EXPECT_GT(count(selected, COLOR_HIGHLIGHT), 0);
        EXPECT_GT(count(selected, COLOR_HIGHLIGHTTEXT), 0) << "the selected text";
        apptest::SaveZoomed(selected, 4, "edit_selection_" + language + ".png");

        CNumEdit& band = View()->GetOutputPage().m_editFreq[0];
        apptest::ClickAt(band, {5, 5});
        ASSERT_EQ(CWnd::GetFocus(), &band);
        EXPECT_EQ(count(apptest::LookAt(gain), COLOR_HIGHLIGHT), 0)
            << "the gain's selection went with its focus";
        for (const char* digit : {"1", "2", "9", "3", "4", "5"}) {
            const QImage before = apptest::LookAt(band);
            TypeText(digit);
            EXPECT_NE(apptest::LookAt(band), before) << "typing " << digit << " shows";
        }
        EXPECT_EQ(band.GetWindowText(), "129345");
        const QImage typed = apptest::LookAt(band);
        const QRect caret = apptest::Blink(band, *clock);
        EXPECT_TRUE(QRect(QPoint(), typed.size()).contains(caret)) << "the caret in the box";
        apptest::SaveZoomed(typed, 4, "edit_band_typed_" + language + ".png");
        Press({{Qt::Key_Escape}});

        bool prompted = false;
        InNamePrompt(2, [&](CSaveDlg& prompt) {
            prompted = true;
            CEdit& name = prompt.m_editName;
            name.SetWindowText("");
            TypeText("Bass");
            QImage lit;
            const QRect blink = apptest::Blink(name, *clock, &lit);
            ASSERT_FALSE(blink.isEmpty()) << "no caret blinks";
            EXPECT_FALSE(apptest::Blink(name, *clock).isEmpty()) << "and blinks on";
            Press({{Qt::Key_End}});
            EXPECT_EQ(apptest::LookAt(name), lit) << "lit at once after a key";
            EXPECT_TRUE(apptest::SavePicture(prompt.GetSafeHwnd(), "edit_name_caret_" + language + ".png"));
            prompt.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_TRUE(prompted);
    }
}

// The grid is read-only: typed keys change no cell; Delete asks whether the
// preset goes.
TEST_F(Typing, KeysOnThePresetGrid) {
    ASSERT_TRUE(Start());
    const std::array<const char*, kPresetCount> names = {"Club", "Lounge", "Front stage AB",
                                                         "",     "Party",  "Night"};
    for (int p = 0; p < kPresetCount; ++p)
        StringToBytesZ(g_PresetImages[p], kPresetNameSize, names[std::size_t(p)]);
    std::vector<CString> cells;
    std::vector<CString> afterDelete;
    std::size_t boxesBeforeDelete = 99;
    InPresets(720, [&](CDialog& d) {
        auto& presets = dynamic_cast<CProgramDlg&>(d);
        ClickCell(presets, 3);
        ASSERT_EQ(CWnd::GetFocus(), &presets.m_grid);
        TypeText("ab");
        Press({{Qt::Key_Backspace}, {Qt::Key_F2}, {Qt::Key_Insert}});
        for (int row = 1; row <= kPresetCount; ++row)
            cells.push_back(presets.m_grid.GetItemText(row, 1));
        EXPECT_EQ(presets.m_grid.GetFocusCell(), CGridCellID(3, 1));
        boxesBeforeDelete = boxes->Entries().size();
        Press({{Qt::Key_Delete}});
        for (int row = 1; row <= kPresetCount; ++row)
            afterDelete.push_back(presets.m_grid.GetItemText(row, 1));
    });
    EXPECT_EQ(cells, std::vector<CString>(names.begin(), names.end()));
    EXPECT_EQ(boxesBeforeDelete, 0u);
    ASSERT_EQ(boxes->Entries().size(), 1u);
    EXPECT_EQ(boxes->Entries()[0].text, "Are you delete No.3 preset?");
    // The box's answer was no: the cell is empty, the preset keeps its name.
    std::vector<CString> expected(names.begin(), names.end());
    expected[2] = "";
    EXPECT_EQ(afterDelete, expected);
    EXPECT_EQ(BytesToString(g_PresetImages[2], kPresetNameSize), "Front stage AB");
}

// Against the simulated processor on the in-process USB device.
class TypingThreaded : public Typing {
protected:
    void SetUp() override {
        Typing::SetUp();
        ping.Answer(true);
        processor.UpdateMemory([](sim::SimMemory& m) {
            const char* names[] = {"Club", "Lounge", "Stage", "", "Party", "Night"};
            for (int p = 1; p <= kPresetCount; ++p)
                StringToBytesZ(m.Image(p), kPresetNameSize, names[p - 1]);
        });
        backend->Bus().Plug();
    }
};

TEST_F(TypingThreaded, APresetNameEditedWithBackSpaceAndDeleteReachesTheProcessorClean) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([&] { return g_bOnline != 0 && View()->GetStrip(11).IsWindowVisible(); }));
    CString offered;
    InNamePrompt(2, [&](CSaveDlg& prompt) {
        offered = prompt.m_editName.GetWindowText();
        // The offered name goes key by key, a typing slip is mended.
        for (std::size_t i = 0; i < offered.size(); ++i)
            Press({{Qt::Key_Backspace}});
        TypeText("BBaxss");
        Press({{Qt::Key_Home},
               {Qt::Key_Delete},
               {Qt::Key_End},
               {Qt::Key_Left},
               {Qt::Key_Left},
               {Qt::Key_Backspace},
               {Qt::Key_Return}});
    });
    EXPECT_EQ(offered, "Lounge");
    std::array<BYTE, kPresetNameSize> expected{};
    std::memcpy(expected.data(), "Bass", 4);
    auto nameBytes = [](const BYTE* at) {
        std::array<BYTE, kPresetNameSize> bytes{};
        std::memcpy(bytes.data(), at, bytes.size());
        return bytes;
    };
    ASSERT_TRUE(PumpUntil([&] { return nameBytes(processor.Memory().Image(2)) == expected; }))
        << BytesToString(processor.Memory().Image(2), kPresetNameSize);
    EXPECT_TRUE(PumpUntil([&] { return processor.Memory().settings.currentPreset[0] == 2; }));
    EXPECT_EQ(nameBytes(processor.Memory().live.data()), expected);
    EXPECT_TRUE(boxes->Entries().empty());
}

// A name pasted with characters GBK cannot store is stored as typing it
// would have left it, by each way to paste: nothing is refused at OK and
// the name is not lost.
TEST_F(TypingThreaded, APastedNameReachesTheProcessor) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([&] { return g_bOnline != 0 && View()->GetStrip(11).IsWindowVisible(); }));
    apptest::TestClipboard clipboard;
    struct Case {
        int row;
        std::vector<Stroke> strokes;
        const char* pasted;
        const char* stored;
    };
    const Case cases[] = {
        {1, {{Qt::Key_V, Qt::ControlModifier}}, "xôy", "abxy"},
        {2, {{Qt::Key_Insert, Qt::ShiftModifier}}, "Côte你好", "abCte"},
        {3, {{Qt::Key_F10, Qt::ShiftModifier}}, "Señor", "abSeor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        clipboard.text = c.pasted;
        InNamePrompt(c.row, [&](CSaveDlg&) {
            TypeText("ab");
            if (c.strokes[0].key == Qt::Key_F10)
                apptest::WhenMenuOpen([](QMenu& m) { QTest::keyClick(&m, Qt::Key_P); });
            Press(c.strokes);
            Press({{Qt::Key_Return}});
        });
        std::array<BYTE, kPresetNameSize> expected{};
        std::memcpy(expected.data(), c.stored, std::strlen(c.stored));
        const BYTE* image = processor.Memory().Image(c.row);
        EXPECT_TRUE(PumpUntil([&] {
            std::array<BYTE, kPresetNameSize> bytes{};
            std::memcpy(bytes.data(), processor.Memory().Image(c.row), bytes.size());
            return bytes == expected;
        })) << BytesToString(image, kPresetNameSize);
        EXPECT_TRUE(boxes->Entries().empty()) << boxes->Entries()[0].text;
    }
}

} // namespace
