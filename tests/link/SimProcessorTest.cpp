/*
 * Drives a SimProcessor with request frames built by the simtest helpers. It checks the reply
 * bytes, the memory image that requests change, the request log and the loader's firmware image.
 * Most tests build a frame, pass it through Exchange and re-parse the reply with Parse, so both
 * the encoder and the collector are exercised on every case. Faults are injected before an
 * exchange and reshape only the replies they match. SimFrameCollector is also tested on its own
 * against noise and byte-by-byte feeding. Each test, and each case of the table tests, starts from
 * a fresh SimProcessor so no state carries over.
 */
#include "tests/link/SimTestFrames.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <string>

using namespace sim;
using simtest::Exchange;
using simtest::Parse;
using simtest::Read9;
using simtest::Request;
using simtest::Write9;

namespace {

// Returns n bytes counting up from seed and wrapping past 255, so every position of a stored block
// holds a distinct value: Pattern(4, 0x10) is 0x10, 0x11, 0x12, 0x13.
std::vector<BYTE> Pattern(std::size_t n, BYTE seed) {
    std::vector<BYTE> v(n);
    std::iota(v.begin(), v.end(), seed);
    return v;
}

} // namespace

// The whole encoded frame is compared, so a change to header order, length encoding or trailer
// fails here even if Parse would still accept it.
TEST(SimFrame, EncodesTheHostsBandFrameLayout) {
    SimFrame f;
    f.command = frame::kCmdWrite;
    f.type = 4;
    f.channel = 3;
    f.block = 5;
    f.linkFlag = 1;
    f.payload = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<BYTE> expected = {0x5C, 0x5C, 0x5C, 0xEE, 0xA1, 0x01, 0x00, 0x04,
                                        0x03, 0x05, 0x01, 0x00, 0x08, 0x00, 1,    2,
                                        3,    4,    5,    6,    7,    8,    0xA3, 0xAA};
    EXPECT_EQ(EncodeFrame(f), expected);
}

// Compares raw bytes rather than parsed fields, so the reply's preset, block, length and trailer
// are all fixed, not just its code and channel.
TEST(SimProcessor, HandshakeReplyIsByteExact) {
    SimProcessor processor;
    const std::vector<BYTE> expected = {0x5C, 0x5C, 0x5C, 0xEE, 0x53, 0x01, 0x00, 0x09, 0xCC,
                                        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x96, 0xAA};
    EXPECT_EQ(Exchange(processor, Read9(204)).bytes, expected);
}

