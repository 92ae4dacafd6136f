/*
 * Runs a modal dialog for choosing a file to open or a name to save under. enter() fills `list`
 * with a folder's subfolders and then its regular files that match the request's patterns, each
 * group sorted by lessNoCase. Mouse, key and wheel handlers move `selected` and `scroll` through
 * moveSelection(), which keeps both in range. accept() and take() turn the selection or the typed
 * name into a result or a folder change. A save onto an existing file sets `replacing`; while that
 * is non-empty, input only answers the overwrite question. finish() sets `done`, `ok` and
 * `result`, and after that every handler ignores input.
 */
#include "gui/ui_file_browser.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "gui/gl_font.h"
#include "gui/ui_buttons.h"
#include "gui/ui_clip.h"
#include "gui/ui_fields.h"
#include "gui/unified_dc.h"

namespace {

// Colours (0x00BBGGRR) of the editor's dark skin.
constexpr uint32_t kPanel = 0x2B2522;
constexpr uint32_t kWell = 0x1C1917;      // list and name field ground
constexpr uint32_t kEdge = 0x6A5F58;
constexpr uint32_t kText = 0xE8E8E8;
constexpr uint32_t kDim = 0x9A9A9A;
constexpr uint32_t kSelection = 0xC08030;  // the editor's blue
constexpr uint32_t kFolderIcon = 0x4CB4E6;
constexpr uint32_t kWarning = 0x60A0FF;

constexpr int kMargin = 14;
constexpr int kGap = 8;
constexpr int kScrollBarWidth = 10;
constexpr int kIconWidth = 14;
constexpr int kWheelRows = 3;
constexpr int kDoubleClickMs = 500;
// Ctrl comes as a key code of its own and Alt as a bit in `flags`; key() treats a character typed
// with either as a shortcut and adds nothing to the name.
constexpr int kControlKey = 0x11, kAltFlag = 32;
constexpr int kQuestionWidth = 440, kQuestionHeight = 96;

// A failed stat, for a missing path or a broken link, counts as not a folder.
bool isFolder(const std::string& path) {
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// A name (absolute, or relative to the folder) as a clean absolute path.
std::string joined(const std::string& folder, const std::string& name) {
    // Example: folder "/home/me" with "../x" gives "/home/x"; the name "/tmp" is used as it is.
    return CUIFileBrowser::normalPath(!name.empty() && name[0] == '/' ? name : folder + "/" + name);
}

// Names in the order a reader expects: case ignored, and runs of digits
// by their number ("Take 2" before "Take 10").
bool lessNoCase(const std::string& a, const std::string& b) {
    // Runs of digits compare by number, with leading zeros skipped but the last digit kept; any
    // other characters compare one by one without case.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            while (i < a.size() - 1 && a[i] == '0' && digit(a[i + 1])) ++i;
            while (j < b.size() - 1 && b[j] == '0' && digit(b[j + 1])) ++j;
            size_t m = i, n = j;
            while (m < a.size() && digit(a[m])) ++m;
            while (n < b.size() && digit(b[n])) ++n;
            // The longer run, with zeros removed, is the larger number. For "Take 2" against "Take
            // 10" the runs are 1 and 2 digits long, so "Take 2" comes first.
            if (m - i != n - j) return m - i < n - j;
            // Runs of the same length compare as text, which for digits is the same as comparing
            // by value.
            const int c = a.compare(i, m - i, b, j, n - j);
            if (c) return c < 0;
            i = m, j = n;
            continue;
        }
        const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[j]));
        if (x != y) return x < y;
        ++i, ++j;
    }
    // One name is a prefix of the other, and the shorter one is less: "ab" sorts before "abc".
    if (i < a.size() || j < b.size()) return j < b.size();
    // Equal but for case or leading zeros: a fixed order all the same.
    return a < b;
}

// The end of the text that fits in `width` pixels, led by "...".
std::string fitTail(const CUnifiedDC& d, const std::string& s, int width) {
    // Characters are dropped from the front one at a time until "..." and the rest fit. If nothing
    // fits, only "..." is returned.
    if (d.measure(s.c_str()) <= width * 4) return s;
    for (size_t from = 1; from < s.size(); ++from) {
        const std::string t = "..." + s.substr(from);
        if (d.measure(t.c_str()) <= width * 4) return t;
    }
    return "...";
}

