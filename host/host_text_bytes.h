// The bytes of a host's buffer for each text request: what the interface
// allows (parameter labels 8, program names 24, effect name 32, vendor and
// product strings 64) and, for parameter names and displays, the 32 that
// hosts commonly grant. A plug-in must write its text, terminator included,
// within these. Used by the fuzzers and the host soak, which hand exactly
// this much memory; to be replaced by vst::textBytes once platform/vst_abi.h
// has it.
#pragma once

#include <cstddef>

#include "platform/vst_abi.h"

namespace host {

// 0: the request returns no text.
inline std::size_t textBytes(vst::Int32 opcode) {
    switch (opcode) {
    case vst::effGetParamLabel: return vst::kMaxParamStrLen;
    case vst::effGetProgramName:
    case vst::effGetProgramNameIndexed: return vst::kMaxProgNameLen;
    case vst::effGetParamName:
    case vst::effGetParamDisplay: return 32;
    case vst::effGetEffectName: return vst::kMaxEffectNameLen;
    case vst::effGetVendorString: return vst::kMaxVendorStrLen;
    case vst::effGetProductString: return vst::kMaxProductStrLen;
    default: return 0;
    }
}

// Requests that answer with a text whatever their index; the others
// answer 1 when they wrote one.
inline bool textAlwaysAnswered(vst::Int32 opcode) {
    return opcode == vst::effGetParamLabel || opcode == vst::effGetProgramName || opcode == vst::effGetParamName ||
           opcode == vst::effGetParamDisplay;
}

}  // namespace host
