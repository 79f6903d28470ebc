/*
 * Simulates the processor's side of the protocol. Feed collects requests from raw bytes and
 * answers each through Answer. Answer takes at most one matching fault, logs the request, and
 * builds the answer with Respond, which dispatches to record reads and writes, settings, or
 * firmware loading over SimMemory and SimFirmwareImage. Fault edits then apply first to the reply
 * frame and then to its encoded bytes. The flags on SimReply tell the bus how to deliver the
 * result. Answer and the public accessors lock m_mutex.
 */
#include "sim/lib/SimProcessor.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

constexpr std::size_t kNameSize = 16;
constexpr std::size_t kSpeakerTypesSent = 8;
constexpr std::size_t kDspPiece = 44;
// Room for a DSP image of 0x3FFFF bytes sent in whole 44-byte pieces.
constexpr std::size_t kDspCapacity = 5958 * kDspPiece;
constexpr std::size_t kMcuPiece = 48;

const std::vector<BYTE> kDefaultJunk = {0x00, 0x5C, 0x5C, 0x5C, 0x5C, 0xEE, 0x13};

// Copies the first `count` bytes of a fixed field.
template <std::size_t N> std::vector<BYTE> Bytes(const std::array<BYTE, N>& field, std::size_t count = N) {
    return std::vector<BYTE>(field.begin(), field.begin() + count);
}

// Stores only a payload of exactly `count` bytes. A count below N leaves the rest of the field
// untouched, as for the 8 speaker types sent.
template <std::size_t N>
bool Store(std::array<BYTE, N>& field, const std::vector<BYTE>& payload, std::size_t count = N) {
    if (payload.size() != count)
        return false;
    std::copy(payload.begin(), payload.end(), field.begin());
    return true;
}

} // namespace

bool IsStatusPoll(const SimFrame& f) {
    return f.command == frame::kCmdRead && f.type == DATA_DEVICE_INFO && f.channel == INFO_STATUS;
}

// Partial frames stay in the collector for the next call. Each completed request yields one reply,
// which is empty for a swallowed one.
std::vector<SimReply> SimProcessor::Feed(SimFrameCollector& collector, const BYTE* data, std::size_t count) {
    std::vector<SimReply> replies;
    for (const auto& request : collector.Feed(data, count))
        replies.push_back(Answer(request));
    return replies;
}

// m_leadingNonPolls counts front entries known to hold no status poll, so the search skips them.
// Example: over the limit with [write, write, poll, read], the poll at index 2 goes and the count
// becomes 2. With no poll at all, the oldest goes and the whole log is known to be poll-free.
void SimProcessor::Log(const SimFrame& request) {
    m_requests.push_back(request);
    if (m_requests.size() <= kRequestLogSize)
        return;
    // An idle link polls the status without end: the oldest poll goes first,
    // so a change stays in the log while a slow reader has not yet looked.
    const auto kept = m_requests.begin() + static_cast<std::ptrdiff_t>(m_leadingNonPolls);
    const auto poll = std::find_if(kept, m_requests.end(), IsStatusPoll);
    if (poll != m_requests.end()) {
        m_leadingNonPolls = static_cast<std::size_t>(poll - m_requests.begin());
        m_requests.erase(poll);
    } else {
        m_requests.pop_front();
        m_leadingNonPolls = m_requests.size();
    }
}