// Every request gets one reply that repeats the request's preset, type,
// channel and block; the code and payload length are what the host expects.
TEST(SimProcessor, ReplyRules) {
    // Each case names the request, the reply code it must get and the exact payload length; the
    // expectations come from the table, never from the processor itself.
    struct Case {
        const char* what;
        std::vector<BYTE> request;
        BYTE code;
        std::size_t length;
    };
    // Lengths follow what is addressed: an output record is 296 bytes, a music record 288, a band
    // or settings block 8. The error rows show that unknown or out-of-range requests get
    // kReplyData with an empty payload, not a reject or silence.
    const Case cases[] = {
        {"handshake", Read9(204), frame::kReplyData, 1},
        {"version label", Read9(4), frame::kReplyData, 11},
        {"status poll", Read9(3), frame::kReplyData, 15},
        {"live preset name", Read9(0), frame::kReplyData, 16},
        {"stored preset name", Read9(0, 6), frame::kReplyData, 16},
        {"input settings", Read9(2), frame::kReplyData, 8},
        {"system data", Read9(5), frame::kReplyData, 8},
        {"speaker types", Read9(6), frame::kReplyData, 8},
        {"lock block", Read9(19), frame::kReplyData, 8},
        {"current preset", Read9(52), frame::kReplyData, 1},
        {"sound delay", Read9(64), frame::kReplyData, 98},
        {"live output record", Request(frame::kCmdRead, 0, 4, 11, 0x77), frame::kReplyData, 296},
        {"stored output record", Request(frame::kCmdRead, 4, 4, 11, 0x77), frame::kReplyData, 296},
        {"stored music record", Request(frame::kCmdRead, 6, 3, 3, 0x77), frame::kReplyData, 288},
        {"recall of a stored record", Request(frame::kCmdRead, 2, 3, 0, 0), frame::kReplyData, 288},
        {"band write", Request(frame::kCmdWrite, 0, 4, 3, 5), frame::kReplyAck, 0},
        {"system block write", Request(frame::kCmdWrite, 0, 2, 0, 18), frame::kReplyAck, 0},
        {"output record write", Request(frame::kCmdWrite, 3, 4, 0, 0, Pattern(296, 0)), frame::kReplyAck, 0},
        {"name write", Write9(0, Pattern(16, 'A'), 2), frame::kReplyAck, 0},
        {"current preset write", Write9(52, {3}), frame::kReplyAck, 0},
        {"sound delay write", Write9(64, Pattern(98, 0)), frame::kReplyAck, 0},
        {"wifi reset", Write9(65, std::vector<BYTE>(8, 0)), frame::kReplyAck, 0},
        // What the firmware does not know: a data reply without payload.
        {"unknown sub-id", Read9(7), frame::kReplyData, 0},
        {"unknown data type", Request(frame::kCmdRead, 0, 5, 0, 0), frame::kReplyData, 0},
        {"unknown command", Request(0xA5, 0, 4, 0, 0), frame::kReplyData, 0},
        {"output beyond 11", Request(frame::kCmdRead, 0, 4, 12, 0x77), frame::kReplyData, 0},
        {"music input beyond 3", Request(frame::kCmdWrite, 0, 3, 4, 0), frame::kReplyData, 0},
        {"preset beyond 6", Request(frame::kCmdRead, 7, 4, 0, 0x77), frame::kReplyData, 0},
        {"block beyond the record", Request(frame::kCmdWrite, 0, 4, 0, 37), frame::kReplyData, 0},
        {"write of a wrong length", Write9(2, std::vector<BYTE>(7, 0)), frame::kReplyData, 0},
        {"name of a preset beyond 6", Read9(0, 7), frame::kReplyData, 0},
    };
    // A fresh processor per case keeps one case's write from changing what a later read returns.
    // The request is parsed too, so a faulty builder fails under the case's name instead of as a
    // reply mismatch.
    for (const auto& c : cases) {
        SimProcessor processor;
        const auto request = Parse(c.request);
        ASSERT_TRUE(request) << c.what;
        const auto reply = Parse(Exchange(processor, c.request).bytes);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->command, c.code) << c.what;
        EXPECT_EQ(reply->payload.size(), c.length) << c.what;
        EXPECT_EQ(reply->preset, request->preset) << c.what;
        EXPECT_EQ(reply->type, request->type) << c.what;
        EXPECT_EQ(reply->channel, request->channel) << c.what;
        EXPECT_EQ(reply->block, request->block) << c.what;
    }
}

// Seeds memory directly through UpdateMemory and then checks that reads report those values; only
// the version label is constant.
TEST(SimProcessor, DeviceInformationComesFromItsMemory) {
    SimProcessor processor;
    processor.UpdateMemory([](SimMemory& m) {
        m.settings.inputSettings[0] = 3;
        m.status[0] = 0x42;
        m.settings.currentPreset[0] = 5;
        // Preset 3's name lives in stored[2], because stored is indexed by preset minus one, as
        // the Read9(0, 3) below relies on; all 16 name bytes are copied, including the zero fill.
        std::memcpy(m.stored[2].data(), "Stage left\0\0\0\0\0", 16);
    });
    EXPECT_EQ(Parse(Exchange(processor, Read9(4)).bytes)->payload,
              std::vector<BYTE>({'K', 'W', 'E', 'X', '-', 'D', 'V', '1', '.', '0', '0'}));
    const auto status = Parse(Exchange(processor, Read9(3)).bytes)->payload;
    EXPECT_EQ(status[0], 0x42);
    // The input mode set in inputSettings[0] is also reported inside the status payload, at
    // kStatusInputMode.
    EXPECT_EQ(status[kStatusInputMode], 3) << "the status carries the input mode";
    EXPECT_EQ(Parse(Exchange(processor, Read9(52)).bytes)->payload, std::vector<BYTE>{5});
    const auto name = Parse(Exchange(processor, Read9(0, 3)).bytes)->payload;
    // Only the first 10 bytes are compared; the remaining 6 of the 16-byte name are the zero fill.
    EXPECT_EQ(std::string(name.begin(), name.begin() + 10), "Stage left");
}

