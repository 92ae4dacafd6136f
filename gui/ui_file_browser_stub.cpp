// Placeholder until the editor's file browser lands: it never opens.
#include "gui/file_request.h"
#include "gui/ui_head.h"

bool CUIHead::openFileBrowser(const CFileRequest&, CFileAnswer*) { return false; }
void CUIHead::cancelFileBrowser() {}
