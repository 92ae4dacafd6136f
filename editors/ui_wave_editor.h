// "WEDT": the band editor. Paints a 48-band curve, band b editing value
// (0, base + b): the breath-noise transfer function (base 208) or the
// glottal filter (base 256); bound to (0, 0) it switches between the two.
#pragma once

#include "gui/ui_object.h"

class CUIWaveEditor : public CUIObject {
public:
    CUIWaveEditor();
    const char* typeCode() const override { return "WEDT"; }
};