// What is written is stored where the host's own image keeps it, and reads
// give it back.
TEST(SimProcessor, WritesAreStoredAndReadBack) {
    // All writes go to one processor and memory is checked only at the end, so a write that lands
    // on another write's area shows up as a mismatch.
    SimProcessor processor;
    const auto band = Pattern(8, 0x10);
    Exchange(processor, Request(frame::kCmdWrite, 0, 4, 3, 5, band));
    const auto record = Pattern(296, 0x20);
    Exchange(processor, Request(frame::kCmdWrite, 2, 4, 7, 0, record));
    const auto music = Pattern(288, 0x30);
    Exchange(processor, Request(frame::kCmdWrite, 0, 3, 1, 0, music));
    const auto system = Pattern(96, 0x40);
    Exchange(processor, Request(frame::kCmdWrite, 0, 2, 0, 0, system));
    const auto systemBlock18 = Pattern(8, 0x50);
    Exchange(processor, Request(frame::kCmdWrite, 0, 2, 0, 18, systemBlock18));
    const auto mic = Pattern(8, 0x60);
    Exchange(processor, Request(frame::kCmdWrite, 0, 1, 0, 13, mic));
    Exchange(processor, Write9(0, Pattern(16, 'a'), 4));
    Exchange(processor, Write9(2, Pattern(8, 1)));
    Exchange(processor, Write9(5, Pattern(8, 2)));
    Exchange(processor, Write9(6, Pattern(8, 3)));
    Exchange(processor, Write9(19, Pattern(8, 4)));
    Exchange(processor, Write9(52, {6}));
    Exchange(processor, Write9(64, Pattern(98, 5)));

    const SimMemory m = processor.Memory();
    // Output channel 3's record starts at 1448 + 296 * 3 in the live image; block 5 of 8-byte
    // bands lands 5 * 8 = 40 bytes into it.
    EXPECT_TRUE(std::equal(band.begin(), band.end(), m.live.begin() + 1448 + 296 * 3 + 40));
    // Preset 2 maps to stored[1]; a whole record (block 0, 296 bytes) for channel 7 starts at 1448
    // + 296 * 7.
    EXPECT_TRUE(std::equal(record.begin(), record.end(), m.stored[1].begin() + 1448 + 296 * 7));
    // Music input 1 sits at 296 + 288 * 1, so input 0's 288-byte record starts at offset 296.
    EXPECT_TRUE(std::equal(music.begin(), music.end(), m.live.begin() + 296 + 288));
    // System block 0 (96 bytes) starts at 32; the 8-byte block 18 checked next then lands at 32 +
    // 18 * 8 = 176.
    EXPECT_TRUE(std::equal(system.begin(), system.end(), m.live.begin() + 32));
    EXPECT_TRUE(std::equal(systemBlock18.begin(), systemBlock18.end(), m.live.begin() + 176));
    // Type 1 block 13 lands at 184 + 13 * 8, which is 184 + 104.
    EXPECT_TRUE(std::equal(mic.begin(), mic.end(), m.live.begin() + 184 + 104));
    EXPECT_EQ(m.stored[3][0], 'a');
    EXPECT_EQ(m.stored[3][15], 'a' + 15);
    // Pattern(8, 1) ends in 8 at index 7; in the same way, speaker types end in 3 + 7 = 10.
    EXPECT_EQ(m.settings.inputSettings[7], 8);
    EXPECT_EQ(m.settings.systemData[0], 2);
    EXPECT_EQ(m.settings.speakerTypes[7], 10);
    EXPECT_EQ(m.settings.speakerTypes[8], 0) << "only the first 8 speaker types travel";
    EXPECT_EQ(m.settings.lockBlock[0], 4);
    EXPECT_EQ(m.settings.currentPreset[0], 6);
    EXPECT_EQ(m.settings.soundDelay[97], 5 + 97);

    // Reads with the stored-preset mark 0x77 return exactly what was written, so reads and writes
    // use the same offsets.
    EXPECT_EQ(Parse(Exchange(processor, Request(frame::kCmdRead, 2, 4, 7, 0x77)).bytes)->payload, record);
    EXPECT_EQ(Parse(Exchange(processor, Read9(6)).bytes)->payload, Pattern(8, 3));
    EXPECT_EQ(Parse(Exchange(processor, Read9(0, 4)).bytes)->payload, Pattern(16, 'a'));
}

