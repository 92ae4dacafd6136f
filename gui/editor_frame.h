// What the editor's window reaches through its editor: the control registry
// (absent while the editor is closed) and the idle step its timer drives.
#pragma once

class CUIHead;

class CEditorFrame {
public:
    virtual ~CEditorFrame() = default;
    virtual CUIHead* registry() = 0;
    virtual void idle() = 0;
};
