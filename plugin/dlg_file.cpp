/*
 * Shows a file dialog for one of the editor's dialog kinds and hands back the chosen path. request
 * turns the kind into a CFileRequest with title, filters, start folder and suggested name. start
 * then tries the platform's system dialog, which answers at once; otherwise a desktop chooser run
 * as a child process (portal helper, kdialog or zenity); otherwise the editor's own browser
 * through CUIHead. Every route ends in finish, which adds the default extension when saving,
 * stores the folder for some kinds in the settings, and leaves one answer that poll returns once.
 * The field open blocks a second request, and asked and head are kept so a missing portal can pass
 * the request on.
 */
#include "plugin/dlg_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/global_data.h"
#include "gui/ui_head.h"
#include "platform/file_dialog.h"
#include "platform/file_io.h"

namespace {

// Our own program that asks the desktop portal over D-Bus; it answers
// kPortalMissing when the session has no portal.
constexpr const char* kPortalProgram = "lyrena-portal-chooser";
// Exit status of the portal helper that poll compares with lastExitStatus to switch to the next
// chooser instead of reporting a cancel.
constexpr int kPortalMissing = 3;

// Fixed description of one dialog kind; extension has no dot and is appended to a saved name that
// lacks one.
struct DialogKind {
    bool save;
    const char* title;
    const char* filterText;
    std::vector<std::string> patterns;
    const char* extension;
};

// A kind outside the switch gets an open dialog with empty texts and no patterns.
DialogKind describe(CDlgFile::Kind kind) {
    switch (kind) {
    case CEditorActions::kDialogSaveVoice:
        return {true, "Save voice to file...", "voice preset (*.qlv)", {"*.qlv"}, "qlv"};
    case CEditorActions::kDialogLoadVoice:
        return {false, "Load voice from file...", "voice preset (*.qlv)", {"*.qlv"}, "qlv"};
    case CEditorActions::kDialogOpenProject:
        return {false, "Open project from file...", "Project files (*.qlp)", {"*.qlp"}, "qlp"};
    case CEditorActions::kDialogSaveProject:
        return {true, "Save project to file...", "Project files (*.qlp)", {"*.qlp"}, "qlp"};
    case CEditorActions::kDialogMidiFile:
        return {false, "Import MIDI file...", "MIDI files (*.mid)", {"*.mid"}, "mid"};
    case CEditorActions::kDialogWaveFile:
        return {true, "Record to file...", "Wave files (*.wav)", {"*.wav"}, "wav"};
    case CEditorActions::kDialogPhonemeSet:
        return {false, "Load phoneme set from file...", "Phoneme sets (*.phd)", {"*.phd"}, "phd"};
    case CEditorActions::kDialogTuning:
        // The only kind with two patterns; a saved or suggested name would get "scl", but this
        // dialog only loads.
        return {false, "Load tuning from file...", "Tuning files (*.scl, *.tun)", {"*.scl", "*.tun"}, "scl"};
    }
    return {false, "", "", {}, ""};
}

// The settings folder a kind starts in and, for project, MIDI and wave
// files, keeps the last choice in; nullptr where the folder is not kept.
char* keptFolder(CDlgFile::Kind kind, CGlobalData& settings) {
    // Returns a pointer into a settings buffer that finish overwrites with the chosen folder, at
    // most kPathLen characters; the other kinds keep their start folder whatever the user picks.
    switch (kind) {
    case CEditorActions::kDialogOpenProject:
    case CEditorActions::kDialogSaveProject: return settings.projectFolder;
    case CEditorActions::kDialogMidiFile: return settings.midiFolder;
    case CEditorActions::kDialogWaveFile: return settings.waveFolder;
    default: return nullptr;
    }
}

std::string startFolder(CDlgFile::Kind kind, const CGlobalData& settings) {
    switch (kind) {
    case CEditorActions::kDialogSaveVoice:
    case CEditorActions::kDialogLoadVoice: return settings.voiceFolder;
    // installFolder is joined without adding a '/', as in portalProgram.
    case CEditorActions::kDialogPhonemeSet: return std::string(settings.installFolder) + "Data";
    case CEditorActions::kDialogTuning: return std::string(settings.installFolder) + "Tuning";
    case CEditorActions::kDialogOpenProject:
    case CEditorActions::kDialogSaveProject: return settings.projectFolder;
    case CEditorActions::kDialogMidiFile: return settings.midiFolder;
    case CEditorActions::kDialogWaveFile: return settings.waveFolder;
    }
    return "";
}

bool isFolder(const std::string& path) {
    return platform::pathKind(path) == platform::PathKind::kFolder;
}

// True only for a dot in the last component after its first character: "a/b.c" yes, "a/.rc" no,
// "x.d/name" no.
bool hasExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "*.scl *.SCL *.tun *.TUN": the desktop choosers match case-sensitively.
std::string patternList(const std::vector<std::string>& patterns) {
    std::string list;
    for (const std::string& p : patterns) {
        for (const std::string& q : {p, upper(p)}) {
            // Skips a pattern already in the list, so a pattern that is its own upper case appears
            // once: {"*.scl","*.tun"} gives "*.scl *.SCL *.tun *.TUN".
            if (list.find(q) != std::string::npos) continue;
            if (!list.empty()) list += ' ';
            list += q;
        }
    }
    return list;
}

// Where the chooser starts: the folder, with the suggested name in it.
std::string startPath(const CFileRequest& r) {
    // Trailing slashes go but the root stays: "/home/u//" with "a.qlp" gives "/home/u/a.qlp", "/"
    // gives "/a.qlp", and an empty folder gives the bare name.
    std::string folder = r.folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return r.name;
    return (folder == "/" ? folder : folder + "/") + r.name;
}

// A session bus to ask for the portal: its address, or the usual socket.
bool sessionBusAnnounced() {
    // A non-empty address counts without being checked; otherwise a socket named bus in the
    // runtime folder must exist.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && platform::pathKind(std::string(runtime) + "/bus") == platform::PathKind::kSocket;
}

// Only text is lowercased, so word must be passed in lower case; a null text never matches.
bool contains(const char* text, const char* word) {
    if (!text) return false;
    std::string t(text), w(word);
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t.find(w) != std::string::npos;
}

}  // namespace