SimReply SimProcessor::Answer(const SimFrameCollector::Collected& request) {
    std::lock_guard lock(m_mutex);
    SimFault fault;
    // The fault is taken before logging, so Swallow leaves no trace while Reset is logged but gets
    // no answer.
    const bool faulty = TakeFault(request.frame, fault);
    SimReply reply;
    if (faulty && fault.kind == SimFaultKind::Swallow)
        return reply;
    // Only intact requests are logged; a broken one still gets a reject.
    if (request.intact)
        Log(request.frame);

    if (faulty && fault.kind == SimFaultKind::Reset) {
        reply.reset = true;
        return reply;
    }

    Answered answered;
    // A reject skips Respond, so memory and firmware stay unchanged.
    if (!request.intact || (faulty && fault.kind == SimFaultKind::Reject))
        answered = {frame::kReplyReject, {}, false};
    else
        answered = Respond(request.frame);
    reply.restart = answered.restart;

    // The reply repeats the request's header with the reply code and payload in place of the
    // request's own.
    SimFrame out = request.frame;
    out.command = answered.code;
    out.linkFlag = 0;
    out.payload = std::move(answered.payload);
    // Frame-level faults edit fields before encoding, so the check byte still matches. The
    // byte-level ones after encoding break the frame itself.
    if (faulty) {
        switch (fault.kind) {
        case SimFaultKind::ReplyCode:
            out.command = static_cast<BYTE>(fault.value);
            break;
        case SimFaultKind::EmptyPayload:
            out.command = frame::kReplyData;
            out.payload.clear();
            break;
        case SimFaultKind::OversizedLength:
            // The value is clamped to 0..0xFFFF, and the payload grows with fill bytes or shrinks
            // to that length.
            out.payload.resize(static_cast<std::size_t>(std::clamp(fault.value, 0, 0xFFFF)), 0x5A);
            break;
        case SimFaultKind::BadChannel:
            out.channel = static_cast<BYTE>(fault.value);
            break;
        case SimFaultKind::BadPreset:
            out.preset = static_cast<BYTE>(fault.value);
            break;
        default:
            break;
        }
    }
    reply.bytes = EncodeFrame(out);
    if (!faulty)
        return reply;

    switch (fault.kind) {
    case SimFaultKind::Silence:
        reply.bytes.clear();
        break;
    case SimFaultKind::Delay:
        reply.delayMs = fault.value;
        break;
    case SimFaultKind::Split:
        reply.pieceSize = static_cast<std::size_t>(std::max(fault.value, 1));
        break;
    case SimFaultKind::Merge:
        reply.merge = true;
        break;
    case SimFaultKind::Junk: {
        const auto& junk = fault.bytes.empty() ? kDefaultJunk : fault.bytes;
        reply.bytes.insert(reply.bytes.begin(), junk.begin(), junk.end());
        break;
    }
    case SimFaultKind::BadCheck:
        // XOR with 0xFF always changes the second-to-last byte.
        reply.bytes[reply.bytes.size() - 2] ^= 0xFF;
        break;
    case SimFaultKind::BadEnd:
        reply.bytes.back() = static_cast<BYTE>(~frame::kEnd);
        break;
    case SimFaultKind::Truncate:
        // A negative value sends nothing; a value past the reply's size keeps it whole.
        reply.bytes.resize(std::min(reply.bytes.size(), static_cast<std::size_t>(std::max(fault.value, 0))));
        break;
    case SimFaultKind::StaleStatus: {
        const std::vector<BYTE> stale = StatusReplies(fault.value);
        reply.bytes.insert(reply.bytes.begin(), stale.begin(), stale.end());
        break;
    }
    case SimFaultKind::Late:
        reply.late = true;
        break;
    case SimFaultKind::Again:
        reply.againMs = std::max(fault.value, 0);
        break;
    case SimFaultKind::Twice: {
        // Both copies share one reply's bytes, so the bus sends them together.
        const std::vector<BYTE> copy = reply.bytes;
        reply.bytes.insert(reply.bytes.end(), copy.begin(), copy.end());
        break;
    }
    case SimFaultKind::Neighbour: {
        const std::vector<BYTE> stray = NeighbourReply(request.frame);
        reply.bytes.insert(reply.bytes.begin(), stray.begin(), stray.end());
        break;
    }
    default:
        break;
    }
    return reply;
}

bool SimProcessor::TakeFault(const SimFrame& request, SimFault& fault) {
    // Every fault the request matches counts it, whichever applies.
    auto taken = m_faults.end();
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->type && *it->type != request.type)
            continue;
        if (it->channel && *it->channel != request.channel)
            continue;
        if (it->matches && !it->matches(request))
            continue;
        if (it->skip > 0)
            --it->skip;
        else if (taken == m_faults.end())
            taken = it;
    }
    if (taken == m_faults.end())
        return false;
    // Copied before the count drops, so the caller keeps the fault even when it is erased. A count
    // of zero or below never reaches zero here and stays.
    fault = *taken;
    if (taken->count > 0 && --taken->count == 0)
        m_faults.erase(taken);
    return true;
}

// The status as a poll would get it, `count` times over.
std::vector<BYTE> SimProcessor::StatusReplies(int count) {
    SimFrame poll;
    poll.command = frame::kCmdRead;
    poll.type = DATA_DEVICE_INFO;
    poll.channel = INFO_STATUS;
    SimFrame status = poll;
    status.command = frame::kReplyData;
    // Respond for a status poll only reads settings, so building stale replies changes nothing.
    status.payload = Respond(poll).payload;
    const std::vector<BYTE> one = EncodeFrame(status);
    std::vector<BYTE> bytes;
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), one.begin(), one.end());
    return bytes;
}

// What a read of the neighbouring preset would get, taken from the memory
// without recalling anything; nothing for any other request.
std::vector<BYTE> SimProcessor::NeighbourReply(const SimFrame& request) {
    if (request.command != frame::kCmdRead)
        return {};
    SimFrame other = request;
    // The next preset, except at the last stored one, which takes the previous. Example: preset 0
    // gives 1.
    other.preset =
        static_cast<BYTE>(request.preset < kStoredPresetCount ? request.preset + 1 : request.preset - 1);
    SimFrame peek = other;
    // The stored-record mark keeps Read from recalling the preset into live memory.
    if (peek.type != DATA_DEVICE_INFO)
        peek.block = frame::kBlockStoredRecord;
    const Answered answered = Read(peek);
    other.command = answered.code;
    other.linkFlag = 0;
    other.payload = answered.payload;
    return EncodeFrame(other);
}

