#include "editors/ui_partial_editor.h"

CUIPartialEditor::CUIPartialEditor() : CUIObject(2, 0, 128, 0) {}
