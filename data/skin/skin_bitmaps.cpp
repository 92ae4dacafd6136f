// Every bitmap of the skin except the fonts: backgrounds, film strips,
// buttons, field grounds, panel bars, icons and the editors' grounds. Sizes
// and colours come from skin.txt; the code draws shapes.
#include "skin_paint.h"

Painter::Painter(const Look& look, std::vector<Resource>& items, const std::string& fontDir)
    : look_(look), out_{items}, type_(fontDir) {
    accent_ = look.colour("accent");
    text_ = look.colour("text");
    textDim_ = look.colour("text_dim");
    line_ = look.colour("line");
    panel_ = look.colour("panel");
    field_ = look.colour("field");
    fieldEdge_ = look.colour("field_edge");
    button_ = look.colour("button");
    buttonEdge_ = look.colour("button_edge");
    buttonOn_ = look.colour("button_on");
    ground_ = parseColour(look.all("background").at(0).at(1));
}

void Painter::all() {
    backgrounds();
    knobs();
    sliderAndWheel();
    meter();
    transport();
    buttons();
    fields();
    panelBars();
    scrollbars();
    menusAndDialogs();
    editorGrounds();
    keys();
    backgroundPictures();
    toolbar();
    smallParts();
}

void drawBitmaps(const Look& look, std::vector<Resource>& out, const std::string& fontDir) {
    std::size_t before = out.size();
    Painter(look, out, fontDir).all();
    // Every id from the first background to the last cache image, once.
    std::vector<int> seen(skin::kBitmapCount + 1, 0);
    for (std::size_t i = before; i < out.size(); ++i) ++seen.at(static_cast<std::size_t>(out[i].id));
    for (int id = 1; id <= skin::kBitmapCount; ++id) {
        bool font = id >= skin::font(0) && id <= skin::font(3);
        if (seen[static_cast<std::size_t>(id)] != (font ? 0 : 1)) {
            std::fprintf(stderr, "make_skin: bitmap %d drawn %d times\n", id, seen[static_cast<std::size_t>(id)]);
            std::exit(1);
        }
    }
}
