// Two readers of the same recording, one of them over a copy whose reads fail
// (ReadFault.h), called alike and compared call by call. A call of the failing
// one may answer REELFMT_READ_ERROR, or what the other answered: a read or a
// step may still hand out a frame read whole before the failing bytes (behind
// which a reader may have read ahead). An open in which a read failed must
// answer REELFMT_READ_ERROR, as the length it found may lie in the bytes it
// could not read. Used by the tests and the fuzz target.
#pragma once

#include "ReadFault.h"
#include "reelfmt_api.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace read_error_oracle
{

// What one call answered, kept past the next call.
struct Answer {
    int result = -99;
    DWORD type = 0;
    int64_t stamp = 0;
    std::vector<uint8_t> bytes;

    static Answer Of(int result)
    {
        Answer answer;
        answer.result = result;
        return answer;
    }
    static Answer Of(int result, const FileFrame &frame)
    {
        Answer answer;
        answer.result = result;
        if (result != REELFMT_OK)
            return answer;
        answer.type = frame.dwType;
        answer.stamp =
            static_cast<int64_t>((static_cast<uint64_t>(frame.dwTimeHigh) << 32) | frame.dwTimeLow);
        if (frame.pData && frame.dwLength > 0)
            answer.bytes.assign(frame.pData, frame.pData + frame.dwLength);
        return answer;
    }
    bool operator==(const Answer &) const = default;
};

enum class Call { Open, Read, Next, Prev, Seek };

inline const char *CallName(Call call)
{
    switch (call) {
    case Call::Open:
        return "open";
    case Call::Read:
        return "read";
    case Call::Next:
        return "next key frame";
    case Call::Prev:
        return "previous key frame";
    case Call::Seek:
        return "seek";
    }
    return "?";
}

inline std::string Describe(const Answer &answer)
{
    std::string text = ReelfmtResultText(answer.result);
    if (answer.result == REELFMT_OK)
        text += " (type " + std::to_string(answer.type) + ", stamp " +
                std::to_string(answer.stamp) + ", " + std::to_string(answer.bytes.size()) +
                " bytes)";
    return text;
}

// Empty when the failing reader's answer may stand, else what is wrong with
// it. readFailed: a read of the failing copy failed during the call.
inline std::string Judge(Call call, bool readFailed, const Answer &failing, const Answer &clean)
{
    if (failing.result == REELFMT_READ_ERROR)
        return ReadFault_Count() > 0 ? std::string()
                                     : std::string(CallName(call)) + ": read error, none failed";
    // A call in which a read failed tells it, or hands out what it read whole:
    // never the end, "no key frame" or another failure, which would stand for
    // what the unread bytes hold.
    if (readFailed && failing.result != REELFMT_OK)
        return std::string(CallName(call)) + ": a read failed, yet it answered " +
               Describe(failing);
    // An open in which a read failed opens with what the readable part gives:
    // the recording as it starts, no longer than it is.
    if (readFailed && call == Call::Open) {
        FileInfo a{};
        FileInfo b{};
        if (clean.result == REELFMT_OK && failing.bytes.size() == sizeof(a) &&
            clean.bytes.size() == sizeof(b)) {
            std::memcpy(&a, failing.bytes.data(), sizeof(a));
            std::memcpy(&b, clean.bytes.data(), sizeof(b));
            if (a.llFirstStamp == b.llFirstStamp && a.llLastStamp <= b.llLastStamp &&
                a.llLastStamp >= a.llFirstStamp)
                return {};
        }
        return std::string(CallName(call)) + ": a read failed, and it opened as " +
               Describe(failing) + " where the readable copy answered " + Describe(clean);
    }
    if (failing == clean)
        return {};
    return std::string(CallName(call)) + (readFailed ? " (a read failed)" : "") + ": answered " +
           Describe(failing) + " where the readable copy answered " + Describe(clean);
}

// Drives both readers through open, reading every frame, and seeks with
// steps both ways and reads behind them. Reader: int Open(path),
// FileInfo Info(), int Read(FileFrame*), int Next(FileFrame*),
// int Prev(FileFrame*), int Seek(int64_t), int SeekBegin(). Calls report each
// finding; a sequence ends at the first read error, after which the two
// readers stand in different places.
template <typename Reader, typename Report>
void Compare(Reader &failing, const std::string &failingPath, Reader &clean,
             const std::string &cleanPath, Report &&report, int mostReads = 100000)
{
    auto judge = [&](Call call, auto &&onFailing, auto &&onClean) {
        const int before = ReadFault_Count();
        const Answer a = onFailing();
        const bool failed = ReadFault_Count() > before;
        const Answer b = onClean();
        const std::string finding = Judge(call, failed, a, b);
        if (!finding.empty())
            report(finding);
        return finding.empty() && a.result == REELFMT_OK && b.result == REELFMT_OK;
    };
    FileInfo failingInfo = {};
    FileInfo cleanInfo = {};
    const bool opened = judge(
        Call::Open,
        [&] {
            Answer a;
            a.result = failing.Open(failingPath);
            if (a.result == REELFMT_OK) {
                failingInfo = failing.Info();
                const auto *bytes = reinterpret_cast<const uint8_t *>(&failingInfo);
                a.bytes.assign(bytes, bytes + sizeof(failingInfo));
            }
            return a;
        },
        [&] {
            Answer b;
            b.result = clean.Open(cleanPath);
            if (b.result == REELFMT_OK) {
                cleanInfo = clean.Info();
                const auto *bytes = reinterpret_cast<const uint8_t *>(&cleanInfo);
                b.bytes.assign(bytes, bytes + sizeof(cleanInfo));
            }
            return b;
        });
    if (!opened)
        return;

    auto frameCall = [&](Call call, Reader &reader) {
        FileFrame frame = {};
        int result = REELFMT_FAIL;
        if (call == Call::Read)
            result = reader.Read(&frame);
        else if (call == Call::Next)
            result = reader.Next(&frame);
        else
            result = reader.Prev(&frame);
        return Answer::Of(result, frame);
    };
    auto run = [&](Call call, int count) {
        for (int i = 0; i < count; ++i) {
            if (!judge(
                    call, [&] { return frameCall(call, failing); },
                    [&] { return frameCall(call, clean); }))
                return;
        }
    };

    failing.SeekBegin();
    clean.SeekBegin();
    run(Call::Read, mostReads);

    // Stamps come from the file: reckoned unsigned, so that none overflows.
    const auto first = static_cast<uint64_t>(cleanInfo.llFirstStamp);
    const uint64_t span = static_cast<uint64_t>(cleanInfo.llLastStamp) - first;
    for (const uint64_t at :
         {first, first + span / 4, first + span / 2, first + span / 4 * 3, first + span}) {
        const auto time = static_cast<int64_t>(at);
        for (const Call call : {Call::Next, Call::Prev, Call::Read}) {
            const bool seeked = judge(
                Call::Seek, [&] { return Answer::Of(failing.Seek(time)); },
                [&] { return Answer::Of(clean.Seek(time)); });
            if (seeked)
                run(call, call == Call::Read ? 8 : 3);
        }
    }
}

} // namespace read_error_oracle
