#include "editors/ui_flt_editor.h"

CUIFltEditor::CUIFltEditor() : CUIObject(2, 55, 0, 0) {}
