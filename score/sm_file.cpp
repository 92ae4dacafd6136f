/*
 * Parses a Standard MIDI File held in a byte buffer and reports its header, tracks and events
 * through on… hooks, which CSMRead defines as log lines. read resets all parser state, reads the
 * MThd header, then walks the chunks and hands each MTrk to readTrack with limit set to that
 * chunk's end. Every read goes through byte, which enforces limit and reports a premature end
 * once. number, varNumber, readData and expect are built on byte. readTrack and readMeta share
 * time, running status, tempo and sysex buffers, and seconds turns the current tick time into
 * seconds from division and tempoMicros.
 */
#include "score/sm_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "files/debug.h"

// ---- reading ----

bool CSMFile::read(const uint8_t* data, size_t length) {
    // Every field is reset, so one object can read several buffers. A null data gives size 0, so
    // the first byte() call hits the limit and reports premature EOF.
    bytes = data;
    size = data ? length : 0;
    pos = 0;
    limit = size;
    eof = false;
    format = trackCount = division = 0;
    track = -1;
    time = 0;
    // 500000 microseconds per quarter note is the MIDI default tempo, used until a tempo meta
    // event replaces it.
    tempoMicros = 500000;
    errors = 0;
    status = 0;
    sysexContinue = false;

    // expect still consumes four bytes on a mismatch, so the header fields are read from the same
    // place either way, and isMidi is returned even if the rest fails.
    bool isMidi = expect("MThd");
    uint32_t headerLength = number(4);
    format = int(number(2));
    trackCount = int(number(2));
    // The cast through int16_t makes an SMPTE division negative. For example, 0xE728 becomes
    // -6360, and seconds() then reads 25 frames per second and 40 ticks per frame from it.
    division = int(int16_t(number(2)));
    // A truncated header returns before onHeader, so no track hooks run.
    if (eof) return isMidi;
    // Header bytes beyond the six known ones are skipped, clamped so pos never passes size.
    if (headerLength > 6) pos += std::min<size_t>(headerLength - 6, size - pos);
    onHeader(format, trackCount, division);

    int t = 0;
    // Only MTrk chunks count toward trackCount; skipped chunks do not advance t. limit and eof are
    // reset because the previous track may have left eof set.
    while (t < trackCount) {
        limit = size;
        eof = false;
        // Fewer than 8 bytes cannot hold a chunk tag and its length.
        if (size - pos < 8) {
            error("premature EOF");  // fewer tracks than the header announced
            break;
        }
        if (std::memcmp(bytes + pos, "MTrk", 4) != 0) {
            // A chunk of another kind: the standard says to pass over it.
            error("expecting MTrk");
            // The length of a foreign chunk is clamped to the bytes left, so a huge value just
            // ends the loop at the buffer's end.
            pos += 4;
            uint32_t skip = number(4);
            pos += std::min<size_t>(skip, size - pos);
            continue;
        }
        pos += 4;
        uint32_t chunk = number(4);
        size_t available = size - pos;
        track = t++;
        // A chunk length beyond the buffer is clamped, so readTrack stops at the end of the data.
        readTrack(pos + std::min<size_t>(chunk, available));
        // If the track ended cleanly at the clamped end without hitting eof, the truncation has
        // not been reported yet, so it is reported here.
        if (chunk > available && !eof) error("premature EOF");
    }
    limit = size;
    return isMidi;
}

// With a positive division (ticks per quarter note), 960 ticks at 500000 µs and division 480 give
// 960·0.5/480 = 1.0 s. Only the tempo now held is used, not the tempos of earlier ticks.
double CSMFile::seconds() const {
    if (division > 0) return double(time) * tempoMicros / 1e6 / division;
    // A negative division encodes frames per second in its high byte and ticks per frame in its
    // low byte. A zero in either part, including a division of 0, gives 0 seconds.
    int fps = -(division >> 8);
    int perFrame = division & 0xFF;
    if (fps > 0 && perFrame > 0) return double(time) / (fps * perFrame);
    return 0;
}

// Every problem is counted in errors before being handed to onError.
void CSMFile::error(const char* text) {
    ++errors;
    onError(text);
}

