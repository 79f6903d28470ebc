#pragma once

// A clipboard of the test's own, installed for its lifetime: it holds
// "clip" until something puts text there.

#include "platform/win/Clipboard.h"

namespace apptest {

class TestClipboard final : public platform::win::Clipboard {
public:
    TestClipboard() { m_previous = platform::win::InstallClipboard(this); }
    ~TestClipboard() override { platform::win::InstallClipboard(m_previous); }
    TestClipboard(const TestClipboard&) = delete;
    TestClipboard& operator=(const TestClipboard&) = delete;

    void SetText(const CString& t) override { text = t; }
    CString Text() const override { return text; }

    CString text = "clip";

private:
    platform::win::Clipboard* m_previous = nullptr;
};

} // namespace apptest