// Three malformed writes (channel 12, a whole record under block 1, 9 bytes for an 8-byte sub-id)
// and two faulted ones. The Reject and Reset faults must stop the write before it is stored, not
// merely change the reply.
TEST(SimProcessor, RejectedAndUnknownWritesChangeNothing) {
    SimProcessor processor;
    const SimMemory before = processor.Memory();
    Exchange(processor, Request(frame::kCmdWrite, 0, 4, 12, 0, Pattern(8, 1)));
    Exchange(processor, Request(frame::kCmdWrite, 0, 4, 0, 1, Pattern(296, 1)));
    Exchange(processor, Write9(5, Pattern(9, 1)));
    processor.InjectFault({SimFaultKind::Reject});
    Exchange(processor, Request(frame::kCmdWrite, 0, 4, 0, 0, Pattern(8, 1)));
    processor.InjectFault({SimFaultKind::Reset});
    Exchange(processor, Request(frame::kCmdWrite, 0, 4, 0, 0, Pattern(8, 1)));
    const SimMemory after = processor.Memory();
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.settings.systemData, before.settings.systemData);
}

// A stored preset read without the stored-preset mark is a recall: the reply
// carries the stored record under block 0 and the processor plays it.
TEST(SimProcessor, ReadingAStoredPresetWithBlockZeroRecallsIt) {
    SimProcessor processor;
    const auto record = Pattern(296, 7);
    processor.UpdateMemory(
        [&](SimMemory& m) { std::copy(record.begin(), record.end(), m.stored[1].begin() + 1448); });
    // Preset 2 with block 0 and no 0x77 mark: the reply comes back under block 0 carrying
    // stored[1]'s record, which is also copied into live at 1448, and currentPreset becomes 2.
    const auto reply = Parse(Exchange(processor, Request(frame::kCmdRead, 2, 4, 0, 0)).bytes);
    EXPECT_EQ(reply->block, 0);
    EXPECT_EQ(reply->payload, record);
    const SimMemory m = processor.Memory();
    EXPECT_TRUE(std::equal(record.begin(), record.end(), m.live.begin() + 1448));
    EXPECT_EQ(m.settings.currentPreset[0], 2);

    // With the mark the live preset stays as it is.
    const auto other = Pattern(296, 9);
    processor.UpdateMemory(
        [&](SimMemory& m2) { std::copy(other.begin(), other.end(), m2.stored[2].begin() + 1448); });
    // Preset 3 read with the mark returns stored[2]'s record, while live keeps the record recalled
    // above.
    EXPECT_EQ(Parse(Exchange(processor, Request(frame::kCmdRead, 3, 4, 0, 0x77)).bytes)->payload, other);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), processor.Memory().live.begin() + 1448));
}

// The stray reply in front carries the neighbouring preset's record and
// recalls nothing: only the read itself does.
TEST(SimProcessor, ANeighboursReplyCarriesItsRecordAndChangesNothing) {
    SimProcessor processor;
    const auto sixth = Pattern(296, 7);
    const auto fifth = Pattern(296, 9);
    processor.UpdateMemory([&](SimMemory& m) {
        std::copy(sixth.begin(), sixth.end(), m.stored[5].begin() + 1448);
        std::copy(fifth.begin(), fifth.end(), m.stored[4].begin() + 1448);
    });
    SimFault neighbour{SimFaultKind::Neighbour};
    // A count of -1 keeps the fault armed for every matching request, so it is still active for
    // the write at the end.
    neighbour.count = -1;
    processor.InjectFault(neighbour);
    // Reading preset 6 brings a stray reply for preset 5 (stored[4]) ahead of the real reply. Only
    // the real read recalls, so live ends with preset 6's record and currentPreset is 6.
    const auto reply = Exchange(processor, Request(frame::kCmdRead, 6, 4, 0, 0));
    SimFrameCollector collector;
    // Both frames arrive in one buffer, so the collector has to split them.
    const auto frames = collector.Feed(reply.bytes.data(), reply.bytes.size());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame.preset, 5);
    EXPECT_EQ(frames[0].frame.block, 0);
    EXPECT_EQ(frames[0].frame.payload, fifth);
    EXPECT_EQ(frames[1].frame.preset, 6);
    EXPECT_EQ(frames[1].frame.payload, sixth);
    const SimMemory m = processor.Memory();
    EXPECT_TRUE(std::equal(sixth.begin(), sixth.end(), m.live.begin() + 1448));
    EXPECT_EQ(m.settings.currentPreset[0], 6);

    // A write gets no stray reply: answering it for another preset would store it there.
    const auto ack = Exchange(processor, Write9(19, std::vector<BYTE>(8, 1)));
    // The fault is still armed from above, yet the write's reply parses as a plain ack.
    EXPECT_EQ(Parse(ack.bytes)->command, frame::kReplyAck);
}