// The start of the text that fits in `width` pixels, ended by "...".
std::string fitHead(const CUnifiedDC& d, const std::string& s, int width) {
    if (d.measure(s.c_str()) <= width * 4) return s;
    // The first try already drops one character, because the "..." replaces it.
    for (size_t n = s.size(); n > 0; --n) {
        const std::string t = s.substr(0, n - 1) + "...";
        if (d.measure(t.c_str()) <= width * 4) return t;
    }
    return "...";
}

void frame(CUnifiedDC& d, const CUIRectangle& r, uint32_t ground, uint32_t edge) {
    d.setPenColor(ground);
    d.fillRect(r.left, r.top, r.right, r.bottom);
    d.setPenColor(edge);
    d.frameRect(r.left, r.top, r.right, r.bottom);
}

void button(CUnifiedDC& d, const CUIRectangle& r, const char* label, bool main) {
    // The main button gets a lighter ground and the selection colour as its edge.
    frame(d, r, main ? 0x4A3A2C : 0x3A332E, main ? kSelection : kEdge);
    d.setPenColor(main ? kButtonLabelOn : kButtonLabelOff);
    // The label is centred on both axes: horizontally with kCentre, vertically from the font's
    // glyph height.
    d.text((r.left + r.right) / 2, r.top + (r.bottom - r.top - d.font().glyphHeight()) / 2, label,
           CUnifiedDC::kTransparent | CUnifiedDC::kCentre);
}

// A folder drawn as a tab over a body.
void folderIcon(CUnifiedDC& d, int x, int y, int h) {
    // The icon is 10 pixels tall, so starting 5 above the row's middle centres it. The 2-pixel tab
    // sits on top of the 8-pixel body.
    const int top = y + h / 2 - 5;
    d.setPenColor(kFolderIcon);
    d.fillRect(x, top, x + 5, top + 2);
    d.fillRect(x, top + 2, x + 12, top + 10);
}

}  // namespace