// Keeps a reference, so the settings must outlive this object.
CDlgFile::CDlgFile(CGlobalData& s) : settings(s) {}

// The suggestion is used only for save dialogs: "my/song" becomes "my_song.qlp" for a project.
CFileRequest CDlgFile::request(Kind kind, const char* suggestion, const CGlobalData& settings) {
    const DialogKind d = describe(kind);
    CFileRequest r;
    r.save = d.save;
    r.title = d.title;
    r.filterText = d.filterText;
    r.patterns = d.patterns;
    r.defaultExtension = d.extension;
    r.folder = startFolder(kind, settings);
    if (d.save && suggestion && *suggestion) {
        r.name = suggestion;
        std::replace(r.name.begin(), r.name.end(), '/', '_');  // a name, never a path
        if (!hasExtension(r.name)) r.name += "." + r.defaultExtension;
    }
    return r;
}

// Portal arguments carry each glob as a separate argument after the filter text, kdialog gets
// "patterns|text" and "." when no start path, and any other backend gets zenity's arguments.
std::vector<std::string> CDlgFile::chooserArguments(Backend backend, const CFileRequest& r,
                                                    const std::string& portalProgram) {
    const std::string patterns = patternList(r.patterns);
    const std::string start = startPath(r);
    if (backend == kPortal) {
        std::vector<std::string> argv{portalProgram, r.save ? "save" : "open", "--title", r.title};
        if (!r.folder.empty()) argv.insert(argv.end(), {"--folder", r.folder});
        if (r.save && !r.name.empty()) argv.insert(argv.end(), {"--name", r.name});
        argv.insert(argv.end(), {"--filter", r.filterText});
        std::vector<std::string> globs;
        for (const std::string& p : r.patterns)
            for (const std::string& q : {p, upper(p)})
                if (std::find(globs.begin(), globs.end(), q) == globs.end()) globs.push_back(q);
        argv.insert(argv.end(), globs.begin(), globs.end());
        return argv;
    }
    if (backend == kKdialog) {
        return {"kdialog", "--title", r.title, r.save ? "--getsavefilename" : "--getopenfilename",
                start.empty() ? "." : start, patterns + "|" + r.filterText};
    }
    std::vector<std::string> argv{"zenity", "--file-selection", "--title=" + r.title};
    if (!start.empty()) argv.push_back("--filename=" + start);
    argv.push_back("--file-filter=" + r.filterText + " | " + patterns);
    if (r.save) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
    }
    return argv;
}

// A known setting wins even if its program is absent; automatic choice needs a desktop or session
// name, then prefers the portal, kdialog on KDE or Plasma (matched case-insensitively), then
// zenity, then the builtin browser.
CDlgFile::Backend CDlgFile::pickBackend(const char* setting, const char* desktop, const char* session,
                                        bool hasZenity, bool hasKdialog, bool hasPortal) {
    const std::string s = setting ? setting : "";
    if (s == "builtin") return kBuiltin;
    if (s == "portal") return kPortal;
    if (s == "zenity") return kZenity;
    if (s == "kdialog") return kKdialog;
    // Automatic (also for a setting we do not know).
    const bool desktopSession = (desktop && *desktop) || (session && *session);
    if (!desktopSession) return kBuiltin;
    if (hasPortal) return kPortal;
    const bool kde = contains(desktop, "kde") || contains(session, "kde") || contains(session, "plasma");
    if (kde && hasKdialog) return kKdialog;
    if (hasZenity) return kZenity;
    return kBuiltin;
}

std::string CDlgFile::portalProgram() const { return std::string(settings.installFolder) + kPortalProgram; }