TEST(SimFrameCollector, FindsFramesInNoiseAndAcrossPieces) {
    const auto frame = Read9(3);
    // The 0x5C, 0x5C, 0x13 run begins like a frame header but breaks off, so the collector must
    // resynchronise and still find the real frame that follows.
    std::vector<BYTE> stream = {0x00, 0x5C, 0x5C, 0x13, 0xEE}; // noise, a false start
    stream.insert(stream.end(), frame.begin(), frame.end());
    stream.insert(stream.end(), 40, 0x00); // the zero fill of a USB report
    stream.push_back(0x00);                // the report id of a block sent over TCP
    stream.insert(stream.end(), frame.begin(), frame.end());

    // Byte by byte, so every split point is crossed.
    SimFrameCollector collector;
    // Counts frames across the whole stream: exactly two intact channel-3 frames, and nothing from
    // the zero fill or the report id.
    int frames = 0;
    for (BYTE b : stream) {
        for (const auto& c : collector.Feed(&b, 1)) {
            EXPECT_TRUE(c.intact);
            EXPECT_EQ(c.frame.channel, 3);
            ++frames;
        }
    }
    EXPECT_EQ(frames, 2);
}

TEST(SimProcessor, DamagedRequestIsRejectedAndOversizedOneIgnored) {
    SimProcessor processor;
    auto damaged = Request(frame::kCmdWrite, 0, 4, 2, 1, Pattern(8, 1));
    // Flips one bit past the header, so the header stays readable. The processor can therefore
    // send a reject that still names channel 2, while the damaged frame stays out of the request
    // log.
    damaged[15] ^= 0x01;
    const auto reply = Parse(Exchange(processor, damaged).bytes);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command, frame::kReplyReject);
    EXPECT_EQ(reply->channel, 2);
    EXPECT_TRUE(processor.Requests().empty()) << "only intact frames are logged";

    // A header announcing more than any request carries is noise; the next
    // good frame is answered.
    std::vector<BYTE> stream = {0x5C, 0x5C, 0x5C, 0xEE, 0xA2, 1, 0, 9, 3, 0, 0, 0, 0xFF, 0x7F};
    const auto good = Read9(204);
    stream.insert(stream.end(), good.begin(), good.end());
    SimFrameCollector collector;
    const auto replies = processor.Feed(collector, stream.data(), stream.size());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(Parse(replies[0].bytes)->channel, 204);
}