std::string CUIFileBrowser::normalPath(const std::string& path) {
    std::string full = path;
    // A relative path is put after the working directory, or after "/" when getcwd fails, so the
    // result is always absolute.
    if (full.empty() || full[0] != '/') {
        char here[4096];
        full = std::string(::getcwd(here, sizeof here) ? here : "/") + "/" + full;
    }
    std::vector<std::string> parts;
    size_t at = 0;
    // Using `<=` makes the text after the last '/' count as a part too; once `end` reaches the
    // size, `at` moves past it and the loop stops.
    while (at <= full.size()) {
        size_t end = full.find('/', at);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(at, end - at);
        // ".." at the root has nothing to remove, so "/.." comes out as "/". Example:
        // "/a/./b/../c/" becomes "/a/c".
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// Glob match without case: '?' matches any one character and '*' any run of characters, including
// none.
bool CUIFileBrowser::matches(const char* p, const char* n) {
    // Backtracking to the last star keeps this linear enough for names.
    const char *star = nullptr, *resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p && (*p == '?' || std::tolower(static_cast<unsigned char>(*p)) ==
                                            std::tolower(static_cast<unsigned char>(*n)))) {
            ++p, ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return !*p;
}

CUIFileBrowser::CUIFileBrowser(const CFileRequest& request) : CUIObject(2, 0, 0, 0), req(request) {
    dialog = kDialog;
    page = -1;
    // Only a save starts with a name in the field, cut to kMaxName characters.
    typed = req.save ? req.name.substr(0, kMaxName) : std::string();
    std::string start = req.folder;
    // A missing or unreadable start folder falls back to $HOME, and then to "/".
    if (start.empty() || !isFolder(normalPath(start))) {
        const char* home = std::getenv("HOME");
        start = home && *home && isFolder(normalPath(home)) ? home : "/";
    }
    enter(normalPath(start));
}

bool CUIFileBrowser::wanted(const char* fileName) const {
    // With no patterns, every regular file is shown.
    if (req.patterns.empty()) return true;
    for (const std::string& p : req.patterns)
        if (matches(p.c_str(), fileName)) return true;
    return false;
}

// Resets the selection, scroll, notes and the double-click memory, because they all refer to the
// previous list.
void CUIFileBrowser::enter(const std::string& folder) {
    current = folder;
    list.clear();
    note.clear();
    warning.clear();
    selected = -1;
    scroll = 0;
    lastClickRow = -1;
    // ".." always comes first except at the root, and it stays even when the folder cannot be
    // read.
    if (current != "/") list.push_back({"..", true});
    DIR* dir = ::opendir(current.c_str());
    if (!dir) {
        note = "This folder cannot be read.";
        return;
    }
    std::vector<Entry> folders, files;
    while (const dirent* e = ::readdir(dir)) {
        // Hidden entries, "." and ".." stay out of the list.
        if (e->d_name[0] == '.') continue;
        struct stat s;
        // stat follows links: a link shows as what it points at, a broken
        // one not at all.
        std::string path = current;
        if (path != "/") path += '/';
        path += e->d_name;
        if (::stat(path.c_str(), &s) != 0) continue;
        if (S_ISDIR(s.st_mode))
            folders.push_back({e->d_name, true});
        else if (S_ISREG(s.st_mode) && wanted(e->d_name))
            files.push_back({e->d_name, false});
    }
    ::closedir(dir);
    // Folders go before files, and each group is sorted in reader's order.
    const auto order = [](const Entry& a, const Entry& b) { return lessNoCase(a.name, b.name); };
    std::sort(folders.begin(), folders.end(), order);
    std::sort(files.begin(), files.end(), order);
    list.insert(list.end(), folders.begin(), folders.end());
    list.insert(list.end(), files.begin(), files.end());
    // The note is set even though ".." may be in the list; draw() shows it whenever the list holds
    // at most one entry.
    if (folders.empty() && files.empty()) note = req.patterns.empty() ? "No files here." : "No matching files here.";
}

void CUIFileBrowser::up() {
    if (current == "/") return;
    // The last part of the path, for example "me" for "/home/me", which is then looked for in
    // "/home".
    const std::string from = current.substr(current.rfind('/') + 1);
    enter(normalPath(current + "/.."));
    // The folder we came from stays selected, so going back down is Enter.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].folder && list[i].name == from) moveSelection(int(i));
}

int CUIFileBrowser::rowHeight() const {
    // Uses a font of its own with face 0, so the row height does not depend on which face the
    // device context has selected.
    CGLFont font;
    font.select(0);
    return font.glyphHeight() + 6;
}

CUIRectangle CUIFileBrowser::listArea() const {
    const int line = rowHeight();
    // Below it is room for the path line at the top, and for two button-high rows at the bottom:
    // the warning line and the name-and-buttons row.
    return {rect.left + kMargin, rect.top + kMargin + line + kGap, rect.right - kMargin,
            rect.bottom - kMargin - 2 * kButtonHeight - 2 * kGap};
}

int CUIFileBrowser::visibleRows() const {
    const CUIRectangle a = listArea();
    // The 4 pixels are the 2-pixel inset at the top and bottom. There is always at least one row,
    // even when the dialog is very small.
    return std::max(1, (a.bottom - a.top - 4) / rowHeight());
}

CUIRectangle CUIFileBrowser::rowArea(int entry) const {
    // Rows that are scrolled out of view or past the end get an empty rectangle, so hit tests and
    // drawing skip them.
    if (entry < scroll || entry >= scroll + visibleRows() || entry >= int(list.size())) return {};
    const CUIRectangle a = listArea();
    const int top = a.top + 2 + (entry - scroll) * rowHeight();
    // The width always leaves room for the scroll bar, whether or not it is shown, so row text
    // does not move when the bar appears.
    return {a.left + 2, top, a.right - 2 - kScrollBarWidth - 2, top + rowHeight()};
}

CUIRectangle CUIFileBrowser::okButton() const {
    const int top = rect.bottom - kMargin - kButtonHeight;
    // OK sits left of Cancel, one gap apart, in the bottom row at the right.
    return {rect.right - kMargin - 2 * kButtonWidth - kGap, top, rect.right - kMargin - kButtonWidth - kGap,
            top + kButtonHeight};
}

CUIRectangle CUIFileBrowser::cancelButton() const {
    const int top = rect.bottom - kMargin - kButtonHeight;
    return {rect.right - kMargin - kButtonWidth, top, rect.right - kMargin, top + kButtonHeight};
}

CUIRectangle CUIFileBrowser::questionBox() const {
    const CUIRectangle a = listArea();
    const int x = (a.left + a.right - kQuestionWidth) / 2, y = (a.top + a.bottom - kQuestionHeight) / 2;
    return {x, y, x + kQuestionWidth, y + kQuestionHeight};
}

CUIRectangle CUIFileBrowser::yesButton() const {
    const CUIRectangle q = questionBox();
    const int mid = (q.left + q.right) / 2, top = q.bottom - kMargin - kButtonHeight;
    // Yes and No sit half a gap either side of the box's centre line.
    return {mid - kGap / 2 - kButtonWidth, top, mid - kGap / 2, top + kButtonHeight};
}

CUIRectangle CUIFileBrowser::noButton() const {
    const CUIRectangle q = questionBox();
    const int mid = (q.left + q.right) / 2, top = q.bottom - kMargin - kButtonHeight;
    return {mid + kGap / 2, top, mid + kGap / 2 + kButtonWidth, top + kButtonHeight};
}

void CUIFileBrowser::layoutChanged() {
    // Keeps the selection in view in the new size.
    moveSelection(selected);
}

void CUIFileBrowser::select(int entry) {
    selected = entry;
    // Selecting a file puts its name in the name field; selecting a folder leaves the typed name
    // as it was.
    if (entry >= 0 && entry < int(list.size()) && !list[size_t(entry)].folder) typed = list[size_t(entry)].name;
}

void CUIFileBrowser::moveSelection(int to) {
    if (list.empty()) return;
    // A negative `to` leaves the selection as it is and only clamps `scroll`. The wheel, dragging
    // and layoutChanged() with no selection rely on this.
    if (to >= 0) {
        to = std::clamp(to, 0, int(list.size()) - 1);
        select(to);
        if (to < scroll) scroll = to;
        // Scrolls as little as possible. Example: 20 entries, 8 visible rows, scroll 0, `to` 10
        // gives scroll 10 - 8 + 1 = 3, which the clamp below keeps in 0..12.
        if (to >= scroll + visibleRows()) scroll = to - visibleRows() + 1;
    }
    scroll = std::clamp(scroll, 0, std::max(0, int(list.size()) - visibleRows()));
}

void CUIFileBrowser::finish(bool chosenFile, const std::string& file) {
    done = true;
    ok = chosenFile;
    // `result` is empty whenever no file was chosen.
    result = chosenFile ? file : std::string();
}

void CUIFileBrowser::cancel() { finish(false, {}); }

void CUIFileBrowser::activate(int entry) {
    if (entry < 0 || entry >= int(list.size())) return;
    // A copy: entering a folder replaces the list.
    const Entry e = list[size_t(entry)];
    if (e.name == "..") {
        up();
    } else if (e.folder) {
        // Only into what is a folder now; the list may be older than a change.
        const std::string path = joined(current, e.name);
        struct stat s;
        // If stat fails, the folder is still entered, and enter() reports it as unreadable. Only a
        // path that now exists as something else is refused, after the list is refreshed.
        if (::stat(path.c_str(), &s) == 0 && !S_ISDIR(s.st_mode)) {
            enter(current);
            warning = "Not a folder: " + e.name;
        } else {
            enter(path);
        }
    } else {
        // A file goes through take(), so opening and saving check it the same way as a typed name.
        take(e.name);
    }
}

void CUIFileBrowser::accept() {
    // A selected folder is entered unless a name was typed after selecting it.
    if (selected >= 0 && selected < int(list.size()) && list[size_t(selected)].folder)
        activate(selected);
    else
        take(typed);
}

// `given` may be absolute or relative to `current`. An empty name does nothing.
void CUIFileBrowser::take(const std::string& given) {
    if (given.empty()) return;
    std::string file = joined(current, given);
    // A name ending in '/' or naming a folder goes into that folder.
    if (given.back() == '/' || isFolder(file)) {
        // A name ending in '/' that is not a folder is refused. An existing folder is entered, and
        // in save mode the field is cleared so that the folder's name is not saved as a file.
        if (isFolder(file)) {
            enter(file);
            if (req.save) typed.clear();
        } else {
            warning = "No such folder: " + given;
        }
        return;
    }
    struct stat s;
    if (!req.save) {
        // Opening needs an existing regular file; anything else leaves the dialog open with a
        // warning.
        if (::stat(file.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) {
            warning = "No such file: " + given;
            return;
        }
        finish(true, file);
        return;
    }
    const std::string leaf = file.substr(file.rfind('/') + 1);
    const size_t dot = leaf.rfind('.');
    // A leaf with no dot, or whose only dot is its first character, gets the default extension.
    // Example: "mix" in "/home/me" with extension "wav" becomes "/home/me/mix.wav".
    if ((dot == std::string::npos || dot == 0) && !req.defaultExtension.empty()) file += "." + req.defaultExtension;
    // For a file directly under the root, rfind gives 0, and the max makes the parent "/" instead
    // of an empty string.
    const std::string parent = file.substr(0, std::max<size_t>(1, file.rfind('/')));
    if (!isFolder(parent)) {
        warning = "No such folder: " + parent;
        return;
    }
    if (::stat(file.c_str(), &s) == 0) {
        if (S_ISDIR(s.st_mode)) {
            enter(file);
            return;
        }
        if (!S_ISREG(s.st_mode)) {
            warning = "Not a file: " + file.substr(file.rfind('/') + 1);
            return;
        }
        // An existing file is not finished yet; the question box asks first, and answerQuestion()
        // finishes it.
        replacing = file;
        return;
    }
    finish(true, file);
}

void CUIFileBrowser::answerQuestion(bool yes) {
    // Copies the name before clearing it. After No, the user is back in the dialog with the typed
    // name kept.
    const std::string file = replacing;
    replacing.clear();
    if (yes) finish(true, file);
}

void CUIFileBrowser::mouseDown(int flags, int x, int y) {
    if (done) return;
    // While the question is shown, a click anywhere but Yes or No is swallowed.
    if (!replacing.empty()) {
        if (yesButton().contains(x, y)) answerQuestion(true);
        else if (noButton().contains(x, y)) answerQuestion(false);
        invalidate();
        return;
    }
    // Each click removes the last warning; a refused action sets a new one.
    warning.clear();
    if (okButton().contains(x, y)) {
        accept();
    } else if (cancelButton().contains(x, y)) {
        cancel();
    } else if (scrollBar().contains(x, y)) {
        drag(flags, x, y);
    } else if (listArea().contains(x, y)) {
        for (int i = scroll; i < int(list.size()); ++i) {
            if (!rowArea(i).contains(x, y)) continue;
            const auto now = std::chrono::steady_clock::now();
            // A double click means two clicks on the same row within kDoubleClickMs.
            const bool twice =
                i == lastClickRow && now - lastClick <= std::chrono::milliseconds(kDoubleClickMs);
            select(i);
            if (twice) {
                // Forgetting the row means a third quick click starts a new pair instead of
                // activating the row again.
                lastClickRow = -1;
                activate(i);
            } else {
                lastClickRow = i;
                lastClick = now;
            }
            break;
        }
    }
    invalidate();
}

CUIRectangle CUIFileBrowser::scrollBar() const {
    // No bar when every entry fits. This also keeps `list.size() - rows` above zero in
    // scrollThumb() and drag().
    if (int(list.size()) <= visibleRows()) return {};
    const CUIRectangle a = listArea();
    return {a.right - 2 - kScrollBarWidth, a.top + 2, a.right - 2, a.bottom - 2};
}

CUIRectangle CUIFileBrowser::scrollThumb() const {
    const CUIRectangle bar = scrollBar();
    if (bar.empty()) return {};
    const int rows = visibleRows(), length = bar.bottom - bar.top;
    // The thumb's share of the bar matches the visible share of the list, with at least 16 pixels.
    // Example: bar 200, 10 rows, 40 entries gives a 50-pixel thumb; at scroll 15 of 30 its top is
    // 150 * 15 / 30 = 75 below the bar's top.
    const int thumb = std::max(16, length * rows / int(list.size()));
    const int top = bar.top + (length - thumb) * scroll / (int(list.size()) - rows);
    return {bar.left + 2, top, bar.right - 2, top + thumb};
}

void CUIFileBrowser::drag(int, int, int y) {
    const CUIRectangle bar = scrollBar(), thumb = scrollThumb();
    if (done || !replacing.empty() || bar.empty()) return;
    // The thumb's middle follows the pointer.
    const int travel = (bar.bottom - bar.top) - (thumb.bottom - thumb.top);
    const int at = y - (thumb.bottom - thumb.top) / 2 - bar.top;
    const int maxScroll = int(list.size()) - visibleRows();
    // Rounds to the nearest row. Example: travel 150, maxScroll 30, at 75 gives (2250 + 75) / 150
    // = 15. A pointer above or below the bar gives an out-of-range value, which moveSelection(-1)
    // clamps.
    scroll = travel > 0 ? (at * maxScroll + travel / 2) / travel : 0;
    moveSelection(-1);
    invalidate();
}

bool CUIFileBrowser::key(int keyCode, int character, int flags) {
    // Every key is taken, even after the dialog has finished, so none reaches controls behind it.
    if (done) return true;
    if (!replacing.empty()) {
        if (keyCode == uikey::kEnter || character == 'y' || character == 'Y') answerQuestion(true);
        else if (keyCode == uikey::kEscape || character == 'n' || character == 'N') answerQuestion(false);
        invalidate();
        return true;
    }
    warning.clear();
    switch (keyCode) {
    // With nothing selected, Up and Down both go to the first entry; PageDown counts from the
    // first entry.
    case uikey::kUp: moveSelection(selected < 0 ? 0 : selected - 1); break;
    case uikey::kDown: moveSelection(selected + 1); break;
    case uikey::kPageUp: moveSelection(std::max(0, selected - visibleRows())); break;
    case uikey::kPageDown: moveSelection(std::max(0, selected) + visibleRows()); break;
    case uikey::kHome: moveSelection(0); break;
    case uikey::kEnd: moveSelection(int(list.size()) - 1); break;
    case uikey::kEnter: accept(); break;
    case uikey::kEscape: cancel(); break;
    case uikey::kBackspace:
        // In save mode Backspace deletes from the name until it is empty, and only then goes to
        // the parent folder.
        if (req.save && !typed.empty())
            typed.pop_back();
        else
            up();
        break;
    default: {
        const bool printable = keyCode != uikey::kDelete && character >= 32 && character != 127 && character <= 255;
        // Shortcuts (Ctrl or Alt with a letter) type nothing.
        if (!printable || !req.save || keyCode == kControlKey || (flags & kAltFlag)) return true;
        // Characters past kMaxName are dropped, but the selection is still cleared.
        if (typed.size() < size_t(kMaxName)) typed += char(character);
        // The typed name, not a selected folder, is what Enter takes now.
        selected = -1;
    }
    }
    invalidate();
    return true;
}

bool CUIFileBrowser::wheel(int keyCode, int, int) {
    if (done || !replacing.empty()) return true;
    // Any key code other than Up scrolls down. The selection stays where it is, even when it
    // leaves the view.
    scroll += keyCode == uikey::kUp ? -kWheelRows : kWheelRows;
    moveSelection(-1);
    invalidate();
    return true;
}

CUIRectangle CUIFileBrowser::draw(CUnifiedDC& d) {
    // The font face, letter spacing and pen are saved here and put back at the end, so the
    // caller's device context is left as it was.
    const CUIClip clip(d, rect);
    const int font = d.font().selected();
    const int spacing = d.font().letterSpacing();
    const uint32_t pen = d.penColor();
    d.font().select(0);
    d.font().setLetterSpacing(0);
    const int glyph = d.font().glyphHeight(), line = rowHeight();

    d.setPenColor(kPanel);
    d.fillRect(rect.left, rect.top, rect.right, rect.bottom);

    // The folder shown, its end when it is long.
    const int pathTop = rect.top + kMargin;
    d.setPenColor(kDim);
    const DCRect label = d.text(rect.left + kMargin, pathTop + (line - glyph) / 2, "Folder", CUnifiedDC::kTransparent);
    const int pathLeft = label.right + kGap;
    d.setPenColor(kText);
    // The long path keeps its end, because the deepest folder matters most.
    d.text(pathLeft, pathTop + (line - glyph) / 2,
           fitTail(d, current, rect.right - kMargin - pathLeft).c_str(), CUnifiedDC::kTransparent);

    // The list with its scroll bar.
    const CUIRectangle a = listArea();
    frame(d, a, kWell, kEdge);
    {
        const CUIClip inside(d, {a.left + 1, a.top + 1, a.right - 1, a.bottom - 1});
        for (int i = scroll; i < int(list.size()); ++i) {
            const CUIRectangle r = rowArea(i);
            if (r.empty()) break;
            const Entry& e = list[size_t(i)];
            if (i == selected) {
                d.setPenColor(kSelection);
                d.fillRect(r.left, r.top, r.right, r.bottom, 0.8f);
            }
            if (e.folder) folderIcon(d, r.left + 6, r.top, line);
            d.setPenColor(i == selected ? 0xFFFFFF : e.folder ? kText : 0xD0D0D0);
            const int textLeft = r.left + 6 + kIconWidth + 4;
            // Folders get a trailing '/', except "..".
            const std::string shown = e.folder && e.name != ".." ? e.name + "/" : e.name;
            d.text(textLeft, r.top + (line - glyph) / 2, fitHead(d, shown, r.right - textLeft - 4).c_str(),
                   CUnifiedDC::kTransparent);
        }
        if (const CUIRectangle bar = scrollBar(); !bar.empty()) {
            const CUIRectangle thumb = scrollThumb();
            d.setPenColor(0x2E2926);
            d.fillRect(bar.left, bar.top, bar.right, bar.bottom);
            d.setPenColor(0x7A6E66);
            d.fillRect(thumb.left, thumb.top, thumb.right, thumb.bottom);
        }
        // The note shows only when nothing but ".." is listed, for example in an empty or
        // unreadable folder.
        if (list.size() <= 1 && !note.empty()) {
            d.setPenColor(kDim);
            d.text((a.left + a.right) / 2, (a.top + a.bottom - glyph) / 2, note.c_str(),
                   CUnifiedDC::kTransparent | CUnifiedDC::kCentre);
        }
    }

    // A refused name under the list.
    const int nameTop = a.bottom + kGap;
    if (!warning.empty()) {
        d.setPenColor(kWarning);
        d.text(a.left, nameTop + (kButtonHeight - glyph) / 2, warning.c_str(), CUnifiedDC::kTransparent);
    }
    // Which files are shown.
    if (!req.filterText.empty()) {
        d.setPenColor(kDim);
        // The filter text is right-aligned on the same line as a warning, which is left-aligned.
        d.text(a.right, nameTop + (kButtonHeight - glyph) / 2, req.filterText.c_str(),
               CUnifiedDC::kTransparent | CUnifiedDC::kRight);
    }

    // The name field and the buttons.
    const CUIRectangle ok = okButton(), no = cancelButton();
    d.setPenColor(kDim);
    const DCRect nameLabel =
        d.text(rect.left + kMargin, ok.top + (kButtonHeight - glyph) / 2, "File name", CUnifiedDC::kTransparent);
    const CUIRectangle field{nameLabel.right + kGap, ok.top, ok.left - 2 * kGap, ok.bottom};
    // The field's edge is highlighted only when saving, where typing changes it.
    frame(d, field, kWell, req.save ? kSelection : kEdge);
    {
        const CUIClip inside(d, {field.left + 1, field.top + 1, field.right - 1, field.bottom - 1});
        d.setPenColor(kText);
        const std::string shown = fitTail(d, typed, field.right - field.left - 14);
        // The caret goes at the end of the shown text, because typing only appends.
        if (req.save)
            d.textWithCaret(field.left + 6, field.top + (kButtonHeight - glyph) / 2, shown.c_str(),
                            CUnifiedDC::kTransparent, 0, 0, int(shown.size()));
        else
            d.text(field.left + 6, field.top + (kButtonHeight - glyph) / 2, shown.c_str(), CUnifiedDC::kTransparent);
    }
    button(d, ok, req.save ? "Save" : "Open", true);
    button(d, no, "Cancel", false);

    // The overwrite question over the list.
    if (!replacing.empty()) {
        const CUIRectangle q = questionBox();
        d.setPenColor(0);
        // A shadow 4 pixels down and right of the box, drawn before the box covers it.
        d.fillRect(q.left + 4, q.top + 4, q.right + 4, q.bottom + 4, 0.4f);
        frame(d, q, kPanel, kSelection);
        d.setPenColor(kText);
        const std::string leaf = replacing.substr(replacing.rfind('/') + 1);
        // The name is shortened with the "?" left outside the fit, so the question mark always
        // shows.
        const std::string ask = fitHead(d, "Replace existing file " + leaf, q.right - q.left - 2 * kMargin - 8) + "?";
        // The question in the middle of the space above the buttons.
        d.text((q.left + q.right) / 2, (q.top + yesButton().top - glyph) / 2, ask.c_str(),
               CUnifiedDC::kTransparent | CUnifiedDC::kCentre);
        button(d, yesButton(), "Yes", true);
        button(d, noButton(), "No", false);
    }

    d.font().select(font);
    d.font().setLetterSpacing(spacing);
    d.setPenColor(pen);
    return rect;
}