// All four bytes are read before comparing, so pos always advances by four unless the data runs
// out. Running out returns false with only the EOF error.
bool CSMFile::expect(const char* tag) {
    bool same = true;
    for (int i = 0; i < 4; ++i) {
        int c = byte();
        if (c < 0) return false;
        if (c != uint8_t(tag[i])) same = false;
    }
    if (!same) {
        char text[32];
        std::snprintf(text, sizeof text, "expecting %s", tag);
        error(text);
    }
    return same;
}

// Returns -1 at limit. eof makes the first overrun report once, and later reads in the same track
// stay silent.
int CSMFile::byte() {
    if (pos >= limit) {
        if (!eof) {
            eof = true;
            error("premature EOF");
        }
        return -1;
    }
    return bytes[pos++];
}

// Big-endian. On EOF the bytes read so far are returned; for example, only 0x01 0x02 of four gives
// 0x0102.
uint32_t CSMFile::number(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        int c = byte();
        if (c < 0) return value;
        value = value << 8 | uint32_t(c);
    }
    return value;
}

// Each byte adds 7 bits, and a set high bit means another byte follows. For example, 0x81 0x00
// gives 128. A fourth byte ends the number even if its high bit is set, so the largest value is
// 0x0FFFFFFF.
uint32_t CSMFile::varNumber() {
    // At most four bytes (28 bits), as the standard allows.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int c = byte();
        if (c < 0) return value;
        value = value << 7 | uint32_t(c & 0x7F);
        if (!(c & 0x80)) break;
    }
    return value;
}

// Consumes all length bytes but stores only while kept is below cap. kept is cumulative, so sysex
// continuations append to one buffer. Returns false on EOF.
bool CSMFile::readData(uint32_t length, uint8_t* buf, int cap, int& kept) {
    for (uint32_t i = 0; i < length; ++i) {
        int c = byte();
        if (c < 0) return false;
        if (kept < cap) buf[kept++] = uint8_t(c);
    }
    return true;
}

void CSMFile::readTrack(size_t end) {
    // All reads are confined to the chunk. Delta time, running status and pending sysex never
    // carry from one track to the next.
    limit = end;
    time = 0;
    status = 0;
    sysexContinue = false;
    onTrackStart();
    while (pos < limit && !eof) {
        time += varNumber();
        int c = byte();
        if (c < 0) break;
        // A pending sysex expects an F7 packet next. Any other event abandons it without calling
        // onSysex.
        if (sysexContinue && c != 0xF7) {
            error("didn't find expected continuation of a sysex");
            sysexContinue = false;
        }
        if (c < 0xF0) {
            // Channel message, with a new or the running status. Meta and
            // sysex events leave the running status alone.
            int first;
            // A status byte replaces the running status. Otherwise c is itself the first data byte
            // under the running status.
            if (c & 0x80) {
                status = c;
                first = byte();
            } else {
                if (status == 0) {
                    error("unexpected running status");
                    // The stray data byte is dropped, and the loop goes on by reading a new delta
                    // time.
                    continue;
                }
                first = c;
            }
            if (first < 0) break;
            int kind = status >> 4;
            int chan = status & 15;
            int second = 0;
            // Program change (C) and channel pressure (D) carry one data byte; all other channel
            // messages carry two.
            if (kind != 0xC && kind != 0xD) {
                second = byte();
                if (second < 0) break;
            }
            // Data bytes with the high bit set are passed on with that bit cleared.
            first &= 0x7F;
            second &= 0x7F;
            switch (kind) {
                case 0x8: onNoteOff(chan, first, second); break;
                case 0x9: onNoteOn(chan, first, second); break;
                case 0xA: onPressure(chan, first, second); break;
                case 0xB: onParameter(chan, first, second); break;
                case 0xC: onProgram(chan, first); break;
                case 0xD: onChannelPressure(chan, first); break;
                // Only kinds 8 to E reach this switch, so the default is pitch bend (E), whose
                // first data byte is the low 7 bits.
                default: onPitchBend(chan, first, second); break;
            }
            continue;
        }
        if (c == 0xFF) {
            readMeta();
            continue;
        }
        // F0 starts a sysex. F7 either continues a pending F0 or, when none is pending, carries
        // arbitrary bytes.
        if (c == 0xF0 || c == 0xF7) {
            uint32_t length = varNumber();
            if (eof) break;
            bool continuation = c == 0xF7 && sysexContinue;
            if (!continuation) {
                sysexLength = 0;
                sysexKept = 0;
                if (c == 0xF0) {
                    // The stored F0 is counted in sysexLength, because the length in the file
                    // covers only the bytes after it.
                    sysex[sysexKept++] = 0xF0;
                    sysexLength = 1;
                }
            }
            if (!readData(length, sysex, kSysexLen, sysexKept)) break;
            // Saturating add: sysexLength counts every byte, including those beyond kSysexLen that
            // were not kept, and stops short of overflowing int.
            sysexLength += int(std::min<uint32_t>(length, 0x7FFFFFFF - uint32_t(sysexLength)));
            // The last byte read decides whether the message is complete.
            bool closed = length > 0 && bytes[pos - 1] == 0xF7;
            if (c == 0xF0) {
                // When mergeSysex is off, each F0 packet is reported as it stands. When it is on,
                // an unterminated one waits for F7 packets until one ends in F7.
                if (closed || !mergeSysex)
                    onSysex(sysexLength, sysex, sysexKept);
                else
                    sysexContinue = true;
            } else if (!continuation) {
                onArbitrary(sysexLength, sysex, sysexKept);
            } else if (closed) {
                onSysex(sysexLength, sysex, sysexKept);
                sysexContinue = false;
            }
            continue;
        }
        // Any other F1–FE byte is reported and skipped without reading data bytes for it.
        char text[32];
        std::snprintf(text, sizeof text, "unexpected byte: 0x%02x", c);
        error(text);
    }
    onTrackEnd();
    pos = limit;  // a track cut short by an error still ends at its chunk's end
    // limit goes back to the whole buffer, so read can find the next chunk header.
    limit = size;
}

