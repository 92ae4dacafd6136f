#include "editors/ui_score.h"

CUIScore::CUIScore() : CUIObject(2, 0, 0, 0) { rect = {0, 0, kWidth, kHeight}; }

void CUIScore::attach(CScoreHost* host) { score.host = host; }
void CUIScore::focus() { CUIObject::focus(); }
void CUIScore::blur() {
    typing.commit(score);
    CUIObject::blur();
}
void CUIScore::mouseDown(int, int, int) {}
void CUIScore::mouseUp(int, int, int) {}
void CUIScore::hover(int, int) {}
void CUIScore::drag(int, int, int) {}
bool CUIScore::key(int keyCode, int character, int flags) { return typing.key(score, keyCode, character, flags); }
bool CUIScore::wheel(int, int, int) { return false; }
void CUIScore::menuCommand(int, int) {}
void CUIScore::idle() {}
void CUIScore::layoutChanged() {}
CUIRectangle CUIScore::draw(CUnifiedDC&) { return rect; }
int CUIScore::contextMenu(int x, int y) {
    menuPoint = {x, y};
    return 0;
}