TEST(SimProcessor, FaultsChangeTheReply) {
    const auto request = Read9(4);
    // The unfaulted reply, built by calling Answer directly on the parsed request marked intact,
    // is the reference every case compares against.
    const auto clean = SimProcessor().Answer({*Parse(request), true}).bytes;
    const std::vector<BYTE> junk = {0x00, 0x5C, 0x5C, 0x5C, 0x5C, 0xEE};

    struct Case {
        SimFault fault;
        std::function<void(const SimReply&)> check;
    };
    // Each entry pairs a fault, with its numeric argument where one is given, and a check on the
    // resulting SimReply. Fields such as delayMs, pieceSize, merge, late, reset and againMs tell
    // the sender how to deliver the reply, while bytes holds what is delivered.
    const Case cases[] = {
        {{SimFaultKind::Reject},
         [](const SimReply& r) {
             EXPECT_EQ(Parse(r.bytes)->command, frame::kReplyReject);
             EXPECT_TRUE(Parse(r.bytes)->payload.empty());
         }},
        {{SimFaultKind::Silence}, [](const SimReply& r) { EXPECT_TRUE(r.bytes.empty()); }},
        {{SimFaultKind::Delay, 250},
         [&](const SimReply& r) {
             EXPECT_EQ(r.delayMs, 250);
             EXPECT_EQ(r.bytes, clean);
         }},
        {{SimFaultKind::Split, 3},
         [&](const SimReply& r) {
             EXPECT_EQ(r.pieceSize, 3u);
             EXPECT_EQ(r.bytes, clean);
         }},
        {{SimFaultKind::Merge}, [](const SimReply& r) { EXPECT_TRUE(r.merge); }},
        {{SimFaultKind::Junk, 0, junk},
         [&](const SimReply& r) {
             EXPECT_TRUE(std::equal(junk.begin(), junk.end(), r.bytes.begin()));
             EXPECT_TRUE(std::equal(clean.begin(), clean.end(), r.bytes.begin() + junk.size()));
         }},
        {{SimFaultKind::BadCheck},
         [&](const SimReply& r) {
             // BadCheck alters only the second-to-last byte and keeps kEnd as the final byte.
             EXPECT_NE(r.bytes[r.bytes.size() - 2], clean[clean.size() - 2]);
             EXPECT_EQ(r.bytes.back(), frame::kEnd);
         }},
        {{SimFaultKind::BadEnd}, [](const SimReply& r) { EXPECT_NE(r.bytes.back(), frame::kEnd); }},
        {{SimFaultKind::ReplyCode, 0x5F},
         [](const SimReply& r) { EXPECT_EQ(Parse(r.bytes)->command, 0x5F); }},
        {{SimFaultKind::EmptyPayload},
         [](const SimReply& r) {
             EXPECT_EQ(Parse(r.bytes)->command, frame::kReplyData);
             EXPECT_TRUE(Parse(r.bytes)->payload.empty());
         }},
        {{SimFaultKind::OversizedLength, 600},
         [](const SimReply& r) {
             // 600 announced payload bytes plus the 16 bytes of frame overhead (seen in the
             // 17-byte handshake reply with its 1-byte payload) give 616.
             EXPECT_EQ(r.bytes.size(), 616u);
             EXPECT_EQ(r.bytes[frame::kOffLength] | (r.bytes[frame::kOffLength + 1] << 8), 600);
         }},
        {{SimFaultKind::BadChannel, 99}, [](const SimReply& r) { EXPECT_EQ(Parse(r.bytes)->channel, 99); }},
        {{SimFaultKind::BadPreset, 9}, [](const SimReply& r) { EXPECT_EQ(Parse(r.bytes)->preset, 9); }},
        {{SimFaultKind::Reset},
         [](const SimReply& r) {
             EXPECT_TRUE(r.reset);
             EXPECT_TRUE(r.bytes.empty());
         }},
        {{SimFaultKind::Truncate, 9},
         [&](const SimReply& r) { EXPECT_EQ(r.bytes, std::vector<BYTE>(clean.begin(), clean.begin() + 9)); }},
        {{SimFaultKind::StaleStatus, 2},
         [&](const SimReply& r) {
             SimFrameCollector collector;
             const auto frames = collector.Feed(r.bytes.data(), r.bytes.size());
             ASSERT_EQ(frames.size(), 3u);
             // Two stale status replies, each with a 15-byte payload like a real status poll, come
             // first; the real reply fills the last clean.size() bytes.
             for (int i : {0, 1}) {
                 EXPECT_EQ(frames[i].frame.command, frame::kReplyData);
                 EXPECT_EQ(frames[i].frame.channel, INFO_STATUS);
                 EXPECT_EQ(frames[i].frame.payload.size(), 15u);
             }
             EXPECT_TRUE(
                 std::equal(clean.begin(), clean.end(), r.bytes.end() - std::ptrdiff_t(clean.size())));
         }},
        {{SimFaultKind::Late},
         [&](const SimReply& r) {
             EXPECT_TRUE(r.late);
             EXPECT_EQ(r.bytes, clean);
         }},
        {{SimFaultKind::Twice},
         [&](const SimReply& r) {
             std::vector<BYTE> twice = clean;
             twice.insert(twice.end(), clean.begin(), clean.end());
             EXPECT_EQ(r.bytes, twice);
         }},
        {{SimFaultKind::Again, 5},
         [&](const SimReply& r) {
             // Again sends one copy now and records in againMs when the second copy should follow.
             EXPECT_EQ(r.againMs, 5);
             EXPECT_EQ(r.bytes, clean) << "one copy now, the other later";
         }},
        {{SimFaultKind::Swallow}, [](const SimReply& r) { EXPECT_TRUE(r.bytes.empty()); }},
        {{SimFaultKind::Neighbour},
         [&](const SimReply& r) {
             ASSERT_GT(r.bytes.size(), clean.size());
             // Everything before the final clean.size() bytes must parse as one frame: the stray
             // reply for preset 1, with the same channel and payload as the real one.
             const auto stray = Parse({r.bytes.begin(), r.bytes.end() - std::ptrdiff_t(clean.size())});
             ASSERT_TRUE(stray);
             EXPECT_EQ(stray->preset, 1);
             EXPECT_EQ(stray->channel, 4);
             EXPECT_EQ(stray->payload, Parse(clean)->payload);
             EXPECT_TRUE(
                 std::equal(clean.begin(), clean.end(), r.bytes.end() - std::ptrdiff_t(clean.size())));
         }},
    };
    for (const auto& c : cases) {
        // Traces the fault kind as a number, so a failure can be matched to its table row.
        SCOPED_TRACE(static_cast<int>(c.fault.kind));
        SimProcessor processor;
        processor.InjectFault(c.fault);
        c.check(Exchange(processor, request));
        // A second identical request gets the clean reply, because a fault's count defaults to one
        // use.
        EXPECT_EQ(Exchange(processor, request).bytes, clean) << "a fault applies once by default";
    }
}

