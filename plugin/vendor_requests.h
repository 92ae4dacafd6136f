// Requests a host of our own makes through effVendorSpecific (the index
// names the request): other hosts never send these codes, and the plug-in
// answers 0 to any code it does not know.
#pragma once

#include "platform/vst_abi.h"

// Shows an editor page: value is the page (0..4 the tabs' pages, 10..15 and
// 20, 21 their sub-pages). Answers 1 when the open editor shows it, 0 when
// no editor is open or the page does not exist.
constexpr vst::Int32 kRequestEditorPage = vst::fourCC('L', 'y', 'P', 'g');