// A request the firmware does not know gets a data reply without payload.
SimProcessor::Answered SimProcessor::Unknown() {
    return {frame::kReplyData, {}, false};
}

SimProcessor::Answered SimProcessor::Respond(const SimFrame& request) {
    if (request.command == frame::kCmdWrite)
        return Write(request);
    if (request.command == frame::kCmdRead)
        return Read(request);
    return Unknown();
}

SimProcessor::Answered SimProcessor::Write(const SimFrame& request) {
    if (request.type == DATA_DEVICE_INFO) {
        // The channel range from HEXApply to IAP_DSP_END is firmware loading; other channels are
        // settings.
        if (request.channel >= HEXApply && request.channel <= IAP_DSP_END)
            return Load(request);
        return WriteSetting(request);
    }
    const auto layout = RecordLayoutOf(request.type);
    BYTE* image = m_memory.Image(request.preset);
    // A stride of 0 means a single record, so the channel goes unchecked. A preset without an
    // image is unknown.
    if (!layout || !image || (layout->stride != 0 && request.channel >= layout->channels))
        return Unknown();
    BYTE* record = image + layout->offset + layout->stride * request.channel;
    // An 8-byte payload fills one block at 8 * block, for example block 2 at bytes 16 to 23. A
    // whole-record payload is taken only at block 0, and an 8-byte record takes the first branch.
    if (request.payload.size() == 8 && request.block < layout->blocks) {
        std::copy(request.payload.begin(), request.payload.end(), record + 8 * request.block);
    } else if (request.payload.size() == layout->size && request.block == 0) {
        std::copy(request.payload.begin(), request.payload.end(), record);
    } else {
        return Unknown();
    }
    return {frame::kReplyAck, {}, false};
}

SimProcessor::Answered SimProcessor::Read(const SimFrame& request) {
    if (request.type == DATA_DEVICE_INFO)
        return ReadSetting(request);
    const auto layout = RecordLayoutOf(request.type);
    BYTE* image = m_memory.Image(request.preset);
    if (!layout || !image || (layout->stride != 0 && request.channel >= layout->channels))
        return Unknown();
    const std::size_t at = layout->offset + layout->stride * request.channel;
    // A stored preset asked for without the stored-preset mark is recalled:
    // it becomes what the processor plays.
    if (request.preset != 0 && request.block != frame::kBlockStoredRecord) {
        std::memcpy(m_memory.live.data() + at, image + at, layout->size);
        m_memory.settings.currentPreset[0] = request.preset;
    }
    // After a recall the image and the live memory agree at this record.
    return {frame::kReplyData, std::vector<BYTE>(image + at, image + at + layout->size), false};
}

SimProcessor::Answered SimProcessor::WriteSetting(const SimFrame& request) {
    auto& s = m_memory.settings;
    const auto& payload = request.payload;
    bool stored = false;
    switch (request.channel) {
    case INFO_PRESET_NAME: {
        BYTE* image = m_memory.Image(request.preset);
        // The name is the first kNameSize bytes of the preset's image.
        stored = image && payload.size() == kNameSize;
        if (stored)
            std::copy(payload.begin(), payload.end(), image);
        break;
    }
    case INFO_INPUT_SETTINGS:
        stored = Store(s.inputSettings, payload);
        break;
    case INFO_SYSTEM_DATA:
        stored = Store(s.systemData, payload);
        break;
    case INFO_SPEAKER_TYPES:
        stored = Store(s.speakerTypes, payload, kSpeakerTypesSent);
        break;
    case INFO_LOCK_BLOCK:
        stored = Store(s.lockBlock, payload);
        break;
    case INFO_CURRENT_PRESET:
        stored = Store(s.currentPreset, payload, 1);
        break;
    case INFO_SOUND_DELAY:
        stored = Store(s.soundDelay, payload);
        break;
    case INFO_WIFI_RESET:
    case INFO_ZERO_BLOCK_96:
        // Commands for the Wi-Fi module: taken, nothing to keep.
        stored = payload.size() == 8;
        break;
    default:
        break;
    }
    return stored ? Answered{frame::kReplyAck, {}, false} : Unknown();
}