TEST(SimProcessor, FaultsMatchTheirRequestsAndCount) {
    SimProcessor processor;
    SimFault silence{SimFaultKind::Silence};
    silence.type = 9;
    silence.channel = 3;
    // Silence applies only to type 9 reads of channel 3, and only twice. The Read9(4) request does
    // not match and does not use up the count.
    silence.count = 2;
    processor.InjectFault(silence);
    EXPECT_FALSE(Exchange(processor, Read9(4)).bytes.empty()) << "another sub-id is answered";
    EXPECT_TRUE(Exchange(processor, Read9(3)).bytes.empty());
    EXPECT_TRUE(Exchange(processor, Read9(3)).bytes.empty());
    EXPECT_FALSE(Exchange(processor, Read9(3)).bytes.empty());

    SimFault always{SimFaultKind::Reject};
    // -1 means no limit; only ClearFaults ends it.
    always.count = -1;
    processor.InjectFault(always);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Parse(Exchange(processor, Read9(204)).bytes)->command, frame::kReplyReject);
    processor.ClearFaults();
    EXPECT_EQ(Parse(Exchange(processor, Read9(204)).bytes)->command, frame::kReplyData);

    // Writes of the lock block only; the second one's answer goes out twice
    // and the fourth is lost on the way: not stored, not logged, not answered.
    const auto lockWrite = [](const SimFrame& f) {
        return f.command == frame::kCmdWrite && f.channel == INFO_LOCK_BLOCK;
    };
    SimFault again{SimFaultKind::Again, 5};
    again.matches = lockWrite;
    // skip counts only matching requests, and the interleaved reads do not match lock writes. skip
    // 1 therefore lets the first lock write through and hits the second; skip 3 on the Swallow
    // fault hits the fourth.
    again.skip = 1;
    SimFault swallow{SimFaultKind::Swallow};
    swallow.matches = lockWrite;
    swallow.skip = 3;
    processor.InjectFault(again);
    processor.InjectFault(swallow);
    processor.ClearRequests();
    std::vector<int> againMs;
    std::vector<bool> answered;
    for (BYTE n = 1; n <= 5; ++n) {
        Exchange(processor, Read9(INFO_LOCK_BLOCK));
        const SimReply reply = Exchange(processor, Write9(INFO_LOCK_BLOCK, Pattern(8, n)));
        againMs.push_back(reply.againMs);
        answered.push_back(!reply.bytes.empty());
        // The swallowed fourth write leaves the block at the third write's value, 3.
        EXPECT_EQ(processor.Memory().settings.lockBlock[0], n == 4 ? 3 : n);
    }
    // againMs stays -1 wherever the Again fault did not fire.
    EXPECT_EQ(againMs, (std::vector<int>{-1, 5, -1, -1, -1}));
    EXPECT_EQ(answered, (std::vector<bool>{true, true, true, false, true}));
    // The swallowed write is missing from the log, leaving five reads and four writes.
    EXPECT_EQ(processor.Requests().size(), 9u) << "five reads, four writes";
}

