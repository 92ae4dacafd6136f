// The plug-in's file dialogs: one object per plug-in, one dialog at a time.
// Each kind of file has its title, filter, default extension and starting
// folder; on Linux the dialog runs without blocking the host's thread, as a
// desktop chooser in a child process or as the editor's own browser; on
// Windows it is the system's common dialog. Its end is collected by poll()
// from the editor's timer. After a project, MIDI or
// wave dialog the chosen folder becomes that kind's folder in the settings.
#pragma once

#include <string>
#include <vector>

#include "gui/file_request.h"
#include "plugin/editor_actions.h"
#include "platform/file_chooser_process.h"

class CGlobalData;
class CUIHead;

class CDlgFile : private CFileAnswer {
public:
    using Kind = CEditorActions::FileDialog;
    // kSystem: the system's own dialog where it has one (Windows).
    enum Backend { kBuiltin, kZenity, kKdialog, kPortal, kSystem };

    explicit CDlgFile(CGlobalData& settings);
    ~CDlgFile() { cancel(); }
    CDlgFile(const CDlgFile&) = delete;
    CDlgFile& operator=(const CDlgFile&) = delete;

    // What a dialog of this kind asks, starting in the settings' folder.
    static CFileRequest request(Kind kind, const char* suggestion, const CGlobalData& settings);
    // The chooser's command line for a request. The portal's chooser is
    // our own program, portalProgram, in the installation folder.
    static std::vector<std::string> chooserArguments(Backend backend, const CFileRequest& request,
                                                     const std::string& portalProgram = "");
    // LYRENA_FILE_DIALOG ("builtin", "portal", "zenity", "kdialog", unset or
    // "auto"). Automatic: on a desktop session the desktop portal when a
    // session bus is there, else kdialog first on KDE, else zenity, when
    // installed; otherwise the editor's browser. A portal that turns out
    // to be missing hands the request to the next of these.
    static Backend pickBackend(const char* setting, const char* desktop, const char* session, bool hasZenity,
                               bool hasKdialog, bool hasPortal = false);

    // Opens a dialog; false when one is open already or none could start.
    // browser is the editor's registry, used for the builtin backend or
    // when a chooser cannot be spawned (none: no browser).
    bool start(Kind kind, const char* suggestion, CUIHead* browser);
    bool isOpen() const { return open; }
    // Never blocks. True once when a dialog ended with a file: kind and
    // path (with the default extension on a saved name that has none). A
    // cancelled dialog just ends.
    bool poll(Kind& kind, std::string& path);
    // Ends an open dialog without an answer (editor closed, plug-in gone).
    void cancel();

private:
    void fileChosen(bool ok, const std::string& path) override;
    bool startBackend(Backend backend, const CFileRequest& r, CUIHead* head);
    Backend backendFromEnvironment(bool withPortal) const;
    std::string portalProgram() const;
    void finish(bool ok, const std::string& path);

    CGlobalData& settings;
    platform::CFileChooserProcess process;
    CUIHead* browser = nullptr;  // the registry showing the browser, while it does
    bool open = false;
    Kind kind = CEditorActions::kDialogOpenProject;
    bool save = false;
    std::string extension;
    Backend running = kBuiltin;
    CFileRequest asked;      // kept for the chooser after a missing portal
    CUIHead* head = nullptr;
    bool answered = false;  // a chosen file waits for poll()
    std::string answer;
};