SimProcessor::Answered SimProcessor::ReadSetting(const SimFrame& request) {
    const auto& s = m_memory.settings;
    switch (request.channel) {
    case INFO_HANDSHAKE:
        return {frame::kReplyData, {0}, false};
    case INFO_VERSION_LABEL:
        return {frame::kReplyData, Bytes(s.versionLabel), false};
    case INFO_STATUS: {
        auto status = Bytes(m_memory.status);
        // The status reflects the first input-settings byte, so a change to the input settings
        // shows in the next poll.
        status[kStatusInputMode] = s.inputSettings[0];
        return {frame::kReplyData, status, false};
    }
    case INFO_PRESET_NAME: {
        const BYTE* image = m_memory.Image(request.preset);
        if (!image)
            return Unknown();
        return {frame::kReplyData, std::vector<BYTE>(image, image + kNameSize), false};
    }
    case INFO_INPUT_SETTINGS:
        return {frame::kReplyData, Bytes(s.inputSettings), false};
    case INFO_SYSTEM_DATA:
        return {frame::kReplyData, Bytes(s.systemData), false};
    case INFO_SPEAKER_TYPES:
        return {frame::kReplyData, Bytes(s.speakerTypes, kSpeakerTypesSent), false};
    case INFO_LOCK_BLOCK:
        return {frame::kReplyData, Bytes(s.lockBlock), false};
    case INFO_CURRENT_PRESET:
        return {frame::kReplyData, Bytes(s.currentPreset, 1), false};
    case INFO_SOUND_DELAY:
        return {frame::kReplyData, Bytes(s.soundDelay), false};
    default:
        return Unknown();
    }
}

SimProcessor::Answered SimProcessor::Load(const SimFrame& request) {
    auto& fw = m_firmware;
    const auto& payload = request.payload;
    const Answered ack{frame::kReplyAck, {}, false};
    const Answered reject{frame::kReplyReject, {}, false};
    switch (request.channel) {
    case HEXApply:
        // Starts a fresh image in the loader. The restart flag makes the bus restart the processor
        // after this reply.
        fw = SimFirmwareImage{};
        fw.steps.push_back(HEXApply);
        fw.inLoader = true;
        return {frame::kReplyAck, {}, true};
    case IAP_DSP_REQUEST_INFO:
        // Starts the DSP image afresh; recorded as a step below.
        fw.dsp.clear();
        break;
    case IAP_DSP_DATA: {
        if (payload.size() != 4 + kDspPiece)
            return reject;
        // Little-endian address. Example: 2C 00 00 00 is address 44, and the image grows to 88
        // bytes with gaps filled with 0xFF.
        const std::size_t address = payload[0] | (payload[1] << 8) | (payload[2] << 16) |
                                    (static_cast<std::size_t>(payload[3]) << 24);
        if (address + kDspPiece > kDspCapacity)
            return reject;
        // The image only grows, so pieces may arrive out of order.
        if (fw.dsp.size() < address + kDspPiece)
            fw.dsp.resize(address + kDspPiece, 0xFF);
        std::copy(payload.begin() + 4, payload.end(), fw.dsp.begin() + static_cast<std::ptrdiff_t>(address));
        break;
    }
    case HEXStart:
        if (payload.size() != 4)
            return reject;
        // Keeps the header and starts the MCU data afresh.
        fw.mcuHeader = payload;
        fw.mcuData.clear();
        break;
    case HEXData:
        if (payload.size() != kMcuPiece)
            return reject;
        fw.mcuData.insert(fw.mcuData.end(), payload.begin(), payload.end());
        break;
    case HEXEnd:
        if (payload.size() != 1)
            return reject;
        fw.steps.push_back(HEXEnd);
        // Completes the image and leaves the loader; the reply carries a restart.
        fw.checkByte = payload[0];
        fw.inLoader = false;
        fw.complete = true;
        return {frame::kReplyAck, {}, true};
    default:
        break;
    }
    // Recorded only after success, since rejects return earlier. HEXApply and HEXEnd record
    // themselves before returning.
    fw.steps.push_back(request.channel);
    return ack;
}

SimMemory SimProcessor::Memory() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the caller's snapshot is not changed by later
    // requests.
    return m_memory;
}

void SimProcessor::SetMemory(const SimMemory& memory) {
    std::lock_guard lock(m_mutex);
    m_memory = memory;
}

void SimProcessor::UpdateMemory(const std::function<void(SimMemory&)>& change) {
    std::lock_guard lock(m_mutex);
    // The change runs under the lock, so no request is answered halfway through it.
    change(m_memory);
}

void SimProcessor::InjectFault(const SimFault& fault) {
    std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
}

void SimProcessor::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::vector<SimFrame> SimProcessor::Requests() const {
    std::lock_guard lock(m_mutex);
    return {m_requests.begin(), m_requests.end()};
}

void SimProcessor::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    // The count of leading non-polls must go with the log it describes.
    m_leadingNonPolls = 0;
}

SimFirmwareImage SimProcessor::Firmware() const {
    std::lock_guard lock(m_mutex);
    return m_firmware;
}

} // namespace sim
