// The editor's own file browser: asks for a file name inside the editor
// window where no desktop chooser exists. It lives as the only member of
// its dialog while a request is open; the registry opens and closes it and
// passes the answer on once the browser says it has finished.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "gui/file_request.h"
#include "gui/ui_object.h"

class CUIFileBrowser : public CUIObject {
public:
    static constexpr int kDialog = 99;
    static constexpr int kButtonWidth = 96, kButtonHeight = 24;
    static constexpr int kMaxName = 255;

    struct Entry {
        std::string name;
        bool folder = false;
    };

    explicit CUIFileBrowser(const CFileRequest& request);
    const char* typeCode() const override { return "FBRW"; }
    void sync() override {}
    void mouseDown(int flags, int x, int y) override;
    void drag(int flags, int x, int y) override;
    bool key(int keyCode, int character, int flags) override;
    bool wheel(int keyCode, int x, int y) override;
    CUIRectangle draw(CUnifiedDC& dc) override;
    void layoutChanged() override;

    // Ends the request without a file.
    void cancel();
    // Set once the user chose a file or cancelled; then path() is the
    // chosen file's absolute path (empty when cancelled).
    bool finished() const { return done; }
    bool chosen() const { return ok; }
    const std::string& path() const { return result; }

    const CFileRequest& request() const { return req; }
    const std::string& folder() const { return current; }
    const std::vector<Entry>& entries() const { return list; }
    int selection() const { return selected; }
    int firstShown() const { return scroll; }
    const std::string& name() const { return typed; }
    // Why the list is empty, and why a name was refused (until the next
    // key or click).
    const std::string& folderNote() const { return note; }
    const std::string& message() const { return warning; }
    // The file the overwrite question is about, empty while none is asked.
    const std::string& question() const { return replacing; }

    // Where things are on screen, for pointing at them.
    CUIRectangle listArea() const;
    CUIRectangle rowArea(int entry) const;  // empty when the row is not shown
    CUIRectangle okButton() const;
    CUIRectangle cancelButton() const;
    CUIRectangle scrollBar() const;  // empty while every row shows
    CUIRectangle scrollThumb() const;
    CUIRectangle yesButton() const;
    CUIRectangle noButton() const;
    int visibleRows() const;

    // Folders entered by a path, made absolute and cleaned of "." and "..".
    static std::string normalPath(const std::string& path);
    // Case-insensitive '*' and '?' wildcard match of a whole name.
    static bool matches(const char* pattern, const char* name);

private:
    void enter(const std::string& folder);
    void up();
    void select(int entry);
    void moveSelection(int to);
    void activate(int entry);
    void accept();
    void take(const std::string& typedName);
    void finish(bool chosenFile, const std::string& file);
    void answerQuestion(bool yes);
    bool wanted(const char* fileName) const;
    int rowHeight() const;
    CUIRectangle questionBox() const;

    CFileRequest req;
    std::string current;
    std::vector<Entry> list;
    std::string typed;
    std::string note;
    std::string warning;
    std::string replacing;
    std::string result;
    int selected = -1;
    int scroll = 0;
    bool done = false, ok = false;
    int lastClickRow = -1;
    std::chrono::steady_clock::time_point lastClick;
};