CDlgFile::Backend CDlgFile::backendFromEnvironment(bool withPortal) const {
    const char* setting = std::getenv("LYRENA_FILE_DIALOG");
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const char* session = std::getenv("DESKTOP_SESSION");
    const std::string s = setting ? setting : "";
    // After a portal reported itself missing, a "portal" setting falls back to automatic choice
    // with the portal excluded; other known settings skip the program lookups, which pickBackend
    // ignores for them.
    if (s == "portal" && !withPortal) setting = "auto";  // it was missing: the next one
    else if (s == "builtin" || s == "zenity" || s == "kdialog" || s == "portal")
        return pickBackend(setting, desktop, session, false, false);
    // The portal counts only if asked for, a session bus is announced and the helper is an
    // executable file.
    const bool hasPortal = withPortal && sessionBusAnnounced() && platform::isExecutableFile(portalProgram());
    return pickBackend(setting, desktop, session, platform::programInPath("zenity"),
                       platform::programInPath("kdialog"), hasPortal);
}

// Returns false while a dialog is open. A start folder that is not a folder is replaced by HOME,
// or by nothing.
bool CDlgFile::start(Kind k, const char* suggestion, CUIHead* registry) {
    if (open) return false;
    CFileRequest r = request(k, suggestion, settings);
    if (!isFolder(r.folder)) {
        const char* home = std::getenv("HOME");
        r.folder = home && isFolder(home) ? home : "";
    }
    kind = k;
    save = r.save;
    extension = r.defaultExtension;
    answered = false;
    answer.clear();

    // Kept for poll, which restarts the request with another chooser when the portal is missing.
    asked = r;
    head = registry;
    if (platform::hasSystemFileDialog()) {
        // The system's dialog runs until the user ends it; meanwhile open
        // turns a second request away.
        running = kSystem;
        open = true;
        std::string chosen;
        const bool ok = platform::runSystemFileDialog(r, chosen);
        // The system dialog has ended here; even when cancelled, start returns true and the answer
        // waits for the next poll.
        finish(ok, chosen);
        return true;
    }
    return startBackend(backendFromEnvironment(true), r, registry);
}

// A builtin backend, or a chooser program that fails to start, falls through to the editor's
// browser; with no registry or a refused browser it returns false with no dialog open.
bool CDlgFile::startBackend(Backend backend, const CFileRequest& r, CUIHead* registry) {
    running = backend;
    if (backend != kBuiltin && process.start(chooserArguments(backend, r, portalProgram()))) {
        open = true;
        return true;
    }
    // The editor's browser, also where a desktop chooser could not start.
    running = kBuiltin;
    if (!registry) return false;
    // Set before openFileBrowser because fileChosen ignores answers unless open and browser are
    // both set, which also lets an answer given during that call through.
    open = true;
    browser = registry;
    if (registry->openFileBrowser(r, this)) return true;
    open = false;
    browser = nullptr;
    return false;
}

// Returns true once per answer, moving the path out and clearing answered so the next poll returns
// false.
bool CDlgFile::poll(Kind& k, std::string& path) {
    if (process.isRunning()) {
        std::string chosen;
        switch (process.poll(chosen)) {
        case platform::CFileChooserProcess::kChosen: finish(true, chosen); break;
        case platform::CFileChooserProcess::kCancelled:
            // The portal's chooser says there is no portal on this desktop:
            // the next chooser gets the request.
            if (running == kPortal && process.lastExitStatus() == kPortalMissing) {
                // Cleared first because startBackend returns false without touching open when
                // there is no registry.
                open = false;
                if (startBackend(backendFromEnvironment(false), asked, head)) break;
            }
            finish(false, "");
            break;
        default: break;
        }
    }
    if (!answered) return false;
    answered = false;
    k = kind;
    path = std::move(answer);
    answer.clear();
    return true;
}

void CDlgFile::fileChosen(bool ok, const std::string& path) {
    // Also drops answers when no builtin browser is showing this request.
    if (!open || !browser) return;  // cancelled by us: the answer is dropped
    finish(ok, path);
}

// Every route ends here; a cancel, an empty path or one ending in '/' clears open and sets no
// answer.
void CDlgFile::finish(bool ok, const std::string& chosen) {
    open = false;
    browser = nullptr;
    if (!ok || chosen.empty() || chosen.back() == '/') return;
    std::string path = chosen;
    // When saving, "/tmp/take" becomes "/tmp/take.wav" for the wave dialog.
    if (save && !hasExtension(path)) path += "." + extension;
    if (char* folder = keptFolder(kind, settings)) {
        const size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) {
            // A file at the root keeps "/" as its folder; a folder longer than kPathLen leaves the
            // stored one unchanged.
            const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
            if (dir.size() <= size_t(CGlobalData::kPathLen))
                std::snprintf(folder, CGlobalData::kPathLen + 1, "%s", dir.c_str());
        }
    }
    answer = path;
    answered = true;
}

// browser is cleared before cancelFileBrowser so that a fileChosen from the closing browser is
// dropped; a pending answer is dropped too.
void CDlgFile::cancel() {
    process.cancel();
    if (CUIHead* head = browser) {
        browser = nullptr;
        open = false;
        head->cancelFileBrowser();
    }
    open = false;
    answered = false;
    answer.clear();
}
