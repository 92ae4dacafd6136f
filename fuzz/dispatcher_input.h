// The dispatcher fuzzer's input: a list of host requests, each a fixed head
// and a payload. The seed generator writes its seeds with the same code, so
// that a seed is a host session the fuzzer reads as intended.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace dispatcher_input {

// What the host does with a request besides sending it.
enum Kind : std::uint8_t {
    kPointer = 1,       // pass a buffer of the request's size (else no pointer)
    kSetParameter = 2,  // then setParameter(index, opt)
    kGetParameter = 4,  // then getParameter(index), which must answer within 0..1
    kProcess = 8,       // then processReplacing of value % kMaxFrames frames
    kOwnChunk = 16,     // effSetChunk gives back the last chunk taken, patched by the payload
    kSysEx = 32,        // effProcessEvents sends SysEx between the MIDI events
    kHostTime = 64,     // the host answers time requests: tempo opt, position value
};

constexpr int kMaxFrames = 1200;
constexpr std::size_t kHeadBytes = 13;

struct Request {
    std::uint8_t opcode = 0;  // taken modulo 81
    std::uint8_t kind = 0;
    std::int16_t index = 0;
    std::int32_t value = 0;
    float opt = 0;
    std::vector<std::uint8_t> payload;  // at most 255 bytes
};

inline void append(std::vector<std::uint8_t>& out, const Request& r) {
    std::uint8_t head[kHeadBytes];
    head[0] = r.opcode;
    head[1] = r.kind;
    std::memcpy(head + 2, &r.index, 2);
    std::memcpy(head + 4, &r.value, 4);
    std::memcpy(head + 8, &r.opt, 4);
    std::size_t n = r.payload.size() < 255 ? r.payload.size() : 255;
    head[12] = std::uint8_t(n);
    out.insert(out.end(), head, head + kHeadBytes);
    out.insert(out.end(), r.payload.begin(), r.payload.begin() + long(n));
}

// Takes the next request; false when fewer than a head's bytes remain. A
// payload cut by the end of the input is shorter.
inline bool next(const std::uint8_t*& data, std::size_t& size, Request& r) {
    if (size < kHeadBytes) return false;
    r.opcode = data[0];
    r.kind = data[1];
    std::memcpy(&r.index, data + 2, 2);
    std::memcpy(&r.value, data + 4, 4);
    std::memcpy(&r.opt, data + 8, 4);
    std::size_t n = data[12];
    data += kHeadBytes;
    size -= kHeadBytes;
    if (n > size) n = size;
    r.payload.assign(data, data + n);
    data += n;
    size -= n;
    return true;
}

}  // namespace dispatcher_input