// The meta data is stored up to kMetaLen bytes. Handlers get n, the declared length clamped to
// int, and kept, the count actually stored.
void CSMFile::readMeta() {
    int type = byte();
    if (type < 0) return;
    uint32_t length = varNumber();
    if (eof) return;
    int kept = 0;
    if (!readData(length, meta, kMetaLen, kept)) return;
    int n = int(std::min<uint32_t>(length, 0x7FFFFFFF));
    const uint8_t* m = meta;
    // A known type too short for its fields is passed on as unrecognized.
    if (type == 0x00 && kept >= 2) {
        // Two bytes, big-endian.
        onSequenceNumber(m[0] << 8 | m[1]);
    } else if (type >= 0x01 && type <= 0x0F) {
        onText(type, n, m, kept);
    } else if (type == 0x2F) {
        onEndOfTrack();
    } else if (type == 0x51 && kept >= 3) {
        // The tempo is 24-bit microseconds per quarter note. A zero tempo is passed on but not
        // kept, so seconds() goes on using the previous tempo.
        int micros = m[0] << 16 | m[1] << 8 | m[2];
        if (micros > 0) tempoMicros = micros;
        onTempo(micros);
    } else if (type == 0x54 && kept >= 5) {
        onSmpte(m[0], m[1], m[2], m[3], m[4]);
    } else if (type == 0x58 && kept >= 4) {
        onTimeSignature(m[0], m[1], m[2], m[3]);
    } else if (type == 0x59 && kept >= 2) {
        // The sharps/flats byte is signed; for example, 0xFE is two flats.
        onKeySignature(int8_t(m[0]), m[1]);
    } else if (type == 0x7F) {
        onSequencerSpecific(type, n, m, kept);
    } else {
        onMetaMisc(type, n, m, kept);
    }
}

// ---- the log lines ----

void CSMRead::logLine(const char* text) { CDebug::line(text); }

// Does nothing while logging is off. Longer messages are cut to 511 characters.
void CSMRead::logf(const char* fmt, ...) {
    if (!logging) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    logLine(text);
}

// Prefixes the time in seconds. If that prefix failed or filled the buffer, n is 0 and the message
// starts at the front instead.
void CSMRead::logTimed(const char* fmt, ...) {
    if (!logging) return;
    char text[512];
    int n = std::snprintf(text, sizeof text, "Time=%f   ", seconds());
    if (n < 0 || n >= int(sizeof text)) n = 0;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text + n, sizeof text - n, fmt, args);
    va_end(args);
    logLine(text);
}