// The loader takes a whole update: start, erase, DSP data, MCU header and
// data, end; it restarts after the start frame and after the end frame.
TEST(SimProcessor, LoaderKeepsTheImageItReceived) {
    SimProcessor processor;
    // Sends one loader step as a type 9 write whose channel is the step id s, and returns the
    // processor's reply.
    auto step = [&](BYTE s, std::vector<BYTE> payload) {
        return Exchange(processor, Write9(s, std::move(payload)));
    };
    // DSP step payload: the 32-bit address, low byte first, then 44 data bytes seeded with seed.
    auto dspFrame = [](std::uint32_t address, BYTE seed) {
        std::vector<BYTE> p = {BYTE(address), BYTE(address >> 8), BYTE(address >> 16), BYTE(address >> 24)};
        const auto data = Pattern(44, seed);
        p.insert(p.end(), data.begin(), data.end());
        return p;
    };

    // HEXApply enters the loader and asks for a restart; the request-info step right after it does
    // not.
    const auto apply = step(HEXApply, std::vector<BYTE>(16, 0));
    EXPECT_TRUE(apply.restart);
    EXPECT_EQ(Parse(apply.bytes)->command, frame::kReplyAck);
    EXPECT_EQ(Parse(apply.bytes)->channel, HEXApply) << "the reply repeats the step";
    EXPECT_TRUE(processor.Firmware().inLoader);
    EXPECT_FALSE(step(IAP_DSP_REQUEST_INFO, std::vector<BYTE>(16, 0)).restart);
    step(IAP_DSP_DATA, dspFrame(0, 0));
    // The second DSP frame, at address 44 with seed 44, continues the first, so dsp becomes
    // Pattern(88, 0).
    step(IAP_DSP_DATA, dspFrame(44, 44));
    step(HEXStart, {1, 2, 3, 4});
    step(HEXData, Pattern(48, 0));
    step(HEXData, Pattern(48, 48));
    // The rejected step is not recorded: it is missing from fw.steps and adds nothing to dsp.
    EXPECT_EQ(Parse(step(IAP_DSP_DATA, dspFrame(0x40000, 0)).bytes)->command, frame::kReplyReject)
        << "an address beyond the DSP memory";
    const auto end = step(HEXEnd, {0x5A});
    EXPECT_TRUE(end.restart);

    const SimFirmwareImage fw = processor.Firmware();
    EXPECT_EQ(fw.steps, std::vector<BYTE>({HEXApply, IAP_DSP_REQUEST_INFO, IAP_DSP_DATA, IAP_DSP_DATA,
                                           HEXStart, HEXData, HEXData, HEXEnd}));
    EXPECT_EQ(fw.dsp, Pattern(88, 0));
    EXPECT_EQ(fw.mcuHeader, std::vector<BYTE>({1, 2, 3, 4}));
    // 96 bytes are the two 48-byte HEXData payloads in order.
    EXPECT_EQ(fw.mcuData, Pattern(96, 0));
    EXPECT_EQ(fw.checkByte, 0x5A);
    EXPECT_TRUE(fw.complete);
    EXPECT_FALSE(fw.inLoader);
}

// A link left idle polls the status without end; a reader that falls behind
// still finds the changes made before the polls, in order.
TEST(SimProcessor, TheFullRequestLogDropsStatusPollsBeforeOtherRequests) {
    SimProcessor processor;
    const auto poll = Read9(3);
    const auto write = [](BYTE channel) {
        return Request(frame::kCmdWrite, 0, 4, channel, 5, Pattern(8, 1));
    };
    Exchange(processor, poll);
    Exchange(processor, write(1));
    Exchange(processor, Read9(4));
    Exchange(processor, poll);
    Exchange(processor, write(2));
    // kRequestLogSize polls on top of five earlier requests overflow the log by five. The two
    // older polls are dropped first, then the three oldest new polls, so write 1, the version read
    // and write 2 stay at the front.
    for (std::size_t i = 0; i < SimProcessor::kRequestLogSize; ++i)
        Exchange(processor, poll);
    auto log = processor.Requests();
    ASSERT_EQ(log.size(), SimProcessor::kRequestLogSize);
    EXPECT_EQ(log[0].channel, 1);
    EXPECT_EQ(log[1].channel, 4) << "a read that is not a poll stays";
    EXPECT_EQ(log[2].channel, 2);
    EXPECT_EQ(log.back().channel, 3);

    // With no poll left to drop, the oldest request goes.
    processor.ClearRequests();
    for (std::size_t i = 0; i < SimProcessor::kRequestLogSize; ++i)
        Exchange(processor, write(0));
    // The log is full of writes with no poll in it. Each write(1) pushes out the oldest write(0),
    // and each following poll finds itself the only poll and is dropped. After five pairs,
    // kRequestLogSize - 5 writes to channel 0 remain.
    for (int i = 0; i < 5; ++i) {
        Exchange(processor, write(1));
        Exchange(processor, poll);
    }
    log = processor.Requests();
    ASSERT_EQ(log.size(), SimProcessor::kRequestLogSize);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const SimFrame& f) { return f.channel == 0; }),
              SimProcessor::kRequestLogSize - 5);
    EXPECT_EQ(log.back().channel, 1) << "the newest poll was the only one to drop";

    processor.ClearRequests();
    // While there is room, a poll is kept.
    Exchange(processor, poll);
    EXPECT_EQ(processor.Requests().size(), 1u);
}
