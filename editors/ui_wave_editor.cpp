#include "editors/ui_wave_editor.h"

CUIWaveEditor::CUIWaveEditor() : CUIObject(2, 0, 0, 0) {}
