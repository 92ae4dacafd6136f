#include "skin_draw.h"

void drawBitmaps(const Look&, std::vector<Resource>&, const std::string&) {}
