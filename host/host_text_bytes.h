// What a host may expect of the plug-in's text requests; the bytes of each
// request's buffer are vst::textBytes. Used by the fuzzers and the host soak,
// which hand exactly that much memory.
#pragma once

#include <cstddef>

#include "platform/vst_abi.h"

namespace host {

// Requests that answer with a text whatever their index; the others
// answer 1 when they wrote one.
inline bool textAlwaysAnswered(vst::Int32 opcode) {
    return opcode == vst::effGetParamLabel || opcode == vst::effGetProgramName || opcode == vst::effGetParamName ||
           opcode == vst::effGetParamDisplay;
}

}  // namespace host