void CSMRead::onHeader(int f, int ntrks, int div) { logf("Header format=%d ntrks=%d division=%d", f, ntrks, div); }
void CSMRead::onTrackStart() { logf("Track start"); }
void CSMRead::onTrackEnd() { logf("Track end"); }
void CSMRead::onNoteOn(int chan, int pitch, int velocity) {
    // Channels are logged 1-based.
    logTimed("Note on, chan=%d pitch=%d vol=%d", chan + 1, pitch, velocity);
}
void CSMRead::onNoteOff(int chan, int pitch, int velocity) {
    logTimed("Note off, chan=%d pitch=%d vol=%d", chan + 1, pitch, velocity);
}
void CSMRead::onPressure(int chan, int pitch, int pressure) {
    logTimed("Pressure, chan=%d pitch=%d press=%d", chan + 1, pitch, pressure);
}
void CSMRead::onParameter(int chan, int controller, int value) {
    logTimed("Parameter, chan=%d c1=%d c2=%d", chan + 1, controller, value);
}
// The first data byte arrives as lsb; the log prints msb first.
void CSMRead::onPitchBend(int chan, int lsb, int msb) {
    logTimed("Pitchbend, chan=%d msb=%d lsb=%d", chan + 1, msb, lsb);
}
void CSMRead::onProgram(int chan, int program) { logTimed("Program, chan=%d program=%d", chan + 1, program); }
void CSMRead::onChannelPressure(int chan, int pressure) {
    logTimed("Channel pressure, chan=%d pressure=%d", chan + 1, pressure);
}
void CSMRead::onSysex(int length, const uint8_t*, int) { logf("Sysex, leng=%d", length); }
void CSMRead::onArbitrary(int length, const uint8_t*, int) { logf("Arbitrary bytes, leng=%d", length); }
void CSMRead::onMetaMisc(int type, int length, const uint8_t*, int) {
    logTimed("Meta event, unrecognized, type=0x%02x leng=%d", type, length);
}
void CSMRead::onSequencerSpecific(int type, int length, const uint8_t*, int) {
    logTimed("Meta event, sequencer-specific, type=0x%02x leng=%d", type, length);
}

// kNames is indexed by shown, and index 0 is never chosen. Types 8 to 15 are all logged as 0x08
// "Unrecognized".
void CSMRead::onText(int type, int length, const uint8_t* data, int kept) {
    static const char* const kNames[] = {"Unrecognized",      "Text Event",      "Copyright Notice",
                                         "Sequence/Track Name", "Instrument Name", "Lyric",
                                         "Marker",            "Cue Point",       "Unrecognized"};
    // Checked here as well so the text dump below is not built while logging is off.
    if (!logging) return;
    int shown = type >= 1 && type <= 7 ? type : 8;
    logTimed("Meta Text, type=0x%02x (%s)  leng=%d", shown, kNames[shown], length);
    // The 13-character prefix, up to 100 bytes at 5 characters each in the worst case, then '>'
    // and the terminator.
    char text[16 + 100 * 5 + 2];
    int n = std::snprintf(text, sizeof text, "     Text = <");
    for (int i = 0; i < kept && i < 100; ++i) {
        uint8_t c = data[i];
        // Printable ASCII is copied as is, and other bytes are written as \0x followed by two hex
        // digits.
        if (c >= 0x20 && c < 0x7F)
            text[n++] = char(c);
        else
            n += std::snprintf(text + n, sizeof text - n, "\\0x%02x", c);
    }
    text[n++] = '>';
    text[n] = 0;
    logLine(text);
}

void CSMRead::onSequenceNumber(int number) { logTimed("Meta event, sequence number = %d", number); }
void CSMRead::onEndOfTrack() { logTimed("Meta event, end of track"); }
void CSMRead::onKeySignature(int sharpsFlats, int minor) {
    logTimed("Key signature, sharp/flats=%d  minor=%d", sharpsFlats, minor);
}
void CSMRead::onTempo(int micros) { logTimed("Tempo, microseconds-per-MIDI-quarter-note=%d", micros); }
void CSMRead::onTimeSignature(int numerator, int power, int clocks, int thirtySeconds) {
    logTimed("Time signature=%d/%d  MIDI-clocks/click=%d  32nd-notes/24-MIDI-clocks=%d", numerator, power, clocks,
             thirtySeconds);
}
void CSMRead::onSmpte(int hour, int minute, int second, int frame, int fraction) {
    logTimed("SMPTE, hour=%d minute=%d second=%d frame=%d fract-frame=%d", hour, minute, second, frame, fraction);
}
void CSMRead::onError(const char* text) { logf("Error: %s", text); }
