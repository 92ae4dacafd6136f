/*
 * Tests the file browser dialog through the fixture's head: each test builds a scratch folder
 * under /tmp holding mixed-case project files, a text file, hidden entries, a fifo, a link to a
 * folder and a dangling link. It then opens a CUIFileBrowser with a request built by request(),
 * drives it with clicks at rectangle centres and synthesized key presses, and checks the listing,
 * navigation, save and open rules, and the answers recorded by Answers. The frame dialog carries
 * the browser's dialog id and shows its title. Witness covers the page under the dialog to show
 * which events get past it. Each way of closing must produce exactly one answer.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/file_request.h"
#include "gui/ui_dialog.h"
#include "gui/ui_fields.h"
#include "gui/ui_file_browser.h"
#include "tests/gui/control_fixture.h"

namespace {

// Records each fileChosen call in order, so a comparison of the whole vector catches a second
// answer, a missing one or a wrong ok flag.
struct Answers : CFileAnswer {
    std::vector<std::pair<bool, std::string>> got;
    void fileChosen(bool ok, const std::string& path) override { got.push_back({ok, path}); }
};

// A control on the page that writes down what reached it.
struct Witness : CUIObject {
    std::vector<std::string>* log;
    // The rectangle covers the whole 900 by 600 page, so any point outside the dialog, such as (5,
    // 5), lands on this control.
    explicit Witness(std::vector<std::string>* l) : CUIObject(2, 1, 1, 0), log(l) { rect = {0, 0, 900, 600}; }
    const char* typeCode() const override { return "WTNS"; }
    void sync() override {}
    void mouseDown(int, int, int) override { log->push_back("down"); }
    bool key(int, int, int) override { log->push_back("key"); return true; }
    bool wheel(int, int, int) override { log->push_back("wheel"); return true; }
    void hover(int, int) override { log->push_back("hover"); }
};

// Folders get a trailing "/", so one list of strings shows both order and kind, e.g. "alpha/"
// before "A.QLP".
std::vector<std::string> names(const CUIFileBrowser& b) {
    std::vector<std::string> out;
    for (const auto& e : b.entries()) out.push_back(e.folder ? e.name + "/" : e.name);
    return out;
}

struct FileBrowser : ControlFixture {
    std::string root;
    Answers answers;
    std::vector<std::string> log;
    CUIDialog* frame = nullptr;

    void SetUp() override {
        char pattern[] = "/tmp/lyrena_browser_XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root = pattern;
        // Gives others the right to enter and list the scratch folder; the unreadable-folder test
        // runs its check under another user and must still list root.
        chmod(root.c_str(), 0755);
        // touch also creates "alpha" for "alpha/inner.qlp"; the hidden file matches *.qlp but must
        // never appear in a listing.
        for (const char* f : {"b.qlp", "A.QLP", "c.txt", "song.Qlp", ".hidden.qlp", "alpha/inner.qlp"}) touch(f);
        // "Zeta" checks case-insensitive ordering of folders (after "link"); ".git" is a hidden
        // folder that must not be listed.
        for (const char* d : {"Zeta", ".git"}) mkdir((root + "/" + d).c_str(), 0755);
        // The fifo, like the dangling "dead.qlp" link below, matches *.qlp, but neither is a
        // regular file, so neither appears in any expected listing.
        ASSERT_EQ(mkfifo((root + "/pipe.qlp").c_str(), 0644), 0);
        // A relative link to "alpha"; it is listed as the folder "link/" and entered under its own
        // name, not the target's.
        ASSERT_EQ(symlink("alpha", (root + "/link").c_str()), 0);
        ASSERT_EQ(symlink("nowhere.qlp", (root + "/dead.qlp").c_str()), 0);

        frame = new CUIDialog;
        frame->dialog = CUIFileBrowser::kDialog;
        frame->layer = 1;
        frame->setRect(10, 10, 890, 590);
        head.add(frame);
        add(new Witness(&log));
    }
    // Removes the whole scratch tree; root comes from mkdtemp, so the quoting holds.
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    void touch(const std::string& relative) {
        const std::string path = root + "/" + relative;
        // Creates only the immediate parent; for a top-level name that parent is root itself, and
        // mkdir's failure on an existing folder is ignored.
        mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
        // The temporary stream writes one byte and closes at the end of the statement, so the file
        // exists with content before the next call.
        std::ofstream(path) << "x";
    }
    // Every request starts in root, filters on the patterns given, and names "qlp" as the
    // extension saving adds to bare names.
    CFileRequest request(bool save, std::vector<std::string> patterns = {"*.qlp"}) {
        CFileRequest r;
        r.save = save;
        r.title = save ? "Save project to file..." : "Load project...";
        r.filterText = "Project files (*.qlp)";
        r.patterns = std::move(patterns);
        r.defaultExtension = "qlp";
        r.folder = root;
        return r;
    }
    CUIFileBrowser& open(const CFileRequest& r) {
        EXPECT_TRUE(head.openFileBrowser(r, &answers));
        return *head.fileBrowser();
    }
    CUIFileBrowser& browser() { return *head.fileBrowser(); }
    void click(const CUIRectangle& r) {
        ASSERT_FALSE(r.empty());
        // Press and release at the rectangle's centre; the ASSERT returns from click before any
        // event if the area is empty.
        head.mouseDown(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        head.mouseUp(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    int row(const std::string& name) {
        const auto& e = browser().entries();
        // Looks an entry up by its bare name (no "/"), so rows are found again after the browser
        // relists.
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i].name == name) return int(i);
        ADD_FAILURE() << "no entry " << name;
        return -1;
    }
    void clickRow(const std::string& name) { click(browser().rowArea(row(name))); }
    // Two full clicks on the same row with no other event between them are what these tests use as
    // a double click.
    void doubleClickRow(const std::string& name) {
        const CUIRectangle r = browser().rowArea(row(name));
        click(r);
        click(r);
    }
    void press(int keyCode, int character = 0) { head.key(keyCode, character, 0); }
    // Characters with the key codes the window gives them.
    void type(const std::string& text) {
        for (char c : text) {
            // Letters are sent with their upper-case code and the typed character; '.', '/' and
            // '-' use the window's codes. For example 'a' gives code 'A' with character 'a', and a
            // digit keeps its own code.
            const int code = c == '.' ? 0xBE : c == '/' ? 0xBF : c == '-' ? 0xBD : std::toupper(static_cast<unsigned char>(c));
            press(code, c);
        }
    }
};

TEST_F(FileBrowser, ListsFoldersFirstThenTheFilesOfThePatternsSortedIgnoringCase) {
    // ".." comes first, then folders, then the files whose names match any pattern; an empty
    // pattern list shows every listable file, and a pattern matching nothing still shows the
    // folders.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"*.qlp"}, {"../", "alpha/", "link/", "Zeta/", "A.QLP", "b.qlp", "song.Qlp"}},
        {{"*.TXT", "s?ng.*"}, {"../", "alpha/", "link/", "Zeta/", "c.txt", "song.Qlp"}},
        {{}, {"../", "alpha/", "link/", "Zeta/", "A.QLP", "b.qlp", "c.txt", "song.Qlp"}},
        {{"*.mid"}, {"../", "alpha/", "link/", "Zeta/"}},
    };
    for (const auto& [patterns, expected] : cases) {
        open(request(false, patterns));
        EXPECT_EQ(browser().folder(), root);
        EXPECT_EQ(names(browser()), expected) << patterns.size();
        head.cancelFileBrowser();
    }
    // Each cancelFileBrowser in the loop answered exactly once.
    EXPECT_EQ(answers.got.size(), cases.size());

    // Numbers in names count as numbers.
    for (const char* f : {"Take 10.qlp", "take 2.qlp", "TAKE 1.qlp", "take 02b.qlp", "take.qlp"}) touch(std::string("takes/") + f);
    CFileRequest r = request(false);
    r.folder = root + "/takes";
    // Runs of digits compare by value, so 1 < 2 < 10 although "10" sorts before "2" as text; "take
    // 2" and "take 02b" hold the same number 2.
    EXPECT_EQ(names(open(r)), (std::vector<std::string>{"../", "TAKE 1.qlp", "take 2.qlp", "take 02b.qlp", "Take 10.qlp", "take.qlp"}));
}

TEST_F(FileBrowser, WildcardsMatchWholeNamesIgnoringCase) {
    // Matching covers the whole name and ignores case: "*" matches any run, even an empty one, and
    // "?" exactly one character. "song.qlp.bak" fails because the name goes on past ".qlp".
    // "a*b*c" matches "aXbYbZc" only by letting the second "*" reach past the first "b", and it
    // fails on "aXbYbZ", which has no closing "c".
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"*.qlp", "song.QLP", true}, {"*.qlp", "song.qlp.bak", false}, {"*.qlp", ".qlp", true},
        {"s*g*.q?p", "sing.qlp", true}, {"s*g*.q?p", "sing.qp", false}, {"*", "", true},
        {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false},
    };
    for (const auto& [pattern, name, expected] : cases)
        EXPECT_EQ(CUIFileBrowser::matches(pattern, name), expected) << pattern << " " << name;
}

TEST_F(FileBrowser, FoldersOpenByDoubleClickOrEnterAndGoUpByDotDotOrBackspace) {
    CUIFileBrowser& b = open(request(false));
    doubleClickRow("alpha");
    EXPECT_EQ(b.folder(), root + "/alpha");
    EXPECT_EQ(names(b), (std::vector<std::string>{"../", "inner.qlp"}));
    doubleClickRow("..");
    EXPECT_EQ(b.folder(), root);
    ASSERT_GE(b.selection(), 0);
    // Going up selects the folder just left, so Enter at once goes back into it.
    EXPECT_EQ(b.entries()[size_t(b.selection())].name, "alpha");  // where we came from
    press(uikey::kEnter);
    EXPECT_EQ(b.folder(), root + "/alpha");
    press(uikey::kBackspace);
    EXPECT_EQ(b.folder(), root);
    clickRow("link");  // a link to a folder is a folder
    press(uikey::kEnter);
    EXPECT_EQ(b.folder(), root + "/link");

    // A single click only selects; the root has no "..".
    press(uikey::kBackspace);
    clickRow("Zeta");
    EXPECT_EQ(b.folder(), root);
    // Backspace climbs one level per press; 40 presses is far more than the scratch folder's depth
    // below "/", and at "/" there is nothing above to go to.
    for (int i = 0; i < 40 && b.folder() != "/"; ++i) press(uikey::kBackspace);
    EXPECT_EQ(b.folder(), "/");
    EXPECT_TRUE(b.entries().empty() || b.entries()[0].name != "..");
    head.cancelFileBrowser();

    // A start folder that is not there gives the home folder.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    // HOME is pointed at "alpha" so the fallback can be told apart, and restored before the check
    // so a failure leaves the environment intact.
    setenv("HOME", (root + "/alpha").c_str(), 1);
    CFileRequest r = request(false);
    // A start folder that names a regular file counts as not there.
    r.folder = root + "/b.qlp";
    const std::string started = open(r).folder();
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(started, root + "/alpha");
}

TEST_F(FileBrowser, AFolderThatBecameAFileIsNotEntered) {
    CUIFileBrowser& b = open(request(false, {}));
    clickRow("Zeta");
    // Zeta turns into a file after the listing was read; Enter must look at the disk again,
    // refuse, set a message and relist Zeta as a file.
    rmdir((root + "/Zeta").c_str());
    touch("Zeta");
    press(uikey::kEnter);
    EXPECT_EQ(b.folder(), root);
    EXPECT_FALSE(b.message().empty());
    EXPECT_FALSE(b.entries()[size_t(row("Zeta"))].folder);
}

TEST_F(FileBrowser, SavingAddsTheExtensionAndTakesNamesWithSlashesFromTheFolder) {
    struct Case {
        std::string typed;
        std::string chosen;  // relative to the fixture; empty: not finished
        std::string folder;  // where the browser is afterwards when not finished
    };
    // A bare name gets ".qlp" and a name with its own extension keeps it. Slashes are resolved
    // from the current folder, so "./alpha/../x" becomes root/x.qlp. A missing folder leaves the
    // browser in root unfinished, and a name that is a folder, with or without "/", enters that
    // folder instead of finishing.
    const std::vector<Case> cases = {
        {"new", "new.qlp", ""},
        {"new.song", "new.song", ""},
        {"alpha/deep", "alpha/deep.qlp", ""},
        {"./alpha/../x", "x.qlp", ""},
        {"missing/x", "", "."},
        {"alpha", "", "alpha"},
        {"Zeta/", "", "Zeta"},
    };
    for (const Case& c : cases) {
        answers.got.clear();
        CFileRequest r = request(true);
        r.name = "suggested";
        CUIFileBrowser& b = open(r);
        EXPECT_EQ(b.name(), "suggested");
        // Nine backspaces clear "suggested", which has nine characters.
        for (int i = 0; i < 9; ++i) press(uikey::kBackspace);
        EXPECT_EQ(b.name(), "");
        press(0x11, 'a');  // Ctrl+A types nothing
        type(c.typed);
        EXPECT_EQ(b.name(), c.typed);
        press(uikey::kEnter);
        if (!c.chosen.empty()) {
            EXPECT_EQ(head.fileBrowser(), nullptr) << c.typed;
            EXPECT_EQ(answers.got, (std::vector<std::pair<bool, std::string>>{{true, root + "/" + c.chosen}})) << c.typed;
        } else {
            ASSERT_NE(head.fileBrowser(), nullptr) << c.typed;
            // "." in a case stands for root itself.
            EXPECT_EQ(b.folder(), c.folder == "." ? root : root + "/" + c.folder) << c.typed;
            EXPECT_TRUE(answers.got.empty()) << c.typed;
            head.cancelFileBrowser();
        }
    }
}

TEST_F(FileBrowser, SavingOverAnExistingFileAsksFirst) {
    CFileRequest r = request(true);
    r.name = "b";
    CUIFileBrowser& b = open(r);
    // "b" gains the extension and names the existing b.qlp, so OK asks instead of finishing;
    // question() holds the full path.
    click(b.okButton());
    EXPECT_EQ(b.question(), root + "/b.qlp");
    click(b.cancelButton());  // only Yes and No while it asks
    click(b.noButton());
    EXPECT_EQ(b.question(), "");
    EXPECT_EQ(head.fileBrowser(), &b);

    // Enter asks again, and the 'N' key answers No.
    press(uikey::kEnter);
    press('N', 'n');
    EXPECT_EQ(b.question(), "");
    press(uikey::kEnter);
    EXPECT_EQ(b.question(), root + "/b.qlp");
    press(uikey::kEscape);  // answers the question, not the browser
    EXPECT_EQ(b.question(), "");
    ASSERT_EQ(head.fileBrowser(), &b);
    ASSERT_TRUE(answers.got.empty());

    clickRow("A.QLP");  // a click on a file takes its name
    EXPECT_EQ(b.name(), "A.QLP");
    click(b.okButton());
    EXPECT_EQ(b.question(), root + "/A.QLP");
    // Yes finishes with the path that was asked about, and the dialog closes.
    click(b.yesButton());
    EXPECT_EQ(head.fileBrowser(), nullptr);
    EXPECT_EQ(answers.got, (std::vector<std::pair<bool, std::string>>{{true, root + "/A.QLP"}}));
}

TEST_F(FileBrowser, OpeningTakesOnlyAnExistingRegularFile) {
    CUIFileBrowser& b = open(request(false));
    // With an open request, typing changes nothing and OK does nothing while no file is chosen.
    type("zzz");  // an open request has no typed names
    EXPECT_EQ(b.name(), "");
    click(b.okButton());
    EXPECT_EQ(head.fileBrowser(), &b);

    clickRow("b.qlp");
    EXPECT_EQ(b.name(), "b.qlp");
    // The selected file disappears before Enter; the browser stays open and its message names the
    // file.
    unlink((root + "/b.qlp").c_str());
    press(uikey::kEnter);
    EXPECT_EQ(head.fileBrowser(), &b);
    EXPECT_NE(b.message().find("b.qlp"), std::string::npos);

    // A double click on a file finishes the request at once.
    doubleClickRow("song.Qlp");
    EXPECT_EQ(head.fileBrowser(), nullptr);
    EXPECT_EQ(answers.got, (std::vector<std::pair<bool, std::string>>{{true, root + "/song.Qlp"}}));
}

TEST_F(FileBrowser, EveryWayOutAnswersOnceAndClosesTheDialog) {
    // Each way of leaving must answer {false, ""} once, remove the browser object ("FBRW"), and
    // clear the frame's label.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"escape", [&] { press(uikey::kEscape); }},
        {"cancel button", [&] { click(browser().cancelButton()); }},
        {"close box", [&] { click(frame->closeBox()); }},
        {"editor closes", [&] { head.cancelFileBrowser(); }},
        {"another dialog", [&] { head.toggleAboutBox(); }},
    };
    for (const auto& [way, act] : ways) {
        answers.got.clear();
        open(request(false));
        EXPECT_EQ(head.openDialog(), CUIFileBrowser::kDialog);
        EXPECT_STREQ(frame->label, "Load project...");
        act();
        EXPECT_EQ(answers.got, (std::vector<std::pair<bool, std::string>>{{false, ""}})) << way;
        EXPECT_EQ(head.fileBrowser(), nullptr) << way;
        EXPECT_EQ(head.findByType("FBRW"), nullptr) << way;
        EXPECT_STREQ(frame->label, "") << way;
        // Closing again with nothing open must not answer, so the count stays at 1.
        head.closeDialog();
        head.cancelFileBrowser();  // nothing open: nothing answered
        EXPECT_EQ(answers.got.size(), 1u) << way;
    }
}

TEST_F(FileBrowser, RefusedWhileAnotherDialogIsOpen) {
    auto* other = new CUIDialog;
    other->dialog = 3;
    other->setRect(100, 100, 300, 300);
    head.add(other);
    ASSERT_TRUE(head.openDialog(3, 100, 100, nullptr));
    // Dialog 3 being open blocks the browser and stays open.
    EXPECT_FALSE(head.openFileBrowser(request(false), &answers));
    EXPECT_EQ(head.openDialog(), 3);
    head.closeDialog();

    open(request(false));
    // A second request while one is open is refused, and the first request (an open, not a save)
    // is kept.
    EXPECT_FALSE(head.openFileBrowser(request(true), &answers));
    EXPECT_FALSE(browser().request().save);
    head.cancelFileBrowser();
    EXPECT_EQ(answers.got.size(), 1u);

    // A long title is cut to the frame's label with a mark.
    CFileRequest r = request(true);
    r.title = "Export the selected part as a MIDI file...";
    open(r);
    // The 42-character title ends up as 30 characters including the "..." mark.
    EXPECT_STREQ(frame->label, "Export the selected part as...");
    head.cancelFileBrowser();
}

TEST_F(FileBrowser, WhileOpenTheOtherControlsGetNoEvents) {
    head.mouseMove(0, 5, 5);
    head.mouseDown(1, 5, 5);
    head.mouseUp(0, 5, 5);
    // The baseline with no dialog: the witness gets the hover and the press (it does not log
    // releases).
    ASSERT_EQ(log, (std::vector<std::string>{"hover", "down"}));
    log.clear();

    open(request(false));
    head.mouseMove(0, 5, 5);  // outside the dialog, over the witness
    head.mouseDown(1, 5, 5);
    head.mouseUp(0, 5, 5);
    // While the browser is open, key and wheel still report handled, so nothing reaches the host,
    // and a right click opens no menu.
    EXPECT_TRUE(head.key('A', 'a', 0));
    EXPECT_TRUE(head.wheel(uikey::kDown, 5, 5));
    head.rightClick(5, 5);
    EXPECT_FALSE(head.menuIsOpen());
    EXPECT_TRUE(log.empty());
}

TEST_F(FileBrowser, TheWheelAndTheKeysScrollALongListAndKeepTheSelectionInView) {
    for (int i = 0; i < 60; ++i) touch("many/f" + std::to_string(100 + i) + ".qlp");
    CFileRequest r = request(false);
    r.folder = root + "/many";
    CUIFileBrowser& b = open(r);
    // 60 files plus "..".
    ASSERT_EQ(b.entries().size(), 61u);
    const int rows = b.visibleRows();
    ASSERT_LT(rows, 61);

    head.wheel(uikey::kDown, 400, 300);
    // One wheel step moves three rows; two steps up from 3 stop at 0.
    EXPECT_EQ(b.firstShown(), 3);
    head.wheel(uikey::kUp, 400, 300);
    head.wheel(uikey::kUp, 400, 300);
    EXPECT_EQ(b.firstShown(), 0);

    press(uikey::kEnd);
    EXPECT_EQ(b.selection(), 60);
    EXPECT_EQ(b.name(), "f159.qlp");
    EXPECT_FALSE(b.rowArea(60).empty());
    // End selects the last row and scrolls just far enough to show it, so firstShown is 61 - rows.
    EXPECT_EQ(b.firstShown(), 61 - rows);
    press(uikey::kPageUp);
    // Page keys move the selection by one screen of rows.
    EXPECT_EQ(b.selection(), 60 - rows);
    press(uikey::kHome);
    press(uikey::kDown);
    press(uikey::kDown);
    press(uikey::kUp);
    EXPECT_EQ(b.selection(), 1);
    EXPECT_EQ(b.firstShown(), 0);
    press(uikey::kPageDown);
    EXPECT_EQ(b.selection(), 1 + rows);
    EXPECT_FALSE(b.rowArea(1 + rows).empty());
    for (int i = 0; i < 20; ++i) head.wheel(uikey::kDown, 400, 300);
    // Twenty wheel steps down stop at the last full page.
    EXPECT_EQ(b.firstShown(), 61 - rows);

    // The scroll bar's thumb follows the pointer while pressed.
    const CUIRectangle bar = b.scrollBar();
    ASSERT_FALSE(bar.empty());
    const int x = (bar.left + bar.right) / 2;
    head.mouseDown(1, x, bar.top);
    EXPECT_EQ(b.firstShown(), 0);
    head.mouseMove(1, x, (bar.top + bar.bottom) / 2);
    // The thumb maps position to scroll linearly: the top gives 0, the middle about half of 61 -
    // rows, and below the bar the maximum.
    EXPECT_NEAR(b.firstShown(), (61 - rows) / 2, 1);
    head.mouseMove(1, x, bar.bottom + 50);
    EXPECT_EQ(b.firstShown(), 61 - rows);
    head.mouseUp(0, x, bar.bottom + 50);
    head.mouseMove(1, x, bar.top);  // released: no longer scrolls
    EXPECT_EQ(b.firstShown(), 61 - rows);
    // Dragging the scroll bar never changes the selection.
    EXPECT_EQ(b.selection(), 1 + rows);
}

TEST_F(FileBrowser, AnUnreadableFolderShowsAnEmptyListWithANote) {
    touch("locked/secret.qlp");
    chmod((root + "/locked").c_str(), 0);
    // Reading rights do not hold back root: the check runs as nobody then.
    const auto check = [&]() -> std::string {
        CUIFileBrowser b(request(false));
        if (b.entries().empty() || b.entries()[0].name != "..") return "no entries";
        int locked = -1;
        for (size_t i = 0; i < b.entries().size(); ++i)
            if (b.entries()[i].name == "locked") locked = int(i);
        if (locked < 0) return "locked folder not listed";
        b.key(uikey::kHome, 0, 0);
        for (int i = 0; i < locked; ++i) b.key(uikey::kDown, 0, 0);
        b.key(uikey::kEnter, 0, 0);
        if (b.folder() != root + "/locked") return "not entered: " + b.folder();
        if (b.entries().size() != 1 || b.folderNote().empty()) return "not an empty list with a note";
        b.key(uikey::kBackspace, 0, 0);
        if (b.folder() != root) return "not back up";
        return "";
    };
    if (geteuid() != 0) {
        EXPECT_EQ(check(), "");
        return;
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        // The group is dropped before the user because a process that has given up root may no
        // longer change its group; the code's own comment calls uid/gid 65534 nobody.
        std::string failure = setgid(65534) == 0 && setuid(65534) == 0 ? check() : "cannot become nobody";
        // An empty result would write nothing, which the parent could not tell from a child that
        // died, so success is sent as "ok".
        if (failure.empty()) failure = "ok";
        (void)!write(out[1], failure.data(), failure.size());
        // _exit leaves without running the test framework's exit handlers in the child.
        _exit(0);
    }
    close(out[1]);
    std::string said;
    char chunk[256];
    // Reads until end of file, which comes once the child has exited and closed its end of the
    // pipe.
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) said.append(chunk, size_t(n));
    close(out[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(said, "ok");
}

TEST_F(FileBrowser, DrawsOnlyInsideItsDialogAndShowsTheSelection) {
    CUIFileBrowser& b = open(request(true));
    expectDrawsInside(b);
    clickRow("b.qlp");
    const CUIRectangle r = b.rowArea(row("b.qlp"));
    // Samples inside the right end of the selected row and of an unselected row; the two must
    // differ in colour.
    const auto selected = canvas.at(r.right - 3, r.top + 1);
    const CUIRectangle other = b.rowArea(row("A.QLP"));
    EXPECT_NE(selected, canvas.at(other.right - 3, other.top + 1));
}

}  // namespace
