// "PEDT": the partial editor. Paints the levels of the source's harmonic
// partials: 80 bands over harmonics 1..256, band b editing value
// (0, base + b) through the normal set-value path.
#pragma once

#include "gui/ui_object.h"

class CUIPartialEditor : public CUIObject {
public:
    CUIPartialEditor();
    const char* typeCode() const override { return "PEDT"; }
};
