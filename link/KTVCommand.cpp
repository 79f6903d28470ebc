/*
 * Wraps the send queue so that each queue operation runs under the send lock g_csSend, and resets
 * the receiver's hunting state. ClearCommands empties the queue and resets the receiver together.
 * DropUnparsed counts and discards whatever the receiver held, so that none of it is read as the
 * answer to the frame about to go out.
 */
#include "link/KTVCommand.h"

#include "model/Globals.h"

#include <cstring>
#include <mutex>

void CKTVCommand::AddCommand(std::unique_ptr<CSendData> frame) {
    if (!frame)
        return;
    std::lock_guard lock(g_csSend);
    m_SendQueue.Add(std::move(frame));
}

CSendData* CKTVCommand::GetCurrentCommand() {
    std::lock_guard lock(g_csSend);
    return m_SendQueue.GetHead();
}

int CKTVCommand::GetCommandCount() {
    std::lock_guard lock(g_csSend);
    return m_SendQueue.GetSize();
}

bool CKTVCommand::HoldsBatch(unsigned batch) {
    std::lock_guard lock(g_csSend);
    return m_SendQueue.Holds(batch);
}

void CKTVCommand::PopCommand() {
    std::lock_guard lock(g_csSend);
    if (!m_SendQueue.GetHead())
        return;
    m_SendQueue.RemoveHead();
    // The comm flags are cleared only when a frame was actually removed, so popping an empty queue
    // leaves them as they are.
    ClearCommFlags();
}

void CKTVCommand::RewindCurrentCommand() {
    std::lock_guard lock(g_csSend);
    if (auto* head = m_SendQueue.GetHead())
        head->RewindChunks();
}

void CKTVCommand::ClearCommands() {
    std::lock_guard lock(g_csSend);
    m_SendQueue.RemoveAll();
    ResetReceiver();
}

void CKTVCommand::ResetReceiver() {
    m_nPreambleCount = 0;
    m_nByteCount = 0;
    m_bSynchronised = 0;
    m_nCarryCount = 0;
    std::memset(m_FrameBuf, 0, kResetZeroBytes);
}

int CKTVCommand::DropUnparsed() {
    // Collected bytes count only once synchronised, since m_nByteCount holds no frame while
    // hunting. For example, 5 carried bytes and 2 preamble bytes while hunting give 7.
    const int dropped = m_nCarryCount + (m_bSynchronised ? m_nByteCount : 0) + m_nPreambleCount;
    m_nCarryCount = 0;
    m_nPreambleCount = 0;
    ClearReceiver();
    return dropped;
}
