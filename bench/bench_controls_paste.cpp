// A long text pasted into a single-line edit whose limit keeps only its
// start: the file path of the firmware dialog and a short value box, with
// text of single-byte letters and of double-byte Chinese characters.  The
// edit's line alone taking the characters one by one as a paste types them,
// and a real edit taking the clipboard's text through its own WM_CHAR.

#include "bench/BenchApplication.h"
#include "platform/win/Dialog.h"
#include "platform/win/Edit.h"
#include "platform/win/EditLine.h"
#include "tests/app/TestClipboard.h"
#include "tests/controls/TestResources.h"

#include <benchmark/benchmark.h>

namespace {

QString Pasted(int length, bool chinese) {
    const QString letters = chinese ? QString::fromUtf8("固件升级文件路径名称") : QString("firmwarepath");
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += letters[i % letters.size()];
    return text;
}

void BM_PasteIntoLimitedLine(benchmark::State& state) {
    const QString pasted = Pasted(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        platform::win::EditLine line;
        line.SetLimit(int(state.range(2)));
        line.SetText("ab");
        for (const QChar c : pasted)
            if (!line.TypePasted(QString(c)))
                break;
        benchmark::DoNotOptimize(line.Text());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PasteIntoLimitedLine)
    ->ArgNames({"chars", "chinese", "limit"})
    ->ArgsProduct({{100000}, {0, 1}, {7, 260}})
    ->Unit(benchmark::kMicrosecond);

class PasteDialog final : public CDialog {
public:
    CEdit edit;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1000, edit); }
};

void BM_PasteIntoLimitedEdit(benchmark::State& state) {
    EnsureBenchApplication();
    TestResources res;
    res.AddDialog(902,
                  "DIALOG 902 0 0 200 40\n"
                  "CONTROL 1000 Edit WS_VISIBLE|WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL 10 10 180 12 \"\"\n");
    PasteDialog dialog;
    dialog.Create(902);
    dialog.edit.SetLimitText(UINT(state.range(2)));
    apptest::TestClipboard clipboard;
    clipboard.text = Pasted(int(state.range(0)), state.range(1) != 0).toStdString();
    for (auto _ : state) {
        dialog.edit.SetWindowText("ab");
        dialog.edit.SetSel(2, 2);
        dialog.edit.Paste();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PasteIntoLimitedEdit)
    ->ArgNames({"chars", "chinese", "limit"})
    ->ArgsProduct({{100000}, {0, 1}, {7, 260}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
